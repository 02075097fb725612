/*
 * Ties the level's AI record to its manager, carves zeroed blocks off the AI heap, and finds
 * creature placements through the manager or, without one, in the record's own array.
 */
#include "dovidaz/ai/AISys.h"

#include "davade/qocore/qomem.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavPlaces.h"

#include <cstring>

void AISys_AttachManager(AISys* sys, AIManager* manager, int32_t value) {
    if (!sys)
        return;
    sys->manager = manager;
    sys->sceneIndex = value;
    if (!manager) {
        sys->readFlag = sys->pathMode = 1;
        return;
    }
    manager->aiSystem = sys;
    manager->sceneIndex = value;
    sys->readFlag = sys->pathMode = manager->gameDataFlag;
}

void* AISys_HeapTake(uint8_t** cursor, uint8_t* end, int64_t bytes) {
    if (!cursor || !*cursor || !end || bytes <= 0)
        return nullptr;
    // The reservation moves this local copy, so a full heap leaves the caller's cursor unchanged.
    uintptr_t at = reinterpret_cast<uintptr_t>(*cursor);
    void* p = QoArenaReserve(&at, reinterpret_cast<uintptr_t>(end), uint64_t(bytes), 16);
    if (!p)
        return nullptr;
    std::memset(p, 0, size_t(bytes));
    *cursor = reinterpret_cast<uint8_t*>(at);
    return p;
}

void* AISys_HeapAlloc(AISys* sys, int32_t bytes) {
    return sys ? AISys_HeapTake(&sys->heapCursor, sys->heapEnd, bytes) : nullptr;
}

AICREATURE* AISys_GetCreatureByIndex(AISys* sys, int32_t index) {
    if (!sys)
        return nullptr;
    // An attached manager's answer is final: its null does not fall back to the own array.
    if (sys->manager)
        return sys->manager->GetCreatureByIndex(index);  // null: no such creature
    // With creatureCount 3, index 2 is the last valid one and 3 gives null.
    if (!sys->creatures || index < 0 || index >= sys->creatureCount)
        return nullptr;
    return &sys->creatures[index];
}
