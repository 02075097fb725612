#include "game/cutscenes/CutsceneListSeams.h"

namespace {

constinit const LevelCutscene* g_records = nullptr;
constinit int32_t g_count = 0;
constinit bool g_pending = false;

}  // namespace

const LevelCutscene* CutsceneList_First(const WorldInfo* world) {
    return world && g_records && g_count > 0 ? g_records : nullptr;
}

const LevelCutscene* CutsceneList_Next(const WorldInfo* world, const LevelCutscene* record) {
    if (!world || !record || !g_records || record < g_records || record >= g_records + g_count)
        return nullptr;
    return record + 1 < g_records + g_count ? record + 1 : nullptr;
}

bool Cutscene_IsPending() { return g_pending; }

void CutsceneListSetForTests(const LevelCutscene* records, int32_t count, bool pending) {
    g_records = records;
    g_count = records ? count : 0;
    g_pending = pending;
}

void CutsceneListResetForTests() { CutsceneListSetForTests(nullptr, 0, false); }
