#include "davade/qofile/qoblockcodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes BlockText(size_t size, uint32_t seed) {
    static const char* const kWords[] = {"the ",   "door ",  "opens ",  "slowly ", "and ",
                                         "a ",     "light ", "falls ",  "on ",     "stone ",
                                         "steps ", "of ",    "temple ", "\n"};
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < size) {
        const char* w = kWords[rng() % 14];
        out.insert(out.end(), w, w + std::strlen(w));
    }
    out.resize(size);
    return out;
}

Bytes BlockRandom(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(size);
    for (uint8_t& b : out)
        b = uint8_t(rng());
    return out;
}

// Structured binary: records of small numbers with noise, as game data is.
Bytes BlockBinary(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = (i % 16 < 8) ? uint8_t(i / 16 * 3) : uint8_t(rng() % 4);
    return out;
}

Bytes BlockPack(const Bytes& in, int32_t search = 128) {
    Bytes out(in.size() + in.size() / 8 + 64);
    const int32_t n = QoBlockCompressMemory(out.data(), int32_t(out.size()), in.data(),
                                            int32_t(in.size()), search);
    EXPECT_GT(n, 0);
    out.resize(size_t(n > 0 ? n : 0));
    return out;
}

int32_t BlockUnpack(const Bytes& packed, Bytes* out, size_t capacity) {
    out->assign(capacity, 0xCD);
    const int32_t n = QoBlockDecompressMemory(out->data(), int32_t(capacity), packed.data(),
                                              int32_t(packed.size()));
    if (n >= 0)
        out->resize(size_t(n));
    return n;
}

// A bit writer for hand-built streams, least significant bit first.
struct BlockBits {
    Bytes bytes;
    int used = 0;
    void Put(uint32_t value, int n) {
        for (int i = 0; i < n; ++i) {
            if (used % 8 == 0)
                bytes.push_back(0);
            bytes.back() |= uint8_t(((value >> i) & 1) << (used % 8));
            ++used;
        }
    }
    // A Huffman code goes out from its first (most significant) bit.
    void Code(uint32_t code, int n) {
        for (int i = n - 1; i >= 0; --i)
            Put((code >> i) & 1, 1);
    }
};

TEST(BlockCodec, RoundTrips) {
    const struct {
        const char* what;
        Bytes input;
        int32_t search;
    } cases[] = {
        {"empty", {}, 128},
        {"one byte", {42}, 128},
        {"two bytes", {1, 2}, 128},
        {"text", BlockText(100000, 1), 128},
        {"text, shallow search", BlockText(70000, 2), 1},
        {"binary", BlockBinary(200000, 3), 32},
        {"zeros", Bytes(300000, 0), 128},
        {"random", BlockRandom(150000, 4), 128},
        {"1 MB of text", BlockText(1 << 20, 5), 64},
        {"1 MB mixed",
         [] {
             Bytes b = BlockText(400000, 6);
             Bytes r = BlockRandom(200000, 7);
             Bytes z(100000, 0xAA);
             Bytes y = BlockBinary(348576, 8);
             b.insert(b.end(), r.begin(), r.end());
             b.insert(b.end(), z.begin(), z.end());
             b.insert(b.end(), y.begin(), y.end());
             return b;
         }(),
         128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes packed = BlockPack(c.input, c.search);
        ASSERT_FALSE(packed.empty());
        Bytes back;
        ASSERT_EQ(BlockUnpack(packed, &back, c.input.size() + 16), int32_t(c.input.size()));
        EXPECT_TRUE(back == c.input);
        // Exactly the room it needs is enough; a byte less is not.
        if (!c.input.empty()) {
            EXPECT_EQ(BlockUnpack(packed, &back, c.input.size()), int32_t(c.input.size()));
            EXPECT_EQ(BlockUnpack(packed, &back, c.input.size() - 1), -1);
        }
    }
    // Text and zeros shrink well, random data barely grows.
    EXPECT_LT(BlockPack(BlockText(1 << 20, 5)).size(), size_t(1 << 20) / 3);
    EXPECT_LT(BlockPack(Bytes(300000, 0)).size(), size_t(1000));
    EXPECT_LE(BlockPack(BlockRandom(150000, 4)).size(), size_t(150000 + 3 * 5 + 1));
}

TEST(BlockCodec, IncompressibleBlocksAreStoredWithoutComplement) {
    const Bytes input = BlockRandom(1000, 9);
    const Bytes packed = BlockPack(input);
    ASSERT_EQ(packed.size(), input.size() + 3);
    EXPECT_EQ(packed[0], 0x05);  // last block, type 2, padding
    EXPECT_EQ(packed[1], 0xE8);  // 1000, low byte first
    EXPECT_EQ(packed[2], 0x03);
    EXPECT_EQ(0, std::memcmp(packed.data() + 3, input.data(), input.size()));
}

TEST(BlockCodec, DecodesHandBuiltBlocks) {
    // Two blocks: stored "Hi" (not last), then fixed codes "abab" + a copy of
    // 5 bytes from 2 back + "!" (last).
    BlockBits s;
    s.Put(0, 1);
    s.Put(2, 2);
    s.used = int(s.bytes.size()) * 8;  // pad
    s.bytes.insert(s.bytes.end(), {2, 0, 'H', 'i'});
    s.used = int(s.bytes.size()) * 8;
    s.Put(1, 1);
    s.Put(1, 2);
    for (char ch : std::string("ab"))
        s.Code(0x30 + uint32_t(uint8_t(ch)), 8);
    s.Code(257 + 2 - 256, 7);  // length 5 is symbol 259: 7-bit code 3
    s.Code(1, 5);              // distance 2 is code 1
    s.Code(0x30 + '!', 8);
    s.Code(0, 7);  // end of block
    Bytes back;
    ASSERT_EQ(BlockUnpack(s.bytes, &back, 64), 10);
    EXPECT_EQ(std::string(back.begin(), back.end()), "Hiabababa!");
}

TEST(BlockCodec, BadStreamsFail) {
    auto fixedHeader = [](BlockBits* s) {
        s->Put(1, 1);
        s->Put(1, 2);
    };
    BlockBits distanceTooFar;  // a copy before the output's start
    fixedHeader(&distanceTooFar);
    distanceTooFar.Code(0x30 + 'a', 8);
    distanceTooFar.Code(1, 7);  // length 3
    distanceTooFar.Code(1, 5);  // distance 2
    distanceTooFar.Code(0, 7);
    BlockBits badType;
    badType.Put(1, 1);
    badType.Put(3, 2);
    BlockBits storedPastEnd;
    storedPastEnd.Put(1, 1);
    storedPastEnd.Put(2, 2);
    storedPastEnd.bytes.insert(storedPastEnd.bytes.end(), {10, 0, 'a', 'b'});
    BlockBits badDistanceSymbol;  // distance code 30
    fixedHeader(&badDistanceSymbol);
    badDistanceSymbol.Code(0x30 + 'a', 8);
    badDistanceSymbol.Code(1, 7);
    badDistanceSymbol.Code(30, 5);
    badDistanceSymbol.Code(0, 7);
    BlockBits overSubscribed;  // dynamic: every code-length length 1
    overSubscribed.Put(1, 1);
    overSubscribed.Put(0, 2);
    overSubscribed.Put(0, 5);
    overSubscribed.Put(0, 5);
    overSubscribed.Put(15, 4);
    for (int i = 0; i < 19; ++i)
        overSubscribed.Put(1, 3);
    BlockBits repeatFirst;  // dynamic: a repeat with nothing before it
    repeatFirst.Put(1, 1);
    repeatFirst.Put(0, 2);
    repeatFirst.Put(0, 5);
    repeatFirst.Put(0, 5);
    repeatFirst.Put(0, 4);  // four lengths: 16, 17, 18, 0
    for (int i = 0; i < 4; ++i)
        repeatFirst.Put(2, 3);
    repeatFirst.Code(0, 2);  // symbol 16 first
    repeatFirst.Put(0, 2);
    const struct {
        const char* what;
        Bytes stream;
    } cases[] = {
        {"nothing", {}},
        {"a distance before the start", distanceTooFar.bytes},
        {"block type 3", badType.bytes},
        {"a stored block longer than the input", storedPastEnd.bytes},
        {"distance code 30", badDistanceSymbol.bytes},
        {"an over-subscribed code", overSubscribed.bytes},
        {"a repeat of no length", repeatFirst.bytes},
        {"a fixed block without its end", {0x03}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes back;
        EXPECT_EQ(BlockUnpack(c.stream, &back, 64), -1);
    }

    // Every cut of a real stream fails cleanly (or, cut after its last code,
    // still decodes in full).
    const Bytes input = BlockText(20000, 11);
    const Bytes packed = BlockPack(input);
    for (size_t cut = 0; cut < packed.size(); cut += 1 + cut / 7) {
        const Bytes part(packed.begin(), packed.begin() + long(cut));
        Bytes back;
        const int32_t n = BlockUnpack(part, &back, input.size());
        EXPECT_TRUE(n == -1 || (n == int32_t(input.size()) && back == input)) << cut;
    }
}

TEST(BlockCodec, TooSmallDestinationFails) {
    const Bytes input = BlockRandom(5000, 12);
    Bytes out(100);
    EXPECT_EQ(QoBlockCompressMemory(out.data(), 100, input.data(), 5000, 128), kQoBlockWriteFailed);
}

TEST(BlockCodec, ShortMatchesStayNear) {
    // "QZX" at 0, again at 5000 (too far for a 3-byte match) and at 5100.
    Bytes input = BlockRandom(6000, 13);
    for (uint8_t& b : input)
        b = uint8_t('a' + b % 20);  // no 'Q', 'Z' or 'X' in the filler
    for (size_t at : {0u, 5000u, 5100u}) {
        input[at] = 'Q';
        input[at + 1] = 'Z';
        input[at + 2] = 'X';
    }
    auto stream = std::make_unique<QoBlockStream>();
    auto block = std::make_unique<QoBlockBlock>();
    Bytes out(10000);
    QoBlockMemory writer{out.data(), out.data() + out.size()};
    QoBlockMemory reader{input.data(), input.data() + input.size()};
    QoBlockStreamInit(stream.get(), 256, QoBlockMemoryWrite, &writer);
    ASSERT_EQ(QoBlockCompressBlock(stream.get(), block.get(), &reader, QoBlockMemoryRead), 0);
    bool near = false;
    for (int32_t i = 0; i < block->tokenCount; ++i) {
        if (!(block->tokens[i] & 0x8000))
            continue;
        const int length = (block->tokens[i] & 0xFF) + 3;
        const int distance = block->tokens[++i] + 1;
        EXPECT_FALSE(length == 3 && distance > 4095) << distance;
        near |= length == 3 && distance == 100;
    }
    EXPECT_TRUE(near);
}

}  // namespace
