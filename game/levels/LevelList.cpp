/*
 * Parses the level list text into an array of LevelData built directly in the caller's memory
 * region, and searches that array. Each level_start opens the slot after the last accepted record,
 * the keyword table routes the following lines to the code that fills it, and level_end keeps the
 * record or leaves its slot for the next one. Intro names are turned into positions after the last
 * line, and only then are the cursor, Levels_List and Levels_Count updated. The lookups scan that
 * published list from the front, so the first match wins.
 */
#include "game/levels/LevelList.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qostrhash.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qogametext.h"
#include "game/flow/GameFlags.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

#include <cstring>
#include <initializer_list>

// These point into the record array. Reading a list does not clear them first, so a list without
// such a level leaves the previous value.
constinit LevelData* Levels_NewGameLevel = nullptr;
constinit LevelData* Levels_LoadGameLevel = nullptr;
constinit int32_t Levels_Capacity = 0;

namespace {

// What a levels.txt keyword does.
enum LevelListAction : uint8_t {
    kLevelListEnd,
    kLevelListDir,
    kLevelListFile,
    kLevelListFlag,  // sets bit (or clears it when followed by "off")
    kLevelListArcadeAll,
    kLevelListIntro,
    kLevelListStatus,
    kLevelListOnce,  // sets bit while no accepted record has it
    kLevelListName,
    kLevelListText,
    kLevelListHubLevel,
    kLevelListHubDoor,
    kLevelListClear,  // clears bit
    kLevelListStoryCoins,
    kLevelListInheritCoins,
    kLevelListFreeplayCoins,
    kLevelListCurio,
    kLevelListWorldMap,
    kLevelListPhysics,
};

// One row of the keyword table. The bit counts only for actions that use it; the other rows carry
// a 0 there, or a bit their action sets by its own number.
struct LevelListKeyword {
    const char* keyword;
    LevelListAction action;
    int8_t bit;
};

// In matching order: the first keyword that matches acts.
constexpr LevelListKeyword kLevelListKeywords[] = {
    {"level_end", kLevelListEnd, 0},
    {"dir", kLevelListDir, 0},
    {"file", kLevelListFile, 0},
    {"test_level", kLevelListFlag, 9},
    {"hub_level", kLevelListFlag, 24},
    {"hub_new_level", kLevelListFlag, 38},
    {"vehicle_level", kLevelListFlag, 39},
    {"shop_level", kLevelListFlag, 27},
    {"curio_level", kLevelListFlag, 25},
    {"customiser_level", kLevelListFlag, 26},
    {"zubo_set", kLevelListFlag, 32},
    {"autotest", kLevelListFlag, 34},
    {"old_ai", kLevelListFlag, 46},
    {"arcade_deathmatch", kLevelListFlag, 35},
    {"arcade_teamdeathmatch", kLevelListFlag, 36},
    {"arcade_ctf", kLevelListFlag, 37},
    {"arcade_all", kLevelListArcadeAll, 35},
    {"built_by_builder", kLevelListFlag, 33},
    {"baseplate_builder", kLevelListFlag, 50},
    {"no_builder_save_slot", kLevelListFlag, 52},
    {"intro_level", kLevelListIntro, 5},
    {"midtro_level", kLevelListFlag, 6},
    {"cutscene_level", kLevelListFlag, 6},
    {"outro_level", kLevelListFlag, 7},
    {"status_level", kLevelListStatus, 10},
    {"newgame_level", kLevelListOnce, 16},
    {"loadgame_level", kLevelListOnce, 17},
    {"start_level", kLevelListFlag, 29},
    {"titles_level", kLevelListOnce, 30},
    {"big_boss_level", kLevelListFlag, 56},
    {"counts_to_completion", kLevelListFlag, 61},
    {"qfrg_level", kLevelListFlag, 58},
    {"super_bonus_level", kLevelListFlag, 57},
    {"nicer_playerlights", kLevelListFlag, 62},
    {"name_CHAR", kLevelListName, 0},
    {"name", kLevelListName, 0},
    {"text_CHAR", kLevelListText, 0},
    {"hub_story", kLevelListFlag, 40},
    {"story_level", kLevelListFlag, 41},
    {"freeplay_level", kLevelListFlag, 59},
    {"bonus_level", kLevelListFlag, 60},
    {"story_hub_level", kLevelListHubLevel, 41},
    {"story_hub_door", kLevelListHubDoor, 41},
    {"use_bank", kLevelListFlag, 42},
    {"split_off", kLevelListFlag, 43},
    {"split_ignore_cam_dist", kLevelListFlag, 44},
    {"lesson", kLevelListFlag, 47},
    {"class", kLevelListFlag, 47},
    {"dont_keep_progress", kLevelListClear, 49},
    {"keep_progress", kLevelListFlag, 49},
    {"save_progress", kLevelListFlag, 51},
    {"QFRG_Minicut", kLevelListFlag, 53},
    {"QFRG_Intro", kLevelListFlag, 54},
    {"QFRG_Outro", kLevelListFlag, 55},
    {"story_coins", kLevelListStoryCoins, 0},
    {"story_inherit_coins", kLevelListInheritCoins, 0},
    {"freeplay_coins", kLevelListFreeplayCoins, 0},
    {"curio", kLevelListCurio, 0},
    {"worldmap_location", kLevelListWorldMap, 0},
    {"PhysicsPreAllocInKiloBytes", kLevelListPhysics, 0},
};
// Adding or removing a keyword means changing this count as well.
static_assert(sizeof(kLevelListKeywords) / sizeof(kLevelListKeywords[0]) == 60);

// Copies the reader's next word into dest when it is shorter than size
// characters; false (dest unchanged) when there is no word or it is too long.
bool LevelList_copyWord(QoFPar* reader, char* dest, int32_t size) {
    // The length must stay below size because the terminator is copied too: a size of 16 takes
    // words of up to 15 characters.
    const int32_t length = QoFParGetWord(reader);
    if (length <= 0 || length >= size)
        return false;
    std::memcpy(dest, reader->word, static_cast<size_t>(length) + 1);
    return true;
}

// The text labelled by the reader's next word, game text 2 when the tables
// lack it; null (field unchanged) when no word follows.
const char* LevelList_textOfNextWord(QoFPar* reader) {
    if (QoFParGetWord(reader) <= 0)
        return nullptr;
    // An unknown label gives text 2, while a record that names no label keeps text 0 from its
    // defaults, so the two cases stay distinct.
    const void* text = QoTextTableFind(reader->word);
    if (g_zuboapiText.IsMissingText(text))
        return g_zuboapiText.GetText(2);
    return static_cast<const char*>(text);
}

// A flag keyword followed by "off" clears its flag.
bool LevelList_flagOn(QoFPar* reader) {
    // Only the word "off" turns the flag off; a missing word or a different one leaves it on.
    // "hub_level" alone sets bit 24, "hub_level off" clears it.
    return !(QoFParGetWord(reader) > 0 && QoStrICmp(reader->word, "off") == 0);
}

// State of one pass over the file. The accepted count is also the index of the slot that the next
// level_start fills.
struct LevelListRead {
    LevelData* levels;
    int32_t accepted;
    // Indexed by flag bit. Entries are set when a record is accepted, not when the keyword is
    // read, so a rejected record does not use up its flag.
    bool onceTaken[64];
};

// Carries out one keyword on the open record, taking any argument from the rest of the current
// line. An argument that is missing or too long leaves a text or name field as it was.
void LevelList_apply(LevelListRead& read, LevelData* level, QoFPar* reader,
                     const LevelListKeyword& k) {
    switch (k.action) {
        case kLevelListEnd:
            break;  // handled by the caller
        case kLevelListDir:
            LevelList_copyWord(reader, level->dir, kLevelDirSize);
            break;
        case kLevelListFile:
            LevelList_copyWord(reader, level->file, kLevelNameSize);
            break;
        case kLevelListFlag:
            LevelData_SetFlag(level, k.bit, LevelList_flagOn(reader));
            break;
        case kLevelListArcadeAll:
            // Sets the deathmatch, team deathmatch and capture bits, 35 to 37, together. No
            // further word is read, so "off" has no effect here.
            for (int32_t bit = 35; bit <= 37; ++bit)
                LevelData_SetFlag(level, bit, true);
            break;
        case kLevelListIntro:
            LevelData_SetFlag(level, k.bit, true);
            // The field holds the hash of the intro level's name for now, since that level may
            // come later in the file. Levels_ConfigureListFrom replaces it with a position once
            // all records are known.
            if (QoFParGetWord(reader) > 0)
                level->introLevel = QoStrHash(reader->word);
            break;
        case kLevelListStatus:
            // Bits 1 and 3 are on by default, so a status level has to clear them explicitly.
            LevelData_SetFlag(level, 10, true);
            LevelData_SetFlag(level, 1, false);
            LevelData_SetFlag(level, 3, false);
            break;
        case kLevelListOnce:
            // With one titles level already accepted, a second "titles_level" line changes nothing
            // and its record stays an ordinary level.
            if (!read.onceTaken[k.bit])
                LevelData_SetFlag(level, k.bit, true);
            break;
        case kLevelListName:
            if (const char* text = LevelList_textOfNextWord(reader))
                level->nameText = text;
            break;
        case kLevelListText:
            if (const char* text = LevelList_textOfNextWord(reader))
                level->descriptionText = text;
            break;
        case kLevelListHubLevel:
            LevelData_SetFlag(level, k.bit, true);
            LevelList_copyWord(reader, level->hubLevelName, kLevelNameSize);
            break;
        case kLevelListHubDoor:
            LevelData_SetFlag(level, k.bit, true);
            LevelList_copyWord(reader, level->hubDoorName, kLevelNameSize);
            break;
        case kLevelListClear:
            LevelData_SetFlag(level, k.bit, false);
            break;
        case kLevelListStoryCoins:
            level->storyCoins = QoFParGetInt(reader);
            break;
        case kLevelListInheritCoins:
            if (QoFParGetWord(reader) > 0) {
                // Only records accepted so far are searched, so the level whose coins are
                // inherited must come earlier in the file. Otherwise the index stays -1.
                for (int32_t i = 0; i < read.accepted; ++i) {
                    if (QoStrCmp(read.levels[i].file, reader->word) == 0) {
                        level->inheritedCoinsLevel = i;
                        // Points at the other record's field instead of copying its value. This
                        // holds because accepted records never move within the array.
                        level->inheritedCoins = &read.levels[i].storyCoins;
                        break;
                    }
                }
            }
            break;
        case kLevelListFreeplayCoins:
            level->freeplayCoins = QoFParGetInt(reader);
            break;
        case kLevelListCurio:
            level->curio = 1;
            break;
        case kLevelListWorldMap:
            if (QoFParGetWord(reader) > 0)
                level->worldMapLocation = QoStrHash(reader->word);
            break;
        case kLevelListPhysics:
            level->physicsPreAllocKb = QoFParGetInt(reader);
            break;
    }
}

// level_end: true when the record is kept.
bool LevelList_accept(LevelListRead& read, LevelData* level, int32_t& builderSlots) {
    // A record without a directory or file name, or one marked as a test level, is dropped. The
    // accepted count does not move, so the next level_start reuses its slot.
    if (!level->dir[0] || !level->file[0] || LevelData_HasFlag(level, kLevelBitTest))
        return false;
    // These must be the same bits as the kLevelListOnce rows of the keyword table; a new row of
    // that kind needs its bit here to be limited to one level.
    for (int32_t bit : {kLevelBitNewGame, kLevelBitLoadGame, kLevelBitTitles})
        if (LevelData_HasFlag(level, bit))
            read.onceTaken[bit] = true;
    if (LevelData_HasFlag(level, kLevelBitNewGame))
        Levels_NewGameLevel = level;
    if (LevelData_HasFlag(level, kLevelBitLoadGame))
        Levels_LoadGameLevel = level;
    if (LevelData_HasFlag(level, kLevelBitTitles))
        Levels_TitlesLevel = level;
    // A level with one of these flags gets no builder save slot, even when it is marked as built
    // by the builder.
    const uint64_t noSlot = (1ull << kLevelBitIntro) | (1ull << kLevelBitMidtro) |
                            (1ull << kLevelBitOutro) | (1ull << kLevelBitStatus) |
                            (1ull << kLevelBitTitles) | (1ull << kLevelBitBaseplateBuilder) |
                            (1ull << kLevelBitNoBuilderSaveSlot);
    const uint64_t flags = LevelData_Flags(level);
    // Slots are numbered in file order from 0 to 86; further builder levels keep the default of
    // -1. Numbers are given only to accepted records, so rejected ones leave no gaps.
    if (!(flags & noSlot) && LevelData_HasFlag(level, kLevelBitBuiltByBuilder) &&
        builderSlots < kLevelBuilderSaveSlots)
        level->builderSaveSlot = static_cast<int8_t>(builderSlots++);
    read.accepted++;
    return true;
}

}  // namespace

// Clears the whole record first and then writes the defaults that are not zero, so nothing remains
// of a rejected record that used the slot before. A -1 in an index or id field stands for none.
void Levels_SetDefaults(LevelData* level, int32_t index) {
    *level = LevelData{};
    const char* text0 = g_zuboapiText.GetText(0);
    level->nameText = text0;
    level->descriptionText = text0;
    // Bits 1, 2 and 3 start on, which makes a flag word of 14 before the keep-progress bit is
    // added.
    uint64_t flags = (1ull << 1) | (1ull << 2) | (1ull << 3);
    if (Game_KeepProgressDefault)
        flags |= 1ull << kLevelBitKeepProgress;
    LevelData_SetFlags(level, flags);
    level->farclipHack = 0.1f;
    level->nearclip = 0.15f;
    level->farclip = 20000;
    level->index = index;
    level->ambientSound = -1;
    level->maxTerrainPlatforms = 128;
    level->maxTerrainGroups = 256;
    // The final pass over the list skips records that still have -1 here.
    level->introLevel = -1;
    level->mipmapMode = 3;
    level->blobShadowAlpha = 127;
    level->reservedByte = 255;
    level->areaIndex = -1;
    const uint8_t rippleStart[4] = {80, 80, 80, 50};
    std::memcpy(level->rippleStartColour, rippleStart, 4);
    level->rippleLife = 0.5f;
    level->lookRotation[0] = level->lookRotation[1] = 1.0f;
    level->reflectionHeight = 2000000.0f;
    level->inheritedCoinsLevel = -1;
    level->areaPosition = -1;
    level->blobShadowFade[0] = 5;
    level->blobShadowFade[1] = 10;
    level->cameraSeek[0] = level->cameraSeek[1] = 5;
    level->reflectionRange = 10;
    level->rayCastStep = 5;
    level->platformScan = 5;
    level->lightUpRadius = 1.0f;
    level->lightUpInner = 0.05f;
    level->splitCameraRatio = 0.94f;
    level->builderSaveSlot = -1;
    level->terrainLowLimit = -4;
    for (auto& kind : level->musicIds)
        for (int32_t& id : kind)
            id = -1;
}

LevelData* Levels_ConfigureList(const char* fileName, uintptr_t* cursor, uintptr_t end,
                                int32_t maximum, int32_t* count, LevelDefaultCallback callback) {
    // Set before the file is opened, so the capacity changes even when opening fails.
    Levels_Capacity = maximum;
    QoFPar* reader = fileName ? QoFParOpen(fileName) : nullptr;
    if (!reader)
        return nullptr;
    return Levels_ConfigureListFrom(reader, cursor, end, maximum, count, callback);
}

LevelData* Levels_ConfigureListFrom(QoFPar* reader, uintptr_t* cursor, uintptr_t end,
                                    int32_t maximum, int32_t* count,
                                    LevelDefaultCallback callback) {
    Levels_Capacity = maximum;
    if (!reader)
        return nullptr;
    // The reader belongs to this function from the call on, so the early return has to close it
    // too.
    if (!cursor) {
        QoFParClose(reader);
        return nullptr;
    }
    // Rounds up to a multiple of 16: 0x1004 becomes 0x1010, and 0x1010 stays as it is. The
    // caller's cursor is not written until at least one record has been accepted.
    const uintptr_t start = (*cursor + 15) & ~uintptr_t{15};
    LevelListRead read = {reinterpret_cast<LevelData*>(start), 0, {}};
    LevelData* open = nullptr;
    int32_t builderSlots = 0;
    bool full = false;
    constexpr uintptr_t kSize = sizeof(LevelData);
    while (QoFParGetLine(reader)) {
        if (QoFParGetWord(reader) <= 0)
            continue;
        if (!open) {
            // Outside a record only level_start matters. When it is refused, open stays null and
            // the lines of that level are skipped up to the next level_start.
            if (QoStrICmp(reader->word, "level_start") != 0 || read.accepted >= maximum || full)
                continue;
            // The record must fit before end: past it lies someone else's memory.
            if (start > end || (end - start) / kSize < static_cast<uintptr_t>(read.accepted) + 1) {
                // With room for three records and three accepted, 3 < 4 refuses the fourth.
                // Reaching the maximum, by contrast, ends the list without a warning.
                QO_WARNING("%s: no room for more than %d levels", reader->name, read.accepted);
                // Remembered so that later level_start lines are skipped without repeating the
                // warning.
                full = true;
                continue;
            }
            open = &read.levels[read.accepted];
            Levels_SetDefaults(open, read.accepted);
            // Runs after the defaults and before the level's own lines, so the callback can change
            // defaults and the file can still override them. Levels_List does not yet show the
            // list being read.
            if (callback)
                callback(open);
            continue;
        }
        // Words not in the table are ignored. That includes level_start inside an open record:
        // without a level_end, the next level's lines go into the same record.
        for (const LevelListKeyword& k : kLevelListKeywords) {
            if (QoStrICmp(reader->word, k.keyword) != 0)
                continue;
            if (k.action == kLevelListEnd) {
                // The result is not needed: the accepted count tells whether the slot was kept,
                // and the record is closed either way.
                LevelList_accept(read, open, builderSlots);
                open = nullptr;
            } else {
                LevelList_apply(read, open, reader, k);
            }
            break;
        }
    }
    QoFParClose(reader);
    // A record still open when the file ends was never accepted, so it does not count here.
    if (read.accepted == 0)
        return nullptr;
    LevelData* levels = read.levels;
    for (int32_t i = 0; i < read.accepted; ++i) {
        if (levels[i].introLevel == -1)
            continue;
        // The field goes back to -1 before the search, so a name that matches no level ends as
        // none and not as a leftover hash. A match on the sixth record stores 5.
        const int32_t hash = levels[i].introLevel;
        levels[i].introLevel = -1;
        for (int32_t j = 0; j < read.accepted; ++j) {
            if (QoStrHash(levels[j].file) == hash) {
                levels[i].introLevel = j;
                break;
            }
        }
    }
    *cursor = start + static_cast<uintptr_t>(read.accepted) * kSize;
    if (count)
        *count = read.accepted;
    Levels_List = levels;
    Levels_Count = read.accepted;
    return levels;
}

// The loop condition covers a null name and a list not yet read; both end in null and -1.
LevelData* Levels_FindByName(const char* name, int32_t* index) {
    for (int32_t i = 0; name && Levels_List && i < Levels_Count; ++i) {
        if (QoStrICmp(Levels_List[i].file, name) == 0) {
            if (index)
                *index = i;
            return &Levels_List[i];
        }
    }
    if (index)
        *index = -1;
    return nullptr;
}

// Compares the stored index field, not the array position. Levels_SetDefaults makes the two equal
// when a record is opened.
LevelData* Levels_FindByIndex(int32_t index) {
    for (int32_t i = 0; Levels_List && i < Levels_Count; ++i)
        if (Levels_List[i].index == index)
            return &Levels_List[i];
    return nullptr;
}

LevelData* Levels_FindByFlagMask(uint32_t mask, uint32_t value, uint32_t mask2, uint32_t value2,
                                 int32_t* index) {
    for (int32_t i = 0; Levels_List && i < Levels_Count; ++i) {
        const LevelData& l = Levels_List[i];
        // Both halves must match, and a mask and value of 0 leave a half unrestricted. Bit 38 is
        // bit 6 of the high half, so finding it takes 0x40 as mask2 and value2. A value bit
        // outside its mask can never match.
        if ((l.flags & mask) == value && (l.flags2 & mask2) == value2) {
            if (index)
                *index = i;
            return &Levels_List[i];
        }
    }
    if (index)
        *index = -1;
    return nullptr;
}

// Levels_List, Levels_Count and Levels_TitlesLevel keep their values here.
void LevelListResetForTests() {
    Levels_NewGameLevel = nullptr;
    Levels_LoadGameLevel = nullptr;
    Levels_Capacity = 0;
}
