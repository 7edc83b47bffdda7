#include "TapeEchoEngine.h"

#include <cstdio>

TapeEchoEngine::TapeEchoEngine (float rate)
    : sampleRate (rate)
{
}

TapeEchoEngine::~TapeEchoEngine() = default;

void TapeEchoEngine::setParameter (int, int) {}

void TapeEchoEngine::setTempo (float) {}

void TapeEchoEngine::clear() {}

float TapeEchoEngine::getLevel() { return 0.0f; }

void TapeEchoEngine::processSample (float&, float&) {}

void TapeEchoEngine::getParameterText (int, float value, char* text) const
{
    std::snprintf (text, 40, "%d%%", (int) (100.0f * value));
}
