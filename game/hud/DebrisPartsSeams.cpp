/*
 * Records part spawns in one global, where each call overwrites the last and nothing is spawned.
 */
#include "game/hud/DebrisPartsSeams.h"

#include "davade/qocore/qoseams.h"

constinit DebrisPartsRecord Parts_SpawnRecord = {};

void Parts_SpawnListed(const void* partList, int32_t slot, const QoVec* position) {
    QoSeamCall("Parts_SpawnListed");
    ++Parts_SpawnRecord.calls;
    Parts_SpawnRecord.partList = partList;
    Parts_SpawnRecord.slot = slot;
    Parts_SpawnRecord.position = position ? *position : QoVec{};
    // The count is already raised, so 1 means the first call since a reset.
    if (Parts_SpawnRecord.calls == 1)
        Parts_SpawnRecord.firstPosition = Parts_SpawnRecord.position;
}

void DebrisPartsSeamsResetForTests() { Parts_SpawnRecord = {}; }
