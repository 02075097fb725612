// libFuzzer target for loading a save slot: the first byte picks the form of
// the input. Even: the bytes are a slot image as read from a file (its size
// and checksum are checked before anything is copied). Odd: the rest is a
// list of patches (three offset bytes, one value byte) to a cleared buffer,
// which is then given its right checksum so that the load copies it and the
// fields are validated. Either way the queries that index tables with the
// buffer's fields then run over a small level and area list. Nothing may be
// read or written outside the buffer and the tables. Built by tools/fuzz.sh
// with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "dovidaz/GUI/SaveService.h"
#include "game/flow/savegamedata.h"
#include "game/frontend/ExtrasSeams.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/ProgressTables.h"

namespace {

struct SaveFuzzWorld {
    LevelData levels[6] = {};
    AreaData areas[2] = {};
    ExtraEntry extras[3] = {{0, 1, 0}, {1, 0, 1}, {0, 0, 5}};
    uint8_t hubFound[2] = {1, 0};
    int16_t characters[2] = {1, 200};

    SaveFuzzWorld() {
        for (int32_t i = 0; i < 6; ++i) {
            levels[i].index = i;
            LevelData_SetFlag(&levels[i], 41, i != 2);  // story levels
            LevelData_SetFlag(&levels[i], 61, true);    // they count
            AreaData& area = areas[i / 3];
            levels[i].area = &area;
            area.levels[area.levelCount++] = int16_t(i);
        }
        areas[0].coinTotal = 10;
    }
    void Install() {
        Levels_List = levels;
        Levels_Count = 6;
        Areas_List = areas;
        Areas_Count = 2;
        ExtrasTable.extras = extras;
        ExtrasTable.extraCount = 3;
        ExtrasTable.hubFound = hubFound;
        ExtrasTable.hubDisplayCount = 2;
        ProgressTables.areaUnlockables[0] = characters;
        ProgressTables.areaUnlockableCount[0] = 2;
        ProgressTables.relicCount = 4;
    }
};

void SaveFuzzValidate(void* buffer, uint32_t) { static_cast<SaveGameData*>(buffer)->Validate(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x10000)
        return 0;
    static SaveFuzzWorld world;
    world.Install();
    static std::unique_ptr<SaveGameData> save = std::make_unique<SaveGameData>();
    std::memset(save->bytes, 0, sizeof save->bytes);
    g_saveGameData = save.get();
    SaveGame_RegisterStorage(6, nullptr, save->bytes, kSaveGameBufferSize, 0, nullptr);
    g_saveService.loaded = SaveFuzzValidate;
    SaveGameData::InitCompletionWeights(save.get());

    if (data[0] & 1) {
        std::vector<uint8_t> image(size_t(kSaveGameBufferSize) + 4, 0);
        for (size_t i = 1; i + 4 <= size; i += 4) {
            const uint32_t at =
                (uint32_t(data[i]) | (uint32_t(data[i + 1]) << 8) | (uint32_t(data[i + 2]) << 16)) %
                uint32_t(kSaveGameBufferSize);
            image[at] = data[i + 3];
        }
        const uint32_t sum = SaveGame_Checksum(image.data(), kSaveGameBufferSize);
        std::memcpy(&image[kSaveGameBufferSize], &sum, 4);
        if (SaveGame_TakeImage(image.data(), image.size()) != kSaveLoadOk)
            std::abort();  // a right checksum always loads
    } else if (SaveGame_TakeImage(data + 1, size - 1) == kSaveLoadOk) {
        std::abort();  // far too short to be a slot
    }

    // Every field the queries index with is now in range.
    for (int32_t i = 0; i < kSaveCurrentExtras; ++i) {
        const int32_t v = save->GetWord(kSaveCurrentExtrasAt + 4 * i);
        if (v != -1 && !Extras_Get(v))
            std::abort();
    }
    for (int32_t i = -1; i <= 6; ++i)
        (void)save->IsLevelOpen(i);
    for (int32_t a = -1; a <= 2; ++a) {
        (void)save->IsCharGroupComplete(a);
        (void)save->AnyAreaStoryDone(a);
    }
    for (int32_t c = -1; c <= 6; ++c)
        (void)save->IsCategoryUnlocked(c);
    if (save->CalcCompletion() > g_saveCompletionRules.maxPoints)
        std::abort();
    SaveGame_AwardPendingExtras();
    SaveGame_ResetCurrentExtras();
    SaveGame_FillForAttract(data[0] & 2);
    SaveServiceResetForTests();
    g_saveGameData = nullptr;
    return 0;
}
