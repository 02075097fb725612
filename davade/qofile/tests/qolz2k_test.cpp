/*
 * Exercises the LZ2K codec from two sides. Streams from its own compressor are decoded and
 * compared with the input, and streams written bit by bit by a small separate writer are decoded
 * and compared with a plain simulation of their symbols. The fixture hooks the codec's warnings
 * into one global list and starts the codec before each of its tests, then undoes both; the CRC
 * test and the start and release test run without it. Inputs come from fixed seeds, so the sizes
 * and checksums pinned here can be reproduced.
 */
#include "davade/qofile/qolz2k.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qocrc.h"
#include "qolz2k_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// SetUp empties this list, and loops that expect a warning per case empty it again, so that a line
// from an earlier case cannot satisfy a later check.
std::vector<std::string> g_lz2kWarnings;
void CaptureLz2kWarning(const char* line) { g_lz2kWarnings.emplace_back(line); }

// Matches a part of any captured line, so a test names only the telling words and does not depend
// on the rest of the message.
bool Warned(const char* text) {
    for (const std::string& line : g_lz2kWarnings)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// The hook goes in before the start so that warnings from starting are captured too. When the
// ASSERT in SetUp fails, gtest skips the test body but still runs TearDown, so hook and codec are
// reset either way.
struct Lz2kTest : ::testing::Test {
    void SetUp() override {
        g_lz2kWarnings.clear();
        QoSetWarningHook(CaptureLz2kWarning);
        ASSERT_EQ(QoLz2kStart(), 1);
    }
    void TearDown() override {
        QoSetWarningHook(nullptr);
        QoLz2kResetForTests();
    }
};

// Draws words until the size is reached or passed, then cuts the last one to fit. The few words
// give the compressor many short repeats, and the same size and seed give the same bytes.
Bytes Text(size_t size, uint32_t seed) {
    static const char* const kWords[] = {"the ",   "door ",  "opens ", "slowly ", "and ",
                                         "a ",     "light ", "falls ", "on ",     "stone ",
                                         "steps ", "of ",    "old ",   "temple ", "\n"};
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < size) {
        const char* w = kWords[rng() % 15];
        out.insert(out.end(), w, w + std::strlen(w));
    }
    out.resize(size);
    return out;
}

Bytes Random(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(size);
    for (uint8_t& b : out)
        b = uint8_t(rng());
    return out;
}

// Compresses with room to spare, decompresses into exactly the input's size.
Bytes RoundTrip(const Bytes& input, int32_t* packedSize = nullptr) {
    // Data that does not compress grows a little from the block headers, so the room is larger
    // than the input: 30000 bytes get 30000 + 3750 + 64 = 33814.
    Bytes packed(input.size() + input.size() / 8 + 64);
    const int32_t n = QoLz2kCompressBounded(packed.data(), int32_t(packed.size()), input.data(),
                                            int32_t(input.size()));
    if (packedSize)
        *packedSize = n;
    // Each failure, here or in decoding, comes back as an empty vector. That differs from any
    // input that is not empty, so callers need only compare the result with what they passed in.
    if (n <= 0)
        return {};
    Bytes out(input.size());
    const int32_t got = QoLz2kDecompress(packed.data(), out.data(), n, int32_t(out.size()));
    return got == int32_t(input.size()) ? out : Bytes{};
}

// ---------------------------------------------------------------------------
// A stream writer independent of the codec: code lengths chosen by the test,
// canonical codes, and the block layout of the format.

struct BitWriter {
    Bytes bytes;
    // Holds the bits of the unfinished byte, with held counting them; between calls held is 0 to
    // 7.
    uint32_t acc = 0;
    int held = 0;
    // Writes the lowest bits of the value, highest first, and fills each byte from its top. Put(3,
    // 5) and then Put(5, 1) give 101 00001, the byte 0xA1.
    void Put(int bits, uint32_t value) {
        for (int i = bits - 1; i >= 0; --i) {
            acc = acc << 1 | ((value >> i) & 1);
            if (++held == 8) {
                bytes.push_back(uint8_t(acc));
                acc = 0;
                held = 0;
            }
        }
    }
    // Pads with zero bits up to the next whole byte; a stream that already ends on one gets
    // nothing added.
    Bytes Finish() {
        while (held)
            Put(1, 0);
        return bytes;
    }
};

// A code: either a single value (every symbol decodes to it, taking no bits)
// or explicit lengths.
struct Code {
    // Zero or more selects the single-value form, in which the two vectors stay empty; -1 selects
    // explicit lengths.
    int single = -1;
    std::vector<uint8_t> lengths;
    std::vector<uint16_t> codes;

    static Code Single(int value) { return Code{value, {}, {}}; }
    // Gives out canonical codes: shorter codes come first, and equal lengths go in symbol order.
    // Lengths 1, 2, 2 give the first codes 0 for one bit and (0 + 1) << 1 = 2 for two bits, so the
    // symbols get 0, 10 and 11. Completeness is not checked, which lets the corrupt-stream test
    // write codes that leave gaps or overlap.
    static Code Lengths(std::vector<uint8_t> lengths) {
        Code c{-1, std::move(lengths), {}};
        uint16_t count[18] = {}, next[18] = {};
        for (uint8_t l : c.lengths)
            ++count[l];
        // A length of 0 means that the symbol has no code; counted, these symbols would shift the
        // first code of each length.
        count[0] = 0;
        uint32_t code = 0;
        for (int l = 1; l <= 16; ++l) {
            code = (code + count[l - 1]) << 1;
            next[l] = uint16_t(code);
        }
        c.codes.resize(c.lengths.size());
        for (size_t s = 0; s < c.lengths.size(); ++s)
            if (c.lengths[s])
                c.codes[s] = next[c.lengths[s]]++;
        return c;
    }
    // The ASSERTs return from this call only. A symbol without a code fails the test and adds no
    // bits, while the caller goes on writing.
    void Emit(BitWriter& w, int symbol) const {
        if (single >= 0) {
            EXPECT_EQ(symbol, single);
            return;
        }
        ASSERT_LT(size_t(symbol), lengths.size());
        ASSERT_NE(lengths[size_t(symbol)], 0) << symbol;
        w.Put(lengths[size_t(symbol)], codes[size_t(symbol)]);
    }
};

// Builds the lengths for an alphabet of n symbols from the few that matter; symbols not named keep
// length 0 and so have no code.
std::vector<uint8_t> Lengths(size_t n, std::initializer_list<std::pair<int, int>> set) {
    std::vector<uint8_t> l(n, 0);
    for (auto [symbol, length] : set)
        l[size_t(symbol)] = uint8_t(length);
    return l;
}

// Writes the code-length code (5-bit count) or the distance code (4-bit count). A count of 0
// announces the single-value form, with the value in the next field of the same width.
void WriteSmallCode(BitWriter& w, const Code& c, int countBits, int zeroRunAfter) {
    if (c.single >= 0) {
        w.Put(countBits, 0);
        w.Put(countBits, uint32_t(c.single));
        return;
    }
    // Zero lengths at the end are implied by the count, so it stops after the last symbol that has
    // a code.
    int n = int(c.lengths.size());
    while (n > 0 && c.lengths[size_t(n - 1)] == 0)
        --n;
    w.Put(countBits, uint32_t(n));
    for (int i = 0; i < n; ++i) {
        // Lengths up to 6 take three bits. A longer one is k - 4 one bits closed by a zero: 7 is
        // 1110 and 16 is twelve ones and a zero.
        const int k = c.lengths[size_t(i)];
        if (k <= 6)
            w.Put(3, uint32_t(k));
        else
            w.Put(k - 3, (1u << (k - 3)) - 2);
        // The code-length code carries a 2-bit run field after its third length. Leaving it out
        // would shift the bits that follow; passing -1 turns it off for the distance code, which
        // has no such field.
        if (i + 1 == zeroRunAfter)
            w.Put(2, 0);  // no zero run
    }
}

// Value 256 is a match of 3 and 509 one of 256, the longest. For a byte the distance is ignored,
// and the tests put 0 there.
struct Sym {
    int value;     // < 256 a byte, else a match of length value - 253
    int distance;  // minus one
};

// The number of bits needed to hold p: 0 gives 0, 1 gives 1, 5 gives 3 and 8191 gives 13.
int Class(int p) {
    int c = 0;
    for (; p; p >>= 1)
        ++c;
    return c;
}

// Writes one block in the order in which the decoder needs it: the symbol count, the code-length
// code, the literal/length code expressed through it, the distance code, then the symbols. The
// count has 16 bits, so a block can take at most 65535 symbols; 65536 would be written as 0.
void WriteBlock(BitWriter& w, const Code& pt, const Code& c, const Code& p,
                const std::vector<Sym>& symbols) {
    w.Put(16, uint32_t(symbols.size()));
    WriteSmallCode(w, pt, 5, 3);
    // In the single-value form no lengths follow, so pt is written above but nothing is coded with
    // it.
    if (c.single >= 0) {
        w.Put(9, 0);
        w.Put(9, uint32_t(c.single));
    } else {
        int n = int(c.lengths.size());
        while (n > 0 && c.lengths[size_t(n - 1)] == 0)
            --n;
        w.Put(9, uint32_t(n));
        for (int i = 0; i < n;) {
            if (c.lengths[size_t(i)]) {
                // Symbols 0 to 2 of the code-length code stand for runs of zeros, so a length is
                // sent as itself plus 2; length 16 becomes 18, the last of the 19 symbols.
                pt.Emit(w, c.lengths[size_t(i)] + 2);
                ++i;
                continue;
            }
            // Zero runs are split by size: 20 to 531 go as symbol 2 with nine bits, 3 to 18 as
            // symbol 1 with four bits, and one or two as single symbols 0. The 97 zeros before 'a'
            // become symbol 2 with 77. A run of 19 fits neither long form, so it goes out as 18
            // and then 1.
            int run = 0;
            while (i + run < n && c.lengths[size_t(i + run)] == 0)
                ++run;
            i += run;
            while (run > 0) {
                if (run >= 20) {
                    const int take = std::min(run, 531);
                    pt.Emit(w, 2);
                    w.Put(9, uint32_t(take - 20));
                    run -= take;
                } else if (run >= 3) {
                    const int take = std::min(run, 18);
                    pt.Emit(w, 1);
                    w.Put(4, uint32_t(take - 3));
                    run -= take;
                } else {
                    pt.Emit(w, 0);
                    --run;
                }
            }
        }
    }
    WriteSmallCode(w, p, 4, -1);
    for (const Sym& s : symbols) {
        c.Emit(w, s.value);
        if (s.value < 256)
            continue;
        // The class gives the position of the distance's top bit, so only the bits below it
        // follow. A stored distance of 5 has class 3 and sends 5 - 4 = 1 in two bits; classes 0
        // and 1 are exact and send none.
        const int j = Class(s.distance);
        p.Emit(w, j);
        if (j > 1)
            w.Put(j - 1, uint32_t(s.distance - (1 << (j - 1))));
    }
}

// What the symbols decode to, by the format's rules.
Bytes Simulate(const std::vector<Sym>& symbols, Bytes out = {}) {
    // The bytes passed in stand for the output of earlier blocks, which matches may reach back
    // into.
    for (const Sym& s : symbols) {
        if (s.value < 256) {
            out.push_back(uint8_t(s.value));
            continue;
        }
        // Copies one byte at a time so that a match can read what it has just written: after "ab",
        // a stored distance of 1 and a length of 5 give "abababa". The distance must lie within
        // the output so far, or the subtraction wraps around.
        const size_t from = out.size() - size_t(s.distance) - 1;
        for (int i = 0; i < s.value - 253; ++i)
            out.push_back(out[from + size_t(i)]);
    }
    return out;
}

// A code-length code that can carry every literal length: lengths 4 and 5.
Code FlatLengthCode() {
    // Thirteen codes of 4 bits and six of 5 fill the code space exactly: 13/16 + 6/32 = 1. That
    // makes the code complete, as the decoder demands.
    std::vector<uint8_t> l(19, 5);
    for (int i = 0; i < 13; ++i)
        l[size_t(i)] = 4;
    return Code::Lengths(l);
}

// The size of out is the number of bytes asked for, so callers must size it to the expected output
// first.
int32_t DecodeInto(const Bytes& stream, Bytes& out) {
    return QoLz2kDecompress(stream.data(), out.data(), int32_t(stream.size()), int32_t(out.size()));
}

// ---------------------------------------------------------------------------

TEST(QoCrc32, CheckValueAndTableState) {
    // The table is shared by the whole process, and another test may have built it already, so the
    // unbuilt state has to be forced.
    QoCrc32ResetTable();
    EXPECT_EQ(QoCrc32("123456789", 9), 0u);  // table not built
    QoCrc32BuildTable();
    EXPECT_EQ(QoCrc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(QoCrc32("a", 1), 0xE8B7BE43u);
    EXPECT_EQ(QoCrc32("123456789", 0), 0u);
    EXPECT_EQ(QoCrc32("123456789", -1), 0u);
    QoCrc32ResetTable();
    EXPECT_EQ(QoCrc32("123456789", 9), 0u);
    QoCrc32BuildTable();
    EXPECT_EQ(QoCrc32("123456789", 9), 0xCBF43926u);
}

TEST_F(Lz2kTest, RoundTripsOfAssortedInputs) {
    // Within each stretch of 8193 the bytes also repeat every 256, because i * 7 is cut to eight
    // bits; the pattern breaks where a new stretch begins.
    Bytes periodic;
    for (int i = 0; i < 40000; ++i)
        periodic.push_back(uint8_t((i % 8193) * 7));  // period just over the window
    // Ends up as 100000 bytes of text, 20000 of noise and 200000 of text, so the encoder has to
    // adapt its codes to changing data.
    Bytes mixed = Text(300000, 1);
    const Bytes noise = Random(20000, 2);
    mixed.insert(mixed.begin() + 100000, noise.begin(), noise.end());
    const struct {
        const char* name;
        Bytes input;
    } cases[] = {
        {"one byte", {'x'}},
        {"two bytes", {'x', 'y'}},
        {"three equal bytes", {'z', 'z', 'z'}},
        {"long run", Bytes(100000, 0xAA)},
        {"text", Text(70000, 3)},
        {"random", Random(30000, 4)},
        {"periodic", periodic},
        {"mixed", mixed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t packed = 0;
        EXPECT_EQ(RoundTrip(c.input, &packed), c.input);
        EXPECT_GT(packed, 0);
    }
    int32_t packed = 0;
    RoundTrip(Bytes(100000, 0xAA), &packed);
    EXPECT_LT(packed, 100);  // matches of 256 bytes at distance 1
    RoundTrip(Text(70000, 3), &packed);
    EXPECT_LT(packed, 70000 / 3);
    EXPECT_TRUE(g_lz2kWarnings.empty());
}

TEST_F(Lz2kTest, CodesLongerThan16BitsAreCutToFit) {
    // The second block's literal/length symbols have Fibonacci counts: their
    // Huffman tree is 17 levels deep, and the encoder must cut the code to 16
    // bits before writing it (a 17-bit length cannot be written, and a code
    // that is not complete does not decode).
    for (uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        const Bytes input = lz2k_support::DeepTreeInput(seed);
        // An empty input means that the generator found no place for a copy with this seed.
        // Without this stop the comparison below would hold trivially, empty against empty.
        ASSERT_FALSE(input.empty());
        int32_t packed = 0;
        EXPECT_EQ(RoundTrip(input, &packed), input);
        EXPECT_LT(packed, int32_t(input.size()));
    }
    EXPECT_TRUE(g_lz2kWarnings.empty());
}

// Inputs whose repeats sit at chosen distances: a period of p bytes gives
// matches at distance p (short distances overlap their own output).
Bytes Periodic(size_t size, size_t period, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(size);
    // The whole repetition is laid down before any byte is changed, so a changed byte is not
    // carried into the periods after it. A size below the period gives plain noise.
    for (size_t i = 0; i < size; ++i)
        out[i] = i < period ? uint8_t(rng()) : out[i - period];
    // A few changed bytes break the matches at irregular places.
    for (size_t i = period; i < size; i += 97 + rng() % 900)
        out[i] = uint8_t(rng());
    return out;
}

// Vertex-like records: 32-byte records of small floats.
Bytes Records(size_t size, uint32_t seed) {
    // Each record shares its last 20 bytes with the one before, which gives matches at distance
    // 32, while the leading floats vary with the index and the seed.
    std::mt19937 rng(seed);
    Bytes out;
    for (int v = 0; out.size() < size; ++v) {
        const float rec[8] = {
            float(v % 16), float(rng() % 4) / 4.0f, float(v / 16), 0.0f, 1.0f, 0.0f, 0.5f, 0.25f};
        // The floats are taken in the machine's own byte order, so the checksums pinned for these
        // records depend on that order.
        const auto* b = reinterpret_cast<const uint8_t*>(rec);
        out.insert(out.end(), b, b + sizeof rec);
    }
    out.resize(size);
    return out;
}

TEST_F(Lz2kTest, RoundTripsAcrossSizesDistancesAndBufferEnds) {
    // Every size up to 80 bytes and sizes around the 8 KB pieces and the
    // encoder's window, over repeats at short and long distances: the match
    // copies near the end of the destination and the input's last bytes.
    std::vector<size_t> sizes;
    for (size_t n = 1; n <= 80; ++n)
        sizes.push_back(n);
    for (size_t n : {8191u, 8192u, 8193u, 8199u, 16383u, 16384u, 16385u, 16640u, 24577u, 70001u})
        sizes.push_back(n);
    for (size_t period : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 16u, 17u, 255u, 4096u, 8191u, 8192u}) {
        for (size_t n : sizes) {
            // The periods above 64 start at 255, and the sizes below 100 end at 80, so these pairs
            // would hold no repeat at all.
            if (n < 100 && period > 64)
                continue;
            const Bytes input = Periodic(n, period, uint32_t(n * 31 + period));
            ASSERT_EQ(RoundTrip(input), input) << "size " << n << " period " << period;
        }
    }
    for (size_t n : sizes) {
        const Bytes records = Records(n, uint32_t(n));
        ASSERT_EQ(RoundTrip(records), records) << "records " << n;
        const Bytes text = Text(n, uint32_t(n));
        ASSERT_EQ(RoundTrip(text), text) << "text " << n;
    }
    EXPECT_TRUE(g_lz2kWarnings.empty());
}

TEST_F(Lz2kTest, CompressedStreamsStayByteForByteTheSame) {
    // Archives written earlier must come out the same when rebuilt: the
    // parse (longest match, most recent among equals), the block ends and
    // the codes are fixed. Sizes and CRC-32s of known streams.
    Bytes mixed = Records(100000, 6);  // then noise, then text
    for (const Bytes& part : {Random(20000, 2), Text(200000, 1)})
        mixed.insert(mixed.end(), part.begin(), part.end());
    const struct {
        const char* name;
        Bytes input;
        int32_t size;
        uint32_t crc;
    } cases[] = {
        {"text", Text(70000, 3), 12863, 0xFA050201u},
        {"mixed", mixed, 66559, 0x02F5A90Bu},
        {"records", Records(200000, 4), 17758, 0xF16A1823u},
        {"periodic", Periodic(100000, 5, 5), 1159, 0x40657D56u},
        {"long run", Bytes(100000, 0xAA), 61, 0x5F098508u},
    };
    // An unbuilt table yields 0 for any data, and this test may run alone, so it cannot rely on
    // the CRC test having built the table.
    QoCrc32BuildTable();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // QoLz2kCompress takes no room argument; it works within the input's own size, so the
        // buffer must be at least that large.
        Bytes packed(c.input.size());
        const int32_t n = QoLz2kCompress(packed.data(), c.input.data(), int32_t(c.input.size()));
        ASSERT_GT(n, 0);
        EXPECT_EQ(n, c.size);
        EXPECT_EQ(QoCrc32(packed.data(), n), c.crc);
    }
}

TEST_F(Lz2kTest, CompressionStaysInsideItsRoom) {
    // Incompressible data is unpackable within the input's own size, and not
    // one byte is written past the room given.
    const Bytes input = Random(5000, 5);
    // The 16 bytes past the input's size are a guard: the loop below finds any write beyond the
    // room, even though the call itself reports 0.
    Bytes out(input.size() + 16, 0xEE);
    EXPECT_EQ(QoLz2kCompress(out.data(), input.data(), int32_t(input.size())), 0);
    for (size_t i = input.size(); i < out.size(); ++i)
        ASSERT_EQ(out[i], 0xEE);
    // Fewer than three bytes never get smaller.
    EXPECT_EQ(QoLz2kCompress(out.data(), input.data(), 2), 0);
    EXPECT_EQ(QoLz2kCompress(out.data(), input.data(), 0), 0);
    // Compressible data fits.
    const Bytes text = Text(5000, 6);
    const int32_t n = QoLz2kCompress(out.data(), text.data(), int32_t(text.size()));
    ASSERT_GT(n, 0);
    Bytes back(text.size());
    EXPECT_EQ(QoLz2kDecompress(out.data(), back.data(), n, int32_t(back.size())),
              int32_t(text.size()));
    EXPECT_EQ(back, text);
    // The same input gives the same stream.
    Bytes again(text.size());
    // A second call on the same input shows that nothing left over from earlier calls finds its
    // way into the stream.
    EXPECT_EQ(QoLz2kCompress(again.data(), text.data(), int32_t(text.size())), n);
    EXPECT_EQ(0, std::memcmp(again.data(), out.data(), size_t(n)));
}

TEST_F(Lz2kTest, ShortDestinationsTakeAPrefixLongOnesFail) {
    const Bytes input = Text(20000, 7);
    Bytes packed(input.size());
    const int32_t n = QoLz2kCompress(packed.data(), input.data(), int32_t(input.size()));
    ASSERT_GT(n, 0);
    // One byte more than an 8 KB piece, so decoding has to stop just inside the second piece.
    Bytes prefix(8193);
    EXPECT_EQ(QoLz2kDecompress(packed.data(), prefix.data(), n, 8193), 8193);
    EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), input.begin()));
    EXPECT_EQ(QoLz2kDecompress(packed.data(), prefix.data(), n, 0), 0);
    // Asking for more than the stream holds runs past its end.
    Bytes longer(input.size() + 1000);
    // There is no partial result: the count is either the full size asked for or 0.
    EXPECT_EQ(QoLz2kDecompress(packed.data(), longer.data(), n, int32_t(longer.size())), 0);
}

TEST_F(Lz2kTest, TruncatedStreamsAreReportedNotZeroFilled) {
    const Bytes input = Text(30000, 8);
    Bytes packed(input.size());
    const int32_t n = QoLz2kCompress(packed.data(), input.data(), int32_t(input.size()));
    ASSERT_GT(n, 0);
    Bytes out(input.size());
    // Even a single missing byte must fail with a warning; the decoder may not make up the lost
    // bits as zeros and report success.
    for (int32_t cut : {1, 2, 5, n / 2, n - 1}) {
        SCOPED_TRACE(cut);
        g_lz2kWarnings.clear();
        EXPECT_EQ(QoLz2kDecompress(packed.data(), out.data(), n - cut, int32_t(out.size())), 0);
        EXPECT_FALSE(g_lz2kWarnings.empty());
    }
    EXPECT_EQ(QoLz2kDecompress(nullptr, out.data(), 0, int32_t(out.size())), 0);
}

TEST_F(Lz2kTest, SingleValueTablesTakeNoBits) {
    BitWriter w;
    std::vector<Sym> symbols(1000, Sym{'Q', 0});
    WriteBlock(w, Code::Single(0), Code::Single('Q'), Code::Single(0), symbols);
    const Bytes stream = w.Finish();
    // That is 52 bits, which Finish pads to 56. The 1000 symbols exist only in the block's count.
    EXPECT_EQ(stream.size(), 7u);  // 16 + 10 + 18 + 8 bits of header, nothing per symbol
    Bytes out(1000);
    ASSERT_EQ(DecodeInto(stream, out), 1000);
    EXPECT_EQ(out, Bytes(1000, 'Q'));
}

TEST_F(Lz2kTest, OverlappingMatchesRunAcrossPieces) {
    // "ab" then matches of 256 at distance 2 over several blocks: the copy
    // overlaps its own output and runs on from one 8 KB piece into the next.
    const Code literals = Code::Lengths(Lengths(510, {{'a', 1}, {'b', 2}, {509, 2}}));
    std::vector<Sym> first = {{'a', 0}, {'b', 0}};
    for (int i = 0; i < 20; ++i)
        first.push_back({509, 1});
    // This block has no literals, so its first match can only copy from the output of the block
    // before.
    const std::vector<Sym> second(30, Sym{509, 1});
    BitWriter w;
    WriteBlock(w, FlatLengthCode(), literals, Code::Single(1), first);
    WriteBlock(w, Code::Single(0), Code::Single(509), Code::Single(1), second);
    const Bytes stream = w.Finish();
    Bytes expected = Simulate(second, Simulate(first));
    ASSERT_EQ(expected.size(), 2u + 50 * 256);
    Bytes out(expected.size());
    ASSERT_EQ(DecodeInto(stream, out), int32_t(out.size()));
    EXPECT_EQ(out, expected);
    // Letters alternate from position 0, so odd positions hold 'b'. These two lie on either side
    // of the border between the first two pieces, where a restarted copy would show.
    EXPECT_EQ(out[8191], 'b');
    EXPECT_EQ(out[8192], 'a');
}

TEST_F(Lz2kTest, SixteenBitCodesHangBelowTheTables) {
    // Literal codes of 1 to 16 bits (beyond the 12-bit table); distance
    // classes of 1 to 13 bits (beyond the 8-bit table); a code-length code
    // whose codes reach 16 bits.
    std::vector<uint8_t> lit(510, 0);
    // The lengths 1 to 15 and the two of 16 below fill the code space exactly, since 2/65536 is
    // what the first fifteen leave over.
    for (int i = 0; i < 15; ++i)
        lit[size_t('a' + i)] = uint8_t(i + 1);
    lit['p'] = 16;
    lit[260] = 16;  // a match of 7
    std::vector<uint8_t> dist(14);
    for (int j = 0; j < 13; ++j)
        dist[size_t(j)] = uint8_t(j + 1);
    dist[13] = 13;
    std::vector<uint8_t> lengthCode(19, 0);
    // Pairs each symbol with a length in lens. Symbols 15 to 18, which carry the literal lengths
    // 13 to 16, get the 16-bit codes, and the literal code above uses all four.
    const int order[] = {0, 1, 2, 3, 5, 6, 7, 8, 4, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    const int lens[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 15, 16, 16, 16, 16};
    for (int i = 0; i < 19; ++i)
        lengthCode[size_t(order[i])] = uint8_t(lens[i]);

    std::mt19937 rng(9);
    std::vector<Sym> symbols;
    // These literals also provide the history for the matches below, whose distances reach up to
    // 8192 bytes.
    for (int i = 0; i < 9000; ++i)
        symbols.push_back({'a' + int(rng() % 16), 0});
    for (int j = 0; j <= 13; ++j) {
        // Picks a distance from each class: class 13 covers the stored values 4096 to 8191, while
        // classes 0 and 1 hold one value each.
        const int p = j == 0 ? 0 : (1 << (j - 1)) + int(rng() % (1u << (j - 1)));
        symbols.push_back({260, p});
        symbols.push_back({'p', 0});
    }
    BitWriter w;
    WriteBlock(w, Code::Lengths(lengthCode), Code::Lengths(lit), Code::Lengths(dist), symbols);
    const Bytes expected = Simulate(symbols);
    Bytes out(expected.size());
    ASSERT_EQ(DecodeInto(w.Finish(), out), int32_t(out.size()));
    EXPECT_EQ(out, expected);
}

TEST_F(Lz2kTest, CorruptStreamsFailWithAWarning) {
    const Code flat = FlatLengthCode();
    const std::vector<Sym> one = {{'a', 0}};
    auto block = [&](const Code& pt, const Code& c, const Code& p, std::vector<Sym> syms) {
        BitWriter w;
        WriteBlock(w, pt, c, p, syms);
        return w.Finish();
    };
    // Writes bare header fields that WriteBlock could not produce. The 32 zero bits at the end
    // make the decoder meet the bad field and not simply the end of the stream.
    auto raw = [](std::initializer_list<std::pair<int, uint32_t>> fields) {
        BitWriter w;
        for (auto [bits, value] : fields)
            w.Put(bits, value);
        w.Put(32, 0);
        return w.Finish();
    };
    // The single values 510, 19 and 14 are each one past the end of their alphabet. In the
    // over-long length, 3 + 10 one bits make 13 in a row, one more than length 16 has. In the zero
    // run, 491 + 20 = 511 zeros overrun the 510 literal/length symbols.
    const struct {
        const char* name;
        Bytes stream;
        const char* warning;
    } cases[] = {
        {"incomplete literal code",
         block(flat, Code::Lengths(Lengths(510, {{'a', 1}})), Code::Single(0), one), "Bad table"},
        {"oversubscribed literal code",
         block(flat, Code::Lengths(Lengths(510, {{'a', 1}, {'b', 1}, {'c', 1}})), Code::Single(0),
               one),
         "Bad table"},
        {"incomplete distance code",
         block(Code::Single(0), Code::Single('a'), Code::Lengths(Lengths(14, {{0, 1}, {1, 2}})),
               one),
         "Bad table"},
        {"literal single value past the alphabet",
         raw({{16, 1}, {5, 0}, {5, 0}, {9, 0}, {9, 510}, {4, 0}, {4, 0}}), "Bad table"},
        {"code-length single value past the alphabet", raw({{16, 1}, {5, 0}, {5, 19}}),
         "Bad table"},
        {"distance single value past the alphabet",
         raw({{16, 1}, {5, 0}, {5, 0}, {9, 0}, {9, 'a'}, {4, 0}, {4, 14}}), "Bad table"},
        {"too many code lengths", raw({{16, 1}, {5, 20}}), "Bad table"},
        {"too many literal lengths", raw({{16, 1}, {5, 0}, {5, 3}, {9, 511}}), "Bad table"},
        {"a code length over 16 bits", raw({{16, 1}, {5, 1}, {3, 7}, {10, 0x3FF}}), "Bad table"},
        {"a zero run past the alphabet", raw({{16, 1}, {5, 0}, {5, 2}, {9, 500}, {9, 511 - 20}}),
         "Bad table"},
        {"an empty block", raw({{16, 0}}), "empty block"},
        {"a match before the start",
         block(Code::Single(0), Code::Single(300), Code::Single(0), {{300, 0}}),
         "before the start"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_lz2kWarnings.clear();
        // None of these streams holds 64 bytes of output, so a result of 0 alone would prove
        // little; the warning text shows which check stopped the decoder.
        Bytes out(64, 0);
        EXPECT_EQ(DecodeInto(c.stream, out), 0);
        EXPECT_TRUE(Warned(c.warning)) << (g_lz2kWarnings.empty() ? "" : g_lz2kWarnings[0]);
    }
}

TEST_F(Lz2kTest, GarbageNeverReadsOutsideItsBuffers) {
    std::mt19937 rng(10);
    for (int i = 0; i < 3000; ++i) {
        Bytes stream = Random(rng() % 64 + 1, uint32_t(i));
        // The first two bytes are the block's symbol count, high byte first, so this limits it to
        // 0 to 7 in a third of the rounds.
        if (i % 3 == 0 && stream.size() > 4) {
            stream[0] = 0;  // small block counts reach the symbols sooner
            stream[1] = uint8_t(rng() % 8);
        }
        Bytes out(rng() % 20000 + 1);
        const int32_t n = DecodeInto(stream, out);
        // Random bits may happen to decode, so success is allowed, but only with the full size.
        // The buffers are exactly as long as announced, which lets a memory checker notice a step
        // outside them.
        EXPECT_TRUE(n == 0 || n == int32_t(out.size()));
    }
}

TEST_F(Lz2kTest, HeaderFormRoundTripsAndChecksItsSizes) {
    const Bytes input = Text(50000, 11);
    Bytes packed(input.size() + kQoLz2kHeaderSize);
    const int32_t n = QoLz2kCompressWithHeader(packed.data(), input.data(), int32_t(input.size()));
    ASSERT_GT(n, kQoLz2kHeaderSize);
    EXPECT_EQ(0, std::memcmp(packed.data(), "LZ2K", 4));
    EXPECT_EQ(QoLz2kSizeFromHeader(packed.data(), n), int32_t(input.size()));

    Bytes out(input.size());
    EXPECT_EQ(QoLz2kDecompressWithHeader(packed.data(), out.data(), n, int32_t(out.size())),
              int32_t(input.size()));
    EXPECT_EQ(out, input);
    // A destination too small for the announced size is refused untouched.
    Bytes small(100, 0x5A);
    // The sizes are compared before any decoding, which is why the destination must keep its fill.
    EXPECT_EQ(QoLz2kDecompressWithHeader(packed.data(), small.data(), n, 100), 0);
    EXPECT_EQ(small, Bytes(100, 0x5A));
    // A source shorter than the header says, or without the header.
    EXPECT_EQ(QoLz2kDecompressWithHeader(packed.data(), out.data(), n - 1, int32_t(out.size())), 0);
    EXPECT_EQ(QoLz2kDecompressWithHeader(packed.data(), out.data(), 11, int32_t(out.size())), 0);
    Bytes renamed(packed.begin(), packed.begin() + n);
    renamed[3] = 'X';
    EXPECT_EQ(QoLz2kDecompressWithHeader(renamed.data(), out.data(), n, int32_t(out.size())), 0);
    // An unknown signature gives -1 here, whereas the decoding call reports the same problem as 0.
    EXPECT_EQ(QoLz2kSizeFromHeader(renamed.data(), n), -1);
    // Incompressible bodies are unpackable.
    const Bytes noise = Random(3000, 12);
    EXPECT_EQ(QoLz2kCompressWithHeader(packed.data(), noise.data(), int32_t(noise.size())), 0);
}

TEST(QoLz2k, CompressionNeedsTheStartedCodec) {
    // Whether the codec is started is global state, so the test first forces the stopped state it
    // is about to check.
    QoLz2kResetForTests();
    const Bytes text = Text(4000, 13);
    Bytes out(text.size() + kQoLz2kHeaderSize);
    EXPECT_FALSE(QoLz2kIsStarted());
    EXPECT_EQ(QoLz2kCompress(out.data(), text.data(), int32_t(text.size())), 0);
    EXPECT_EQ(QoLz2kCompressWithHeader(out.data(), text.data(), int32_t(text.size())), 0);

    // An arena too small for the encoder buffers refuses; a large one serves.
    std::vector<uint8_t> arena(512 * 1024);
    // Both allocators advance this one cursor. The arena holds the encoder's buffers, so it has to
    // outlive the codec's use of them, up to QoLz2kRelease below.
    uintptr_t cursor = uintptr_t(arena.data());
    QoAllocator tiny = QoAllocatorArena(&cursor, cursor + 1000);
    EXPECT_EQ(QoLz2kStartWith(&tiny), 0);
    QoAllocator big = QoAllocatorArena(&cursor, uintptr_t(arena.data()) + arena.size());
    EXPECT_EQ(QoLz2kStartWith(&big), 1);
    EXPECT_EQ(QoLz2kStart(), 1);  // already started
    const int32_t n = QoLz2kCompress(out.data(), text.data(), int32_t(text.size()));
    EXPECT_GT(n, 0);
    QoLz2kRelease();
    EXPECT_FALSE(QoLz2kIsStarted());
    EXPECT_EQ(QoLz2kCompress(out.data(), text.data(), int32_t(text.size())), 0);
    // Decoding needs no start.
    Bytes back(text.size());
    // Decodes the stream made before the release, so the refused call just above must also have
    // left out untouched.
    EXPECT_EQ(QoLz2kDecompress(out.data(), back.data(), n, int32_t(back.size())),
              int32_t(text.size()));
    EXPECT_EQ(back, text);
}

TEST_F(Lz2kTest, ThreadsCompressAndDecodeSideBySide) {
    std::vector<std::thread> threads;
    // Each thread counts in its own slot, so no lock is needed; the slots are read only after all
    // threads have been joined.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The threads share the codec that SetUp started once. Input sizes differ by thread and
        // seeds by thread and round, so a mix-up between their encoder states would show as a
        // mismatch.
        threads.emplace_back([t, &failures] {
            for (int round = 0; round < 6; ++round) {
                const Bytes input = Text(20000 + size_t(t) * 1000, uint32_t(t * 100 + round));
                if (RoundTrip(input) != input)
                    ++failures[size_t(t)];
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
