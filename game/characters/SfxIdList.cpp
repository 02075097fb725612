#include "game/characters/SfxIdList.h"

#include "dovidaz/Sound/SoundInterface.h"

namespace {
// Engine sample + 1 per game sound id, so that the zeroed table maps
// nothing.
constinit int32_t g_gameSfxEngine[kGameSfxCount] = {};

// The index of the id among the first count, or -1: a linear scan, in
// blocks of 32 without a branch per id, then the block that holds it.
int32_t SfxIdList_find(const int32_t* ids, int32_t count, int32_t id) {
    constexpr int32_t kBlock = 32;
    int32_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        int32_t hits = 0;
        for (int32_t k = 0; k < kBlock; ++k)
            hits |= ids[i + k] == id;
        if (hits)
            break;
    }
    for (; i < count; ++i)
        if (ids[i] == id)
            return i;
    return -1;
}
}  // namespace

int32_t IdList_AddUnique(SfxIdList* list, int32_t sampleId) {
    return list ? IdList_AddUnique(list->ids, &list->count, kSfxIdListCapacity, sampleId) : 0;
}

int32_t IdList_AddUnique(int32_t* ids, int32_t* count, int32_t capacity, int32_t sampleId) {
    if (!ids || !count || sampleId < 0 || sampleId >= kSoundSampleMax)
        return 0;
    // A count outside the list's room adds nothing and reads nothing.
    const int32_t n = *count;
    if (n < 0 || n > capacity)
        return 0;
    const int32_t at = SfxIdList_find(ids, n, sampleId);
    if (at >= 0)
        return at;
    if (n == capacity)
        return 0;
    ids[n] = sampleId;
    *count = n + 1;
    return n;
}

void Sfx_AddUniqueEngineId(SfxIdList* list, int32_t gameSfx) {
    IdList_AddUnique(list, GameSfx_EngineId(gameSfx));
}

void Sfx_AddUniqueByName(SfxIdList* list, const char* name) {
    // A full list takes nothing more: the lookup is not needed then.
    if (!list || !name || !g_soundInterface || list->count >= kSfxIdListCapacity)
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
