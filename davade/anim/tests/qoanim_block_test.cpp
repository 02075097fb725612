#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "davade/anim/qoanim.h"
#include "davade/anim/tests/animwriter.h"
#include "davade/pc/qoreport.h"

using namespace anim_test;

namespace {

class AnimBlockTest : public ::testing::Test {
protected:
    void SetUp() override { QoSetWarningsOff(1); }
    void TearDown() override { QoSetWarningsOff(0); }
};

// A small sampled animation whose one float channel holds `v` at every
// sample, so each part of a block can be told apart.
std::vector<uint8_t> BlockPart(float v, uint16_t frames = 4) {
    AnimWriter w;
    w.frames = frames;
    w.span = frames;
    w.channelsPerNode = 1;
    Joint j;
    j.chans = {Floats(std::vector<float>(frames + 4u, v))};
    w.joints = {j};
    return w.Build();
}

float BlockValue(const void* anim) {
    float out = -1.0f;
    QoAnimEvalPose(anim, 1.0f, &out, 1, 0, nullptr);
    return out;
}

uint32_t& BlockWord(std::vector<uint8_t>& b, size_t at) {
    return *reinterpret_cast<uint32_t*>(b.data() + at);
}

}  // namespace

TEST_F(AnimBlockTest, ChainsWalkToTheirMembersAndEnd) {
    std::vector<uint8_t> b = ChainBlock({BlockPart(1), BlockPart(2), BlockPart(3)});
    ASSERT_TRUE(QoAnimRelocate(b.data(), b.data(), 0, b.size()));
    EXPECT_EQ(b[18], 1);
    EXPECT_EQ(QoAnimGetSub(b.data(), 0), b.data());
    EXPECT_EQ(QoAnimGetSub(b.data(), -3), b.data());
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(BlockValue(QoAnimGetSub(b.data(), i)), float(i + 1)) << i;
    EXPECT_EQ(QoAnimGetSub(b.data(), 3), nullptr);  // beyond the chain
    // The size ends at the last member's one node-flag byte, before the
    // writer's padding.
    EXPECT_EQ(QoAnimGetDataSize(b.data()), b.size() - 3);
    // Once only, and a second call still checks.
    EXPECT_TRUE(QoAnimRelocate(b.data(), b.data(), 0, b.size()));
    // Version 0x37 walks the same way (odd: checked, never rebased).
    std::vector<uint8_t> odd = ChainBlock({BlockPart(1), BlockPart(2)}, 0x37);
    EXPECT_TRUE(QoAnimRelocate(odd.data(), odd.data(), 0, odd.size()));
    EXPECT_EQ(odd[18], 0);
    EXPECT_FLOAT_EQ(BlockValue(QoAnimGetSub(odd.data(), 1)), 2.0f);
}

TEST_F(AnimBlockTest, TablesListTheirSubAnimationsAndNestedAnimations) {
    std::vector<uint8_t> b =
        TableBlock(BlockPart(1), {BlockPart(2), BlockPart(3)}, {BlockPart(7), BlockPart(8)}, 2);
    ASSERT_TRUE(QoAnimRelocate(b.data(), b.data(), 0, b.size()));
    EXPECT_EQ(QoAnimGetSub(b.data(), 0), b.data());
    EXPECT_FLOAT_EQ(BlockValue(QoAnimGetSub(b.data(), 1)), 2.0f);
    EXPECT_FLOAT_EQ(BlockValue(QoAnimGetSub(b.data(), 2)), 3.0f);
    EXPECT_EQ(QoAnimGetSub(b.data(), 3), b.data());  // beyond the table: itself
    // The nested table is present: the size ends at the last nested
    // animation's node flags (before the writer's padding).
    EXPECT_EQ(QoAnimGetDataSize(b.data()), b.size() - 3);
    // Without a nested table the size ends with the entries.
    std::vector<uint8_t> plain = TableBlock(BlockPart(1), {BlockPart(2)});
    ASSERT_TRUE(QoAnimRelocate(plain.data(), plain.data(), 0, plain.size()));
    EXPECT_EQ(QoAnimGetDataSize(plain.data()), plain.size());
}

TEST_F(AnimBlockTest, RebasesTheFirstHeaderFromTheBlockBase) {
    std::vector<uint8_t> t = TableBlock(BlockPart(1), {BlockPart(2)});
    std::vector<uint8_t> file(32, 0);
    // Stored offsets of the first header count from the file's start.
    for (size_t f = 36; f <= 60; f += 4)
        if (BlockWord(t, f))
            BlockWord(t, f) += 32;
    file.insert(file.end(), t.begin(), t.end());
    uint8_t* at = file.data() + 32;
    ASSERT_TRUE(QoAnimRelocate(at, file.data(), 0, t.size()));
    EXPECT_FLOAT_EQ(BlockValue(at), 1.0f);
    EXPECT_FLOAT_EQ(BlockValue(QoAnimGetSub(at, 1)), 2.0f);
    // Swapped offsets are swapped first (a single animation).
    std::vector<uint8_t> one = BlockPart(5);
    for (size_t f = 36; f <= 56; f += 4)
        BlockWord(one, f) = __builtin_bswap32(BlockWord(one, f));
    ASSERT_TRUE(QoAnimRelocate(one.data(), one.data(), 1, one.size()));
    EXPECT_FLOAT_EQ(BlockValue(one.data()), 5.0f);
}

TEST_F(AnimBlockTest, RefusesBlocksThatReachOutside) {
    const std::vector<uint8_t> chain = ChainBlock({BlockPart(1), BlockPart(2)});
    const std::vector<uint8_t> table = TableBlock(BlockPart(1), {BlockPart(2)}, {BlockPart(7)}, 1);
    const uint32_t second = BlockWord(const_cast<std::vector<uint8_t>&>(chain), 60);
    const uint32_t t = BlockWord(const_cast<std::vector<uint8_t>&>(table), 60);
    const uint32_t nt = BlockWord(const_cast<std::vector<uint8_t>&>(table), 64);
    struct Row {
        const char* what;
        bool isTable;
        std::function<void(std::vector<uint8_t>&)> spoil;
    } rows[] = {
        {"chain link past the end", false, [](auto& b) { BlockWord(b, 60) = uint32_t(b.size()); }},
        {"chain link inside the header", false, [](auto& b) { BlockWord(b, 60) = 8; }},
        {"second member's recorded size", false,
         [&](auto& b) { BlockWord(b, second + 24) = 0x100000; }},
        {"second member's tag", false, [&](auto& b) { b[second + 3] = 0; }},
        {"second member's key offset", false, [&](auto& b) { BlockWord(b, second + 48) = 0xFFFF; }},
        {"loaded size cut", false, [](auto& b) { b.resize(b.size() - 4); }},
        {"table outside", true, [](auto& b) { BlockWord(b, 60) = uint32_t(b.size()); }},
        {"negative count", true, [&](auto& b) { b[t + 1] = 0x80; }},
        {"count past the entries", true, [&](auto& b) { b[t] = 0x7F; }},
        {"empty table naming an array outside", true,
         [&](auto& b) {
             b[t] = b[t + 1] = 0;
             BlockWord(b, t + 4) = 0xFFFFFF;
         }},
        {"entry outside", true, [&](auto& b) { BlockWord(b, t + 12) = 0xFFFFFF; }},
        {"entry inside the first header", true, [&](auto& b) { BlockWord(b, t + 12) = 4; }},
        {"nested records outside", true, [&](auto& b) { b[nt + 2] = 200; }},
        {"nested items outside", true, [&](auto& b) { BlockWord(b, nt + 8 + 20) = 0xFFFFF0; }},
        {"nested animation outside", true,
         [&](auto& b) { BlockWord(b, nt + 8 + 24) = uint32_t(b.size()); }},
        {"nested animation inside its table", true,
         [&](auto& b) { BlockWord(b, nt + 8 + 24) = 4; }},
        {"nested offset in the header", true, [](auto& b) { BlockWord(b, 64) = 12; }},
    };
    for (const Row& r : rows) {
        std::vector<uint8_t> b = r.isTable ? table : chain;
        r.spoil(b);
        std::vector<uint8_t> before = b;
        EXPECT_FALSE(QoAnimRelocate(b.data(), b.data(), 0, b.size())) << r.what;
        EXPECT_EQ(b[18], 0) << r.what;
        EXPECT_TRUE(std::memcmp(b.data(), before.data(), kQoAnimHeaderSize) == 0) << r.what;
    }
    // Other-byte-order chains are refused (they are swapped whole first).
    std::vector<uint8_t> b = chain;
    EXPECT_FALSE(QoAnimRelocate(b.data(), b.data(), 1, b.size()));
}

TEST_F(AnimBlockTest, NestingIsBoundedAndReferencesAreBudgeted) {
    // A nested animation that is itself a table block with a nested table,
    // five deep.
    std::vector<uint8_t> inner = BlockPart(9);
    for (int d = 0; d < 5; ++d)
        inner = TableBlock(BlockPart(float(d)), {}, {inner});
    std::vector<uint8_t> deep = inner;
    EXPECT_FALSE(QoAnimRelocate(deep.data(), deep.data(), 0, deep.size()));
    std::vector<uint8_t> ok = BlockPart(9);
    for (int d = 0; d < 4; ++d)
        ok = TableBlock(BlockPart(float(d)), {}, {ok});
    EXPECT_TRUE(QoAnimRelocate(ok.data(), ok.data(), 0, ok.size()));
    // A table whose many entries all name one sub-animation exhausts the
    // walk's budget instead of its time.
    std::vector<uint8_t> t = TableBlock(BlockPart(1), {BlockPart(2)});
    const uint32_t tab = BlockWord(t, 60);
    const uint32_t sub = BlockWord(t, tab + 12);
    const int16_t many = 30000;
    uint32_t arr = uint32_t(t.size());
    std::memcpy(t.data() + tab, &many, 2);
    BlockWord(t, tab + 4) = arr;
    t.resize(t.size() + 4u * many);
    for (int i = 0; i < many; ++i)
        BlockWord(t, arr + 4u * i) = sub;
    EXPECT_FALSE(QoAnimRelocate(t.data(), t.data(), 0, t.size()));
}

TEST_F(AnimBlockTest, TaggedDataBlocksReadyTheAnimationAfterTheirTableWord) {
    const std::vector<uint8_t> part = BlockPart(5);
    // Word 0 the table offset, the animation from byte 4, then (with
    // `slots` >= 0) the table: its count and one slot naming the field at
    // `field` bytes from the block's end (the slot itself is the last word).
    auto tagged = [&](int32_t slots, int64_t field) {
        std::vector<uint8_t> b(4);
        b.insert(b.end(), part.begin(), part.end());
        while (b.size() % 4)
            b.push_back(0);
        if (slots < 0)
            return b;
        const uint32_t at = uint32_t(b.size());
        std::memcpy(b.data(), &at, 4);
        b.resize(b.size() + 8);
        std::memcpy(b.data() + at, &slots, 4);
        const int64_t slotAt = int64_t(b.size()) - 4;
        const int32_t self = int32_t(int64_t(b.size()) - field - slotAt);
        std::memcpy(b.data() + slotAt, &self, 4);
        return b;
    };
    const int64_t whole = int64_t(4 + (part.size() + 3) / 4 * 4 + 8);
    const struct {
        const char* what;
        int32_t slots;
        int64_t field;
        bool ready;
    } cases[] = {
        {"no table", -1, 0, true},
        {"an empty table", 0, 0, true},
        {"a slot naming the tag word", 1, whole - 4, true},
        {"a slot naming the last word", 1, 4, true},
        {"a slot naming a word across the end", 1, 3, false},
        {"a slot before the block", 1, whole + 4, false},
        {"more slots than the block holds", 2, 4, false},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> b = tagged(c.slots, c.field);
        void* anim = QoAnimRelocate(b.data(), b.size());
        EXPECT_EQ(anim, c.ready ? b.data() + 4 : nullptr) << c.what;
        if (anim) {
            EXPECT_FLOAT_EQ(BlockValue(anim), 5.0f) << c.what;
        }
    }
    // Version byte 7 is a tag like any other; a refused animation is no block.
    std::vector<uint8_t> seven = tagged(-1, 0);
    seven[4] = 7;
    EXPECT_EQ(QoAnimRelocate(seven.data(), seven.size()), seven.data() + 4);
    std::vector<uint8_t> cut = tagged(-1, 0);
    EXPECT_EQ(QoAnimRelocate(cut.data(), 40), nullptr);
    // Untagged blocks go to the old-format converter, which knows none; a
    // null block or size is null.
    std::vector<uint8_t> old = tagged(-1, 0);
    old[6] = 'X';
    EXPECT_EQ(QoAnimRelocate(old.data(), old.size()), nullptr);
    EXPECT_EQ(QoAnimRelocate(old.data(), 6), nullptr);
    EXPECT_EQ(QoAnimRelocate(nullptr, 64), nullptr);
    EXPECT_EQ(QoAnimRelocate(old.data(), size_t(0)), nullptr);
}
