/*
 * Parses a text list of areas into AreaData records laid out in a caller's memory block, publishes
 * them through Areas_List and Areas_Count, and serves lookups and menu rows from them. Level,
 * character and cheat names are resolved during parsing, so those lists have to be ready first.
 * Areas_LinkLevels then writes the owning area back into the levels, which Levels_NextInArea
 * relies on, and Areas_BuildNoEpisodeList collects the areas whose episode is still -1. The
 * records and that list stay in the caller's block, which must outlive their use.
 */
#include "game/levels/AreaList.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qogametext.h"
#include "game/characters/Cheats.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/ProgressSeams.h"

#include <cstdlib>
#include <cstring>

// Points into the block passed to Areas_BuildNoEpisodeList, and is null while the count is 0.
constinit int16_t* Areas_NoEpisodeList = nullptr;
constinit int32_t Areas_NoEpisodeCount = 0;
// Both tests are optional: while one is null, AreaSelect_AreaRow prints a dash in its place.
constinit AreaSelectTest AreaSelect_SavedTest = nullptr;
constinit AreaSelectTest AreaSelect_StoryTest = nullptr;

namespace {

// The flag keywords of areas.txt: set bits, clear bits.
struct AreaListFlag {
    const char* keyword;
    uint32_t set;
    uint32_t clear;
};
// Searched only for words that AreaList_line does not handle itself. The driving, flying and
// floating entries also clear the bits of the other kinds, so the last such line wins: flying sets
// bit 19, and a later floating line leaves only bit 20 of the two.
constexpr AreaListFlag kAreaListFlags[] = {
    {"vehicle_area", 1u << 0, 0},
    {"driving_vehicle_area", 1u << 0, (1u << 19) | (1u << 20)},
    {"flying_vehicle_area", (1u << 0) | (1u << 19), 1u << 20},
    {"floating_vehicle_area", (1u << 0) | (1u << 20), 1u << 19},
    {"ending_area", 1u << 1, 0},
    {"bonus_area", 1u << 2, 0},
    {"super_bonus_area", (1u << 2) | (1u << 8), 0},
    {"test_area", 1u << 5, 0},
    {"hub_area", 1u << 6, 0},
    {"nocharactercollision", 1u << 7, 0},
    {"nocharactercollisions", 1u << 7, 0},
    {"no_character_collision", 1u << 7, 0},
    {"no_character_collisions", 1u << 7, 0},
    {"nopickupgravity", 1u << 9, 0},
    {"no_pickup_gravity", 1u << 9, 0},
    {"override_things_scene", 1u << 10, 0},
    {"no_gold_slab", 1u << 11, 0},
    {"no_freeplay", 1u << 12, 0},
    {"no_completion_points", 1u << 13, 0},
    {"hero_area", 1u << 14, 0},
    {"hero", 1u << 14, 0},
    {"villain_area", 1u << 15, 0},
    {"villain", 1u << 15, 0},
    {"enable_characterbuffergrow", 1u << 16, 0},
    {"disable_characterbuffershrink", 0, 1u << 17},
    {"never_add_coins", 1u << 18, 0},
    {"pickups_to_panel", 1u << 21, 0},
    {"super_character_buffer", 1u << 22, 0},
    {"no_hubexit_cutscene", 1u << 23, 0},
    {"can_use_builder", 1u << 24, 0},
    {"use_bank", 1u << 25, 0},
    {"keep_progress", 1u << 26, 0},
    {"user_area", 1u << 27, 0},
    {"save_progress", 1u << 28, 0},
    {"bonus_builder_area", 1u << 29, 0},
    {"builder_tutorial_area", 1u << 30, 0},
};

bool AreaList_is(const QoFPar* reader, const char* a, const char* b = nullptr,
                 const char* c = nullptr) {
    return QoStrICmp(reader->word, a) == 0 || (b && QoStrICmp(reader->word, b) == 0) ||
           (c && QoStrICmp(reader->word, c) == 0);
}

// dest changes only if the word fits together with its terminator, so a size of 16 takes at most
// 15 characters. A longer word is refused rather than cut, which keeps shortened names out of the
// records.
bool AreaList_copyWord(QoFPar* reader, char* dest, int32_t size) {
    const int32_t length = QoFParGetWord(reader);
    if (length <= 0 || length >= size)
        return false;
    std::memcpy(dest, reader->word, static_cast<size_t>(length) + 1);
    return true;
}

// The text labelled by the next word (game text 2 when the tables lack it);
// the field stays when no word follows.
void AreaList_text(QoFPar* reader, const char** field) {
    if (QoFParGetWord(reader) <= 0)
        return;
    const void* text = QoTextTableFind(reader->word);
    *field = g_zuboapiText.IsMissingText(text) ? g_zuboapiText.GetText(2)
                                               : static_cast<const char*>(text);
}

int16_t AreaList_character(QoFPar* reader) {
    return QoFParGetWord(reader) > 0 ? static_cast<int16_t>(CharList_FindByName(reader->word))
                                     : int16_t{-1};
}

// The slot may still hold a rejected record, so every field is written anew. Index fields start at
// -1 for none, because 0 is a valid index.
void AreaList_setDefaults(AreaData* area, int32_t index) {
    *area = AreaData{};
    area->levels[0] = -1;
    const char* text0 = g_zuboapiText.GetText(0);
    area->nameText = text0;
    for (const char*& t : area->texts)
        t = text0;
    area->flags = kAreaFlagShrink;
    area->mass = 1.0f;
    area->index = index;
    area->redSlab = -1;
    area->bossCharacter = -1;
    area->curioCharacter = -1;
    area->episode = -1;
    area->episodePosition = -1;
    area->iconScale = 1.0f;
    // 255 marks a level without a sub-area; AreaSelect_LevelRow recognises it by being no valid
    // slot number.
    std::memset(area->levelSubArea, 255, sizeof area->levelSubArea);
    area->builderPlayerDefaults[0] = area->builderPlayerDefaults[1] = -1;
}

// The rest of a "level" line.
void AreaList_level(AreaData* area, QoFPar* reader) {
    // A full area or an unknown level name drops the whole line. The level count rises only at the
    // very end, so a dropped line leaves no half-filled position behind.
    if (area->levelCount >= kAreaLevelsMax || QoFParGetWord(reader) <= 0)
        return;
    int32_t levelIndex = -1;
    if (!Levels_FindByName(reader->word, &levelIndex))
        return;
    // A level named twice in one area is not listed again, nor counted.
    for (int32_t i = 0; i < area->levelCount; ++i)
        if (area->levels[i] == levelIndex)
            return;
    const int32_t position = area->levelCount;
    area->levels[position] = static_cast<int16_t>(levelIndex);
    while (QoFParGetWord(reader) > 0) {
        if (QoStrICmp(reader->word, "guest") == 0) {
            area->levelGuest[position] = 1;
            continue;
        }
        if (QoStrICmp(reader->word, "sub_area") != 0)
            continue;
        const int32_t length = QoFParGetWord(reader);
        if (length <= 0 || length >= kAreaSubAreaNameSize)
            continue;
        int32_t slot = -1;
        bool added = false;
        // Levels of one area share sub-area names, and slots fill from the front, so the first
        // empty slot ends the search. If slot 0 holds "cave", a later level naming "CAVE" gets
        // slot 0 again, while a new name takes slot 1. When other names hold all the slots, the
        // level stays without a sub-area.
        for (int32_t s = 0; s < kAreaSubAreas && slot < 0; ++s) {
            if (area->subAreaNames[s][0] == 0) {
                std::memcpy(area->subAreaNames[s], reader->word, static_cast<size_t>(length) + 1);
                slot = s;
                added = true;
            } else if (QoStrICmp(area->subAreaNames[s], reader->word) == 0) {
                slot = s;
            }
        }
        if (slot < 0)
            continue;
        area->levelSubArea[position] = static_cast<uint8_t>(slot);
        if (!added || QoFParGetWord(reader) <= 0 || QoStrICmp(reader->word, "sub_slab") != 0)
            continue;
        const int32_t slabLength = QoFParGetWord(reader);
        if (slabLength > 0 && slabLength < kAreaSubAreaNameSize && area->subAreaSlabs[slot] == 0) {
            const int32_t cheat = Cheats_FindByName(reader->word);
            // Only the level line that introduced the sub-area gets here. Zero means no slab in
            // this byte array, so cheats 1 to 255 can be stored.
            if (cheat > 0 && cheat < 256)
                area->subAreaSlabs[slot] = static_cast<uint8_t>(cheat);
        }
    }
    area->levelCount++;
}

// One line of an open record; false when it was "area_end".
bool AreaList_line(AreaData* area, QoFPar* reader) {
    if (AreaList_is(reader, "area_end"))
        return false;
    if (AreaList_is(reader, "psp_only"))
        return true;
    // The tests look at the first word of the line, which the caller has read. Fetching another
    // word replaces reader->word, so a branch must be chosen before anything more is read.
    if (AreaList_is(reader, "dir")) {
        AreaList_copyWord(reader, area->dir, kLevelDirSize);
    } else if (AreaList_is(reader, "file")) {
        AreaList_copyWord(reader, area->file, kLevelNameSize);
    } else if (AreaList_is(reader, "level")) {
        AreaList_level(area, reader);
    } else if (AreaList_is(reader, "single_buffer")) {
        area->flags |= kAreaFlagSingleBuffer;
    } else if (AreaList_is(reader, "curio")) {
        area->flags |= kAreaFlagCurio;
        area->curioCharacter = AreaList_character(reader);
    } else if (AreaList_is(reader, "boss")) {
        area->bossCharacter = AreaList_character(reader);
    } else if (AreaList_is(reader, "coin_total")) {
        // Widening to 64 bits first gives abs room for the lowest 32-bit value, whose positive
        // counterpart does not fit in 32 bits.
        area->coinTotal = std::abs(static_cast<int64_t>(QoFParGetInt(reader)));
    } else if (AreaList_is(reader, "name_char", "name")) {
        AreaList_text(reader, &area->nameText);
    } else if (AreaList_is(reader, "text_char", "text_char1", "text")) {
        AreaList_text(reader, &area->texts[0]);
    } else if (AreaList_is(reader, "text_char2", "text2")) {
        AreaList_text(reader, &area->texts[1]);
    } else if (AreaList_is(reader, "text_char3", "text3")) {
        AreaList_text(reader, &area->texts[2]);
    } else if (AreaList_is(reader, "timetrial_time")) {
        area->timeTrialTime = static_cast<int16_t>(QoFParGetInt(reader));
    } else if (AreaList_is(reader, "redslab_cheat", "redslab_extra")) {
        if (QoFParGetWord(reader) > 0) {
            const int32_t cheat = Cheats_FindByName(reader->word);
            // redSlab is a signed byte with -1 for none, so cheats 0 to 127 fit and anything else
            // becomes none.
            area->redSlab = static_cast<int8_t>(cheat >= 0 && cheat < 128 ? cheat : -1);
        }
    } else if (AreaList_is(reader, "curios_required")) {
        area->curiosRequired =
            static_cast<uint8_t>(std::abs(static_cast<int64_t>(QoFParGetInt(reader))));
    } else if (AreaList_is(reader, "change_mass", "mass")) {
        area->mass = QoFParGetFloat(reader);
    } else if (AreaList_is(reader, "icon_scale")) {
        area->iconScale = QoFParGetFloat(reader);
    } else if (AreaList_is(reader, "builder_player_defaults")) {
        // The line may name fewer than two characters; the entries not named keep their -1.
        for (int32_t i = 0; i < 2 && QoFParGetWord(reader) > 0; ++i)
            area->builderPlayerDefaults[i] =
                static_cast<int16_t>(CharList_FindByName(reader->word));
    } else {
        for (const AreaListFlag& f : kAreaListFlags) {
            if (!AreaList_is(reader, f.keyword))
                continue;
            // A plain flag followed by "off" is cleared instead.
            const bool plain = f.clear == 0 && (f.set & (f.set - 1)) == 0;
            // Plain means a single bit to set and none to clear. bonus_area gives 4 & 3 = 0 and is
            // plain; super_bonus_area gives 260 & 259 = 256 and is not, so its bits are set
            // whatever follows. Testing plain first means the next word is read for plain flags
            // only.
            if (plain && QoFParGetWord(reader) > 0 && QoStrICmp(reader->word, "off") == 0) {
                area->flags &= ~f.set;
            } else {
                area->flags |= f.set;
                area->flags &= ~f.clear;
            }
            break;
        }
    }
    return true;
}

// These steps wait until the records are complete, because the keywords they depend on can come in
// any order within a record.
void AreaList_postPass(AreaData* areas, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        AreaData& a = areas[i];
        const bool superBonus = (a.flags & kAreaFlagSuperBonus) != 0;
        // A time given in the file stays. Otherwise a bonus area gets 300 and a curio area 600,
        // with bonus winning when both flags are set; a super bonus area keeps 0.
        if (a.timeTrialTime == 0 && !superBonus) {
            if (a.flags & kAreaFlagBonus)
                a.timeTrialTime = 300;
            else if (a.flags & kAreaFlagCurio)
                a.timeTrialTime = 600;
        }
        // Cheat 0 is a valid red slab, hence the test against -1 here, while 0 means none in
        // subAreaSlabs below.
        if (a.redSlab >= 0)
            Cheats_AssignToArea(a.redSlab, i);
        for (uint8_t slab : a.subAreaSlabs)
            if (slab != 0)
                Cheats_AssignToArea(slab, i);
        // Only the flag goes: curioCharacter stays, so Areas_FindByCurioCharacter still finds the
        // area.
        if (a.flags & kAreaFlagBonus)
            a.flags &= ~kAreaFlagCurio;
    }
}

}  // namespace

// A file that cannot be opened gives null and a count of 0. An opened reader is passed on, and
// Areas_ConfigureListFrom closes it.
AreaData* Areas_ConfigureList(const char* fileName, uintptr_t* cursor, uintptr_t end,
                              int32_t maximum, int32_t* count) {
    QoFPar* reader = fileName ? QoFParOpen(fileName) : nullptr;
    if (!reader) {
        if (count)
            *count = 0;
        return nullptr;
    }
    return Areas_ConfigureListFrom(reader, cursor, end, maximum, count);
}

// Takes over the reader and closes it on every path. Records are built in place from the aligned
// cursor, which finally moves past the accepted ones only. When none is accepted, the cursor,
// *count and the global list stay as they were.
AreaData* Areas_ConfigureListFrom(QoFPar* reader, uintptr_t* cursor, uintptr_t end, int32_t maximum,
                                  int32_t* count) {
    if (!reader)
        return nullptr;
    if (!cursor) {
        QoFParClose(reader);
        return nullptr;
    }
    constexpr uintptr_t kAlign = alignof(AreaData);
    constexpr uintptr_t kSize = sizeof(AreaData);
    // Rounds up to the record's alignment: with an alignment of 8, 0x1003 becomes 0x100A and, with
    // the low bits masked off, 0x1008.
    const uintptr_t start = (*cursor + kAlign - 1) & ~(kAlign - 1);
    AreaData* areas = reinterpret_cast<AreaData*>(start);
    int32_t accepted = 0;
    AreaData* open = nullptr;
    bool full = false;
    while (QoFParGetLine(reader)) {
        if (QoFParGetWord(reader) <= 0)
            continue;
        if (!open) {
            // With no record open, everything except area_start is passed over. This also skips
            // the body of an area refused for lack of room or for exceeding maximum.
            if (!AreaList_is(reader, "area_start") || accepted >= maximum || full)
                continue;
            // start > end has to be tested first, since the unsigned difference would wrap. The
            // division counts whole records: space for two and a half accepts two and refuses the
            // third. After that, full keeps the warning from repeating.
            if (start > end || (end - start) / kSize < static_cast<uintptr_t>(accepted) + 1) {
                QO_WARNING("%s: no room for more than %d areas", reader->name, accepted);
                full = true;
                continue;
            }
            open = &areas[accepted];
            AreaList_setDefaults(open, accepted);
            continue;
        }
        if (AreaList_line(open, reader))
            continue;
        // An area counts only with a directory, a file name, at least one level and no test flag.
        // Otherwise accepted stays put and the next area_start reuses the slot, which keeps
        // area->index equal to the array position. A record still open when the file ends is not
        // counted.
        if (open->dir[0] && open->file[0] && open->levelCount > 0 && !(open->flags & kAreaFlagTest))
            accepted++;
        open = nullptr;
    }
    QoFParClose(reader);
    if (accepted == 0)
        return nullptr;
    *cursor = start + static_cast<uintptr_t>(accepted) * kSize;
    if (count)
        *count = accepted;
    // The list is published before the post pass, which hands area indexes to the cheat code.
    Areas_List = areas;
    Areas_Count = accepted;
    AreaList_postPass(areas, accepted);
    return areas;
}

// Compares the file field, not the displayed name, ignoring case; the first match wins. A null
// name or an unset list gives null and an index of -1.
AreaData* Areas_FindByName(const char* name, int32_t* index) {
    for (int32_t i = 0; name && Areas_List && i < Areas_Count; ++i) {
        if (QoStrICmp(Areas_List[i].file, name) == 0) {
            if (index)
                *index = i;
            return &Areas_List[i];
        }
    }
    if (index)
        *index = -1;
    return nullptr;
}

// Guest and ordinary listings are searched apart: a level that is a guest in area 2 and ordinary
// in area 5 yields area 2 for guest 1 and area 5 for guest 0.
static AreaData* AreaList_findLevel(int32_t level, uint8_t guest) {
    for (int32_t i = 0; Areas_List && i < Areas_Count; ++i) {
        const AreaData& a = Areas_List[i];
        for (int32_t p = 0; p < a.levelCount && p < kAreaLevelsMax; ++p)
            if (a.levels[p] == level && a.levelGuest[p] == guest)
                return &Areas_List[i];
    }
    return nullptr;
}

AreaData* Areas_FindByMainLevel(int32_t level) { return AreaList_findLevel(level, 0); }

AreaData* Areas_FindByGuestLevel(int32_t level) { return AreaList_findLevel(level, 1); }

// Areas without a curio character hold -1, so pass a real character index.
int32_t Areas_FindByCurioCharacter(int32_t character) {
    for (int32_t i = 0; Areas_List && i < Areas_Count; ++i)
        if (Areas_List[i].curioCharacter == character)
            return i;
    return -1;
}

int32_t Areas_MayUseTwoWorlds(int32_t area) {
    const AreaData* a = Areas_Get(area);
    // An area that cannot be found counts as no.
    return a && !(a->flags & kAreaFlagSingleBuffer) ? 1 : 0;
}

// The table ends at the first null name. A name that matches no area stores null in its variable,
// so that variable never keeps an older pointer.
void Areas_LinkLevels(const AreaLink* table) {
    for (const AreaLink* l = table; l && l->name; ++l)
        if (l->area)
            *l->area = Areas_FindByName(l->name, nullptr);
    for (int32_t i = 0; Areas_List && i < Areas_Count; ++i) {
        AreaData& a = Areas_List[i];
        for (int32_t p = 0; p < a.levelCount && p < kAreaLevelsMax; ++p) {
            LevelData* level = Levels_Get(a.levels[p]);
            if (!level)
                continue;
            // Hub and bank bits are only ever raised here, and they reach guest levels too, unlike
            // the ownership set below.
            if (a.flags & kAreaFlagHub)
                LevelData_SetFlag(level, kLevelBitHub, true);
            if (a.flags & kAreaFlagUseBank)
                LevelData_SetFlag(level, kLevelBitUseBank, true);
            // A level's own area is the first that lists it as no guest.
            if (!a.levelGuest[p] && level->areaIndex < 0) {
                // Setting areaIndex closes the level to later areas and to later calls, so levels
                // need a negative areaIndex beforehand. level->area points straight into the list.
                level->areaIndex = static_cast<int8_t>(i);
                level->areaPosition = static_cast<int8_t>(p);
                level->area = &a;
            }
        }
    }
}

// Takes no end of block, so the caller must leave room for up to Areas_Count 16-bit entries plus
// padding. Episodes have to be assigned before this runs, because areas start with episode -1.
void Areas_BuildNoEpisodeList(uintptr_t* cursor) {
    Areas_NoEpisodeList = nullptr;
    Areas_NoEpisodeCount = 0;
    if (!cursor)
        return;
    // Both ends are rounded up to 4 bytes. From 0x1001 the list starts at 0x1004; three entries
    // end at 0x100A, and the cursor moves to 0x100C.
    const uintptr_t start = (*cursor + 3) & ~uintptr_t{3};
    *cursor = start;
    int16_t* list = reinterpret_cast<int16_t*>(start);
    int32_t n = 0;
    for (int32_t i = 0; Areas_List && i < Areas_Count; ++i)
        if (Areas_List[i].episode == -1)
            list[n++] = static_cast<int16_t>(i);
    if (n == 0)
        return;
    Areas_NoEpisodeList = list;
    Areas_NoEpisodeCount = n;
    *cursor = (start + static_cast<uintptr_t>(n) * sizeof(int16_t) + 3) & ~uintptr_t{3};
}

// Getting the same level back means that no further level was found or that it belongs to no area;
// null means the index itself is unknown.
LevelData* Levels_NextInArea(int32_t levelIndex) {
    LevelData* level = Levels_Get(levelIndex);
    if (!level)
        return nullptr;
    const AreaData* area = Areas_Get(level->areaIndex);
    if (!area)
        return level;
    constexpr uint64_t kCutScene =
        (1ull << kLevelBitIntro) | (1ull << kLevelBitMidtro) | (1ull << kLevelBitOutro);
    // The last position is not offered: in an area of four levels, a search from position 0 tries
    // 1 and 2. Intro, midtro and outro levels are passed over.
    for (int32_t p = level->areaPosition + 1; p < area->levelCount - 1 && p < kAreaLevelsMax; ++p) {
        LevelData* next = Levels_Get(area->levels[p]);
        if (next && !(LevelData_Flags(next) & kCutScene))
            return next;
    }
    return level;
}

LevelData* Area_GetLevel(const AreaData* area, int32_t position) {
    if (!area || position < 0 || position >= area->levelCount || position >= kAreaLevelsMax)
        return nullptr;
    return Levels_Get(area->levels[position]);
}

// ---- The area-select menu ---------------------------------------------------

int32_t AreaSelect_AreaRow(int32_t areaIndex, char* out, int32_t size) {
    if (!out || size <= 0)
        return 0;
    // Emptied before the lookup, so an unknown area leaves an empty string rather than old text.
    out[0] = 0;
    const AreaData* area = Areas_Get(areaIndex);
    if (!area)
        return 0;
    bool noEpisode = false;
    for (int32_t i = 0; i < Areas_NoEpisodeCount; ++i)
        noEpisode = noEpisode || Areas_NoEpisodeList[i] == areaIndex;
    // The row is put together here first, so that the hero or villain mark can be appended within
    // a fixed limit. Positions are shown counting from one: a stored 2 prints as 3, and a negative
    // one prints as -1.
    char row[128];
    if (noEpisode)
        QoSNPrintf(row, sizeof row, "%s", area->file);
    else
        QoSNPrintf(row, sizeof row, "%s: %i: %s", "?",
                   area->episodePosition < 0 ? -1 : area->episodePosition + 1, area->file);
    if (area->flags & kAreaFlagHero)
        QoStrCatCap(row, sizeof row, " ~2(Hero)");
    else if (area->flags & kAreaFlagVillain)
        QoStrCatCap(row, sizeof row, " ~1(Vill)");
    const char saved = AreaSelect_SavedTest && AreaSelect_SavedTest(areaIndex) ? 'o' : '-';
    const char story = AreaSelect_StoryTest && AreaSelect_StoryTest(areaIndex) ? 's' : '-';
    return QoSNPrintf(out, static_cast<size_t>(size), "%s[%c%c]", row, saved, story);
}

// colour may be null, and it is written only when a row was produced.
int32_t AreaSelect_LevelRow(int32_t areaIndex, int32_t position, bool highlighted, char* out,
                            int32_t size, AreaSelectColour* colour) {
    if (!out || size <= 0)
        return 0;
    out[0] = 0;
    const AreaData* area = Areas_Get(areaIndex);
    if (!area || position < 0 || position >= area->levelCount || position >= kAreaLevelsMax)
        return 0;
    const LevelData* level = Levels_Get(area->levels[position]);
    if (!level)
        return 0;
    const uint8_t sub = area->levelSubArea[position];
    AreaSelectColour c;
    int32_t length;
    if (sub < kAreaSubAreas) {
        length = QoSNPrintf(out, static_cast<size_t>(size), "%s (%s)", level->file,
                            area->subAreaNames[sub]);
        // Even and odd slots alternate between two colours, so slots 0 and 2 look alike and slot 1
        // stands out between them. Highlighting changes only the grey of rows without a sub-area.
        c = sub % 2 == 0 ? AreaSelectColour{0, 255, 255} : AreaSelectColour{255, 0, 255};
    } else {
        length = QoSNPrintf(out, static_cast<size_t>(size), "%s", level->file);
        const uint8_t grey = highlighted ? 191 : 127;
        c = {grey, grey, grey};
    }
    if (colour)
        *colour = c;
    return length;
}

void AreaSelect_ChooseLevel(int32_t areaIndex, int32_t position) {
    const AreaData* area = Areas_Get(areaIndex);
    if (!area || position < 0 || position >= area->levelCount || position >= kAreaLevelsMax)
        return;
    LevelData* level = Levels_Get(area->levels[position]);
    if (!level)
        return;
    // Reached only for a valid level, so a bad choice leaves both the mission and the current
    // level alone.
    Mission_Clear(nullptr);
    Levels_RequestChange(level, -1, -1, 0);
}

// Clears just the variables defined here; Areas_List and Areas_Count keep their values.
void AreaListResetForTests() {
    Areas_NoEpisodeList = nullptr;
    Areas_NoEpisodeCount = 0;
    AreaSelect_SavedTest = nullptr;
    AreaSelect_StoryTest = nullptr;
}
