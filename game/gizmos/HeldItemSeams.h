// What the customiser and the AI set activation ask of the carrying code
// before it exists: dropping what a character holds. The call notes itself
// in the seam log and is recorded. (Spawning is GizItems_Spawn, WareGizmo.h;
// the pick-up is Char_PickUpItem, WareTote.h.)
#pragma once

#include <cstdint>

struct GameObject;

// Drops what the character holds. Recorded: "Char_DropItems", the calls and
// the last character.
void Char_DropItems(GameObject* character, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);

struct HeldItemRecord {
    int32_t dropCalls;
    GameObject* dropped;
};
extern HeldItemRecord HeldItem_Record;

void HeldItemSeamsResetForTests();
