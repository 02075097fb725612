/*
 * Keeps the game's save data in one fixed byte buffer and offers typed access to the records
 * inside it, the rules for completion and level unlocking, and the steps around saving and
 * loading. SaveGame_InitLayout points the global at the buffer, and the free functions that use it
 * do nothing or return zero until then. Completion depends on shared weights, which
 * InitCompletionWeights must fill before points can be counted. SaveStore_Init then registers the
 * buffer with the save service, whose callbacks store the party before a save and mend and take up
 * the data after a load. SaveGame_Clear builds a new profile in the same buffer.
 */
#include "game/flow/savegamedata.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoreport.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/qosavegame.h"
#include "dovidaz/Framework/FrameworkPopups.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/SaveService.h"
#include "game/characters/PlayerSlots.h"
#include "game/flow/GameFlowHelpers.h"
#include "game/flow/GameHooks.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/autosave.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboStaticInit.h"
#include "game/frontend/ExtrasSeams.h"
#include "game/frontend/PartySourceSeams.h"
#include "game/gizmos/MessageBoard.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/AreaProgress.h"
#include "game/progress/ProgressTables.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Null until SaveGame_InitLayout points it at the static storage below. It is never freed.
constinit SaveGameData* g_saveGameData = nullptr;
using SaveGameCompletionHook = int32_t (*)(SaveGameData*);
// Called at the end of CalcCompletion. Its return value is ignored, but it may change the points
// in the buffer, since they are read again for the result.
constinit SaveGameCompletionHook g_saveGameCompletionHook = nullptr;
constinit int32_t g_saveGameCompletionCalls = 0;
constinit int32_t g_gameRulesRefreshes = 0;
constinit int32_t g_levelBookkeepingCalls = 0;
// All zero until InitCompletionWeights runs. With a maximum of 0, SaveGame_addPoints adds nothing.
constinit SaveCompletionRules g_saveCompletionRules = {};
using SaveGameVoidHook = void (*)();
// Called when the points reach their maximum, and not again while the matching flag stays set in
// the save data. The hook for specials works the same way.
constinit SaveGameVoidHook Completion_AllPointsHook = nullptr;
constinit SaveGameVoidHook Completion_AllSpecialsHook = nullptr;

// Reads four bytes at any byte offset, aligned or not. An offset that would pass the end of the
// buffer gives 0, which the caller cannot tell from a stored 0.
int32_t SaveGameData::GetWord(int32_t at) const {
    int32_t value = 0;
    if (at >= 0 && at <= kSaveGameBufferSize - 4)
        std::memcpy(&value, bytes + at, 4);
    return value;
}

// A write that does not fit inside the buffer as a whole is dropped without notice.
void SaveGameData::SetWord(int32_t at, int32_t value) {
    if (at >= 0 && at <= kSaveGameBufferSize - 4)
        std::memcpy(bytes + at, &value, 4);
}

namespace {

// Record `index` of a table of `count` records at byte `at`; null outside it.
template <typename Record>
Record* SaveGame_record(uint8_t* bytes, int32_t at, int32_t count, int32_t index) {
    // A null from here is the range check for the accessors below, so their callers test the
    // pointer where the index is not already bounded.
    return index >= 0 && index < count ? reinterpret_cast<Record*>(bytes + at) + index : nullptr;
}

}  // namespace

SaveLevelRecord* SaveGameData::Level(int32_t index) {
    return SaveGame_record<SaveLevelRecord>(bytes, kSaveLevelRecordsAt, kSaveLevelRecords, index);
}

const SaveLevelRecord* SaveGameData::Level(int32_t index) const {
    // Casting const away is harmless here: the other overload only works out an address, and the
    // result is const again.
    return const_cast<SaveGameData*>(this)->Level(index);
}

SaveAreaRecord* SaveGameData::Area(int32_t index) {
    return SaveGame_record<SaveAreaRecord>(bytes, kSaveAreaRecordsAt, kSaveAreaRecords, index);
}

const SaveAreaRecord* SaveGameData::Area(int32_t index) const {
    return const_cast<SaveGameData*>(this)->Area(index);
}

SaveChallengeRecord* SaveGameData::Challenge(int32_t index) {
    return SaveGame_record<SaveChallengeRecord>(bytes, kSaveChallengeRecordsAt,
                                                kSaveChallengeRecords, index);
}

uint16_t SaveGameData::CompletionPoints() const {
    uint16_t points;
    std::memcpy(&points, bytes + kSaveCompletionPointsAt, 2);
    return points;
}

void SaveGameData::SetCompletionPoints(uint16_t points) {
    std::memcpy(bytes + kSaveCompletionPointsAt, &points, 2);
}

bool SaveGameData::HasPiece(int32_t n) const {
    // Eight pieces share a byte, lowest bit first: piece 10 is bit 2 of byte 1.
    return n >= 0 && n < kSavePieces && (bytes[kSavePieceSetAt + n / 8] >> (n % 8)) & 1u;
}

void SaveGameData::SetPiece(int32_t n, bool owned) {
    if (n < 0 || n >= kSavePieces)
        return;
    uint8_t& b = bytes[kSavePieceSetAt + n / 8];
    b = owned ? uint8_t(b | (1u << (n % 8))) : uint8_t(b & ~(1u << (n % 8)));
}

void SaveGameData::SetLevelTeleportHash(int32_t levelIndex, int32_t hash) {
    if (SaveLevelRecord* r = Level(levelIndex))
        r->teleportHash = hash;
}

int32_t SaveGameData::GetLevelTeleportHash(int32_t levelIndex) const {
    const SaveLevelRecord* r = Level(levelIndex);
    // An index outside the table gives 0, as does a level whose hash was never set.
    return r ? r->teleportHash : 0;
}

namespace {

// Level flag bits of the level list the save data reads.
constexpr int32_t kBitSuperBonus = 57;
constexpr int32_t kBitFreeplay = 59;
constexpr int32_t kBitBonus = 60;
constexpr int32_t kBitCountsToCompletion = 61;
// Area flags: hidden from completion, excluded from it, the two area kinds.
constexpr uint32_t kAreaHidden = 0x62;
// These are masks tested directly against the area's flags, unlike the bit numbers above, which go
// through LevelData_HasFlag.
constexpr uint32_t kAreaExcluded = 0x2000;
constexpr uint32_t kAreaKindA = 0x4000;
constexpr uint32_t kAreaKindB = 0x8000;
constexpr int32_t kRelicAreas = 6;  // areas 0 to 5 have three relic checks each
constexpr int32_t kBonusCap = 100;
constexpr int32_t kPieceBonus = 96;

bool SaveGame_isStoryLevel(const LevelData* level) {
    // A level that carries the story flag together with the freeplay or bonus flag is not a story
    // level for the save data.
    return level && LevelData_HasFlag(level, kLevelBitStory) &&
           !LevelData_HasFlag(level, kBitFreeplay) && !LevelData_HasFlag(level, kBitBonus);
}

int32_t SaveGame_areaLevelCount(const AreaData* area) {
    // The count is held between 0 and the size of the area's level array, because the callers use
    // it as a loop bound on that array.
    return area->levelCount < 0                ? 0
           : area->levelCount > kAreaLevelsMax ? kAreaLevelsMax
                                               : area->levelCount;
}

bool SaveGame_storyBit(const SaveGameData* data, int32_t level) {
    const SaveLevelRecord* r = data->Level(level);
    return r && (r->storyFlags & kSaveLevelStoryDone);
}

bool SaveGame_countsInCompletion(const AreaData& area) {
    // The hidden mask has three bits, and any one of them is enough to leave the area out.
    return !(area.flags & kAreaHidden) && !(area.flags & kAreaExcluded);
}

bool SaveGame_relicFound(const SaveGameData* data, int32_t relic) {
    return relic >= 0 && relic < kSaveRelics && data->bytes[kSaveRelicsAt + relic] != 0;
}

// Adds up to the maximum and no further: with a maximum of 500 and 498 points, adding 5 gives 500.
// A sum below zero is stored as 0. The completion flag is looked at even when nothing was added,
// so a total already at its maximum still sets it.
void SaveGame_addPoints(SaveGameData* data, int32_t n) {
    const int32_t max = g_saveCompletionRules.maxPoints;
    int32_t points = data->CompletionPoints();
    if (points < max) {
        points = points + n > max ? max : points + n;
        data->SetCompletionPoints(uint16_t(points < 0 ? 0 : points));
    }
    // Without the test for a maximum above 0, unfilled rules would make 0 points count as
    // complete. The hook runs while the flag is still clear, so a hook that added points would be
    // called again from inside itself.
    if (max > 0 && data->CompletionPoints() >= max && !(data->CompletionFlags() & kSaveAllPoints)) {
        if (Completion_AllPointsHook)
            Completion_AllPointsHook();
        data->CompletionFlags() |= kSaveAllPoints;
    }
}

void SaveGame_addSpecial(SaveGameData* data) {
    const int32_t total = g_saveCompletionRules.specialTotal;
    uint8_t& count = data->SpecialCount();
    // A total of 0 returns here, so the flag for all specials is never set while the rules are
    // empty.
    if (count >= total)
        return;
    ++count;
    if (count == total && !(data->CompletionFlags() & kSaveAllSpecials)) {
        if (Completion_AllSpecialsHook)
            Completion_AllSpecialsHook();
        data->CompletionFlags() |= kSaveAllSpecials;
    }
}

// Other game variants: every item with its weight; found items add points
// (and special items) when `apply`; returns the sum.
int32_t SaveGame_sumOtherVariant(SaveGameData* data, bool countAll, bool apply) {
    const SaveCompletionRules& w = g_saveCompletionRules;
    int32_t sum = 0;
    // Each item passes through here, so the maximum (countAll) and the player's sum use the same
    // list and weights. With countAll the found state is ignored.
    auto item = [&](bool found, int32_t weight, bool special) {
        if (!countAll && !found)
            return;
        sum += weight;
        if (apply) {
            SaveGame_addPoints(data, weight);
            if (special && w.specialRule)
                SaveGame_addSpecial(data);
        }
    };
    // Stopping at the number of area records as well keeps data->Area(a) from being null in the
    // loop.
    for (int32_t a = 0; Areas_List && a < Areas_Count && a < kSaveAreaRecords; ++a) {
        const AreaData& area = Areas_List[a];
        if (!SaveGame_countsInCompletion(area))
            continue;
        const SaveAreaRecord* r = data->Area(a);
        const bool done = r->storyDone != 0;
        // Kind A is tested first, so an area flagged with both kinds counts as kind A only.
        if (area.flags & kAreaKindA) {
            item(done, w.areaKind[0], false);
            // These bytes are only counted up here. CalcCompletion sets them to 0 first, or each
            // recount would add to the last one.
            if (apply && done)
                ++data->bytes[kSaveAreaKindACountAt];
        } else if (area.flags & kAreaKindB) {
            item(done, w.areaKind[1], false);
            if (apply && done)
                ++data->bytes[kSaveAreaKindBCountAt];
        } else {
            item(done, w.areaKind[2], false);
        }
        // Each counted area offers two special items here, whether or not they are found.
        // InitCompletionWeights relies on that when it adds 2 per area to the special total.
        item(r->flags & kSaveAreaBonus2, w.areaBonus[0], true);
        item(r->flags & kSaveAreaBonus3, w.areaBonus[1], true);
    }
    for (int32_t i = 0; i < Relics_Count(); ++i)
        item(SaveGame_relicFound(data, i), w.relic, true);
    for (int32_t i = 0; i < Extras_Count(); ++i)
        item(Extras_Get(i)->owned != 0, w.extra, false);
    return sum;
}

}  // namespace

// Starts from empty rules and fills in the weights for the running game variant, then derives the
// maximum by summing every item as if found. Without save data the weights are set but the maximum
// stays 0. The weights must be in place before the sum, because the summing functions read them
// from the same global.
void SaveGameData::InitCompletionWeights(SaveGameData* data) {
    SaveCompletionRules& w = g_saveCompletionRules;
    w = SaveCompletionRules{};
    if (GameVariant == kGameVariantTavi2) {
        w.character = 1;
        w.levelFirst = 1;
        w.levelStory = 2;
        w.relic = 3;
        if (data)
            w.maxPoints = data->SumCompletion(true);
        // The points are a 16-bit count.
        w.maxPoints = w.maxPoints > 0xFFFF ? 0xFFFF : w.maxPoints;
        return;
    }
    w.areaKind[0] = 3;
    w.areaKind[1] = 1;
    w.areaKind[2] = 6;
    w.areaBonus[0] = 2;
    w.areaBonus[1] = 3;
    w.relic = 2;
    w.extra = 1;
    w.specialRule = 1;
    if (data) {
        // The maximum and the special total: every item counted.
        w.maxPoints = SaveGame_sumOtherVariant(data, true, false);
        w.maxPoints = w.maxPoints > 0xFFFF ? 0xFFFF : w.maxPoints;
        // The total has to match what SaveGame_sumOtherVariant marks as special: every relic plus
        // two per counted area. With 18 relics and 10 areas that is 38.
        int32_t specials = Relics_Count();
        for (int32_t a = 0; Areas_List && a < Areas_Count && a < kSaveAreaRecords; ++a)
            if (SaveGame_countsInCompletion(Areas_List[a]))
                specials += 2;
        // The special count is a single byte, so a total above 255 could never be reached.
        w.specialTotal = specials > 255 ? 255 : specials;
    }
}

// Adds up completion for the kGameVariantTavi2 rules and leaves the points in the buffer alone;
// CalcCompletion stores them. With countAll it gives the maximum, which InitCompletionWeights
// uses.
int32_t SaveGameData::SumCompletion(bool countAll) {
    const SaveCompletionRules& w = g_saveCompletionRules;
    int32_t sum = 0;
    int32_t specials = 0;
    for (int32_t a = 0; Areas_List && a < Areas_Count; ++a) {
        const AreaData& area = Areas_List[a];
        if (!SaveGame_countsInCompletion(area))
            continue;
        const int16_t* characters = nullptr;
        const int32_t characterCount = ProgressTables_AreaUnlockables(a, &characters);
        for (int32_t i = 0; i < characterCount; ++i)
            if (countAll || Party_IsCharacterUnlocked(characters[i]))
                sum += w.character;
        for (int32_t i = 0; i < SaveGame_areaLevelCount(&area); ++i) {
            const int32_t index = area.levels[i];
            const LevelData* level = Levels_Get(index);
            // An area may list levels that do not exist or do not count. Both are skipped without
            // ending the area.
            if (!level || !LevelData_HasFlag(level, kBitCountsToCompletion))
                continue;
            if (countAll || SaveGame_storyBit(this, index))
                sum += w.levelStory;
            // A level with this flag adds its story weight but has no weight for the first-done
            // mark.
            if (LevelData_HasFlag(level, kBitSuperBonus))
                continue;
            const SaveLevelRecord* r = Level(index);
            const bool first = r && r->firstDone;
            if (countAll || first)
                sum += w.levelFirst;
            if (!countAll && first && w.specialRule)
                ++specials;
        }
        // The first six areas own three relics each, in order: area 4 has relics 12, 13 and 14.
        if (a < kRelicAreas)
            for (int32_t k = 0; k < 3; ++k)
                if (countAll || SaveGame_relicFound(this, 3 * a + k))
                    sum += w.relic;
    }
    g_saveCompletionRules.specialsCounted = specials;
    return sum + BonusCompletion(countAll);
}

// Adds a share for the hub display and a share for pieces, then caps the two together at 100. In
// the maximum the piece share is a flat 96.
int32_t SaveGameData::BonusCompletion(bool countAll) {
    int32_t hub = 0;
    for (int32_t i = 0; i < HubDisplay_Count(); ++i)
        if (countAll || !HubDisplay_IsFound(i))
            ++hub;
    int32_t pieces = kPieceBonus;
    if (!countAll) {
        int32_t n = 0;
        for (int32_t i = 0; i < kSavePieces; ++i)
            n += HasPiece(i);
        // Whole-number division rounds down: 126 pieces give 96 * 127 / 254 = 48, none give 0, and
        // 253 give the full 96. Above that the share keeps growing, and the cap below limits it.
        pieces = kPieceBonus * (n + 1) / 254;
    }
    const int32_t bonus = hub + pieces;
    return bonus > kBonusCap ? kBonusCap : bonus;
}

// Recounts everything from the stored records, so it can be called at any time after the weights
// are set. The counters are zeroed first because the helpers add to them. The completion flags are
// not cleared, which keeps the two hooks from firing again on each recount.
int32_t SaveGameData::CalcCompletion() {
    ++g_saveGameCompletionCalls;
    if (GameVariant == kGameVariantTavi2) {
        SetCompletionPoints(0);
        SaveGame_addPoints(this, SumCompletion(false));
    } else {
        SetCompletionPoints(0);
        SpecialCount() = 0;
        bytes[kSaveAreaKindACountAt] = 0;
        bytes[kSaveAreaKindBCountAt] = 0;
        SaveGame_sumOtherVariant(this, false, true);
    }
    if (g_saveGameCompletionHook)
        g_saveGameCompletionHook(this);
    // Read back from the buffer rather than from the sum, so it includes the cap and any change
    // the hook made.
    return CompletionPoints();
}

// A level is open unless its area has a story level before it that is not done. Levels that are
// neither story nor freeplay, have no area, or come first in their area are open. An index outside
// the level list is closed.
bool SaveGameData::IsLevelOpen(int32_t levelIndex) const {
    if (levelIndex < 0 || levelIndex >= Levels_Count)
        return false;
    const LevelData* level = Levels_Get(levelIndex);
    if (!level)
        return false;
    if (!LevelData_HasFlag(level, kLevelBitStory) && !LevelData_HasFlag(level, kBitFreeplay))
        return true;
    const AreaData* area = level->area;
    if (!area)
        return true;
    const int32_t count = SaveGame_areaLevelCount(area);
    int32_t position = 0;
    while (position < count && area->levels[position] != levelIndex)
        ++position;
    if (position >= count)
        return true;  // not among its area's levels: nothing earlier to finish
    // The first story level found decides, and the loop goes no further. For an area listing 10,
    // 11 and 12, with 10 a story level, level 12 opens as soon as 10 is done, whatever the state
    // of 11.
    for (int32_t i = 0; i < position; ++i)
        if (SaveGame_isStoryLevel(Levels_Get(area->levels[i])))
            return SaveGame_storyBit(this, area->levels[i]);
    return true;
}

// Only the kGameVariantTavi2 variant locks categories; in the others every number passes, even an
// unknown one. Category 0 needs any one story level of area 3, while 1, 2, 4 and 5 need all story
// levels of areas 0, 1, 3 and 4.
bool SaveGameData::IsCategoryUnlocked(int32_t category) const {
    if (GameVariant != kGameVariantTavi2)
        return true;
    switch (category) {
        case 0:
            return AnyAreaStoryDone(3);
        case 1:
            return IsCharGroupComplete(0);
        case 2:
            return IsCharGroupComplete(1);
        case 3:
            return true;
        case 4:
            return IsCharGroupComplete(3);
        case 5:
            return IsCharGroupComplete(4);
        default:
            return false;
    }
}

bool SaveGameData::IsCharGroupComplete(int32_t areaIndex) const {
    const AreaData* area = Areas_Get(areaIndex);
    if (!area)
        return false;
    int32_t stories = 0;
    for (int32_t i = 0; i < SaveGame_areaLevelCount(area); ++i) {
        if (!SaveGame_isStoryLevel(Levels_Get(area->levels[i])))
            continue;
        if (!SaveGame_storyBit(this, area->levels[i]))
            return false;
        ++stories;
    }
    // An area without story levels is not complete, although nothing in it is left undone.
    return stories > 0;
}

bool SaveGameData::AnyAreaStoryDone(int32_t areaIndex) const {
    const AreaData* area = Areas_Get(areaIndex);
    if (!area)
        return false;
    for (int32_t i = 0; i < SaveGame_areaLevelCount(area); ++i)
        if (SaveGame_isStoryLevel(Levels_Get(area->levels[i])) &&
            SaveGame_storyBit(this, area->levels[i]))
            return true;
    return false;
}

// Sets only the story mark. The first-done marks stay as they are, and the completion points do
// not change until CalcCompletion runs.
void SaveGameData::MarkStoryComplete() {
    for (int32_t i = 0; Levels_List && i < Levels_Count; ++i)
        if (SaveLevelRecord* r = Level(i); r && SaveGame_isStoryLevel(&Levels_List[i]))
            r->storyFlags |= kSaveLevelStoryDone;
}

// Checks loaded values that are later used as indexes, counts or amounts, and replaces each bad
// one on its own, so one damaged field does not cost the player the whole profile. Returns how
// many were replaced. The extras, relics, areas and completion rules must be set up before,
// because the limits come from them.
int32_t SaveGameData::Validate() {
    int32_t mended = 0;
    auto mend = [&mended](const char* what, int32_t index) {
        ++mended;
        QO_WARNING("SaveGame: the loaded %s %d is out of range; cleared", what, int(index));
    };
    const int32_t extras = Extras_Count();
    int32_t* current = CurrentExtras();
    for (int32_t i = 0; i < kSaveCurrentExtras; ++i) {
        int32_t v;
        std::memcpy(&v, &current[i], 4);
        // A value of -1 marks an empty entry and is valid; any other value must be an index into
        // the extras.
        if (v != -1 && (v < 0 || v >= extras)) {
            mend("current extra", i);
            v = -1;
            std::memcpy(&current[i], &v, 4);
        }
    }
    for (int32_t i = 0; i < kSaveRelics; ++i) {
        uint8_t& relic = bytes[kSaveRelicsAt + i];
        // A relic byte is 0 or 1, and it must be 0 beyond the relics the game really has.
        if (relic > 1 || (relic && i >= Relics_Count())) {
            mend("relic", i);
            relic = 0;
        }
    }
    // Pieces 1 to 511 exist; bit 0 is no piece.
    if (bytes[kSavePieceSetAt] & 1u) {
        mend("piece", 0);
        bytes[kSavePieceSetAt] &= uint8_t(~1u);
    }
    const int32_t max = g_saveCompletionRules.maxPoints;
    // Without a known maximum the points cannot be judged and are kept. The special count below
    // has no such exception: while its total is 0, any count above 0 is cleared.
    if (max > 0 && CompletionPoints() > max) {
        mend("completion points", CompletionPoints());
        SetCompletionPoints(0);
    }
    if (SpecialCount() > g_saveCompletionRules.specialTotal) {
        mend("special count", SpecialCount());
        SpecialCount() = 0;
    }
    // Only the two known flags survive; the profile is otherwise kept.
    if (CompletionFlags() & ~(kSaveAllPoints | kSaveAllSpecials)) {
        mend("completion flags", CompletionFlags());
        CompletionFlags() &= kSaveAllPoints | kSaveAllSpecials;
    }
    const int32_t areas = Areas_Count < 0 ? 0 : Areas_Count;
    // Each of these bytes counts areas of one kind, so neither can be larger than the number of
    // areas.
    for (const int32_t at : {kSaveAreaKindACountAt, kSaveAreaKindBCountAt})
        if (bytes[at] > areas) {
            mend("area count", bytes[at]);
            bytes[at] = 0;
        }
    for (int32_t i = 0; i < kSaveChallengeRecords; ++i) {
        SaveChallengeRecord* c = Challenge(i);
        if (c->done > 1) {
            mend("challenge done byte", i);
            c->done = 0;
        }
    }
    for (int32_t i = 0; i < kSaveAreaRecords; ++i) {
        SaveAreaRecord* r = Area(i);
        // NaN is the one value that does not equal itself. Left in place it would make every later
        // comparison with the amount false.
        if (!(r->collected == r->collected)) {  // NaN compares with nothing
            mend("area amount", i);
            r->collected = 0.0f;
        }
    }
    return mended;
}

void GameRules_Refresh() { ++g_gameRulesRefreshes; }

void Level_CompletionBookkeeping(WorldInfo*, int32_t) { ++g_levelBookkeepingCalls; }

constinit SaveOptions* g_saveGameOptions = nullptr;

namespace {

// The game's save buffer: 32-byte aligned, for the whole run.
alignas(kSaveGameAlign) SaveGameData g_saveGameStorage;

constexpr int32_t kSaveSlotCount = 6;
constexpr int32_t kSaveNextStateClear = 16;
constexpr float kSaveChallengeBestTime = 3600.0f;
constexpr int32_t kSaveChallengeScore = 100000;
constexpr float kSaveAttractShortfall = 0.5f;

// The save service calls this after a load. The values are mended before the party is taken from
// the buffer.
void SaveGame_loaded(void* buffer, uint32_t) {
    static_cast<SaveGameData*>(buffer)->Validate();
    SaveGame_TakeParty();
}

}  // namespace

int64_t SaveGame_Coins() {
    const SaveGameData* data = g_saveGameData;
    if (!data)
        return 0;
    uint64_t v = 0;
    // The total is stored lowest byte first and put together from the top byte down, so the result
    // does not depend on the machine's byte order: bytes 0x10, 0x27 and six zeros give 0x2710,
    // which is 10,000.
    for (int32_t i = 7; i >= 0; --i)
        v = v << 8 | data->bytes[kSaveCoinTotalAt + i];
    return int64_t(v);
}

void SaveGame_SetCoins(int64_t coins) {
    SaveGameData* data = g_saveGameData;
    if (!data)
        return;
    const auto v = uint64_t(coins);
    for (int32_t i = 0; i < 8; ++i)
        data->bytes[kSaveCoinTotalAt + i] = uint8_t(v >> (8 * i));
}

void SaveGame_AddCoins(int64_t coins) {
    // The sum is made on unsigned values, where overflow wraps; signed overflow would be undefined
    // behaviour. A negative amount still subtracts correctly.
    SaveGame_SetCoins(int64_t(uint64_t(SaveGame_Coins()) + uint64_t(coins)));
}

// An area's start amount: its collectable total.
float SaveGame_AreaStartAmount(const AreaData* area) {
    return area ? float(area->coinTotal) : 0.0f;
}

void SaveGame_SetOptionDefaults(SaveOptions* options, int32_t displaySetting) {
    if (!options)
        return;
    options->option0 = 0;
    options->option1 = 0;
    // Only the two lowest bits are reset. The others in the byte keep their values.
    options->optionBits &= uint8_t(~0x3u);
    options->sfxVolume = 10;
    options->musicVolume = 10;
    options->masterVolume = 10;
    options->musicOn = 1;
    options->option8 = 0;
    options->option9 = 0;
    // Display settings 0 and 3 turn widescreen off, and any other value turns it on.
    options->widescreen = displaySetting == 0 || displaySetting == 3 ? 0 : 1;
    options->brightness = 10.0f;
}

// Sets the frame timing and makes the save buffer reachable. The later steps depend on the order:
// the option pointer comes from the buffer, the defaults are written through it, and the volumes
// are restored after those defaults are in place.
void SaveGame_InitLayout() {
    // At 50 Hz the nominal frame is 0.02 s, which makes the frame rate 50. The current frame time
    // starts at 1/60 s in both modes.
    GameNominalFrameTime = Game_50Hz ? 0.02f : 1.0f / 60.0f;
    GameFrameRate = 1.0f / GameNominalFrameTime;
    GameFrameTime = 1.0f / 60.0f;
    GameMaxFrameStep = 0.1f;
    SaveGameData* data = &g_saveGameStorage;
    g_saveGameData = data;
    g_saveGameOptions = data->Options();
    SaveGame_SetOptionDefaults(g_saveGameOptions, g_pcSettings.AspectRatio);
    Sound_RestoreVolumes();
    GameStartup_Settings();
}

constinit SaveStoreInfo SaveStore_Info = {};

// Registers the save buffer with the save service. It needs SaveGame_InitLayout to have run, a
// title, and a size equal to the buffer's; otherwise it warns and reports 0. The result is
// returned and also written through the pointer when one is given.
int32_t SaveStore_Init(uintptr_t* cursor, uintptr_t end, uint32_t size, uint32_t workSize,
                       uint32_t extraSize, const char* iconFile, int32_t* result, const char* title,
                       int32_t count) {
    ++SaveStore_Info.calls;
    int32_t ok = 0;
    // The calls counter has already gone up at this point, so it includes refused attempts.
    if (!g_saveGameData || size != uint32_t(kSaveGameBufferSize) || !title) {
        QoWarning("save store: not set up (%s)\n", !g_saveGameData ? "no save layout"
                                                   : !title        ? "no title"
                                                            : "a size the layout does not have");
    } else if (cursor && *cursor > end) {
        // The cursor is only compared with the end. Nothing is taken from the arena, because the
        // buffer is static.
        QoWarning("save store: not set up (the arena's cursor is past its end)\n");
    } else {
        SaveGameData* data = g_saveGameData;
        ok = SaveGame_RegisterStorage(kSaveSlotCount, SaveGame_GetCompletionPoints, data->bytes,
                                      kSaveGameBufferSize, 1, SaveGame_DrawIndicator);
        if (ok) {
            // The callbacks are installed only once registration has succeeded.
            g_saveService.loaded = SaveGame_loaded;
            g_saveService.prepareSave = SaveGame_StoreParty;
            // The new record is built in full before it is assigned, so the counter it carries
            // over is still the old one.
            SaveStore_Info = {size,  workSize, extraSize,           iconFile,
                              title, count,    SaveStore_Info.calls};
        }
    }
    if (result)
        *result = ok;
    return ok;
}

void* SaveGame_OptionsRecord() { return g_saveGameOptions; }

int32_t SaveGame_GetCompletionPoints() {
    return g_saveGameData ? g_saveGameData->CompletionPoints() : 0;
}

// Turns the buffer into a new profile while keeping the player's options. Wiping comes first and
// the start values follow, since zero is not the right start for several fields. With keepHint
// set, the game's next state is left alone.
void SaveGame_Clear(int32_t keepHint) {
    SaveGameData* data = g_saveGameData;
    if (!data)
        return;
    if (!keepHint)
        if (ZuboGameThing* thing = g_zuboGameThing.Get())
            thing->nextState = kSaveNextStateClear;
    ProgressTables_ResetLevelsAndAreas();
    Progress_ReleaseAll();
    // A copy by value: the options live inside the buffer that the next line wipes.
    const SaveOptions options = *data->Options();
    std::memset(data->bytes, 0, sizeof data->bytes);
    *data->Options() = options;
    data->bytes[kSaveProfileStateAt] = 5;
    Party_ClearAndBuildDefault();
    Relics_RunResetHook();
    // Record numbers past the last area rely on Areas_Get giving null for them, which makes the
    // start amount 0.
    for (int32_t a = 0; a < kSaveAreaRecords; ++a)
        data->Area(a)->collected = SaveGame_AreaStartAmount(Areas_Get(a));
    for (int32_t i = 0; i < kSaveLevelRecords; ++i)
        data->Level(i)->entryA = data->Level(i)->entryB = -1;
    for (int32_t i = 0; i < kSaveChallengeDefaults; ++i) {
        SaveChallengeRecord* c = data->Challenge(i);
        c->bestTime = kSaveChallengeBestTime;
        c->score = kSaveChallengeScore;
        c->second = 0;
    }
    for (int32_t i = 0; i < kSaveOtherRecords; ++i)
        data->bytes[kSaveOtherRecordsAt + i * kSaveOtherRecordSize + kSaveOtherRecordClearedByte] =
            0;
    Party_UnlockDefaultCharacters();
    data->SetWord(kSaveCharGroupMaskAt, int32_t(Party_CharGroupStartMask()));
    DisplayTable_ClearStates();
    std::memset(data->bytes + kSaveRandomStateAt, 0, kSaveRandomStateSize);
    // After the wipe these entries are 0, which would name the first extra; -1 marks them empty,
    // as Validate expects.
    for (int32_t i = 0; i < kSaveCurrentExtras; ++i)
        data->SetWord(kSaveCurrentExtrasAt + 4 * i, -1);
    // A new profile starts with every level message at 0.
    ZUBOMessageSys::ResetAllValues(Game_MessageSys);
}

// This and the wrappers below let callers ask without checking for a buffer: before set-up the
// completion is 0 and each yes-or-no question is answered no.
int32_t SaveGame_CalcCompletion() { return g_saveGameData ? g_saveGameData->CalcCompletion() : 0; }
bool SaveGame_IsCharGroupComplete(int32_t areaIndex) {
    return g_saveGameData && g_saveGameData->IsCharGroupComplete(areaIndex);
}
bool SaveGame_IsCategoryUnlocked(int32_t category) {
    return g_saveGameData && g_saveGameData->IsCategoryUnlocked(category);
}
bool SaveGame_IsLevelOpen(int32_t levelIndex) {
    return g_saveGameData && g_saveGameData->IsLevelOpen(levelIndex);
}
bool SaveGame_AnyAreaStoryDone(int32_t areaIndex) {
    return g_saveGameData && g_saveGameData->AnyAreaStoryDone(areaIndex);
}

void SaveGame_FillForAttract(int32_t allAreas) {
    SaveGameData* data = g_saveGameData;
    if (!data)
        return;
    data->MarkStoryComplete();
    for (int32_t a = 0; Areas_List && a < Areas_Count && a < kSaveAreaRecords; ++a) {
        const float start = SaveGame_AreaStartAmount(&Areas_List[a]);
        if (allAreas && start == 0.0f)
            continue;
        SaveAreaRecord* r = data->Area(a);
        // The amount ends half a unit below the area's start amount: 100 becomes 99.5.
        r->collected = start - kSaveAttractShortfall;
        if (allAreas)
            r->flags |= kSaveAreaBonus3;
    }
    data->bytes[kSaveEverythingShownAt] = 1;
    // Runs last, since the story marks and area flags set above feed into the count.
    data->CalcCompletion();
}

void SaveGame_AwardPendingExtras() {
    SaveGameData* data = g_saveGameData;
    if (!data)
        return;
    for (int32_t i = 0; i < Extras_Count(); ++i) {
        const ExtraEntry* e = Extras_Get(i);
        // An owned extra and a collection slot outside the area table both end as null here, so
        // one test skips them both.
        if (SaveAreaRecord* r = e->owned ? nullptr : data->Area(e->collectionSlot))
            r->flags |= kSaveAreaBonus2;
    }
}

// Extras in use are sold back first, while their entries can still be read, and then every entry
// in the save data is emptied.
void SaveGame_ResetCurrentExtras() {
    for (int32_t i = 0; i < Extras_Count(); ++i)
        if (Extras_Get(i)->current)
            Extras_SellBack(i);
    if (SaveGameData* data = g_saveGameData)
        for (int32_t i = 0; i < kSaveCurrentExtras; ++i)
            data->SetWord(kSaveCurrentExtrasAt + 4 * i, -1);
}

constinit SaveIndicatorState g_saveIndicator = {};

// Returns 1 when there is something to show and 0 otherwise. While a popup is shown it returns at
// once, and the wait and the clock stand still.
int32_t SaveGame_DrawIndicator() {
    SaveIndicatorState& s = g_saveIndicator;
    if (g_popupMessage.shown)
        return 1;
    const int32_t page = ApiMenu_CurrentPageId();
    // Outside pages 1000 to 1031 the state starts over, so the indicator waits its full delay
    // again on the next visit.
    if (page < 1000 || page > 1031) {
        s.waitFrames = 0;
        s.clock = 0.0f;
        return 0;
    }
    s.clock += GameFrameTime;
    // The clock already runs during the wait, so the wobble does not begin at zero when the
    // sprites first appear.
    if (++s.waitFrames <= kSaveIndicatorWaitFrames)
        return 0;
    constexpr float kTwoPi = 6.28318531f;
    // The two periods, 0.77 s and 1.1 s, differ so that the sprites trace a path rather than a
    // straight line; it repeats every 7.7 s, after 10 and 7 swings.
    const float wobbleX = 0.01f * std::sin(kTwoPi * s.clock / 0.77f);
    const float wobbleY = 0.01f * std::sin(kTwoPi * s.clock / 1.1f);
    for (int32_t side = 0; side < 2; ++side) {
        // The sprites sit on either side of the centre: a levelValue of 0.5 puts them at -0.2 and
        // 0.2, before the shared wobble.
        s.sprites[side].x = (side ? 0.4f : -0.4f) * s.levelValue + wobbleX;
        s.sprites[side].y = 0.1f + wobbleY;
        s.sprites[side].colour = kSaveIndicatorColour;
    }
    ++s.drawn;
    return 1;
}

// Called by the save service before a save. Entries beyond the player slots are written as -1, so
// no old type is left in the file.
void SaveGame_StoreParty() {
    SaveGameData* data = g_saveGameData;
    if (!data)
        return;
    for (int32_t i = 0; i < kSavePartyTypes; ++i) {
        const auto v = uint16_t(i < kPlayerSlots ? SavedTypes[i] : -1);
        data->bytes[kSavePartyTypesAt + 2 * i] = uint8_t(v);
        data->bytes[kSavePartyTypesAt + 2 * i + 1] = uint8_t(v >> 8);
    }
}

void SaveGame_TakeParty() {
    const SaveGameData* data = g_saveGameData;
    if (!data)
        return;
    // A type outside the type list ends the party there.
    bool ended = false;
    for (int32_t i = 0; i < kSavePartyTypes && i < kPlayerSlots; ++i) {
        const auto v = int16_t(uint16_t(data->bytes[kSavePartyTypesAt + 2 * i] |
                                        data->bytes[kSavePartyTypesAt + 2 * i + 1] << 8));
        // Once a bad or empty type is met, every later entry becomes -1 as well, so the party has
        // no gaps: 5, 9, -1, 7 is taken as 5, 9, -1, -1.
        ended = ended || v < 0 || v >= PermCharTypeCount;
        SavedTypes[i] = ended ? int16_t(-1) : v;
    }
    // The next level's set-up takes the saved party once.
    if (SavedTypes[0] != -1)
        CharSelect_State = 3;
}

// Returns 1 only when a profile was really loaded. An empty slot leads to a new profile in memory,
// while a refused file gives a warning and no new profile.
int32_t SaveGame_LoadAtStart() {
    const int32_t slot = QoSaveSlots.currentSlot;
    if (!g_saveGameData || slot < 0)
        return 0;
    // The scan comes before the test of the slot table, so that the test sees which slots hold a
    // file now.
    QoSaveScan();
    if (slot >= kQoSaveSlots || !QoSaveSlots.exists[slot]) {
        // No profile yet: a new one, as the first save will store it.
        SaveGame_Clear(1);
        return 0;
    }
    const int32_t result = SaveGame_LoadSlot(slot);
    if (result != kSaveLoadOk) {
        QO_WARNING("SaveGame: slot %d is refused (%s); it is kept as it is and not saved over",
                   int(slot), g_saveService.loadReason ? g_saveService.loadReason : "unreadable");
        return 0;
    }
    // Clears the loaded mark here, so that a later call does not report this same load a second
    // time.
    SaveGame_TakeUpLoaded();
    int32_t party = 0;
    // TakeParty leaves no gaps, so the first -1 ends the count.
    while (party < kPlayerSlots && SavedTypes[party] != -1)
        ++party;
    char line[96];
    std::snprintf(line, sizeof line, "save slot %d loaded: coins %lld, party %d\n", int(slot),
                  static_cast<long long>(SaveGame_Coins()), int(party));
    QoDebugPrint(line);
    return 1;
}

// The level is left after a win, for another area or in a level sequence:
// the profile is written to the current slot as the autosave writes it.
void SaveGame_LevelExitWrite() { AutoSave_Save(WorldInfo_Current); }

void SaveGameData_InitCompletionWeights() { SaveGameData::InitCompletionWeights(g_saveGameData); }

// Reports each load once: the first call after it returns 1 and clears the mark, and the following
// calls return 0 until another load.
int32_t SaveGame_TakeUpLoaded() {
    if (!g_saveService.loadedFlag)
        return 0;
    g_saveService.loadedFlag = 0;
    return 1;
}

void Completion_AddPoints(int32_t n) {
    if (g_saveGameData)
        SaveGame_addPoints(g_saveGameData, n);
}
void Completion_AddSpecial() {
    if (g_saveGameData)
        SaveGame_addSpecial(g_saveGameData);
}
bool Completion_PointsComplete() {
    // Reads the stored flag instead of comparing points, so completion once reached holds even if
    // a recount gives fewer points.
    return g_saveGameData && (g_saveGameData->CompletionFlags() & kSaveAllPoints);
}
bool Completion_SpecialsComplete() {
    return g_saveGameData && (g_saveGameData->CompletionFlags() & kSaveAllSpecials);
}

// The pointers, hooks, rules and counters go back to their start values, but the bytes of the
// static buffer stay. A test that needs an empty profile calls SaveGame_Clear after
// SaveGame_InitLayout.
void SaveGameDataResetForTests() {
    SaveStore_Info = {};
    g_saveGameData = nullptr;
    g_saveGameCompletionHook = nullptr;
    g_saveGameCompletionCalls = 0;
    g_gameRulesRefreshes = 0;
    g_levelBookkeepingCalls = 0;
    g_saveGameOptions = nullptr;
    g_saveCompletionRules = {};
    Completion_AllPointsHook = nullptr;
    Completion_AllSpecialsHook = nullptr;
    g_saveIndicator = SaveIndicatorState{};
    SaveServiceResetForTests();
}
