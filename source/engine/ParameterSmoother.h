#pragma once

// One-pole smoothing of a control value. The weight is 1 - 0.99 as rounded in
// single precision, and the small offset keeps the state off denormals; both
// shape the settling value (slightly above the target).
class ParameterSmoother
{
public:
    float next (float target) noexcept
    {
        state = (state + 0.000001f) * coefficient + weight * target;
        return state;
    }

    float state = 0.0f;
    float coefficient = 0.99f;
    float weight = 1.0f - 0.99f;
};
