// What a character carries: its carry records, one per carried item, taken
// from a small pool of its own and linked in pick-up order. One record at a
// time is the current one (held in hand); the others are put away on the
// model's put-away locators or hidden. The operations here pick items up,
// hold, put away, stow and let them go, choose the best one to hold, give a
// character its default items and update every carried item each frame.
//
// Game thread only, during the character update.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class GizItem;
struct QoHSpecial;
struct GameObject;
struct GizItemLocator;

// CarriedItem::state.
enum : uint8_t {
    kCarryStowed = 0,
    kCarryPuttingAway = 1,
    kCarryTakingOut = 2,
    kCarryHeld = 3,
    kCarryAway = 4,  // kept by its owner while the owned item is away
};

// CarriedItem::flags.
enum : uint8_t {
    kCarryInUse = 0x1,
    kCarryLeft = 0x2,  // the item left its owner (a kCarryAway placeholder)
    kCarryBusy = 0x4,  // busy in an interaction this frame
    kCarryHidden = 0x8,
    kCarryScaleMask = 0xC0,
    kCarryScaleSlow = 0x40,  // the scale blends at 2 units/s (also 0xC0)
    kCarryScaleFast = 0x80,  // the scale blends at 6.5 units/s
};

struct CarriedItem {
    CarriedItem* next;
    CarriedItem* previous;
    GizItem* item;
    // The item type's hold block or one of its put-away blocks; null when the
    // item sits nowhere visible.
    const GizItemLocator* locator;
    float holdTimer;  // seconds left in hand
    float scale;      // drawn scale, moving toward the locator's
    int32_t effect;   // the take-out or put-away effect; -1 none
    uint8_t state;    // kCarry* states
    uint8_t flags;    // kCarry* flags
};

// The carry records of one character.
constexpr int32_t kCarriedItemPool = 8;

// Puts every record of the pool on the free list; nothing carried.
void Char_ResetCarry(GameObject* character);

CarriedItem* Char_PickUpItem(GameObject* character, GizItem* item, int32_t inHand,
                             int32_t makeCurrent, int32_t owned, float value, int32_t allowStow);
// Mode 0: at once, scale from the hold locator; 1: at once with a fast
// scale-in; 2: with the take-out animation.
CarriedItem* Char_HoldItem(GameObject* character, CarriedItem* record, int32_t mode,
                           int32_t makeCurrent, int32_t playSound);
CarriedItem* Char_EquipBestItem(GameObject* character, uint32_t requiredLo, uint32_t requiredHi,
                                uint32_t excludedLo, uint32_t excludedHi, int32_t mode,
                                int32_t makeCurrent);
int32_t Char_PutAwayItem(GameObject* character, CarriedItem* record, int32_t mode,
                         int32_t dropInstead, int32_t remember);
int32_t Char_StowItem(CarriedItem* record, GameObject* character, int32_t fast,
                      int32_t dropWhenFull);
void Char_UpdateCarriedItems(GameObject* character);
CarriedItem* Char_GetDefaultItem(GameObject* character, int32_t inHand, int32_t makeCurrent);
void Char_RecomputeItemMasks(GameObject* character);
void Char_SetCarryState(GameObject* character, CarriedItem* record, int32_t state);
void Char_DropAllItems(GameObject* character);
// Lets go of every carried item, a player's too (a new type or weapon
// follows); the options are taken as given and change nothing yet.
void Char_DropItems(GameObject* character, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
void Char_CancelItemInteraction(GameObject* character);
void Char_UseHeldAmmo(GameObject* character, int32_t n);
// Lets the character go of any gizmo it uses, ends shoot targeting and a
// special move.
void Char_ReleaseFromGizmo(GameObject* character);
// Unlinks the record, clears it and gives it back to the free list.
void Char_GiveUpRecord(GameObject* character, CarriedItem* record);
// Gives the record up and sends its item, which nobody carries now, away: a
// placed item back to its place to respawn, any other out of the world.
void Char_DiscardRecord(GameObject* character, CarriedItem* record);
// The record becomes the one held at once: no effect, masks recomputed, the
// hold locator and the hold time (a put-away or take-out ends so).
void Char_MakeHeld(GameObject* character, CarriedItem* record);

// Queries.
CarriedItem* Char_GetHeldItem(const GameObject* character);
// The model a held item shows in its holder's hand: the special of its
// item's level object (the one the item shows where it lies). heldItem is a
// character's GameObject::heldItem, a carry record; null for none, for a
// record without an item or an item without a level object.
const QoHSpecial* Item_GetHeldModel(const void* heldItem);
CarriedItem* Char_FirstCarried(const GameObject* character);
// Whether one of the character's carried records holds the object (a
// gizmo); false for a null character or object.
bool Char_IsCarrying(const GameObject* character, const void* object);
uint64_t Char_GetCapabilityMask(const GameObject* character);   // mask A; 0 for none
uint64_t Char_GetCapabilityMaskB(const GameObject* character);  // mask B; 0 for none
uint64_t Char_GetHeldItemMasks(const GameObject* character);
// The damage byte of the held item's type into *damage; false, with
// *damage untouched, when nothing is held or the held record has no item or
// item type.
bool Char_HeldWeaponDamage(const GameObject* character, int32_t* damage);
// The held item type's own clash (its "block" sound), -1 none.
int32_t Char_HeldWeaponClashSound(const GameObject* character);
uint16_t Char_GetCarriedPlugIds(const GameObject* character);
uint16_t Char_GetThrowablePlugIds(const GameObject* character);
uint16_t GizItem_GetPlugIds(const GizItem* item);
int8_t Char_GetHeldBoltType(GameObject* character);
CarriedItem* Char_FindNearbyUsable(GameObject* character, uint32_t requiredLo, uint32_t requiredHi,
                                   uint32_t excludedLo, uint32_t excludedHi, uint32_t options);
void Char_SetFightStyle(GameObject* character, int32_t style);

// Values the game's set-up gives the carrying code: the default take-out
// and put-away animations (-1 none) and the character state in which the
// held item may not change (-1 none).
extern int16_t Carry_TakeOutAnim;
extern int16_t Carry_PutAwayAnim;
extern int32_t Carry_NoChangeState;
// The game's hooks (null: not installed): an item that ran out exploded at
// a point; the bolt a player's variable-ammo item fires (-1 none).
extern void (*Carry_ItemExplodedHook)(GizItem* item, const QoVec* position);
extern int32_t (*Carry_PlayerBoltHook)(GameObject* character);
// The game-data flags of the character's current animation (the default
// reads the animation's GAMEANIMDATA; tests may replace it).
extern uint32_t (*Carry_AnimFlags)(const GameObject* character);
void WareToteResetForTests();
