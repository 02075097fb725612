// Item types: what a carryable item is (a sword, a torch, a key, a bomb...).
// Each collection set of a level reads its "PlayerItemTypes.txt" into one
// block of fixed-size GizItemType records in the level arena; the item code
// finds types by name or by type index across the loaded sets (the world's
// own sets first, then the area's).
//
// The record is copied whole by `reference` and `item_type` of a type that
// is already loaded, so its field order is part of its behaviour.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class ZuboSetCollection;
struct WorldInfo;

// Where an item sits on its carrier.
struct GizItemLocator {
    int16_t locator;        // index in the global locator-name list; -1 none
    uint16_t alsoOccupies;  // bit n: locator n is taken while the item sits here
    QoVec offset;
    int32_t rotation[3];  // 16-bit angle units (65536 a full turn)
    float scale;          // 1.0 by default
    int32_t flags;        // kGizItemLocatorOffset, kGizItemLocatorRotation
};
constexpr int32_t kGizItemLocatorOffset = 0x1;    // an offset was given
constexpr int32_t kGizItemLocatorRotation = 0x2;  // a rotation was given

constexpr int32_t kGizItemTypeNameSize = 24;
constexpr int32_t kGizItemBoltNameSize = 16;
constexpr int32_t kGizItemSoundCount = 13;
constexpr int32_t kGizItemShatterCount = 3;

// The order of GizItemType::sounds.
enum : int32_t {
    kGizItemSfxPickup,
    kGizItemSfxPutdown,
    kGizItemSfxShoot,
    kGizItemSfxDestroy,
    kGizItemSfxUpdate,
    kGizItemSfxPutaway,
    kGizItemSfxTakeout,
    kGizItemSfxBash,
    kGizItemSfxPlug,
    kGizItemSfxBlock,
    kGizItemSfxLunge,
    kGizItemSfxLungeHit,
    kGizItemSfxLungeMiss,
};

// The order of GizItemType::actions.
enum : int32_t {
    kGizItemActionIdle,
    kGizItemActionThrow,
    kGizItemActionTarget,
    kGizItemActionIn,
    kGizItemActionOut,
    kGizItemActionBash,
    kGizItemActionWalk,
    kGizItemActionRun,
    kGizItemActionTiptoe,
    kGizItemActionJump,
    kGizItemActionLand,
    kGizItemActionCount,
};

// GizItemType::counts fields.
constexpr uint16_t kGizItemPutAwayCountMask = 0x0003;  // put-away locators (0..2)
constexpr uint16_t kGizItemStreakCountMask = 0x000C;   // streak offsets (0..2), << 2
constexpr uint16_t kGizItemFightCountMask = 0x00F0;    // fight actions read, << 4

// One item type (400 bytes, level arena).
struct GizItemType {
    char name[kGizItemTypeNameSize];        // case-insensitive in lookups
    char objectName[kGizItemTypeNameSize];  // the model object shown; required
    char boltType[kGizItemBoltNameSize];    // the projectile type it fires
    uint64_t flags;                         // GizItemFlagNames masks (lo word, hi word)
    float lifetime;                         // seconds a player keeps it; 0 unlimited
    float respawnTime;                      // 0 or less: 3
    float pickupTime;
    float holdTime;  // 5.0 by default
    QoVec shootOffset;
    QoVec specialOffset;
    QoVec streakOffsets[2];  // unset words hold all bits set
    GizItemLocator holdLocator;
    GizItemLocator putAwayLocators[2];
    int16_t objectIndex;                             // of objectName; -1 not found
    int16_t actions[kGizItemActionCount];            // animation ids; -1 none
    int16_t shootActions[4];                         // shoot, back, left, right
    int16_t blockActions[6];                         // block1 .. block6
    int16_t lungeAction[2];                          // the animation and its second value
    int16_t sounds[kGizItemSoundCount];              // engine sound ids; -1 none
    uint16_t useKinds;                               // the attack kinds it allows
    uint16_t counts;                                 // kGizItem*CountMask fields
    uint16_t plugIds;                                // bit n-1 for plug id n
    int16_t fightActions[6];                         // fight1 .. fight6
    int16_t moreActions[9];                          // -1, not read from the file
    uint8_t damage;                                  //
    uint8_t maxAmmo;                                 //
    uint8_t rating;                                  // preference when choosing what to hold
    uint8_t typeIndex;                               // among all loaded types
    uint8_t explodeProximity;                        // trigger distance x 16
    int16_t iconCharacter;                           // character list index; -1 none
    int16_t shatterParticles[kGizItemShatterCount];  // particle types; -1 none
    int16_t shatterParts[kGizItemShatterCount];      // debris part types; -1 none
    QoVec specialPosition;                           // of the type's level object in the builder
    uint8_t spare[12];
};
static_assert(sizeof(GizItemType) == 400);

// A collection set's item types: one block of count records.
struct GizItemTypeList {
    GizItemType* types;
    int32_t count;
};

// One row of the flag-word table.
struct GizItemFlagName {
    uint64_t mask;
    const char* name;
};
// The flag words, ended by a row with a null name.
extern const GizItemFlagName GizItemFlagNames[];
// The flag reader: when name is a word of GizItemFlagNames (any case), ORs
// its mask into *flags and returns true; false (nothing changed) otherwise
// or for null arguments.
bool ItemFlags_FromName(const char* name, uint64_t* flags);

// Flag words the item code tests (GizItemFlagNames gives them their names).
constexpr uint64_t kGizItemFlagSmash = 0x10;
constexpr uint64_t kGizItemFlagSword = 0x1000;
constexpr uint64_t kGizItemFlagSpear = 0x2000;
constexpr uint64_t kGizItemFlagWhip = 0x4000;
constexpr uint64_t kGizItemFlagSuperCarry = 0x4000000;
constexpr uint64_t kGizItemFlagPushBack = 0x10000000;             // pushbackactiveplayers
constexpr uint64_t kGizItemFlagHideInside = uint64_t(0x8) << 32;  // hide_inside
constexpr uint64_t kGizItemFlagTerrain = uint64_t(0x800) << 32;   // terrain
constexpr uint64_t kGizItemFlagGun = 0x1;
constexpr uint64_t kGizItemFlagBash = 0x8;
constexpr uint64_t kGizItemFlagThrow = 0x20;
constexpr uint64_t kGizItemFlagExplode = 0x40;
constexpr uint64_t kGizItemFlagCombo = 0x8000;
constexpr uint64_t kGizItemFlagTorch = 0x10000;
constexpr uint64_t kGizItemFlagLightBeam = 0x100000;
constexpr uint64_t kGizItemFlagBanana = 0x400000;
constexpr uint64_t kGizItemFlagBlackSleep = 0x800000;
constexpr uint64_t kGizItemFlagCanPickupThrown = 0x40000000;
constexpr uint64_t kGizItemFlagCanDestroyShiny = 0x200000000;
constexpr uint64_t kGizItemFlagCannotBePutAway = 0x2000000000;
constexpr uint64_t kGizItemFlagVariableAmmo = 0x800000000000;
constexpr uint64_t kGizItemFlagTargetAutoCollects = 0x1000000000000;
constexpr uint64_t kGizItemFlagCanThrowWithAttack =
    0x4000000000000;  // can_throw_with_attack_button
constexpr uint64_t kGizItemFlagBashWhenBehind = 0x40000000000000;
constexpr uint64_t kGizItemFlagCanDestroyFire = 0x400000000000000;
constexpr uint64_t kGizItemFlagStayOut = 0x1000000000000000;
constexpr uint64_t kGizItemFlagCannotBeTakenOut = 0x2000000000000000;
constexpr uint64_t kGizItemFlagDontHide = 0x8000000000000000;
// Kinds carried by other means, with supercarry (no word names them).
constexpr uint64_t kGizItemFlagHeavy = 0x8000000;
constexpr uint64_t kGizItemFlagHeavyLarge = uint64_t(0x1) << 32;
constexpr uint64_t kGizItemFlagSuperCarryLike =
    kGizItemFlagSuperCarry | kGizItemFlagHeavy | kGizItemFlagHeavyLarge;

// Bits the reader sets itself.
constexpr uint64_t kGizItemFlagBlade = 0x4;                            // sword or spear
constexpr uint64_t kGizItemFlagHeldLeft = uint64_t(0x40) << 32;        // hold locator left_hand
constexpr uint64_t kGizItemFlagHeldOther = uint64_t(0x80) << 32;       // another hold locator
constexpr uint64_t kGizItemFlagProximity = uint64_t(0x8000000) << 32;  // explode_proximity given

// The type index of a type that found no free index (never looked up).
constexpr uint8_t kGizItemNoTypeIndex = 0xFF;

// Reads the item type file at path: from the pak directory when one is
// given (the path without its leading "levels\"), else from disk into the
// top of the arena [*cursor, *end) (given back before returning). The list
// and its records come from the arena. Null for no file, no item_type line,
// a file larger than the room between cursor and end, or an arena without
// room for the records; a file whose records all lack an object gives a list
// of none. *end is the same on return.
GizItemTypeList* GizItemTypes_Load(const char* path, const void* pakDirectory, uintptr_t* cursor,
                                   uintptr_t* end);
// The same over size bytes of text in memory (name is for messages); the
// list and its records come from [*cursor, *end).
GizItemTypeList* GizItemTypes_LoadText(const char* name, const char* text, int32_t size,
                                       uintptr_t* cursor, uintptr_t* end);

// Gives every record of list the lowest type index that no other list of
// the collection's sets nor of the area's sets uses (0 to 254, counted in
// record order); kGizItemNoTypeIndex when none is left. The area's sets load
// first and keep theirs, so their indices stay the same from level to level.
void GizItemTypes_AssignIndices(GizItemTypeList* list, const ZuboSetCollection* collection);

// The lookups search the lists of the world's own sets (its zuboSets)
// first, then those of the area's (ZuboSetCollection_Area); world may be
// null (the area's alone).

// The first type of that name (any case); null for none or a null name.
GizItemType* GizItemTypes_FindByName(WorldInfo* world, const char* name);
// The type with that type index; null for none.
GizItemType* GizItemTypes_FindByIndex(WorldInfo* world, int32_t typeIndex);
// The type index of the first type of that name; 0xFFFF for none or a null
// name.
uint16_t GizItems_FindTypeIndex(const WorldInfo* world, const char* name);
// Adds to *mask the bit of every type whose type index is below 64 and whose
// flags share a bit with flags.
void GizItems_AddTypesWithFlags(const WorldInfo* world, uint64_t flags, uint64_t* mask);
// Adds every valid sound id of every type (its 13 sounds in order) to the
// list of *count ids with room for max (IdList_AddUnique): the area's sets
// first, then the world's.
void GizItemTypes_CollectSounds(WorldInfo* world, int32_t* list, int32_t* count, int32_t max);
