// The shot-target search over the flying parts: the shootable parts a
// shooter's aim takes. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct FlyingPart;
struct GameObject;

// The kind bits (flagsA) that make a flying part shootable: the first alone, or the
// other two together.
constexpr uint32_t kPartShootable = 0x8000000;
constexpr uint32_t kPartShootablePair = 0x2 | 0x8;

// Whether the part is live and of the shootable kinds.
bool Parts_IsShootable(const FlyingPart* part);
// The nearest live shootable part within halfSize of the position across
// and below reachSqr (squared distance), inside the cone of the bolt type's
// angles about the aim (useDirection: the direction, flattened for flat-aim
// types; else the part's own bearing, so that only its elevation counts).
// The character's current target (aimTargetObject) is taken only when
// nothing else qualifies. Null when none, or without a bolt type.
FlyingPart* Parts_FindTarget(const GameObject* character, const QoVec* position,
                             const QoVec* direction, float halfSize, float reachSqr,
                             int32_t useDirection, int32_t boltType);
