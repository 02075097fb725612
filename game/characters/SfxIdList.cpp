#include "game/characters/SfxIdList.h"

#include "dovidaz/Sound/SoundInterface.h"

namespace {
// Engine sample + 1 per game sound id, so that the zeroed table maps
// nothing.
constinit int32_t g_gameSfxEngine[kGameSfxCount] = {};
}  // namespace

int32_t IdList_AddUnique(SfxIdList* list, int32_t sampleId) {
    if (!list || sampleId < 0 || sampleId >= kSoundSampleMax)
        return 0;
    // A count outside the list's room adds nothing and reads nothing.
    const int32_t count = list->count;
    if (count < 0 || count > kSfxIdListCapacity)
        return 0;
    for (int32_t i = 0; i < count; ++i)
        if (list->ids[i] == sampleId)
            return i;
    if (count == kSfxIdListCapacity)
        return 0;
    list->ids[count] = sampleId;
    list->count = count + 1;
    return count;
}

void Sfx_AddUniqueEngineId(SfxIdList* list, int32_t gameSfx) {
    const int32_t sampleId = GameSfx_EngineId(gameSfx);
    if (sampleId >= 0)
        IdList_AddUnique(list, sampleId);
}

void Sfx_AddUniqueByName(SfxIdList* list, const char* name) {
    if (!list || !name || !g_soundInterface)
        return;
    const int32_t sampleId = g_soundInterface->FindSample(name);
    if (sampleId >= 0)
        IdList_AddUnique(list, sampleId);
}

int32_t GameSfx_EngineId(int32_t gameSfx) {
    return gameSfx >= 0 && gameSfx < kGameSfxCount ? g_gameSfxEngine[gameSfx] - 1 : -1;
}

void GameSfx_SetEngineId(int32_t gameSfx, int32_t sampleId) {
    if (gameSfx >= 0 && gameSfx < kGameSfxCount)
        g_gameSfxEngine[gameSfx] = sampleId >= 0 ? sampleId + 1 : 0;
}

void SfxIdListResetForTests() {
    for (int32_t& entry : g_gameSfxEngine)
        entry = 0;
}
