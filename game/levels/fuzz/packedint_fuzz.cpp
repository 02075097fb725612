// libFuzzer target for the packed integers of front-end texts. The input is
// read as a packed text whose end is the input's end: every value read
// stays within it, and writing the values read again gives a text that
// reads back to the same values.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/levels/PackedInt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x1000)
        return 0;
    // A copy of exactly the input's size, so that a read past it is caught.
    std::vector<uint8_t> bytes(data, data + size);
    PackedIntReader reader = {bytes.data(), bytes.data() + bytes.size()};
    std::vector<uint32_t> values;
    while (reader.cursor < reader.end && *reader.cursor) {
        const uint8_t* before = reader.cursor;
        values.push_back(PackedInt_Read(&reader));
        if (reader.cursor <= before || reader.cursor > reader.end)
            __builtin_trap();
    }
    std::vector<char> text(values.size() * 5 + 1, 0);
    for (uint32_t v : values)
        if (PackedInt_Write(text.data(), int32_t(text.size()), v) <= 0)
            __builtin_trap();
    PackedIntReader again = {reinterpret_cast<const uint8_t*>(text.data()),
                             reinterpret_cast<const uint8_t*>(text.data()) + text.size()};
    for (uint32_t v : values)
        if (PackedInt_Read(&again) != v)
            __builtin_trap();
    return 0;
}
