// libFuzzer target for the positional sound list reader: the bytes are a
// ".sfx" file read into a paged slot whose arrays lie in a small region,
// against a scene with two specials; the first byte chooses byte-swapped
// reading. Nothing may be read or written outside the region or the input,
// and a refused file leaves no slot taken. Built by tools/fuzz.sh with clang;
// not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qobinfile.h"
#include "game/levels/ObjectSfx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x40000)
        return 0;
    static QoSceneInstance instances[2] = {};
    static QoSceneSpecialEntry entries[2] = {{nullptr, "Door", &instances[0]},
                                             {nullptr, "Lift", &instances[1]}};
    static QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    scene.specials = entries;
    scene.specialCount = 2;
    scene.instanceInfo = &info;

    const std::vector<uint8_t> bytes(data + 1, data + size);
    std::vector<uint8_t> region(0x8000);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(region.data());
    uintptr_t end = cursor + region.size();
    const uintptr_t start = cursor;
    g_binFileSwap = data[0] & 1;
    SpecialSfxSlot* slot =
        SpecialSfx_LoadMemory(bytes.empty() ? nullptr : bytes.data(), int64_t(bytes.size()), &scene,
                              &scene, &cursor, &end);
    g_binFileSwap = 0;
    if (!slot && cursor != start)
        std::abort();  // a refused file gives its arena back
    if (slot) {
        if (slot->groupCount > kSfxGroupsMax || slot->soundCount > kSfxSoundsMax)
            std::abort();
        for (int32_t g = 0; g < slot->groupCount; ++g) {
            int32_t n = 0;
            for (const SpecialSfxSound* s = slot->groups[g].first; s; s = s->next)
                if (++n > kSfxSoundsMax)
                    std::abort();
        }
    }
    SpecialSfx_FreeByKey(&scene);
    return 0;
}
