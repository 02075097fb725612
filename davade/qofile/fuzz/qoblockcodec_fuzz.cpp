// libFuzzer target for the block codec: the bytes decoded as a stream into a
// destination whose size the first byte picks (which may fail but never read
// or write outside its buffers), and as data that must come back unchanged
// from a compress and decompress at a search depth the second byte picks.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "davade/qofile/qoblockcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const int32_t n = int32_t(size);

    // Decode to a chosen room (up to 64 KB).
    const size_t room = size_t(data[0]) << 8 | 0xFF;
    std::vector<uint8_t> out(room);
    const int32_t got = QoBlockDecompressMemory(out.data(), int32_t(room), data + 1, n - 1);
    if (got < -1 || got > int32_t(room))
        std::abort();

    // Round trip.
    std::vector<uint8_t> packed(size + size / 8 + 64);
    const int32_t p =
        QoBlockCompressMemory(packed.data(), int32_t(packed.size()), data, n, 1 + data[1] % 64);
    if (p <= 0)
        std::abort();
    std::vector<uint8_t> back(size);
    if (QoBlockDecompressMemory(back.data(), n, packed.data(), p) != n ||
        std::memcmp(back.data(), data, size) != 0)
        std::abort();
    return 0;
}
