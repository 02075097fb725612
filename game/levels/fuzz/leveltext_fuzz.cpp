// libFuzzer target for the level text readers: the bytes are a level text
// whose character lists are read into a small region (the names looked up in
// a small character list) and whose sections are opened by a few names and
// read through. Nothing may be read or written outside the region. Built by
// tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "davade/qofile/qofpar.h"
#include "game/characters/CharTypes.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000)
        return 0;
    // The text as the callers hold it: no terminator within its length.
    const std::vector<char> text(data, data + size);
    static CharTypeInfo types[3] = {};
    static const char* const names[3] = {"Ava", "Bo", "Cid"};
    for (int32_t i = 0; i < 3; ++i) {
        types[i].typeId = int16_t(i);
        types[i].fileName = names[i];
    }
    CharList_Set(types, 3);
    // Room for a few lists only, so that the end of the region is met.
    std::vector<uint8_t> region(96);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(region.data());
    uintptr_t end = cursor + region.size();
    CharLoadEntry* lists[4] = {};
    LevelText_ReadCharacterLists("fuzz.txt", text.data(), int32_t(text.size()), &cursor, &end,
                                 &lists[0], &lists[1], &lists[2], &lists[3]);
    if (cursor > end || end != reinterpret_cast<uintptr_t>(region.data()) + region.size())
        __builtin_trap();
    for (const char* section : {"socks", "levelafterload", "a"}) {
        QoFPar* r = LevelText_OpenSection(section, text.data(), int32_t(text.size()));
        while (r && QoFParGetLine(r))
            while (QoFParGetWord(r)) {
            }
        QoFParClose(r);
    }
    CharList_Set(nullptr, 0);
    return 0;
}
