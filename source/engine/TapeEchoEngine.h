#pragma once

// The tape-echo engine. This first version only passes audio through; the
// signal path is filled in behind the same interface.
class TapeEchoEngine
{
public:
    explicit TapeEchoEngine (float sampleRate);
    ~TapeEchoEngine();

    TapeEchoEngine (const TapeEchoEngine&) = delete;
    TapeEchoEngine& operator= (const TapeEchoEngine&) = delete;

    void setParameter (int index, int value);
    void setTempo (float bpm);
    void clear();
    float getLevel();
    void processSample (float& left, float& right);
    void getParameterText (int index, float value, char* text) const;

    float getSampleRate() const noexcept { return sampleRate; }

private:
    float sampleRate;
};
