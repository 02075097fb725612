// libFuzzer target for the game configuration reader and the super counter
// block reader: the bytes are read as "stuff\game.txt" with room for three
// super counter records in a small region. Nothing may be read or written
// outside the region. Built by tools/fuzz.sh with clang; not part of the
// normal build.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "davade/qofile/qofpar.h"
#include "davade/qofile/qomemfile.h"
#include "game/levels/GameConfig.h"
#include "game/levels/SuperCounter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0);
    std::vector<uint8_t> region(3 * sizeof(SuperCounterSet) + 16);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(region.data());
    uintptr_t end = cursor + region.size();
    GameConfigResetForTests();
    const int32_t handle = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0);
    Game_ConfigureFrom(handle ? QoFParOpenHandle("game.txt", handle) : nullptr, &cursor, &end, 3);
    if (cursor > end)
        __builtin_trap();
    for (int32_t i = 0; i < GameRules.superCounterCount; ++i)
        if (GameRules.superCounters[i].entryCount > kSuperCounterEntries)
            __builtin_trap();
    return 0;
}
