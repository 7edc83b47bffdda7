#pragma once

// The mains hum's waveform at a phase in radians:
// tanh (sin (2 phase)) + tanh (12 sin (phase)), as the maths library's
// functions give it in double precision, rounded to float.
namespace HumShape
{
    // shapes[i] = fromLibrary (phases[i]) exactly, for count phases; for
    // phases in [0, 2 pi) in a fraction of the time.
    void evaluate (const float* phases, float* shapes, int count) noexcept;

    // The reference: the library's sin, tanh and single-precision sin.
    float fromLibrary (float phase) noexcept;

    // The fast part of evaluate(), for tests and tools/hum_check. sure[i] is
    // false where it cannot be sure of the float, which evaluate() then takes
    // from the library; elsewhere shapes[i] is that float. unrounded, if
    // given, receives the double before the rounding to float. evaluate()
    // uses AVX2 where the processor has it.
    enum class InstructionSet { baseline, avx2 };

    bool isSupported (InstructionSet instructions) noexcept;
    void evaluateFast (const float* phases, float* shapes, bool* sure, int count,
                       InstructionSet instructions, double* unrounded = nullptr) noexcept;

    // Our double stays this close to the exact value of the expression (with
    // the library's single-precision sin) for phases in [0, 2 pi).
    constexpr double fastErrorBound = 102.0 * 0x1.0p-53;
}
