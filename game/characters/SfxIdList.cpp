#include "game/characters/SfxIdList.h"

#include "dovidaz/Sound/SoundInterface.h"

namespace {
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

void Sfx_AddUniqueEngineId(int32_t gameSfx, int32_t* ids, int32_t* count, int32_t capacity) {
    if (gameSfx < 0)
        return;
    IdList_AddUnique(ids, count, capacity, Sfx_ToEngineId(uint32_t(gameSfx)));
}

void Sfx_AddUniqueEngineId(SfxIdList* list, int32_t gameSfx) {
    if (list)
        Sfx_AddUniqueEngineId(gameSfx, list->ids, &list->count, kSfxIdListCapacity);
}

void Sfx_AddUniqueByName(SfxIdList* list, const char* name) {
    // A full list takes nothing more: the lookup is not needed then.
    if (!list || !name || !g_soundInterface || list->count >= kSfxIdListCapacity)
        return;
    const int32_t sampleId = g_soundInterface->FindSample(name);
    if (sampleId >= 0)
        IdList_AddUnique(list, sampleId);
}
