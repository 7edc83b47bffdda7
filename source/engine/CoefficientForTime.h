#pragma once

// Per-sample multiplier that decays a difference to 1 % in the given time.
float coefficientForTime (float milliseconds, float rate) noexcept;
