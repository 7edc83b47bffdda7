#pragma once

#include <cstdint>
#include <memory>

class TapeEchoEngine;

// Owner of one engine; the processor reaches the engine only through it.
class TapeEchoDsp
{
public:
    explicit TapeEchoDsp (float sampleRate);

    // A fixed random seed gives reproducible output (offline renders, tests).
    TapeEchoDsp (float sampleRate, std::uint64_t randomSeed);

    ~TapeEchoDsp();

    TapeEchoDsp (const TapeEchoDsp&) = delete;
    TapeEchoDsp& operator= (const TapeEchoDsp&) = delete;

    void setParameter (int index, int value);
    int getParameter (int index) const noexcept;
    void getParameterText (int index, float value, char* text) const;
    void processSample (float& left, float& right);
    void clear();
    float getLevel();
    void setTempo (float bpm);

    TapeEchoEngine& getEngine() noexcept { return *engine; }

private:
    std::unique_ptr<TapeEchoEngine> engine;
};
