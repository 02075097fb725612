// A character's interaction target: the object a prompt glows on this frame
// and its kind, a row of the interaction-target kind table.
//
// Game thread only.
#pragma once

#include <cstdint>

class GizItem;
struct BlowUp;
struct GameObject;
struct GizmoPlug;

// Rows of the interaction-target kind table the item code uses.
enum : int32_t {
    kGlowThrowObj = 9,
    kGlowThrowBlowUp = 10,
    kGlowThrowPlug = 11,
    kGlowThrowNoTgt = 12,
    kGlowPickupItem = 13,
    kGlowPlugItem = 14,
    kGlowUnclipItem = 16,
    kGlowItemInOut = 38,
};

// One row: its name, the type of its targets and its flags.
struct InteractTargetKind {
    const char* name;
    int32_t targetType;  // 0 none, 1 character, 2 destructible, 3 plug, 0x16 item
    uint32_t flags;      // 0x10: players are refused by the row's own test
};
// The table (rows indexed by kind) and its size.
extern const InteractTargetKind InteractTargetKinds[];
extern const int32_t kInteractTargetKindCount;

// Sets this frame's interaction target and its kind unless one was already
// set this frame or the target is null (both 1); 0 when the kind's own test
// refuses a player.
int32_t Character_SetInteractTarget(GameObject* character, void* target, int32_t kind);
GizItem* Char_GetTargetItem(GameObject* character);
GizmoPlug* Char_GetTargetPlug(GameObject* character);
BlowUp* Char_GetTargetDestructible(GameObject* character);
int32_t Char_HasPlainInteractTarget(const GameObject* character);
