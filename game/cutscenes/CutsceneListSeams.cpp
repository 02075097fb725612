/*
 * Gives the level streaming a flat view of the world's cutscenes, walked with CutsceneList_First
 * and then CutsceneList_Next. The view is one static array, so a later First, for whichever world,
 * overwrites the records handed out before. An installed test list replaces it in both calls.
 */
#include "game/cutscenes/CutsceneListSeams.h"

#include "dovidaz/charsys/CutsceneInst.h"
#include "game/cutscenes/CutsceneList.h"
#include "game/flow/gameflow.h"

namespace {

constinit const LevelCutscene* g_records = nullptr;
constinit int32_t g_count = 0;
constinit bool g_pending = false;
// The view of the world's own list, made again by each CutsceneList_First.
LevelCutscene g_view[kCutsceneListMax];
int32_t g_viewCount = 0;

const LevelCutscene* CutsceneListSeams_makeView(const WorldInfo* world) {
    const auto* list = static_cast<const CutsceneList*>(world->cutscenes);
    // A null list counts as empty, and a list of 60 records would be cut to the 50 the view holds.
    g_viewCount = list ? (list->count < kCutsceneListMax ? list->count : kCutsceneListMax) : 0;
    for (int32_t i = 0; i < g_viewCount; ++i) {
        const CutsceneRecord* r = list->records[i];
        LevelCutscene& v = g_view[i];
        v.flags = r->flags;
        v.destinationLevel = Cutscene_GetDestinationLevel(r);
        // Points into the record itself, so it lasts only as long as the level arena does.
        v.destinationDoor = r->door;
        v.playing = Cutscene_IsPlaying(r) ? 1 : 0;
        v.frame = v.playing && r->inst ? r->inst->time : 0.0f;
    }
    return g_viewCount > 0 ? g_view : nullptr;
}

}  // namespace

const LevelCutscene* CutsceneList_First(const WorldInfo* world) {
    if (!world)
        return nullptr;
    // An installed list with count 0 answers null and does not fall back to the world's own.
    if (g_records)
        return g_count > 0 ? g_records : nullptr;
    return CutsceneListSeams_makeView(world);
}

const LevelCutscene* CutsceneList_Next(const WorldInfo* world, const LevelCutscene* record) {
    const LevelCutscene* first = g_records ? g_records : g_view;
    const int32_t count = g_records ? g_count : g_viewCount;
    // The record must point into the array in use, not at a copy. With 3 records, first + 1 leads
    // to first + 2, which then ends the walk.
    if (!world || !record || record < first || record >= first + count)
        return nullptr;
    return record + 1 < first + count ? record + 1 : nullptr;
}

bool Cutscene_IsPending() { return g_pending; }

void CutsceneListSetForTests(const LevelCutscene* records, int32_t count, bool pending) {
    g_records = records;
    g_count = records ? count : 0;
    g_pending = pending;
}

void CutsceneListResetForTests() { CutsceneListSetForTests(nullptr, 0, false); }
