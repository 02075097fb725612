// libFuzzer target for time formatting: each 5-byte record is a float (any
// bit pattern: NaN, infinities, denormals) and a flag byte choosing hours,
// minutes and the fraction mode. Every text must end inside its buffer and be
// as long as FormatTime says.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "davade/qofile/qolangtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (size_t at = 0; at + 5 <= size && at < 5000; at += 5) {
        float seconds;
        std::memcpy(&seconds, data + at, sizeof seconds);
        const uint8_t flags = data[at + 4];
        char out[kQoFormatTimeChars + 8];
        std::memset(out, 0x55, sizeof out);
        const int32_t n = FormatTime(seconds, flags & 1, (flags >> 1) & 1, (flags >> 2) % 4, out);
        if (n < 0 || n >= kQoFormatTimeChars || std::strlen(out) != size_t(n))
            std::abort();
        for (size_t k = kQoFormatTimeChars; k < sizeof out; ++k) {
            if (out[k] != 0x55)
                std::abort();
        }
    }
    return 0;
}
