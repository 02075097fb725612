/*
 * Prepares the level's trigger set block and resolves a character index through charSet and
 * charSlot to the slot it works. The block must be reset before lookups, because zeroed memory
 * would read as assignments.
 */
#include "game/ai/AITriggerSets.h"

#include "game/flow/gameflow.h"
#include "game/maths/gameprobe.h"

void AITriggerSets_Reset(AITriggerSetSys* sys) {
    if (!sys)
        return;
    *sys = AITriggerSetSys{};
    // Zero is a valid kind index, so clearing the block is not enough to mark a slot empty.
    for (AITriggerSet& set : sys->sets)
        for (AITriggerSlot& slot : set.slots)
            slot.kind = -1;
    for (int32_t i = 0; i < kAITriggerChars; ++i)
        sys->charSlot[i] = -1;
}

void* AITriggerSetSysCreate(uintptr_t* cursor, uintptr_t* end) {
    auto* sys =
        static_cast<AITriggerSetSys*>(ArenaAlloc16(cursor, end, uint32_t(sizeof(AITriggerSetSys))));
    AITriggerSets_Reset(sys);
    return sys;
}

AITriggerSetSys* AITriggerSets_Current() {
    return WorldInfo_Current ? static_cast<AITriggerSetSys*>(WorldInfo_Current->aiTriggerSets)
                             : nullptr;
}

AITriggerSlot* AITriggerSets_SlotOf(AITriggerSetSys* sys, int32_t charIndex) {
    if (!sys || charIndex < 0 || charIndex >= kAITriggerChars)
        return nullptr;
    const int32_t set = sys->charSet[charIndex], slot = sys->charSlot[charIndex];
    // The set's count bounds the slot as well as the array size: with a count of 3 only slots 0 to
    // 2 resolve.
    if (set < 0 || set >= kAITriggerSets || slot < 0 || slot >= kAITriggerSlots ||
        slot >= sys->sets[set].count)
        return nullptr;
    return &sys->sets[set].slots[slot];
}
