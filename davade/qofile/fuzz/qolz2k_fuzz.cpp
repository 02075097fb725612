// libFuzzer target for the LZ2K codec: the bytes as a raw stream decoded to a
// size taken from the first bytes, as a stream with a header, and as data
// that must come back unchanged from a compress and decompress; that stream
// is then damaged at positions the bytes choose and decoded again (which may
// fail but never read or write outside its buffers). Four-byte inputs
// starting with kDeepTree instead seed an input whose second block needs
// codes longer than 16 bits before the encoder cuts them, which must come
// back unchanged too.
// Built by tools/fuzz.sh with clang and the tests' LZ2K inputs; not part of
// the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qolz2k.h"
#include "davade/qofile/tests/qolz2k_support.h"

namespace {

constexpr uint8_t kDeepTree = 0xDE;

void Quiet(const char*) {}

void RoundTripDeepTree(uint32_t seed) {
    const std::vector<uint8_t> input = lz2k_support::DeepTreeInput(seed);
    if (input.empty())
        return;
    const int32_t n = int32_t(input.size());
    std::vector<uint8_t> packed(input.size());
    const int32_t p = QoLz2kCompress(packed.data(), input.data(), n);
    std::vector<uint8_t> back(input.size());
    if (p <= 0 || QoLz2kDecompress(packed.data(), back.data(), p, n) != n || back != input)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        QoSetWarningHook(Quiet);
        return QoLz2kStart() == 1;
    }();
    if (!started || size < 3)
        return 0;
    if (data[0] == kDeepTree && size == 4) {  // costly: kept to four-byte inputs
        RoundTripDeepTree(uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16);
        return 0;
    }
    const int32_t n = int32_t(size);

    // Raw stream to a chosen size (up to 256 KB: several 8 KB pieces).
    const int32_t want = int32_t((uint32_t(data[0]) << 10 | uint32_t(data[1]) << 2) & 0x3FFFF) + 1;
    std::vector<uint8_t> out(static_cast<size_t>(want));
    const int32_t got = QoLz2kDecompress(data + 2, out.data(), n - 2, want);
    if (got != 0 && got != want)
        std::abort();

    // Header form with a small capacity.
    std::vector<uint8_t> small(4096);
    const int32_t headed = QoLz2kDecompressWithHeader(data, small.data(), n, 4096);
    if (headed < 0 || headed > 4096)
        std::abort();

    // Round trip.
    std::vector<uint8_t> packed(size + size / 8 + 64);
    const int32_t p = QoLz2kCompressBounded(packed.data(), int32_t(packed.size()), data, n);
    if (p <= 0)
        std::abort();
    std::vector<uint8_t> back(size);
    if (QoLz2kDecompress(packed.data(), back.data(), p, n) != n ||
        std::memcmp(back.data(), data, size) != 0)
        std::abort();

    // The same stream, damaged.
    for (size_t i = 0; i + 1 < size && i < 16; i += 2)
        packed[size_t(data[i]) * 131 % size_t(p)] ^= data[i + 1] | 1;
    QoLz2kDecompress(packed.data(), back.data(), p, n);
    return 0;
}
