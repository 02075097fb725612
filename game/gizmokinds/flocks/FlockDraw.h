// The wing-beat phases the flock draw hands to the special draws.
#pragma once

#include <cstdint>

struct QoSpecialBlend;

constexpr int32_t kFlockWingPhases = 5;

// The five phases of an animation time (0 <= t < 8): frame pairs a quarter
// and a third of the cycle apart, each with its blend.
void FlockDraw_Phases(float animTime, QoSpecialBlend out[kFlockWingPhases]);
