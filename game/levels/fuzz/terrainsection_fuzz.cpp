// libFuzzer target for the level's "terrain" section: the bytes after the
// first are a level text whose terrain section is read into a level arena of
// the first byte's size (times 8, so that the copies sometimes fit), then
// applied. Nothing may be carved past the arena, the copies lie inside it, and
// a row name never changes. Built by tools/fuzz.sh with clang; not part of the
// normal build.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/flow/gameflow.h"
#include "game/levels/surfacetypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x40000)
        return 0;
    alignas(16) static unsigned char boot[2048];
    static bool booted = false;
    if (!booted) {
        uintptr_t cursor = reinterpret_cast<uintptr_t>(boot);
        uintptr_t end = cursor + sizeof boot;
        Surfaces_SaveOriginals(&cursor, &end);
        booted = true;
    }
    // The text as the callers hold it: no terminator within its length.
    const std::vector<char> text(data + 1, data + size);
    std::vector<unsigned char> arena(size_t(data[0]) * 8 + 1);
    WorldInfo world{};
    const uintptr_t start = reinterpret_cast<uintptr_t>(arena.data());
    world.arenaCursor = start;
    world.arenaEnd = start + arena.size();
    world.levelTextLength = int32_t(text.size());
    Surfaces_ReadTerrainSection(&world, text.data());
    if (world.arenaCursor < start || world.arenaCursor > world.arenaEnd)
        __builtin_trap();
    const struct {
        const SurfaceType* copy;
        int32_t rows;
    } copies[2] = {{world.surfaceCopy, kSurfaceTypeCount}, {world.layerCopy, kLayerTypeCount}};
    for (const auto& c : copies) {
        const auto at = reinterpret_cast<uintptr_t>(c.copy);
        if (c.copy && (at < start || at + sizeof(SurfaceType) * size_t(c.rows) > world.arenaCursor))
            __builtin_trap();
    }
    Surfaces_ApplyLevel(&world);
    if (std::strcmp(SurfaceTypeTable[1].name, "kill") != 0 ||
        std::strcmp(LayerTypeTable[1].name, "water") != 0)
        __builtin_trap();
    Surfaces_ApplyLevel(nullptr);
    return 0;
}
