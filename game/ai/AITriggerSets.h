// The level's AI trigger sets: 32 sets of up to 32 slots, each slot a gizmo
// (its kind and the gizmo), the point where a helper stands to work it and
// the route record that leads there; a slot count and a flags word per set;
// and for each of the 64 character indices the set and the slot the
// character was given to work (-1 when it has none). The level load carves
// the block from the level arena (AITriggerSetSysCreate);
// WorldInfo::aiTriggerSets holds it.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GIZMO;
struct WorldInfo;

constexpr int32_t kAITriggerSets = 32;
constexpr int32_t kAITriggerSlots = 32;
constexpr int32_t kAITriggerChars = 64;
// AITriggerSet::flags: the set is worked by a script ("UseTriggerSet").
constexpr uint32_t kAITriggerSetScripted = 0x2;

struct AITriggerSlot {
    int32_t kind;       // the gizmo's kind index (GizKind_...), -1 none
    GIZMO* gizmo;       // null none
    QoVec stand;        // where the helper stands
    const void* route;  // the route record that leads to the stand point, null none
};

struct AITriggerSet {
    AITriggerSlot slots[kAITriggerSlots];
    int32_t count;
    uint32_t flags;
};

struct AITriggerSetSys {
    AITriggerSet sets[kAITriggerSets];
    int8_t charSet[kAITriggerChars];   // 0 to 31
    int8_t charSlot[kAITriggerChars];  // -1 not assigned
};

// Every set empty, every character without a slot. A null block is ignored.
void AITriggerSets_Reset(AITriggerSetSys* sys);
// The block carved from the level arena window and reset; null when the
// window is too small.
void* AITriggerSetSysCreate(uintptr_t* cursor, uintptr_t* end);
// The current level's block; null without a world or a block.
AITriggerSetSys* AITriggerSets_Current();
// The slot the character with that index works; null when it has none or
// the numbers are out of range.
AITriggerSlot* AITriggerSets_SlotOf(AITriggerSetSys* sys, int32_t charIndex);
