// What the pickups ask of the HUD before its pieces exist: a collected slab
// goes to the reward grid, and the randomised throw of spilled pickups.
// Recorded: the seam log notes each call.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct WorldInfo;

// A slab of the type collected at the position. Recorded:
// "RewardGrid_CollectSlab".
void RewardGrid_CollectSlab(WorldInfo* world, const QoVec* position, int32_t type);
// The throw velocity of a spilled pickup: the direction times the spread
// (no randomness until the HUD's throw exists). Recorded:
// "Pickups_RandomThrow".
void Pickups_RandomThrow(QoVec* out, const QoVec* direction, float spread);

struct PickupHudRecord {
    int32_t slabCalls;
    int32_t slabType;
    int32_t throws;
};
extern PickupHudRecord PickupHud_Record;

void PickupHudSeamsResetForTests();
