// The item controls of a character outside the item state: how the use and
// grab inputs are read, the item prompts shown and the item interactions
// started (phase 0: pick-up, plugs and strikes; phase 1: throws; phase 2:
// switching the held item). Char_ItemControl (WareDeeds.h) runs these.
//
// Game thread only.
#pragma once

#include <cstdint>

class GizItem;
struct BlowUp;
struct CarriedItem;
struct GameObject;
struct GizmoPlug;
struct WorldInfo;

// GameObject::itemButtons: the grab input was used by phase 0 this frame
// (phase 2 then leaves it alone).
enum : uint8_t {
    kItemButtonGrabUsed = 0x10,
};

// Fixed values of the controls.
constexpr float kItemPickUpReachSq = 0.16f;  // squared distance (0.4 units)
constexpr float kItemStrikeRange = 2.0f;
constexpr float kItemStrikeAngle = 0.6f;
constexpr float kItemBehindRange = 0.8f;
constexpr float kItemBehindAngle = 1.0f;
constexpr uint64_t kItemThrowMaskAI = 0x20000000;  // players throw with `throw`

// Phase work of Char_ItemControl outside the item state (the inputs are read
// first in every phase). useInput and grabInput are the button bits of the
// use and grab inputs in the character's controller record; 0: the
// character has no such input.
void ItemButtons_Run(GameObject* character, int32_t useInput, int32_t grabInput, int32_t phase);
// Whether the character has an item in hand: a carried record that is held
// (its state kCarryHeld) with an item.
int32_t Char_HasItemInHand(const GameObject* character);

// The services of the carrying, throwing and interaction code the controls
// call, through this table so that each can be replaced in a test. The
// defaults call the real functions; findNearestItem searches the current
// world's items (GizItems_FindNearest, available ones only) within the
// squared reach.
struct ItemButtonsCalls {
    CarriedItem* (*holdItem)(GameObject* character, CarriedItem* record, int32_t mode,
                             int32_t makeCurrent, int32_t playSound);
    int32_t (*putAwayItem)(GameObject* character, CarriedItem* record, int32_t mode,
                           int32_t dropInstead, int32_t remember);
    CarriedItem* (*equipBestItem)(GameObject* character, uint32_t requiredLo, uint32_t requiredHi,
                                  uint32_t excludedLo, uint32_t excludedHi, int32_t mode,
                                  int32_t makeCurrent);
    uint16_t (*plugIdsOf)(const GizItem* item);
    CarriedItem* (*heldItem)(const GameObject* character);
    int32_t (*startPickUp)(GameObject* character, GizItem* item);
    void (*enterItemState)(GameObject* character, int32_t kind, void* target, int32_t parameter,
                           int32_t anim);
    int32_t (*findAimTarget)(WorldInfo* world, GameObject* character, uint32_t mask);
    int32_t (*setInteractTarget)(GameObject* character, void* target, int32_t kind);
    GizItem* (*targetItem)(GameObject* character);
    GizmoPlug* (*targetPlug)(GameObject* character);
    BlowUp* (*targetDestructible)(GameObject* character);
    int32_t (*hasPlainTarget)(const GameObject* character);
    GizItem* (*findNearestItem)(GameObject* character, float reachSq);
};
extern ItemButtonsCalls ItemButtons_Calls;

// The table back to the real functions.
void ItemButtonsResetForTests();
