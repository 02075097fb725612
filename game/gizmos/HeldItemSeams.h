// What the customiser asks of the item layer before it exists: dropping what
// a character holds, spawning an item of a type and making a character hold
// it. The calls note themselves in the seam log and are recorded; no item is
// spawned yet.
#pragma once

#include <cstdint>

struct GameObject;
struct WorldInfo;

// Drops what the character holds. Recorded: "Char_DropItems", the calls and
// the last character.
void Char_DropItems(GameObject* character, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
// Spawns an item of the type; null (none spawned yet). Recorded:
// "GizItems_Spawn", the calls and the last type.
void* GizItems_Spawn(WorldInfo* world, int32_t itemType);
// Makes the character hold the item (with the value its type hands on when
// it is taken); returns the usable record taken, null for a null item.
// Recorded: "Char_PickUpItem", the calls and the last character, item and
// value.
void* Char_PickUpItem(GameObject* character, void* item, float value = 0.0f);

struct HeldItemRecord {
    int32_t dropCalls;
    GameObject* dropped;
    int32_t spawnCalls;
    int32_t spawnType;
    int32_t pickUpCalls;
    GameObject* picker;
    void* item;
    float value;
};
extern HeldItemRecord HeldItem_Record;

void HeldItemSeamsResetForTests();
