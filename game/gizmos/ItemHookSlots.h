// The carryable-item layer as the game's item hooks see it before the layer
// exists: the item kind record, the item instance and the carry record (the
// fields the hooks read and write), the nine hook slots the game fills, and
// the layer's services the hooks call. The services note their calls in the
// seam log and keep their last arguments; the answers come from the record
// below (tests script them).
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/Sound/SoundSample.h"

#include <cstdint>

struct GameObject;

// ItemKind::flags bits (the first kind flag word).
enum : uint32_t {
    // Its landing sets off an explosion; its loop sound needs a carry
    // record or an instance.
    kItemKindLanding = 0x40,
    kItemKindCounted = 0x1000,       // counted each frame, nothing more
    kItemKindTimedLight = 0x10000,   // a light that runs out, with its own particles
    kItemKindGlow = 0x200000,        // a steady half-strength light
    kItemKindOwnerTakes = 0x400000,  // its owner takes it back
    kItemKindPairs = 0x800000,       // handed between a player and a non-player
    // Emits its particle type at the game's rate; held between two
    // characters when the character-to-character test passes.
    kItemKindEmitting = 0x1000000,
    kItemKindNoMarker = 0xc000000,  // either bit: no marker is drawn
};
// ItemKind::flags2 bits (the second kind flag word).
enum : uint32_t {
    kItemKind2NoMarker = 0x1,
    kItemKind2Marker = 0x10,
    kItemKind2HeldParticles = 0x8000,
    kItemKind2BigLanding = 0x20000,  // its explosion gets 0x40000
    kItemKind2LandingShake = 0x2000000,
    kItemKind2Flame = 0x8000000,  // a flame that dies down when someone stands by
};

struct ItemKind {
    uint32_t flags;
    uint32_t flags2;
    int16_t id;
    int16_t loopSound;             // engine sound id, -1 none
    SoundHandle* loopSoundHandle;  // its loop's handle; null: the shared one
    int16_t landingSound;          // game sound id, -1 none
    int16_t particleType;          // -1 none
    uint16_t interactionMask;
    uint8_t size;        // in sixteenths of a unit
    uint8_t holdSlot;    // the carrier's locator-table slot it is held at
    float allowance;     // 0: the loop sound plays without time left
    float particleRate;  // per second; the game's named emitter kind uses it
    QoVec offset;        // particles leave from here, in the item's axes
};

// ItemInstance::flags bits.
enum : uint32_t {
    kItemNeedsAnchor = 0x4,  // a loose item that must rest on an anchor
};
// ItemInstance::runFlags bits.
enum : uint8_t {
    kItemRunningOut = 0x1,
    kItemRunning = 0x2,
};
// ItemInstance::displayFlags and stateFlags bits.
enum : uint8_t {
    kItemDisplayNoParticles = 0x40,
    kItemStateNoMarker = 0x20,
};

struct ItemInstance {
    const ItemKind* kind;
    QoVec position;
    float radius;
    float timer;
    float level;
    float limit;  // a positive limit caps the seconds left
    float flame;
    GameObject* owner;
    int32_t carryMode;  // 1: carried by its owner
    uint32_t flags;
    uint8_t runFlags;
    uint8_t displayFlags;
    uint8_t stateFlags;
    uint8_t shown;
    const void* claim;  // who claims it; null none
    void* link;         // its carry link; null none
};

// CarryRecord::flags bits.
enum : uint8_t {
    kCarryRecordDropOnRelease = 0x02,  // the release drops the carrier first
    kCarryRecordNoEmitter = 0x08,      // no light and no continuous emitter
    kCarryRecordNoLight = 0x20,        // no light this frame (cleared once skipped)
};

constexpr int32_t kCarryRecordLocators = 4;

struct CarryRecord {
    ItemInstance* item;
    GameObject* carrier;  // null: nobody carries it
    int32_t emitter;      // -1 none
    uint8_t flags;
    float timer;
    uint8_t locatorCount;
    uint8_t locators[kCarryRecordLocators];
};

// ---- The nine hook slots, in slot order (null until the game fills them) ----
// Slots 0 and 1: (character or null, carry record or null, item or null, the
// kind when there is no item, the item's matrix, seconds left (1e9: no
// limit), the item's angle word). The item manager (WareGizmo.h) calls them
// for each placed item it updates and draws, with null character, carry
// record, item and kind (a placed item has no carry-layer record).
using ItemEffectsHook = void (*)(GameObject* character, CarryRecord* record, ItemInstance* item,
                                 const ItemKind* kind, const QoMtx* matrix, float secondsLeft,
                                 uint16_t angle);
extern ItemEffectsHook ItemSlot_SoundAndLight;
extern ItemEffectsHook ItemSlot_Particles;
extern void (*ItemSlot_CharacterLight)(GameObject* character);
extern int32_t (*ItemSlot_CarryCheck)(CarryRecord* record);
extern int32_t (*ItemSlot_CanInteract)(CarryRecord* record, GameObject* character,
                                       GameObject* other);
extern int32_t (*ItemSlot_Release)(CarryRecord* record);
struct BlastRecord;
// (carry record or null, kind (null: the carried item's), landing point or
// null, character); answers the explosion it set off, or null.
extern BlastRecord* (*ItemSlot_Landed)(CarryRecord* record, const ItemKind* kind,
                                       const QoVec* landing, GameObject* character);
extern int32_t (*ItemSlot_TypeTest)(int32_t flag, GameObject* character);
extern int32_t (*ItemSlot_Zero)(ItemInstance* item);

// ---- The layer's services the hooks call ------------------------------------------
// Releases an item. Recorded: "CarryItems_Release"; answers the record's
// releaseAnswer (1 at start).
int32_t CarryItems_Release(ItemInstance* item);
// Registers where an item of a kind landed. Recorded: "CarryItems_RegisterLanding".
void CarryItems_RegisterLanding(const ItemKind* kind, const QoVec* point);
// Hands the position of an uncarried glowing item on with a value.
// Recorded: "CarryItems_GlowAt".
void CarryItems_GlowAt(const QoVec* position, float value);
// Whether a loose item rests on an anchor. Recorded: "CarryItems_AnchorTest";
// answers the record's anchorAnswer (1 at start).
int32_t CarryItems_AnchorTest(const ItemInstance* item);
// The carrier drops what it carries at a point. Recorded: "CarryItems_DropAt".
void CarryItems_DropAt(GameObject* carrier, const QoVec* point);

struct CarryItemsRecord {
    int32_t releaseAnswer = 1;
    int32_t anchorAnswer = 1;
    int32_t releases = 0;
    ItemInstance* released = nullptr;
    int32_t landings = 0;
    const ItemKind* landingKind = nullptr;
    QoVec landingPoint = {};
    int32_t glows = 0;
    QoVec glowPosition = {};
    float glowValue = 0.0f;
    int32_t drops = 0;
    GameObject* dropped = nullptr;
    QoVec dropPoint = {};
};
extern CarryItemsRecord CarryItems_Record;
// The frame's count of items whose kind has kItemKindCounted (the layer
// clears it each frame).
extern int32_t CarryItems_CountedThisFrame;

void ItemHookSlotsResetForTests();
