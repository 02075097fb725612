// The character collection: the playable characters, vehicles and curio
// models the player can own, read once from "chars\collection.txt" into the
// start-up arena, with what unlocks each one, its shop price and its
// extras. Which entries are owned is one byte per character type in the save
// buffer (bit n: unlocked in slot n, a slot being an area index). Main
// thread only.
#pragma once

#include <cstdint>

struct GameObject;

// CollectionEntry::kind.
enum : uint8_t {
    kCollectNone = 0,
    kCollectStory = 1,
    kCollectAreaComplete = 2,
    kCollectAllEpisodes = 3,
    kCollectAllHeroEpisodes = 4,
    kCollectAnyHeroEpisode = 5,
    kCollectAllVillainEpisodes = 6,
    kCollectAnyVillainEpisode = 7,
    kCollectAllCurios = 8,
    kCollectCurio = 9,
    kCollectGoldSlabs = 10,
    kCollect100Percent = 11,
    kCollectSuperCounter = 12,
};
// CollectionEntry::flags.
enum : uint8_t {
    kCollectDebugOnly = 0x1,
    kCollectCustomiserParts = 0x2,
    kCollectSold = 0x4,
    kCollectCounted = 0x8,    // counts towards the unlock total
    kCollectNotFirst = 0x10,  // the character has an earlier entry
};
// Character type flags the lists filter by.
enum : uint32_t {
    kCollectVehicleFlag = 0x2000,
    kCollectCurioModelFlag = 0x4000000,
};

struct CollectionEntry {
    int16_t character;   // the character type
    uint8_t kind;        // kCollect...
    uint8_t argument;    // the area (kind 2), the super-counter (kind 12), else 255
    int32_t price;       // 0 when not sold
    uint8_t flags;       // kCollect... flags
    int16_t goldSlabs;   // for kind 10
    char code[7];        // six upper-case characters, or empty
    float iconX, iconY;  // where a list's icon grid drew the entry
};

extern CollectionEntry* Collection_Entries;  // null when no entry was kept
extern int32_t Collection_EntryCount;
extern int32_t Collection_UnlockTotal;  // entries read with kCollectCounted

// Reads the file into the arena from *cursor (rounded up to 4) to *end: one
// entry per kept "collect" line. A missing file keeps no entry.
void Collection_Load(const char* fileName, uintptr_t* cursor, uintptr_t* end);

// 0 locked, 1 unlocked, 2 an unlocked curio model. Slot -1: the current
// area. Without unlock bytes every character with an entry is unlocked; a
// negative slot takes any bit, 0 to 7 that bit, others nothing. 0 for
// character -1, no entries or a character without entry.
int32_t Collection_IsCharacterUnlocked(int32_t character, int32_t slot);
// Unlocks the character in the slot (-1 the current area; a negative slot:
// every bit); 1 when it changed. Refuses character 0, characters outside the
// list, without entry or already unlocked, slots above 7, and a missing
// save buffer. The unlock callback hears of every change.
int32_t Collection_UnlockCharacter(int32_t character, int32_t slot);
using CollectionUnlockFn = void (*)(int32_t character);
void Collection_SetUnlockCallback(CollectionUnlockFn callback);
// 1 when the type says it is always available, else 1 when
// it is unlocked in any slot of the current area's rule, else 0.
int32_t Character_IsAvailable(int32_t character);
// 1 when an unlocked entry's type has the category (its category word's low
// byte; -1 any) and every bit of mask in its type flags.
int32_t Collection_AnyUnlocked(int32_t category, uint32_t mask);
// Unlocks every entry (only the story ones when storyOnly is set).
void Collection_UnlockAll(int32_t storyOnly, int32_t slot);
// Unlocks, in the current area, every entry without a kind and price.
void Collection_UnlockFree();
// The price of the character's first entry (whose argument matches when
// argument is not -1); -1 when none.
int32_t Collection_GetPrice(int32_t character, int32_t argument);
int32_t Collection_HasCustomiserParts(int32_t character);
int32_t Collection_Contains(int32_t character);
// The character's entry position + 1; 0 without entry.
int32_t Collection_SlotOfType(int32_t character);
// The bytes of the unlock flags, one per character type (null without a
// save buffer).
uint8_t* Collection_UnlockBytes();

// Sets or clears bit 0 of the character's buyable word: set when its type
// has an entry that is still locked and has a price, cleared while the
// game's buy-in-level switch is on in a level without level flag 0x40.
void Character_UpdateBuyable(GameObject* character);
void Characters_UpdateBuyable();
// Set: characters are bought in levels with level flag 0x40 only.
extern uint8_t Collection_BuyInLevel;

// ---- Display lists ---------------------------------------------------------------

// A list of entries drawn as an icon grid: copies of entries (or, for a list
// of all characters, zeroed items naming only the character).
struct CollectionList {
    CollectionEntry* items;
    uint16_t columns;  // at least 1
    uint16_t count;
    void* data;
    const char* name;
    float iconScale;
    uint16_t visibleCount;
    uint8_t flags;  // kCollectionList...
};
enum : uint8_t {
    kCollectionListMarked = 0x1,    // set by the permanent load for some lists
    kCollectionListUndimmed = 0x2,  // locked items are drawn undimmed
};
// Whether a list takes the entry (context: what the builder passes).
using CollectionFilterFn = bool (*)(const void* context, int32_t character,
                                    const CollectionEntry* entry);

// A list over the whole entry array; every entry's character takes its
// entry's position as its collection index (the last entry of a character).
void CollectionList_InitAll(const char* name, void* data, CollectionList* list, int32_t columns,
                            float iconScale);
// Copies into the arena, in entry order, the entries whose character type
// flags have no bit of exclude and every bit of require, whose type's
// category word has every bit of categoryMask, that are sold
// (when soldOnly), whose argument matches (when not -1) and that the filter
// takes (when given); with allCharacters the character list is walked
// instead, each item naming only its character. The number of items; 0 and
// an empty list when none passes or the arena has no room.
int32_t CollectionList_Build(const void* context, const char* name, void* data,
                             CollectionList* list, uint32_t require, uint32_t exclude,
                             uint32_t categoryMask, int32_t soldOnly, int32_t argument,
                             int32_t columns, uintptr_t* cursor, uintptr_t* end,
                             int32_t allCharacters, float iconScale, CollectionFilterFn filter);
// The icon position stored for the character's item; false (nothing
// written) when the list has none.
bool CollectionList_GetIconPos(const CollectionList* list, int32_t character, float* x, float* y);
// The number of items whose type flags masked by mask equal value and that
// are unlocked; their characters into ids (when given, ended by -1), the
// first two into first and second (-1 none).
int32_t CollectionList_ListUnlocked(const CollectionList* list, uint32_t mask, uint32_t value,
                                    int16_t* ids, int32_t* first, int32_t* second);

void CollectionResetForTests();
// Makes the entries the collection (as the reader would have kept them) and
// points each entry's character type at its last entry.
void Collection_SetEntriesForTests(CollectionEntry* entries, int32_t count);
