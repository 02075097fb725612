/*
 * Reads the collection file into memory the caller supplies, ties character types to their
 * entries, and answers and changes ownership through bytes in the save buffer. A load packs the
 * kept entries one after another and stores their positions in the types' collection indexes; the
 * ownership checks go through that index and verify it against the entry. Ownership is not part of
 * an entry, so the answers follow the save buffer without a reload. Display lists either share the
 * entry array or hold filtered copies in an arena. Loading has to come before unlocking, because a
 * character without an entry is refused.
 */
#include "game/progress/Collection.h"

#include <cstring>

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "game/characters/CharTypes.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/levels/AreaList.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

// Points into the arena given to the load, or at the array a test supplies; nothing here frees it.
constinit CollectionEntry* Collection_Entries = nullptr;
constinit int32_t Collection_EntryCount = 0;
constinit int32_t Collection_UnlockTotal = 0;
constinit uint8_t Collection_BuyInLevel = 0;

namespace {

// There is one callback: setting another replaces it, and null turns the notice off.
constinit CollectionUnlockFn g_collectionUnlocked = nullptr;

// The entry of the character: its collection index when that names an entry
// of the character, else -1.
int32_t Collection_entryOf(int32_t character) {
    const CharTypeInfo* type = character >= 0 ? CharList_Get(character) : nullptr;
    if (!type || !Collection_Entries)
        return -1;
    // The index is not trusted by itself: it may be -1 or left from other entries, so the range
    // and the entry's own character are both checked before it is used.
    const int32_t at = type->collectionIndex;
    if (at < 0 || at >= Collection_EntryCount || Collection_Entries[at].character != character)
        return -1;
    return at;
}

// Only -1 is replaced. Other negative slots pass through and later mean any bit when reading and
// the whole byte when unlocking.
int32_t Collection_slotOrArea(int32_t slot) { return slot == -1 ? currentAreaIndex : slot; }

// Whether a kept entry already names the character.
bool Collection_hasEntry(int32_t character, int32_t count) {
    // The count is a parameter because the load asks this while Collection_EntryCount is still 0.
    for (int32_t i = 0; i < count; ++i)
        if (Collection_Entries[i].character == character)
            return true;
    return false;
}

// The word after a keyword, as a number.
int32_t Collection_number(QoFPar* r) { return QoFParGetInt(r); }

// Handles the rest of a "collect" line word by word. Flags add up, but the kind is a single value,
// so with several kind keywords the last one wins: "story curio" ends as kCollectCurio. Unknown
// words are passed over.
void Collection_readWords(QoFPar* r, CollectionEntry& e, const char* debugArea,
                          bool* completesDebugArea) {
    char word[64];
    while (QoFParCopyWord(r, word, int32_t(sizeof word))) {
        if (QoStrICmp(word, "story") == 0) {
            e.kind = kCollectStory;
        } else if (QoStrICmp(word, "area_complete") == 0) {
            char area[64];
            if (!QoFParCopyWord(r, area, int32_t(sizeof area)))
                continue;
            int32_t index = -1;
            // 255 marks an entry without an argument, so an area index must stay below it. An
            // unknown area leaves the kind and argument as they were.
            if (Areas_FindByName(area, &index) && index >= 0 && index < 255) {
                e.kind = kCollectAreaComplete;
                e.argument = uint8_t(index);
            }
            // Compares the written name, not the index, so the match does not depend on the area
            // being found.
            if (debugArea[0] && QoStrICmp(area, debugArea) == 0)
                *completesDebugArea = true;
        } else if (QoStrICmp(word, "supercounter_complete") == 0) {
            e.kind = kCollectSuperCounter;
            e.argument = uint8_t(Collection_number(r));
        } else if (QoStrICmp(word, "all_episodes_complete") == 0) {
            e.kind = kCollectAllEpisodes;
        } else if (QoStrICmp(word, "all_hero_episodes_complete") == 0) {
            e.kind = kCollectAllHeroEpisodes;
        } else if (QoStrICmp(word, "any_hero_episode_complete") == 0) {
            e.kind = kCollectAnyHeroEpisode;
        } else if (QoStrICmp(word, "all_villain_episodes_complete") == 0) {
            e.kind = kCollectAllVillainEpisodes;
        } else if (QoStrICmp(word, "any_villain_episode_complete") == 0) {
            e.kind = kCollectAnyVillainEpisode;
        } else if (QoStrICmp(word, "100_percent") == 0) {
            e.kind = kCollect100Percent;
        } else if (QoStrICmp(word, "gold_slabs") == 0) {
            e.kind = kCollectGoldSlabs;
            const int32_t n = Collection_number(r);
            // Stores the size of the number without its sign, capped at 32767 to fit int16_t: -5
            // gives 5 and 40000 gives 32767. The lower limit is tested before negating, since the
            // smallest int32_t has no positive counterpart.
            const int32_t magnitude =
                n < 0 ? (n < -0x7FFF ? 0x7FFF : -n) : (n > 0x7FFF ? 0x7FFF : n);
            e.goldSlabs = int16_t(magnitude);
        } else if (QoStrICmp(word, "all_curios_complete") == 0) {
            e.kind = kCollectAllCurios;
        } else if (QoStrICmp(word, "curio") == 0) {
            e.kind = kCollectCurio;
        } else if (QoStrICmp(word, "buy_in_shop") == 0) {
            e.flags |= kCollectSold;
            e.price = Collection_number(r);
        } else if (QoStrICmp(word, "customiser_parts") == 0) {
            e.flags |= kCollectCustomiserParts;
        } else if (QoStrICmp(word, "cheat_code") == 0) {
            char code[64];
            // A code of another length is dropped and the entry's code stays empty; the line's
            // other words still count.
            if (!QoFParCopyWord(r, code, int32_t(sizeof code)) || std::strlen(code) != 6)
                continue;
            for (int32_t i = 0; i < 6; ++i) {
                // The unsigned copy matters: with a signed char, bytes from 0xE0 up would be
                // negative and fail the comparison. 'a' (97) becomes 'A' (65), and 0xE9 becomes
                // 0xC9.
                const auto c = uint8_t(code[i]);
                e.code[i] = char((c >= 'a' && c <= 'z') || c >= 0xE0 ? c - 32 : c);
            }
            e.code[6] = 0;
        } else if (QoStrICmp(word, "debug") == 0 || QoStrICmp(word, "debug_only") == 0) {
            e.flags |= kCollectDebugOnly;
        }
    }
}

}  // namespace

void Collection_Load(const char* fileName, uintptr_t* cursor, uintptr_t* end) {
    // Cleared before the arguments are checked, so a failed load leaves an empty collection
    // instead of the previous one.
    Collection_Entries = nullptr;
    Collection_EntryCount = 0;
    Collection_UnlockTotal = 0;
    if (!fileName || !cursor || !end)
        return;
    QoFPar* r = QoFParOpen(fileName);
    if (!r)
        return;
    // Rounds up to a multiple of 4: 0x1001 becomes 0x1004, while 0x1004 stays.
    const uintptr_t first = (*cursor + 3) & ~uintptr_t(3);
    auto* entries = reinterpret_cast<CollectionEntry*>(first);
    // Entries are written one by one, each checked against the end.
    Collection_Entries = entries;
    int32_t kept = 0;
    char debugArea[64] = {};
    char word[64];
    while (QoFParGetLine(r)) {
        if (!QoFParCopyWord(r, word, int32_t(sizeof word)))
            continue;
        if (QoStrICmp(word, "debug_level") == 0) {
            // Applies to the lines after it: from here on an entry is kept only if its
            // area_complete names this area.
            QoFParCopyWord(r, debugArea, int32_t(sizeof debugArea));
            continue;
        }
        if (QoStrICmp(word, "collect") != 0)
            continue;
        char name[64];
        if (!QoFParCopyWord(r, name, int32_t(sizeof name)))
            continue;
        const int32_t character = CharList_FindByName(name);
        if (character < 0)
            continue;
        // Built on the stack and copied to the arena once accepted, so a skipped line uses no
        // room.
        CollectionEntry e = {};
        e.character = int16_t(character);
        e.argument = 255;
        if (Collection_hasEntry(character, kept))
            e.flags = kCollectNotFirst;
        bool completesDebugArea = false;
        Collection_readWords(r, e, debugArea, &completesDebugArea);
        // Having a kind or being sold is enough, and a line with both counts once. An entry whose
        // kind is 100_percent is left out of the total even when it is sold.
        if ((e.kind != kCollectNone || (e.flags & kCollectSold)) && e.kind != kCollect100Percent) {
            e.flags |= kCollectCounted;
            ++Collection_UnlockTotal;
        }
        // Comes after the counting, so a line skipped here has still added to
        // Collection_UnlockTotal.
        if ((e.flags & kCollectDebugOnly) || (debugArea[0] && !completesDebugArea))
            continue;
        const uintptr_t at = first + uintptr_t(kept) * sizeof(CollectionEntry);
        // The second test catches an address that wraps past the top of memory, which would
        // otherwise look smaller than the end.
        if (at + sizeof(CollectionEntry) > *end || at + sizeof(CollectionEntry) < at) {
            QoWarning("collection %s: no room for the entry of %s; the rest is left out", fileName,
                      name);
            break;
        }
        std::memcpy(&entries[kept], &e, sizeof e);
        // A later entry of the same character overwrites the index, so lookups by index reach its
        // last kept entry.
        CharList_Get(character)->collectionIndex = int16_t(kept);
        ++kept;
    }
    QoFParClose(r);
    Collection_EntryCount = kept;
    // With nothing kept the cursor stays where it was, without even the rounding; otherwise it
    // moves just past the last entry.
    if (kept == 0) {
        Collection_Entries = nullptr;
        return;
    }
    *cursor = first + uintptr_t(kept) * sizeof(CollectionEntry);
}

uint8_t* Collection_UnlockBytes() {
    return g_saveGameData ? &g_saveGameData->bytes[kSaveTextAt] : nullptr;
}

// The order of the tests decides the answer: a missing entry gives 0 even without a save buffer,
// and a missing save buffer gives 1 before curio models or slots are looked at.
int32_t Collection_IsCharacterUnlocked(int32_t character, int32_t slot) {
    const int32_t at = Collection_entryOf(character);
    if (at < 0)
        return 0;
    const uint8_t* bytes = Collection_UnlockBytes();
    if (!bytes)
        return 1;
    const CharTypeInfo* type = CharList_Get(character);
    // A curio model is judged by bit 0 of byte 20 in the save record of its area, so neither the
    // slot nor its unlock byte matters.
    if (type->kindFlags & kCollectCurioModelFlag) {
        const int32_t area = Areas_FindByCurioCharacter(character);
        if (area < 0 || area >= kSaveAreaRecords)
            return 0;
        return (g_saveGameData->bytes[kSaveAreaRecordsAt + area * kSaveAreaRecordSize + 20] & 1)
                   ? 2
                   : 0;
    }
    if (character >= kSaveTextSize)
        return 0;
    // If the current area is itself negative, the slot stays negative and any set bit counts.
    slot = Collection_slotOrArea(slot);
    const uint8_t byte = bytes[character];
    if (slot < 0)
        return byte ? 1 : 0;
    if (slot > 7)
        return 0;
    // With a byte of 0x04, slot 2 gives 1 and slot 1 gives 0, while slot -2 took the earlier
    // branch and gave 1.
    return (byte >> slot) & 1;
}

int32_t Character_IsAvailable(int32_t character) {
    const CharTypeInfo* type = CharList_Get(character);
    // Tested first, so such a type is available even without an entry or an unlock bit.
    if (type && type->alwaysAvailable)
        return 1;
    return Collection_IsCharacterUnlocked(character, -1) ? 1 : 0;
}

int32_t Collection_AnyUnlocked(int32_t category, uint32_t mask) {
    for (int32_t i = 0; i < Collection_EntryCount; ++i) {
        const int32_t c = Collection_Entries[i].character;
        const CharTypeInfo* type = CharList_Get(c);
        // Types must have all the bits of mask; a mask of 0 lets any type through.
        if (!type || (type->kindFlags & mask) != mask)
            continue;
        // The bits above the low byte are ignored here: a word of 0x0103 matches category 3.
        if (category != -1 && int32_t(type->collectionCategory & 0xFFu) != category)
            continue;
        if (Collection_IsCharacterUnlocked(c, -1))
            return 1;
    }
    return 0;
}

int32_t Collection_UnlockCharacter(int32_t character, int32_t slot) {
    if (character <= 0 || character >= CharList_Count() || character >= kSaveTextSize)
        return 0;
    uint8_t* bytes = Collection_UnlockBytes();
    if (Collection_entryOf(character) < 0 || !bytes)
        return 0;
    slot = Collection_slotOrArea(slot);
    // A slot above 7 has no bit of the byte.
    if (slot > 7)
        return 0;
    if (Collection_IsCharacterUnlocked(character, slot))
        return 0;
    // Slot 3 adds 0x08 and leaves the other slots' bits alone; a negative slot sets all eight.
    bytes[character] |= slot < 0 ? 0xFF : uint8_t(1u << slot);
    // Called after the byte is written, so the callback already sees the new state.
    if (g_collectionUnlocked)
        g_collectionUnlocked(character);
    return 1;
}

void Collection_SetUnlockCallback(CollectionUnlockFn callback) { g_collectionUnlocked = callback; }

void Collection_UnlockAll(int32_t storyOnly, int32_t slot) {
    for (int32_t i = 0; i < Collection_EntryCount; ++i)
        if (!storyOnly || Collection_Entries[i].kind == kCollectStory)
            Collection_UnlockCharacter(Collection_Entries[i].character, slot);
}

void Collection_UnlockFree() {
    // Judged entry by entry: one entry without kind and price is enough, even if the same
    // character has another with a price.
    for (int32_t i = 0; i < Collection_EntryCount; ++i)
        if (Collection_Entries[i].kind == kCollectNone && Collection_Entries[i].price == 0)
            Collection_UnlockCharacter(Collection_Entries[i].character, currentAreaIndex);
}

int32_t Collection_GetPrice(int32_t character, int32_t argument) {
    for (int32_t i = 0; i < Collection_EntryCount; ++i) {
        const CollectionEntry& e = Collection_Entries[i];
        // 0 means an entry exists without a price, unlike the -1 for no match. Passing 255 selects
        // entries without an argument.
        if (e.character == character && (argument == -1 || e.argument == argument))
            return e.price;
    }
    return -1;
}

int32_t Collection_HasCustomiserParts(int32_t character) {
    const int32_t at = Collection_entryOf(character);
    return at >= 0 && (Collection_Entries[at].flags & kCollectCustomiserParts) ? 1 : 0;
}

int32_t Collection_Contains(int32_t character) {
    return Collection_Entries && Collection_hasEntry(character, Collection_EntryCount) ? 1 : 0;
}

int32_t Collection_SlotOfType(int32_t character) { return Collection_entryOf(character) + 1; }

void Character_UpdateBuyable(GameObject* ch) {
    if (!ch)
        return;
    const int32_t type = ch->typeIndex;
    bool buyable = false;
    // Walks the entries instead of using the collection index, since a character may have several
    // and the priced one need not be the last.
    for (int32_t i = 0; i < Collection_EntryCount && !buyable; ++i) {
        const CollectionEntry& e = Collection_Entries[i];
        buyable = e.character == type && e.price > 0 && !Collection_IsCharacterUnlocked(type, -1);
    }
    const WorldInfo* world = WorldInfo_Current;
    // With the switch on, having no current world or level counts the same as lacking the flag.
    if (Collection_BuyInLevel && !(world && world->level && (world->level->flags & 0x40u)))
        buyable = false;
    // Changes bit 0 alone; the word's other bits are kept.
    ch->buyableWord = buyable ? (ch->buyableWord | 1u) : (ch->buyableWord & ~1u);
}

void Characters_UpdateBuyable() {
    for (GameObject* c : PlayerCharacters)
        Character_UpdateBuyable(c);
}

// ---- Display lists ---------------------------------------------------------------

void CollectionList_InitAll(const char* name, void* data, CollectionList* list, int32_t columns,
                            float iconScale) {
    if (!list)
        return;
    // The list's counts are 16 bits wide, so they stop at 65535. The items are the collection's
    // own array, not a copy, so a change to an item changes the entry.
    const auto count = uint16_t(Collection_EntryCount > 0xFFFF ? 0xFFFF : Collection_EntryCount);
    *list = CollectionList{Collection_Entries,
                           uint16_t(columns < 1 ? 1 : columns),
                           count,
                           data,
                           name,
                           iconScale,
                           count,
                           0};
    for (int32_t i = 0; i < count; ++i)
        if (CharTypeInfo* type = CharList_Get(Collection_Entries[i].character))
            type->collectionIndex = int16_t(i);
}

int32_t CollectionList_Build(const void* context, const char* name, void* data,
                             CollectionList* list, uint32_t require, uint32_t exclude,
                             uint32_t categoryMask, int32_t soldOnly, int32_t argument,
                             int32_t columns, uintptr_t* cursor, uintptr_t* end,
                             int32_t allCharacters, float iconScale, CollectionFilterFn filter) {
    // The list is reset before the arena pointers are checked, so a failed build still leaves a
    // valid empty list.
    if (!list)
        return 0;
    *list = CollectionList{
        nullptr, uint16_t(columns < 1 ? 1 : columns), 0, data, name, iconScale, 0, 0};
    if (!cursor || !end)
        return 0;
    const uintptr_t first = (*cursor + 3) & ~uintptr_t(3);
    auto* items = reinterpret_cast<CollectionEntry*>(first);
    const int32_t total = allCharacters ? CharList_Count() : Collection_EntryCount;
    int32_t n = 0;
    // Stops at 65535 items, the largest count the list can hold.
    for (int32_t i = 0; i < total && n < 0xFFFF; ++i) {
        CollectionEntry e = {};
        if (allCharacters) {
            // The flag, category, sold and argument tests are skipped in this mode, but the filter
            // still runs. The item's argument is 0 here, not the 255 of a loaded entry.
            e.character = int16_t(i);
        } else {
            e = Collection_Entries[i];
            const CharTypeInfo* type = CharList_Get(e.character);
            // An entry whose type is missing counts as having no flags and no category, so it
            // passes only when require and categoryMask are both 0.
            const uint32_t flags = type ? type->kindFlags : 0;
            if ((flags & exclude) || (flags & require) != require)
                continue;
            const uint32_t category = type ? type->collectionCategory : 0;
            if ((category & categoryMask) != categoryMask)
                continue;
            if (soldOnly && !(e.flags & kCollectSold))
                continue;
            if (argument != -1 && e.argument != argument)
                continue;
        }
        if (filter && !filter(context, e.character, &e))
            continue;
        const uintptr_t at = first + uintptr_t(n) * sizeof(CollectionEntry);
        if (at + sizeof(CollectionEntry) > *end) {
            QoWarning("collection list %s: no room for more than %d items", name ? name : "",
                      int(n));
            // The items copied so far are kept, so running out of room gives a shorter list, not a
            // failure.
            break;
        }
        std::memcpy(&items[n], &e, sizeof e);
        ++n;
    }
    // The cursor has not moved, so an empty result takes nothing from the arena.
    if (n == 0)
        return 0;
    list->items = items;
    list->count = uint16_t(n);
    list->visibleCount = uint16_t(n);
    *cursor = first + uintptr_t(n) * sizeof(CollectionEntry);
    return n;
}

bool CollectionList_GetIconPos(const CollectionList* list, int32_t character, float* x, float* y) {
    for (int32_t i = 0; list && list->items && i < list->count; ++i) {
        if (list->items[i].character != character)
            continue;
        if (x)
            *x = list->items[i].iconX;
        if (y)
            *y = list->items[i].iconY;
        return true;
    }
    return false;
}

// Unlike a test for set bits, comparing with value can also demand cleared ones: mask 0x2000 with
// value 0 lists the types without the vehicle flag.
int32_t CollectionList_ListUnlocked(const CollectionList* list, uint32_t mask, uint32_t value,
                                    int16_t* ids, int32_t* first, int32_t* second) {
    int32_t n = 0;
    if (first)
        *first = -1;
    if (second)
        *second = -1;
    for (int32_t i = 0; list && list->items && i < list->count; ++i) {
        const int32_t c = list->items[i].character;
        const CharTypeInfo* type = CharList_Get(c);
        if (!type || (type->kindFlags & mask) != value || !Collection_IsCharacterUnlocked(c, -1))
            continue;
        if (ids)
            ids[n] = int16_t(c);
        if (n == 0 && first)
            *first = c;
        if (n == 1 && second)
            *second = c;
        ++n;
    }
    // The end mark goes after the last character, so ids needs room for one more than the number
    // of items found.
    if (ids)
        ids[n] = -1;
    return n;
}

void CollectionResetForTests() {
    // Must run before the entries are dropped, since they tell which types hold an index to clear.
    for (int32_t i = 0; i < Collection_EntryCount; ++i)
        if (CharTypeInfo* type = CharList_Get(Collection_Entries[i].character))
            type->collectionIndex = -1;
    Collection_Entries = nullptr;
    Collection_EntryCount = 0;
    Collection_UnlockTotal = 0;
    Collection_BuyInLevel = 0;
    g_collectionUnlocked = nullptr;
}

void Collection_SetEntriesForTests(CollectionEntry* entries, int32_t count) {
    // Reset first, so types named by the former entries do not keep an old index.
    CollectionResetForTests();
    Collection_Entries = count > 0 ? entries : nullptr;
    Collection_EntryCount = count > 0 ? count : 0;
    for (int32_t i = 0; i < Collection_EntryCount; ++i)
        if (CharTypeInfo* type = CharList_Get(entries[i].character))
            type->collectionIndex = int16_t(i);
}
