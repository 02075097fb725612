// libFuzzer target for the character type list reader: the bytes are read as
// "chars\chars.txt" into a small region with game-data blocks, so that both
// the names' block limit and the end of the region are met. Nothing may be
// read or written outside the region, and every entry read has both names
// inside it. Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "davade/qofile/qofpar.h"
#include "davade/qofile/qomemfile.h"
#include "game/characters/CharTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0);
    std::vector<uint8_t> region(24 * sizeof(CharTypeInfo) + 4096 + 8 * 920);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(region.data());
    const uintptr_t begin = cursor;
    const uintptr_t end = cursor + region.size();
    const int32_t handle = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0);
    QoFPar* reader = handle ? QoFParOpenHandle("chars.txt", handle) : nullptr;
    int32_t count = 0;
    void* gameData = nullptr;
    CharTypeInfo* types = ConfigureCharacterListFrom(reader, &cursor, end, kCharTypesMax, &count,
                                                     kCharTypeGameDataBytes, &gameData);
    if (cursor > end || (types && count <= 0) || (!types && count != 0))
        __builtin_trap();
    for (int32_t i = 0; i < count; ++i) {
        const auto f = reinterpret_cast<uintptr_t>(types[i].fileName);
        const auto d = reinterpret_cast<uintptr_t>(types[i].folder);
        if (f < begin || f >= end || d < begin || d >= end ||
            f + std::strlen(types[i].fileName) >= end || types[i].typeId != i)
            __builtin_trap();
    }
    return 0;
}
