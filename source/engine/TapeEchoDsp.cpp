/*
 * Forwards every call, one stereo frame, parameter or query at a time, to a TapeEchoEngine that
 * each constructor creates and the wrapper owns through a unique_ptr.
 */
#include "TapeEchoDsp.h"

#include "TapeEchoEngine.h"

TapeEchoDsp::TapeEchoDsp (float sampleRate)
    : engine (std::make_unique<TapeEchoEngine> (sampleRate))
{
}

// Same as above, but the engine is also given randomSeed.
TapeEchoDsp::TapeEchoDsp (float sampleRate, std::uint64_t randomSeed)
    : engine (std::make_unique<TapeEchoEngine> (sampleRate, randomSeed))
{
}

// Defaulted here, where TapeEchoEngine is a complete type, so the unique_ptr can delete it.
TapeEchoDsp::~TapeEchoDsp() = default;

void TapeEchoDsp::setParameter (int index, int value)                        { engine->setParameter (index, value); }
int TapeEchoDsp::getParameter (int index) const noexcept                     { return engine->getParameter (index); }
void TapeEchoDsp::getParameterText (int index, float value, char* text) const { engine->getParameterText (index, value, text); }
// Both samples are overwritten in place with the engine's output.
void TapeEchoDsp::processSample (float& left, float& right)                  { engine->processSample (left, right); }
void TapeEchoDsp::clear()                                                    { engine->clear(); }
float TapeEchoDsp::getLevel()                                                { return engine->getLevel(); }
void TapeEchoDsp::setTempo (float bpm)                                       { engine->setTempo (bpm); }
