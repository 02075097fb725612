// Debris parts spawned from the level's part list before the parts system
// spawns them. Recorded: the seam log notes "Parts_SpawnListed"; the calls
// and the last arguments are kept, and the first call's point.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// Spawns the debris parts of the part list whose slot is `slot` at a point.
void Parts_SpawnListed(const void* partList, int32_t slot, const QoVec* position);

struct DebrisPartsRecord {
    int32_t calls;
    const void* partList;
    int32_t slot;
    QoVec position;
    QoVec firstPosition;
};
extern DebrisPartsRecord Parts_SpawnRecord;

void DebrisPartsSeamsResetForTests();
