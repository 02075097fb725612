// The usable items as the character code reaches for them before the item
// layer exists: the usable record of a carryable item (its state, its place,
// its type and the gizmo object that shows it), the level's list of them,
// and the item layer's answers the reach, lob and barrel code rely on:
// whether an item may be used now, putting it down again, whether a
// character already holds an item of a kind, attaching an item to a
// character and telling a character which item type it now uses. Each
// service notes itself in the seam log and is recorded; answers come from
// the record, which tests may script. Taking an item is Char_PickUpItem
// (WareTote.h). Until the item layer gives accessors, a character's
// heldItem and heldGizmo point at usable records.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class GizItem;
struct FlyingPart;
struct GameObject;

// UsableType::flags bits read by the reach search.
enum : uint32_t {
    kUsableTypeHeavy = 0x1,            // too heavy for a search that excludes heavy items
    kUsableTypeNotForPlayers = 0x400,  // kind-5 searches of player characters pass it by
    kUsableTypeNeverReached = 0x1000,  // kind-5 searches pass it by
    kUsableTypeReleaseOnHit = 0x8,     // a held link of this type is let go when the barrel ends
};
// UsableType::maskA bits that mark the heavy item kinds.
constexpr uint32_t kUsableMaskHeavy = 0x0C000000u;

struct UsableType {
    uint32_t maskA;      // the type's first mask word (its type bits)
    uint32_t maskB;      // the second (its usable bits)
    uint32_t flags;      // kUsableType... bits
    int32_t usableKind;  // the usable kind: the slot of the holder's locator table it flies to
    float flightValue;   // the second value of a flight
    // Barrels: the anims of sitting in it, getting out and rolling, and the
    // value handed on when a character takes it.
    int16_t barrelIdleAnim;
    int16_t barrelGetOutAnim;
    int16_t barrelWalkAnim;
    float takeValue;
    // The engine sounds of a use that worked and of one that failed, -1 none.
    int32_t successSound;
    int32_t failureSound;
};

// The gizmo object that shows a usable item.
struct UsableObject {
    uint8_t state;    // kUsableObjectRolling while a character rolls in it
    uint8_t visible;  // 0 hidden
    QoMtx matrix;     // its current placement
};
constexpr uint8_t kUsableObjectRolling = 0x10;

// UsableItem::stateFlags bits.
enum : uint32_t {
    kUsableVisible = 0x1,
    kUsableActive = 0x2,
};
// UsableItem::usableFlags bits.
enum : uint32_t {
    kUsableBlocked = 0x1,
    kUsableUsable = 0x4,
    kUsableBlocked2 = 0x8,
};
// UsableItem::flightFlags bits.
enum : uint32_t {
    kUsableInFlight = 0x3,       // both flight bits: sent flying
    kUsableFlightLanded = 0x40,  // cleared when a new flight starts
};

struct UsableItem {
    uint32_t stateFlags;
    uint32_t usableFlags;
    uint32_t flightFlags;
    QoVec point;
    float radius;
    const UsableType* type;  // never null in a level's list
    UsableObject* object;    // null: no gizmo object
    GizItem* item;           // the carryable item it is the record of; null none
    FlyingPart* flight;      // the item's flight while it is pulled, null none
    float flightValues[2];
};

// The level's usable items (tests fill the list).
struct UsableList {
    UsableItem* items;
    int32_t count;
};
extern UsableList Usables_Level;

// Whether the character may use the item now. Recorded: "Usable_IsAvailable";
// answers the record's availableAnswer (1 at start); 0 for a null item.
int32_t Usable_IsAvailable(GameObject* character, UsableItem* item);
// The character puts the item down. Recorded: "Usable_Release"; answers 1
// (0 for a null item).
int32_t Usable_Release(GameObject* character, UsableItem* item);
// Whether the character already holds an item of the usable kind.
// Recorded: "Char_HoldsUsableKind"; answers the record's holdsKindAnswer (0 at start).
int32_t Char_HoldsUsableKind(GameObject* character, int32_t usableKind);
// Attaches the item to the character. Recorded: "Char_AttachUsable".
void Char_AttachUsable(GameObject* character, UsableItem* item);
// Tells the character that it now uses the item type. Recorded: "Char_UseItemType".
void Char_UseItemType(GameObject* character, const UsableType* type);

struct UsableRecord {
    int32_t availableAnswer = 1;
    int32_t holdsKindAnswer = 0;
    int32_t availabilityTests = 0;
    int32_t releases = 0;
    UsableItem* released = nullptr;
    int32_t attaches = 0;
    UsableItem* attached = nullptr;
    int32_t typeUses = 0;
    const UsableType* usedType = nullptr;
};
extern UsableRecord Usable_Record;

void GizUsablesResetForTests();
