// libFuzzer target for the level's "pulses" section: the bytes after the
// first are a level text whose pulses section is read into a level arena of
// the first byte's size (times 16, so that records sometimes fit) over a
// scene of two specials, then reset and run for a few frames. Nothing may be
// carved past the arena, the records and the header lie inside it, and the
// times keep their minimums. Built by tools/fuzz.sh with clang; not part of
// the normal build.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "davade/qo3d/qoscene.h"
#include "game/flow/gameflow.h"
#include "game/levels/PulseHazards.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x40000)
        return 0;
    static QoSceneInstance instances[2] = {};
    static QoSceneSpecialEntry entries[2] = {{nullptr, "beam", &instances[0]},
                                             {nullptr, "arc", &instances[1]}};
    static QoSceneInstanceInfo info = {0, nullptr, 0};
    static QoScene scene = {};
    scene.specials = entries;
    scene.specialCount = 2;
    scene.instanceInfo = &info;
    for (QoSceneInstance& in : instances)
        for (int32_t k = 0; k < 4; ++k)
            in.matrix.m[k][k] = 1.0f;
    // The text as the callers hold it: no terminator within its length.
    const std::vector<char> text(data + 1, data + size);
    std::vector<unsigned char> arena(size_t(data[0]) * 16 + 1);
    WorldInfo world{};
    const uintptr_t start = reinterpret_cast<uintptr_t>(arena.data());
    world.levelScene = &scene;
    world.arenaCursor = start;
    world.arenaEnd = start + arena.size();
    world.levelTextLength = int32_t(text.size());
    Pulses_Load(&world, text.data());
    if (world.arenaCursor < start || world.arenaCursor > world.arenaEnd)
        __builtin_trap();
    PulseSet* set = world.pulses;
    if (!set)
        return 0;
    const auto first = reinterpret_cast<uintptr_t>(set->records);
    const auto header = reinterpret_cast<uintptr_t>(set);
    if (set->count == 0 || first < start || first + sizeof(Pulse) * set->count > header ||
        header + sizeof(PulseSet) > world.arenaCursor || !(set->collideRadius >= 0.1f))
        __builtin_trap();
    for (int32_t i = 0; i < set->count; ++i) {
        const Pulse& p = set->records[i];
        if (!(p.onTime >= 0.1f) || !(p.offTime >= 0.1f) || !(p.startWait >= 0.0f))
            __builtin_trap();
    }
    GameFrameTime = 0.05f;
    Pulses_Reset(set);
    for (int32_t frame = 0; frame < 4; ++frame)
        Pulses_Update(set);
    GameFrameTime = 0.0f;
    return 0;
}
