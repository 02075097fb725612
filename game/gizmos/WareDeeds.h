// What a character does with an item by its own action: picking one up,
// throwing it, striking with it, putting it away or taking it out, plugging
// it into a plug gizmo or taking it out of one, depositing it. Each runs as
// an interaction of the item state ("GizItem") from its start to the end of
// its timer, with one action point on the way.
//
// Game thread only.
#pragma once

#include <cstdint>

class GizItem;
class GizmoBase;
struct BlowUp;
struct CarriedItem;
struct GameObject;
struct PadInput;

// GameObject::itemKind.
enum : uint8_t {
    kItemDeedHide = 0,    // hiding inside an item ("InBarrel")
    kItemDeedPickUp = 1,  // an item lying in the world
    kItemDeedThrow = 2,   // the record's item
    kItemDeedStrike = 3,  // with the record's item
    kItemDeedPutAway = 4,
    kItemDeedTakeOut = 5,
    kItemDeedPlugIn = 6,     // the record's item into a plug
    kItemDeedUnplug = 7,     // the item out of a plug
    kItemDeedDeposit = 8,    // into a receiving gizmo
    kItemDeedMixer = 9,      // into a mixer
    kItemDeedHandOver = 10,  // an item handed over by another character
};

// GameObject::itemButtons.
enum : uint8_t {
    kItemButtonUsePending = 0x2,
    kItemButtonGrabPending = 0x4,
    kItemButtonUseDuring = 0x8,  // use pressed during an interaction
};

// Fixed animations of the item interactions.
constexpr int32_t kItemAnimStrike = 236;
constexpr int32_t kItemAnimThrow = 302;
constexpr int32_t kItemAnimPlug = 328;
constexpr int32_t kItemAnimLightBeamPlug = 723;

// The game set-up's pick-up animations (high: the item lies above the
// character's feet; the left-hand forms for items held in the left hand; -1
// none), the hint shown on a pick-up (-1 none) and the object index of the
// barrel items (-1 none). (The default take-out and put-away animations are
// the carrying code's, WareTote.h.)
struct ItemDeedSetup {
    int16_t pickUpHigh;
    int16_t pickUpLow;
    int16_t pickUpHighLeft;
    int16_t pickUpLowLeft;
    int32_t pickUpHint;
    int32_t barrelObject;
};
extern ItemDeedSetup ItemDeed_Setup;

// The interaction flag word bits the starters clear.
constexpr uint32_t kItemFlagWordStrike = 0x40;    // cleared by a pick-up or a strike start
constexpr uint32_t kItemFlagWordThrow = 0x20000;  // cleared by a throw start

// Called three times a frame by the character update: phase 0, phase 1
// later in the update, phase 2 after Char_UpdateAim. useInput and grabInput
// are the button bits of the use and grab inputs (0: the character has no
// such input); an input counts as pressed when its bit is set in the
// character's pressed buttons (GameObject::input) and as held when set in
// its held buttons, in the item state as outside it (ItemButtons_Run).
void Char_ItemControl(GameObject* character, int32_t useInput, int32_t grabInput, int32_t phase);
// The character enters the item state with the interaction kind, its target
// (a carry record or an item), the starter's parameter and the animation;
// the timer is the animation's duration (0.5 s when 0 or less). The strike
// and throw targets, the second target, the interaction point and item-button
// bit 3 start cleared. Nothing without a character or an item state.
void Char_EnterItemState(GameObject* character, int32_t kind, void* target, int32_t parameter,
                         int32_t anim);
int32_t Char_StartPickUp(GameObject* character, GizItem* item);
int32_t Char_StartPickUpQuick(GameObject* character, GizItem* item);
// The item state's control handler.
int32_t Char_ApproachItemTarget(GameObject* character, uint16_t stickYaw, PadInput* pad,
                                float speed, float* rates);
int32_t Char_FaceItemTarget(GameObject* character);
void Char_LeaveItemState(GameObject* character);
// Clears the interaction's kind and its targets other than the first.
void Char_ForgetItemTargets(GameObject* character);
// Whether the character is in the item state.
bool Char_InItemState(const GameObject* character);
int32_t BlowUp_HitByItem(BlowUp* destructible, GameObject* character, CarriedItem* record,
                         GizItem* item, uint32_t flags);
int32_t BlowUp_AcceptsItem(BlowUp* destructible, GizItem* item, uint32_t flags);

void WareDeedsResetForTests();
