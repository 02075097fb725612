// libFuzzer target for the level list and area list readers: the bytes are
// read as "levels\levels.txt" into a small permanent region, then as
// "levels\areas.txt" after it; the areas are then linked and every level's
// next level in its area is asked for. Nothing may be read or written outside
// the region. Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "davade/qofile/qofpar.h"
#include "davade/qofile/qomemfile.h"
#include "game/characters/Cheats.h"
#include "game/levels/AreaList.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

namespace {

QoFPar* LevelListsFuzzOpen(std::vector<uint8_t>& bytes, const char* name) {
    const int32_t handle = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0);
    return handle ? QoFParOpenHandle(name, handle) : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0);
    // Room for a few records only, so that the end of the region is met.
    std::vector<uint8_t> region(8 * sizeof(LevelData) + 8 * sizeof(AreaData));
    uintptr_t cursor = reinterpret_cast<uintptr_t>(region.data());
    const uintptr_t end = cursor + region.size();
    CheatsResetForTests();
    Cheats_SetList(Cheats_ListVariant2);
    Levels_List = nullptr;
    Levels_Count = 0;
    Areas_List = nullptr;
    Areas_Count = 0;
    int32_t count = 0;
    Levels_ConfigureListFrom(LevelListsFuzzOpen(bytes, "levels.txt"), &cursor, end, kLevelsMax,
                             &count, nullptr);
    Areas_ConfigureListFrom(LevelListsFuzzOpen(bytes, "areas.txt"), &cursor, end, kAreasMax,
                            &count);
    Areas_LinkLevels(nullptr);
    for (int32_t i = 0; i < Levels_Count; ++i)
        Levels_NextInArea(i);
    if (cursor > end)
        __builtin_trap();
    return 0;
}
