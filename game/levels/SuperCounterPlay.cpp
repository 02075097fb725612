// The run-time side of the super counters: resolving the current area's sets
// at level start, collecting pickups, characters and areas, the saved states,
// the level messages and the level state's counts.
#include "game/levels/SuperCounter.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Serialise/EdStream.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/MessageBoard.h"
#include "game/hud/CollectionNoticeSeams.h"
#include "game/hud/GameMessages.h"
#include "game/interactions/StartPlaces.h"
#include "game/levels/CharLists.h"
#include "game/levels/GameConfig.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/LevelText.h"
#include "game/levels/leveldata.h"
#include "game/progress/CollectionRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Record i goes with GameRules.superCounters[i]: SuperCounter_UpdateFor hands both arrays on and
// they are read with one index, so a change in the order of the sets has to be made here too.
constinit SuperCounterSaved SuperCounters_GameSaved[kGameSuperCounterSets] = {};

namespace {

constexpr float kSuperCounterMessageScale = 0.75f;
constexpr int32_t kSuperCounterSound = 126;
// Compared with squared distances, so it stands for about 31,623 units. The comparison is a strict
// "less than", and a candidate given exactly this value cannot be chosen.
constexpr float kSuperCounterFarAway = 1.0e9f;
// "supercount_" and the character's name, cut to 26 characters.
constexpr int32_t kSuperCounterMessageName = 26;

// The entries of a set that count (never more than the record holds).
int32_t SuperCounter_entries(const SuperCounterSet& set) {
    // The loops over entries and the tests for a full set take their limit from here, so an
    // entryCount of 30 would still read only entries 0 to 24, and the set would be full at 25.
    return std::min<int32_t>(set.entryCount, kSuperCounterEntries);
}

// The sets of an area and their number (0 without an area).
SuperCounterSet* SuperCounter_areaSets(const AreaData* area, int32_t* count) {
    *count = 0;
    // The count is already 0 here, so callers can loop over the result without testing the
    // pointer.
    if (!area || !area->superCounters)
        return nullptr;
    *count = std::clamp<int32_t>(area->superCounterCount, 0, kAreaSuperCountersMax);
    return area->superCounters;
}

int32_t SuperCounter_level(const WorldInfo* world) { return world ? world->levelIndex : -1; }

bool SuperCounter_collected(const SuperCounterSaved& saved, int32_t entry) {
    // The entry must be below 32 for the shift; callers stay within 0 to 24. A mask of 0x5 means
    // that entries 0 and 2 are collected. Bits above 24, which SuperCounters_CompleteAll also
    // sets, are masked out.
    return (saved.mask & kSuperCounterEntryBits & (1u << entry)) != 0;
}

// The count message of a set at a point and game sound 126.
void SuperCounter_showCount(const SuperCounterSet& set, const QoVec* point) {
    // Shows the count as it stands, so the set has to be counted up before this is called.
    GameMessages_AddCount(point, set.collectedCount, SuperCounter_entries(set), set.colour[0],
                          set.colour[1], set.colour[2], kSuperCounterMessageScale);
    Sfx_Play(kSuperCounterSound, nullptr, 0);
}

// Marks entry e collected in the set's saved state and counts it; the
// complete bit at the entry count.
void SuperCounter_count(SuperCounterSet& set, SuperCounterSaved& saved, int32_t e) {
    // Does not test whether the bit is already set. The caller must have found the entry
    // uncollected and the set not full, or the same entry would be counted twice.
    saved.mask |= 1u << e;
    ++set.collectedCount;
    // With 3 entries, the call that takes the count from 2 to 3 sets the complete bit;
    // SuperCounters_CountSaved then trusts that bit over the mask.
    if (set.collectedCount >= SuperCounter_entries(set))
        saved.flags |= kSuperCounterComplete;
}

// The progress counter of a set with an id in an area: area x 7 + id, when
// that falls inside the counters.
void SuperCounter_addProgress(const AreaData* area, int32_t id) {
    if (!area || id == -1)
        return;
    // Worked out in 64 bits so that a large area index or id cannot overflow before the range
    // test. Area 4 with id 3 gives 4 x 7 + 3 = 31.
    const int64_t index = int64_t(area->index) * kProgressCounterIdsPerArea + id;
    if (index >= 0 && index < kProgressCounters)
        ProgressCounter_Add(static_cast<int32_t>(index));
}

// Where a collected pickup's count shows: the draw-at gizmo, else the draw-at
// special, else the pickup gizmo itself.
QoVec SuperCounter_messagePoint(const SuperCounterEntry& entry, GIZMO* gizmo) {
    // A draw-at object that is named but has no position falls through to the next choice. If even
    // the gizmo has none, the result is the zero vector, so the message is still shown.
    if (entry.drawAtGizmo)
        if (const QoVec* p = Gizmo_GetPosition(entry.drawAtGizmo))
            return *p;
    if (QoSpecialExists(&entry.drawAtSpecial))
        if (const float* p = QoSpecialGetPos(&entry.drawAtSpecial))
            return {p[0], p[1], p[2]};
    const QoVec* p = Gizmo_GetPosition(gizmo);
    return p ? *p : QoVec{};
}

}  // namespace

// Tries the same places in the same order as SuperCounter_messagePoint, but reports a failure to
// the caller instead of giving the zero vector.
bool SuperCounter_EntryPoint(const SuperCounterEntry& entry, QoVec* out) {
    if (const QoVec* p = entry.drawAtGizmo ? Gizmo_GetPosition(entry.drawAtGizmo) : nullptr) {
        *out = *p;
        return true;
    }
    if (QoSpecialExists(&entry.drawAtSpecial))
        if (const float* p = QoSpecialGetPos(&entry.drawAtSpecial)) {
            *out = {p[0], p[1], p[2]};
            return true;
        }
    if (const QoVec* p = entry.pickupGizmo ? Gizmo_GetPosition(entry.pickupGizmo) : nullptr) {
        *out = *p;
        return true;
    }
    return false;
}

namespace {

// The players' centre, else the camera's position.
QoVec SuperCounter_referencePoint() {
    QoVec point = {};
    // Without a camera the point is returned as Players_GetCentre left it, which is zero if that
    // call wrote nothing.
    if (Players_GetCentre(&point) || !QoCameraCurrent)
        return point;
    // Row 3 of the matrix holds the camera's position.
    const float* row = QoCameraCurrent->mtx.m[3];
    return {row[0], row[1], row[2]};
}

bool SuperCounter_areaHasLevel(const AreaData* area, int32_t level) {
    if (!area)
        return false;
    // The stored count is held to the size of the levels array, so the search cannot run past it.
    const int32_t n = std::clamp<int32_t>(area->levelCount, 0, kAreaLevelsMax);
    return std::find(area->levels, area->levels + n, level) != area->levels + n;
}

// An area index an entry can name (0xFF stands for none).
bool SuperCounter_isArea(int32_t area) { return area >= 0 && area < 0xFF; }

}  // namespace

// ---- The current area's sets ------------------------------------------------------

void SuperCounters_ResetArea(int32_t area) {
    int32_t count = 0;
    SuperCounterSet* sets = SuperCounter_areaSets(Areas_Get(area), &count);
    for (int32_t i = 0; i < count; ++i)
        sets[i].collectedCount = 0;
}

// SuperCounters_FindEntryForGizmo compares the pointers stored here, so a pickup can be matched
// only after this has run for the loaded gizmos. Entries of the area's other levels are looked up
// too; the searches filter them out by entry.level.
void SuperCounters_Resolve(WorldInfo* world) {
    int32_t count = 0;
    SuperCounterSet* sets = SuperCounter_areaSets(world ? world->area : nullptr, &count);
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t e = 0; e < SuperCounter_entries(sets[i]); ++e) {
            SuperCounterEntry& entry = sets[i].entries[e];
            entry.pickupGizmo = Gizmos_FindByName(world->gizmos, -1, entry.name);
            // Both draw-at fields are cleared before the early continue, so an entry without a
            // draw-at name keeps nothing from the previous level.
            entry.drawAtGizmo = nullptr;
            QoSpecialClear(&entry.drawAtSpecial);
            if (!entry.drawAtName[0])
                continue;
            if (entry.drawAtKind == 1)
                QoSpecialFind(world->levelScene, &entry.drawAtSpecial, entry.drawAtName);
            else
                entry.drawAtGizmo = Gizmos_FindByName(world->gizmos, -1, entry.drawAtName);
        }
    }
}

// Several entries may share one pickup gizmo and differ only in their draw-at gizmo, which is why
// the reference point is needed to tell them apart.
SuperCounterSet* SuperCounters_FindEntryForGizmo(WorldInfo* world, const GIZMO* gizmo,
                                                 const QoVec* point, SuperCounterEntry** entry) {
    // This return leaves *entry unwritten, so a caller must set it to null first, as
    // SuperCounter_CollectPickup does.
    if (!world || !gizmo)
        return nullptr;
    int32_t count = 0;
    SuperCounterSet* sets = SuperCounter_areaSets(world->area, &count);
    const int32_t level = SuperCounter_level(world);
    SuperCounterSet* bestSet = nullptr;
    SuperCounterEntry* bestEntry = nullptr;
    float best = kSuperCounterFarAway;
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t e = 0; e < SuperCounter_entries(sets[i]); ++e) {
            SuperCounterEntry& candidate = sets[i].entries[e];
            if (candidate.level != level || candidate.pickupGizmo != gizmo)
                continue;
            // Without a draw-at gizmo there is nothing to measure, so this entry wins at once,
            // even over a nearer candidate met earlier in the loop.
            if (!candidate.drawAtGizmo) {
                if (entry)
                    *entry = &candidate;
                return &sets[i];
            }
            // A draw-at gizmo without a position is never the nearest.
            const QoVec* at = Gizmo_GetPosition(candidate.drawAtGizmo);
            // Without a point each candidate gets 0: the first passes 0 < 1.0e9, and later ones
            // fail 0 < 0, so the first match stays.
            const float d = !point ? 0.0f : at ? QoVecDistSqrOnly(at, point) : kSuperCounterFarAway;
            if (d < best) {
                best = d;
                bestSet = &sets[i];
                bestEntry = &candidate;
            }
        }
    }
    if (entry)
        *entry = bestEntry;
    return bestSet;
}

SuperCounterSet* SuperCounters_FindByName(const char* name, WorldInfo* world,
                                          SuperCounterEntry** entry) {
    // Cleared before the argument checks, so here *entry is null on every failing path.
    if (entry)
        *entry = nullptr;
    if (!name || !world)
        return nullptr;
    int32_t count = 0;
    SuperCounterSet* sets = SuperCounter_areaSets(world->area, &count);
    const int32_t level = SuperCounter_level(world);
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t e = 0; e < SuperCounter_entries(sets[i]); ++e) {
            SuperCounterEntry& candidate = sets[i].entries[e];
            if (candidate.level == level && QoStrICmp(candidate.name, name) == 0) {
                if (entry)
                    *entry = &candidate;
                return &sets[i];
            }
        }
    }
    return nullptr;
}

int32_t SuperCounter_IsListed(const SuperCounterSet* set, WorldInfo*) {
    if (!set)
        return 0;
    // Each entry is looked up under its own level, so a pickup collected in another level of the
    // area counts as well. The world argument has no influence on the result.
    for (int32_t e = 0; e < SuperCounter_entries(*set); ++e)
        if (LevelPickups_IsListed(set->entries[e].level, set->entries[e].name))
            return 1;
    return 0;
}

void SuperCounters_ClearDisplayBits(WorldInfo* world) {
    int32_t count = 0;
    SuperCounterSet* sets = SuperCounter_areaSets(world ? world->area : nullptr, &count);
    for (int32_t i = 0; i < count; ++i)
        sets[i].flags &= ~kSuperCounterDisplay;
}

void SuperCounter_ResetByName(const char* name) {
    if (SuperCounterSet* set = SuperCounters_FindByName(name, WorldInfo_Current, nullptr)) {
        set->flags &= ~kSuperCounterDisplay;
        set->collectedCount = 0;
    }
}

int32_t SuperCounter_CollectPickup(WorldInfo* world, GIZMO* gizmo, const void*) {
    const QoVec reference = SuperCounter_referencePoint();
    SuperCounterEntry* entry = nullptr;
    SuperCounterSet* set = SuperCounters_FindEntryForGizmo(world, gizmo, &reference, &entry);
    // A gizmo that belongs to no set is left untouched: nothing is switched off, shown or played.
    if (!set || !entry)
        return 0;
    GizmoSet* gizmos = world->gizmos;
    // The gizmo goes off first and comes back on only when the set is full. With 3 entries,
    // pickups 1 and 2 leave it off and hidden, and pickup 3 switches it on again.
    Gizmo_Activate(gizmos, gizmo, 0);
    Gizmo_SetVisibility(gizmos, gizmo, 0);
    const int32_t total = SuperCounter_entries(*set);
    // A set that is already full gets neither a higher count nor more progress, but the message
    // and the sound below still come.
    if (set->collectedCount < total) {
        ++set->collectedCount;
        SuperCounter_addProgress(world->area, set->id);
    }
    if (set->collectedCount >= total) {
        Gizmo_Activate(gizmos, gizmo, 1);
        Gizmo_SetVisibility(gizmos, gizmo, 1);
    }
    const QoVec at = SuperCounter_messagePoint(*entry, gizmo);
    // Uses the count after the increment, so the first of 5 shows as 1/5.
    GameMessages_AddCount(&at, set->collectedCount, total, set->colour[0], set->colour[1],
                          set->colour[2], kSuperCounterMessageScale);
    if (set->id != -1)
        CollectionDisplay_Notice(Hud_CollectionDisplay, world, set->id, &at);
    Sfx_Play(kSuperCounterSound, nullptr, 0);
    return 1;
}

// Writer and reader have to agree on the current area, since the stream holds one bare value per
// set with no id to match them by.
void SuperCounters_Serialise(EdStream* stream) {
    if (!stream)
        return;
    int32_t count = 0;
    SuperCounterSet* sets = SuperCounter_areaSets(Areas_Get(currentAreaIndex), &count);
    for (int32_t i = 0; i < count; ++i) {
        SuperCounterSet& set = sets[i];
        uint16_t value = 0;
        if (stream->mode == kEdStreamModeOutput) {
            // A set that is not saved still writes a value, which keeps the sets after it at the
            // same place in the stream.
            value = (set.flags & kSuperCounterNoSave) ? 0 : set.collectedCount;
            stream->Transfer(&value, 2, 1);
        } else if (stream->Transfer(&value, 2, 1) > 0) {
            // Skipped when the transfer gives nothing, so a short stream leaves the old count. A
            // value of 9 for a set of 5 entries becomes 5.
            set.collectedCount = std::min<uint16_t>(value, SuperCounter_entries(set));
        }
    }
}

// ---- Sets with saved states ---------------------------------------------------------

void SuperCounters_CountSaved(SuperCounterSet* sets, const SuperCounterSaved* saved,
                              int32_t count) {
    if (!sets || !saved)
        return;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t total = SuperCounter_entries(sets[i]);
        // A mask of 0xE0000007 gives 3: bits 29 to 31 stand for no entry and are dropped before
        // counting.
        const int32_t bits = __builtin_popcount(saved[i].mask & kSuperCounterEntryBits);
        sets[i].collectedCount = static_cast<uint16_t>(
            (saved[i].flags & kSuperCounterComplete) ? total : std::min(bits, total));
    }
}

void SuperCounters_RemoveCollectedCharacters(const SuperCounterSet* sets,
                                             const SuperCounterSaved* saved, int32_t count) {
    if (!sets || !saved)
        return;
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t e = 0; e < SuperCounter_entries(sets[i]); ++e) {
            const int32_t character = sets[i].entries[e].character;
            if (character == -1 || !SuperCounter_collected(saved[i], e))
                continue;
            // Runs on after a match, because several characters in the level can have the same
            // type.
            for (int32_t c = 0; GameObjects && c < NumGameObjects; ++c) {
                GameObject& ch = GameObjects[c];
                if (!(ch.charFlags & kCharFlagInUse) || ch.typeIndex != character)
                    continue;
                ch.charFlags &= ~kCharFlagInUse;
                Char_SetActive(&ch, 0);
            }
        }
    }
}

int32_t SuperCounters_CollectCharacter(int32_t character, const QoVec* point, int32_t level,
                                       SuperCounterSet* sets, SuperCounterSaved* saved,
                                       int32_t count) {
    // An entry without a character also holds -1, so searching for -1 would count such entries.
    if (!sets || !saved || character == -1)
        return 0;
    for (int32_t i = 0; i < count; ++i) {
        SuperCounterSet& set = sets[i];
        // A full set is passed over, not treated as the end, so a later set naming the same
        // character can still take it.
        if (set.collectedCount >= SuperCounter_entries(set))
            continue;
        for (int32_t e = 0; e < SuperCounter_entries(set); ++e) {
            const SuperCounterEntry& entry = set.entries[e];
            if (entry.character != character || entry.level != level ||
                SuperCounter_collected(saved[i], e))
                continue;
            SuperCounter_count(set, saved[i], e);
            SuperCounter_showCount(set, point);
            // One call counts one entry at most. Two entries for the same character in one level
            // need two calls.
            return 1;
        }
    }
    return 0;
}

int32_t SuperCounters_CollectArea(const QoVec* point, int32_t area, SuperCounterSet* sets,
                                  SuperCounterSaved* saved, int32_t count) {
    if (!sets || !saved || !SuperCounter_isArea(area))
        return 0;
    int32_t result = 0;
    for (int32_t i = 0; i < count; ++i) {
        SuperCounterSet& set = sets[i];
        // Taken once before the entry loop; it cannot go stale, because counting an entry returns
        // straight away.
        const bool full = set.collectedCount >= SuperCounter_entries(set);
        for (int32_t e = 0; e < SuperCounter_entries(set); ++e) {
            if (set.entries[e].area != area)
                continue;
            // Only notes that the area is known and searches on, so an uncollected entry further
            // along, or in another set, can still turn the answer into 2.
            if (full || SuperCounter_collected(saved[i], e)) {
                result = 1;
                continue;
            }
            SuperCounter_count(set, saved[i], e);
            SuperCounter_showCount(set, point);
            return 2;
        }
    }
    return result;
}

int32_t SuperCounters_EntryState(int32_t area, const SuperCounterSet* set, uint32_t mask) {
    if (!set || !SuperCounter_isArea(area))
        return 0;
    // The first entry naming the area decides; a second entry for the same area is not looked at.
    for (int32_t e = 0; e < SuperCounter_entries(*set); ++e)
        if (set->entries[e].area == area)
            return SuperCounter_collected({mask, 0}, e) ? 3 : 1;
    return 0;
}

void SuperCounters_CompleteAll(SuperCounterSaved* saved, SuperCounterSet* sets, int32_t count) {
    if (!sets || !saved)
        return;
    for (int32_t i = 0; i < count; ++i) {
        sets[i].collectedCount = static_cast<uint16_t>(SuperCounter_entries(sets[i]));
        saved[i].flags |= kSuperCounterComplete;
        // Also sets bits that stand for no entry, which readers drop through
        // kSuperCounterEntryBits.
        saved[i].mask = 0xFFFFFFFFu;
    }
}

void SuperCounters_UpdateMessages(int32_t area, int32_t level, const SuperCounterSet* sets,
                                  const SuperCounterSaved* saved, int32_t count) {
    if (!sets || !saved)
        return;
    const AreaData* areaRecord = Areas_Get(area);
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t e = 0; e < SuperCounter_entries(sets[i]); ++e) {
            const SuperCounterEntry& entry = sets[i].entries[e];
            if (entry.character == -1)
                continue;
            if (entry.level != level && !SuperCounter_areaHasLevel(areaRecord, entry.level))
                continue;
            const CharTypeInfo* type = CharList_Get(entry.character);
            if (!type || !type->fileName)
                continue;
            // The prefix takes 11 of the 26 characters, so 15 of the character's name remain.
            // Entries whose cut names agree write the same message, and the last one written
            // stands.
            char name[kSuperCounterMessageName + 1];
            std::snprintf(name, sizeof name, "supercount_%s", type->fileName);
            ZUBOMessage* message = ZUBOMessageSys::FindOrAdd(Game_MessageSys, {name, 0, nullptr});
            if (!message)
                continue;
            // Written on both outcomes, so a message left at 1 from an earlier state goes back to
            // 0 once the entry is no longer collected.
            message->value = SuperCounter_collected(saved[i], e) ? 1.0f : 0.0f;
            message->set = 1;
            message->type = 2;
            message->second = 0;
        }
    }
}

// ---- The game's steps -------------------------------------------------------------

void SuperCounter_UpdateFor(int32_t area, int32_t level, int32_t count) {
    // The smallest of the three keeps the index inside both arrays: a request for 9 with 4
    // configured sets steps 4.
    const int32_t sets =
        std::min({count, GameRules.superCounterCount, int32_t(kGameSuperCounterSets)});
    SuperCounters_UpdateMessages(area, level, GameRules.superCounters, SuperCounters_GameSaved,
                                 sets);
}

void SuperCounter_Refresh(WorldInfo* world) {
    if (world)
        SuperCounter_UpdateFor(world->areaIndex, world->levelIndex, kGameSuperCounterSets);
}

void SuperCounterResetForTests() {
    for (SuperCounterSaved& saved : SuperCounters_GameSaved)
        saved = {};
}

// ---- What the pickups ask ----------------------------------------------------------

SuperCounterSet* SuperCounter_FindByName(const char* name) {
    return name ? SuperCounters_FindByName(name, WorldInfo_Current, nullptr) : nullptr;
}

int32_t SuperCounter_AnyCollected(const SuperCounterSet* set) {
    if (!set)
        return 0;
    // The list is asked as well because the count can be 0 while pickups are already listed, for
    // instance after SuperCounters_ResetArea, which clears only the counts.
    return set->collectedCount > 0 || SuperCounter_IsListed(set, WorldInfo_Current) ? 1 : 0;
}

void SuperCounter_BeginFrame() { SuperCounters_ClearDisplayBits(WorldInfo_Current); }

void SuperCounter_Notify(GIZMO* gizmo, int32_t collected) {
    // Switching a gizmo on changes nothing in the counters, so only a collected pickup is passed
    // on.
    if (gizmo && collected)
        SuperCounter_CollectPickup(WorldInfo_Current, gizmo, nullptr);
}
