/*
 * Exercises an LZ decoder from the bit reader up to the driver that hands out output in pieces.
 * Input bytes pass through a 32-bit buffer that must be filled by a start call before bits are
 * taken, and distance codes are then resolved through a lookup table and a tree. All decoding
 * state lives in the stream, including the failed flag and error text by which corrupt data is
 * reported. The compressor's side is covered by the put-bits start and a dictionary of nodes found
 * through hash chains. Small stand-alone decode steps take the place of real decoding, so the
 * driver's pieces and failures can be checked alone.
 */
#include "davade/qocore/qolzstream.h"

#include "davade/pc/qoreport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_lzStreamWarnings;
// The hook is a plain function, so the lines go to a global. Each is copied into a string and does
// not depend on the caller's buffer afterwards.
void CaptureLzStreamWarning(const char* line) { g_lzStreamWarnings.emplace_back(line); }

struct LzTest : ::testing::Test {
    void SetUp() override {
        g_lzStreamWarnings.clear();
        QoSetWarningHook(CaptureLzStreamWarning);
        stream = std::make_unique<QoLzStream>();
        QoLzStreamInit(stream.get());
    }
    void TearDown() override {
        // The hook and the enabled switch outlive the fixture, so both are put back here; one test
        // leaves decoding switched off.
        QoSetWarningHook(nullptr);
        QoLzSetEnabled(1);
    }
    // The stream keeps only a pointer, so the bytes are copied into the fixture, where they
    // outlive a braced argument. The bit buffer is not filled here: call QoLzDecodeStart or
    // QoLzInitGetBits before taking bits.
    void Feed(const std::vector<uint8_t>& bytes) {
        input = bytes;
        stream->input = input.data();
        stream->inputLeft = int32_t(input.size());
    }

    std::unique_ptr<QoLzStream> stream;
    std::vector<uint8_t> input;
};

TEST_F(LzTest, BitsComeMostSignificantFirstThenZerosPastTheEnd) {
    Feed({0x12, 0x34, 0x56, 0x78, 0x9A});
    QoLzDecodeStart(stream.get());
    EXPECT_EQ(stream->bitBuffer, 0x12345678u);
    EXPECT_EQ(stream->blockLeft, 0);
    EXPECT_EQ(QoLzGetBits(stream.get(), 0), 0u);  // consumes nothing
    EXPECT_EQ(stream->bitBuffer, 0x12345678u);
    EXPECT_EQ(QoLzGetBits(stream.get(), 4), 0x1u);
    EXPECT_EQ(QoLzGetBits(stream.get(), 12), 0x234u);
    EXPECT_EQ(QoLzGetBits(stream.get(), 8), 0x56u);
    EXPECT_EQ(stream->inputLeft, 0);
    // 24 of the 40 bits are used by now. The last 16, 0x789A, stand at the top of the buffer and
    // zeros fill the rest.
    EXPECT_EQ(QoLzGetBits(stream.get(), 32), 0x789A0000u);
    EXPECT_EQ(QoLzGetBits(stream.get(), 32), 0u);
    // 88 bits were taken from 40, yet the input pointer stops at the end.
    EXPECT_EQ(stream->input, input.data() + input.size());
}

TEST_F(LzTest, OddBitCountsAcrossBytes) {
    Feed({0xB5, 0x6C, 0xF0, 0x0F, 0xAA, 0x55});
    QoLzInitGetBits(stream.get());
    // 1011 0101 0110 1100 1111 0000 ...
    EXPECT_EQ(QoLzGetBits(stream.get(), 3), 0b101u);
    EXPECT_EQ(QoLzGetBits(stream.get(), 5), 0b10101u);
    EXPECT_EQ(QoLzGetBits(stream.get(), 7), 0b0110110u);
    // Crosses a byte boundary: the last bit of 0x6C, then all eight of 0xF0.
    EXPECT_EQ(QoLzGetBits(stream.get(), 9), 0b011110000u);
    EXPECT_EQ(QoLzGetBits(stream.get(), 16), 0x0FAAu);
    EXPECT_EQ(QoLzGetBits(stream.get(), 8), 0x55u);
}

TEST_F(LzTest, BytesAreBoundedByWhatIsLeft) {
    Feed({7, 8});
    EXPECT_EQ(QoLzReadByte(stream.get()), 7);
    EXPECT_EQ(QoLzReadByte(stream.get()), 8);
    // Past the end the value is 0, the same as a real zero byte, and the pointer does not move.
    EXPECT_EQ(QoLzReadByte(stream.get()), 0);
    EXPECT_EQ(stream->input, input.data() + 2);

    uint8_t out[2] = {};
    stream->output = out;
    // outputEnd is one past the last byte, so two writes fit. The third is dropped, sets failed
    // and leaves the output pointer where it was.
    stream->outputEnd = out + 2;
    QoLzWriteByte(stream.get(), 1);
    QoLzWriteByte(stream.get(), 2);
    EXPECT_EQ(stream->failed, 0);
    QoLzWriteByte(stream.get(), 3);
    EXPECT_EQ(stream->failed, 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(stream->output, out + 2);
}

TEST_F(LzTest, ReadBlockCopiesWhatIsAvailable) {
    Feed({1, 2, 3, 4, 5});
    // copyLeft is the limit here, not the five input bytes: requests for 2, 8 and 8 bytes yield 2,
    // 1 and 0, and copyTotal adds up to 3.
    stream->copyLeft = 3;
    uint8_t dest[8] = {};
    EXPECT_EQ(QoLzReadBlock(stream.get(), dest, 2), 2);
    EXPECT_EQ(QoLzReadBlock(stream.get(), dest + 2, 8), 1);
    EXPECT_EQ(QoLzReadBlock(stream.get(), dest + 3, 8), 0);
    EXPECT_EQ(stream->copyTotal, 3);
    EXPECT_EQ(stream->copyLeft, 0);
    EXPECT_EQ(dest[2], 3);
    EXPECT_EQ(dest[3], 0);
    EXPECT_EQ(stream->input, input.data() + 3);
}

TEST(QoLz, LittleEndianWords) {
    const uint8_t bytes[] = {0x34, 0x12, 0xAB, 0xCD};
    EXPECT_EQ(QoLzReadLE(bytes, 2), 0x1234u);
    EXPECT_EQ(QoLzReadLE(bytes, 4), 0xCDAB1234u);
    EXPECT_EQ(QoLzReadLE(bytes, 0), 0u);
    // Only n bytes are read: a one-byte buffer is enough for n = 1.
    const uint8_t one[] = {0x5A};
    EXPECT_EQ(QoLzReadLE(one, 1), 0x5Au);

    // The 0xEE filler shows how far the write goes: three bytes store 44 33 22, the top byte 0x11
    // is dropped and out[3] stays.
    uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(QoLzWriteLE(out, 0x11223344, 3), out);
    EXPECT_EQ(out[0], 0x44);
    EXPECT_EQ(out[2], 0x22);
    EXPECT_EQ(out[3], 0xEE);
}

// Distance-class tables in which class j has a code of length lengths[j];
// the table entries are filled so that the top 8 bits select the class, with
// classes of longer codes hanging below tree node 20.
struct PositionTables {
    uint8_t lengths[kQoLzLengthCodeCount] = {};
    uint16_t table[kQoLzPositionTableSize] = {};
    uint16_t left[kQoLzTreeLinks] = {};
    uint16_t right[kQoLzTreeLinks] = {};

    // The stream gets bare pointers, so the tables must outlive every decode that uses them.
    void Attach(QoLzStream* s) {
        s->positionLengths = lengths;
        s->positionTable = table;
        s->left = left;
        s->right = right;
    }
};

TEST_F(LzTest, DecodePositionThroughTableAndTree) {
    PositionTables t;
    // 00xxxxxx class 0 (2 bits), 01xxxxxx class 1 (2 bits), 10xxxxxx class 5
    // (2 bits), 11xxxxxx node 20: bit 23 0 -> class 3, 1 -> class 13 (9 bits).
    t.lengths[0] = t.lengths[1] = t.lengths[5] = 2;
    // Nine bits are the eight that index the table plus one that picks a side below node 20.
    t.lengths[3] = t.lengths[13] = 9;
    // A 2-bit code leaves six of the eight index bits free, so each one fills 64 neighbouring
    // entries.
    for (int i = 0; i < 256; ++i)
        t.table[i] = i < 64 ? 0 : i < 128 ? 1 : i < 192 ? 5 : 20;
    t.left[20] = 3;
    t.right[20] = 13;
    t.Attach(stream.get());

    // 00 | 01 | 10 + 4 extra bits 1011 | 110000000 + 2 extra bits 11 |
    // 111111111 + 12 extra bits 000000000001
    Feed({0b00011010, 0b11110000, 0b00011111, 0b11111100, 0b00000000, 0b01000000});
    // The codes and extra bits take 42 of the 48 bits, more than the buffer holds at once, so
    // decoding also runs across refills.
    QoLzDecodeStart(stream.get());
    EXPECT_EQ(QoLzDecodePosition(stream.get()), 0u);
    EXPECT_EQ(QoLzDecodePosition(stream.get()), 1u);
    // A class j above 1 stands for 2^(j-1) plus j-1 extra bits. Class 5 gives 16 + 11 = 27, class
    // 3 gives 4 + 3 = 7 and class 13 gives 4096 + 1 = 4097.
    EXPECT_EQ(QoLzDecodePosition(stream.get()), 16u + 0b1011u);
    EXPECT_EQ(QoLzDecodePosition(stream.get()), 4u + 0b11u);
    EXPECT_EQ(QoLzDecodePosition(stream.get()), 4096u + 1u);
    EXPECT_EQ(stream->failed, 0);
}

TEST_F(LzTest, CorruptDistanceTreesAreFaultsNotHangs) {
    PositionTables t;
    for (uint16_t& e : t.table)
        e = 20;
    t.left[20] = t.right[20] = 20;  // a loop
    t.Attach(stream.get());
    Feed({0xFF, 0xFF, 0xFF, 0xFF});
    QoLzDecodeStart(stream.get());
    // 0 is also a valid result, that of class 0, so only the failed flag tells a fault from a
    // distance.
    EXPECT_EQ(QoLzDecodePosition(stream.get()), 0u);
    EXPECT_EQ(stream->failed, 1);
    EXPECT_STREQ(stream->error, "bad distance code");
    EXPECT_EQ(g_lzStreamWarnings.size(), 1u);

    // The flag is still 1 from the loop, so a fresh stream is needed for the next check to mean
    // anything.
    QoLzStreamInit(stream.get());
    for (uint16_t& e : t.table)
        e = 5000;  // beyond the links
    t.Attach(stream.get());
    EXPECT_EQ(QoLzDecodePosition(stream.get()), 0u);
    EXPECT_EQ(stream->failed, 1);

    QoLzStreamInit(stream.get());
    // With the tables gone the pointers are null, and decoding has to report a fault instead of
    // reading through them.
    EXPECT_EQ(QoLzResetTables(stream.get()), 0);
    EXPECT_EQ(QoLzDecodePosition(stream.get()), 0u);
    EXPECT_EQ(stream->failed, 1);
}

TEST_F(LzTest, ResetTablesClearsAllEight) {
    PositionTables t;
    t.Attach(stream.get());
    // Attach sets four of the eight pointers and these arrays supply the other four, so each one
    // starts non-null. Only their addresses matter. The arrays are on the stack, so the reset may
    // drop the pointers but not free them.
    uint8_t bytes[4];
    uint16_t words[4];
    stream->literalLengths = bytes;
    stream->literalTable = stream->literalCodes = stream->positionCodes = words;
    EXPECT_EQ(QoLzResetTables(stream.get()), 0);
    EXPECT_EQ(stream->literalLengths, nullptr);
    EXPECT_EQ(stream->literalTable, nullptr);
    EXPECT_EQ(stream->positionLengths, nullptr);
    EXPECT_EQ(stream->positionTable, nullptr);
    EXPECT_EQ(stream->left, nullptr);
    EXPECT_EQ(stream->right, nullptr);
    EXPECT_EQ(stream->literalCodes, nullptr);
    EXPECT_EQ(stream->positionCodes, nullptr);
}

TEST_F(LzTest, PutBitsStartsWithAFreshByte) {
    // Leftover values, so that the reset shows. A fresh byte is empty with all 8 bits still to
    // fill.
    stream->heldBits = 3;
    stream->heldByte = 0x77;
    QoLzInitPutBits(stream.get());
    EXPECT_EQ(stream->heldBits, 8);
    EXPECT_EQ(stream->heldByte, 0u);
}

// ---------------------------------------------------------------------------
// Dictionary

TEST(QoLz, FreshDictionaryHasNoChildren) {
    auto d = std::make_unique<QoLzDictionary>();
    // make_unique would hand over zeroed memory, so the filler makes sure the initialisation sets
    // what it relies on.
    std::memset(d.get(), 0xA5, sizeof *d);
    QoLzInitDictionary(d.get());
    EXPECT_EQ(d->freeNode, 1);
    EXPECT_EQ(d->level[kQoLzRootBase], 1);
    EXPECT_EQ(d->level[kQoLzNodeCount - 1], 1);
    // The free nodes are chained through next: freeNode is 1, 1 leads to 2, and the 0 at the
    // window's last node ends the chain. 0 also means no child, so it is never a usable node.
    EXPECT_EQ(d->next[1], 2);
    EXPECT_EQ(d->next[kQoLzWindowSize - 1], 0);
    EXPECT_EQ(d->next[kQoLzNextCount - 1], 0);
    for (int q : {1, 100, kQoLzWindowSize - 1, kQoLzRootBase, kQoLzNodeCount - 1})
        for (int c : {0, int('a'), 255})
            EXPECT_EQ(QoLzFindChild(d.get(), q, c), 0) << q << " " << c;
}

TEST(QoLz, MadeChildrenAreFoundByTheirParentAndByte) {
    auto d = std::make_unique<QoLzDictionary>();
    QoLzInitDictionary(d.get());
    const int root = kQoLzRootBase + 'a';
    QoLzMakeChild(d.get(), root, 'b', 9000);
    QoLzMakeChild(d.get(), root, 'c', 9001);
    // Same hash chain as (root, 'b'): node root - 16 through byte 'c'.
    QoLzMakeChild(d.get(), root - 16, 'c', 9002);
    // 9002 stands ahead of 9000 in the shared chain, so this lookup must compare the parent and
    // step past it.
    EXPECT_EQ(QoLzFindChild(d.get(), root, 'b'), 9000);
    EXPECT_EQ(QoLzFindChild(d.get(), root, 'c'), 9001);
    EXPECT_EQ(QoLzFindChild(d.get(), root - 16, 'c'), 9002);
    EXPECT_EQ(QoLzFindChild(d.get(), root, 'd'), 0);
    // Only this node's own children count: 9000 and 9001, not 9002, which hangs below root - 16.
    EXPECT_EQ(d->childCount[root], 2);
    EXPECT_EQ(d->parent[9002], root - 16);
    EXPECT_EQ(d->prev[9000], 9002);  // linked ahead of 9000 in the chain
    // Out-of-range nodes are refused.
    EXPECT_EQ(QoLzFindChild(d.get(), kQoLzNodeCount, 0), 0);
    QoLzMakeChild(d.get(), -1, 0, 5);
    QoLzMakeChild(d.get(), 1, 256, 5);
    // Would be -1 or 1 if either refused call had gone through.
    EXPECT_EQ(d->parent[5], 0);
}

// ---------------------------------------------------------------------------
// Driver

// A decode step that fills the window with a running count taken from the
// stream's bits, so the driver's piece handling is visible.
int g_steps = 0;
bool CountingStep(QoLzStream* s, int32_t count) {
    ++g_steps;
    for (int32_t i = 0; i < count; ++i)
        s->window[i] = uint8_t(QoLzGetBits(s, 8) + i);
    return true;
}

bool FailingStep(QoLzStream* s, int32_t) {
    QoLzFatal(s, "Bad table");
    return false;
}

// Fails without a message, so the driver itself has to mark the stream as failed.
bool SilentlyFailingStep(QoLzStream*, int32_t) { return false; }

TEST_F(LzTest, DecodeRunsInPiecesOf8K) {
    stream->decodeStep = CountingStep;
    stream->blockLeft = 5;
    stream->matchLeft = 9;
    // All zeros, so the bits add nothing and each output byte is just its index within the piece,
    // modulo 256.
    const std::vector<uint8_t> packed(20000, 0);
    std::vector<uint8_t> out(20000, 0xEE);
    g_steps = 0;
    EXPECT_EQ(QoLzDecode(stream.get(), packed.data(), out.data(), int32_t(packed.size()), 20000),
              20000);
    // 20000 = 8192 + 8192 + 3616, hence two full pieces and a shorter one.
    EXPECT_EQ(g_steps, 3);
    EXPECT_EQ(stream->matchLeft, 0);  // cleared before the first piece
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[8191], uint8_t(8191));
    EXPECT_EQ(out[8192], 0);  // the second piece starts its own count
    // Index 3615 of the third piece, which is 31 modulo 256.
    EXPECT_EQ(out[19999], uint8_t(19999 - 16384));

    g_steps = 0;
    EXPECT_EQ(QoLzDecode(stream.get(), packed.data(), out.data(), 1, 100), 100);
    EXPECT_EQ(g_steps, 1);
    // With no output wanted the step is not called, so the counter stays at 1.
    EXPECT_EQ(QoLzDecode(stream.get(), packed.data(), out.data(), 1, 0), 0);
    EXPECT_EQ(g_steps, 1);
}

TEST_F(LzTest, DecodeOfTruncatedInputReadsZeros) {
    stream->decodeStep = CountingStep;
    const uint8_t packed[] = {5, 5};
    std::vector<uint8_t> out(6);
    EXPECT_EQ(QoLzDecode(stream.get(), packed, out.data(), 2, 6), 6);
    // The two input bytes give 5 + 0 and 5 + 1; after them the bits are zero and only the index is
    // left, 2 to 5.
    EXPECT_EQ(out, (std::vector<uint8_t>{5, 6, 2, 3, 4, 5}));
}

TEST_F(LzTest, DecodeSwitchedOffProducesNothing) {
    stream->decodeStep = CountingStep;
    // Returns the setting it replaces, here the default 1.
    EXPECT_EQ(QoLzSetEnabled(0), 1);
    uint8_t out[4] = {};
    g_steps = 0;
    // Switched off is not a fault: the result is 0, where corrupt data gives -1. Nothing is
    // decoded, so one array can serve as input and output.
    EXPECT_EQ(QoLzDecode(stream.get(), out, out, 4, 4), 0);
    EXPECT_EQ(g_steps, 0);
    EXPECT_EQ(QoLzGetEnabled(), 0);
}

TEST_F(LzTest, CorruptDataFailsTheDecodeInsteadOfEndingTheProcess) {
    std::vector<uint8_t> out(100);
    const uint8_t packed[4] = {};
    stream->decodeStep = FailingStep;
    EXPECT_EQ(QoLzDecode(stream.get(), packed, out.data(), 4, 100), -1);
    EXPECT_STREQ(stream->error, "Bad table");
    EXPECT_EQ(g_lzStreamWarnings.size(), 1u);

    stream->decodeStep = SilentlyFailingStep;
    EXPECT_EQ(QoLzDecode(stream.get(), packed, out.data(), 4, 100), -1);
    // Set although the step never touched the stream.
    EXPECT_EQ(stream->failed, 1);

    // A missing step or a null output fails the call with -1, just as corrupt data does.
    stream->decodeStep = nullptr;
    EXPECT_EQ(QoLzDecode(stream.get(), packed, out.data(), 4, 100), -1);
    stream->decodeStep = CountingStep;
    EXPECT_EQ(QoLzDecode(stream.get(), packed, nullptr, 4, 100), -1);
    // A later good decode on the same stream succeeds again.
    EXPECT_EQ(QoLzDecode(stream.get(), packed, out.data(), 4, 100), 100);
    // Each decode starts with a clean flag, so the stream needs no new QoLzStreamInit after a
    // failure.
    EXPECT_EQ(stream->failed, 0);
}

}  // namespace
