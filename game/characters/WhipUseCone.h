// The cone search the whip uses: the nearest character in a cone about a
// direction on the ground plane. Each candidate is first kept to a box about
// the cone's centre, so that the far ones cost one comparison; only those
// inside the box have their distance and angle worked out. Game thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// Options of the search.
enum : uint32_t {
    kConeVisibleOnly = 0x1,  // hidden characters are skipped
};

// The nearest present, living character other than `self` whose centre lies
// within `box` of `centre` on every axis, at a ground-plane distance² from
// `centre` in (minDist2, maxDist2] and within `halfAngle` (16-bit turn) of
// `direction` (its x and z). With `only` set, that character alone is
// considered. Null when none qualifies or for missing arguments.
GameObject* Chars_FindInCone(const GameObject* self, const QoVec* centre, const QoVec* direction,
                             float box, float maxDist2, float minDist2, uint16_t halfAngle,
                             uint32_t options, const GameObject* only = nullptr);
