// Node evaluation over the node writer's layouts, blocks and keyed
// animations of the other byte order, and evaluation without heap memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "davade/anim/qoanim.h"
#include "davade/anim/tests/animwriter.h"
#include "davade/pc/qoreport.h"
#include "tools/testsupport/qo_counting_new.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

using anim_test::Fields;
using anim_test::KeyedComp;
using anim_test::KeyedWriter;
using anim_test::NodeChan;
using anim_test::NodeWriter;

class AnimSwapTest : public ::testing::Test {
protected:
    // Warnings are silenced because many cases here are meant to be refused. The end-pose global
    // is set to 0 so that a value left by another test cannot change the evaluated results;
    // TearDown does not restore it.
    void SetUp() override {
        QoSetWarningsOff(1);
        g_qoAnimEndPose = 0;
    }
    void TearDown() override { QoSetWarningsOff(0); }
};

// Copying the bytes keeps the exact pattern and avoids reading an integer through a float pointer.
float AnimSwapBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Builds a channel of three groups of four samples, each sample being its group's base plus a
// fraction, then scaled and biased. The fractions are thirds of 4095 for type 7 and of 63 for type
// 6, and the callers choose the next base as the previous one plus that maximum. With base 1000,
// scale 0.5 and bias 3, sample 0 is 1000 x 0.5 + 3 = 503, and t = 1.5 averages 2365 and 3730 to
// give 1526.75.
NodeChan AnimSwapCoded(uint16_t type, std::vector<uint32_t> base, float scale, float bias) {
    NodeChan c;
    c.type = type;
    c.base = std::move(base);
    c.frac = type == 7 ? std::vector<std::array<uint16_t, 4>>(3, {0, 1365, 2730, 4095})
                       : std::vector<std::array<uint16_t, 4>>(3, {0, 21, 42, 63});
    c.scale = scale;
    c.bias = bias;
    return c;
}
NodeChan AnimSwapFloats(float from) {
    NodeChan c;
    c.type = 11;
    // Three groups of four samples, where sample i is from + i, so a value at time t in the
    // animation below is simply from + t.
    for (int i = 0; i < 12; ++i)
        c.floats.push_back(from + float(i));
    return c;
}
NodeChan AnimSwapIndexed(uint16_t type, uint8_t first, uint8_t second) {
    NodeChan c;
    c.type = type;
    // Only sample 1 differs within the four, so t = 1.5 shows whether the byte of sample 1 was
    // picked; the bytes are indices into the writer's entries.
    c.bytes = {first, second, first, first};
    return c;
}
// Constants carry no sample data, so the walk must step over them without advancing through the
// data.
NodeChan AnimSwapConst(uint16_t type) {
    NodeChan c;
    c.type = type;
    return c;
}

// Three nodes of five channels mixing every data type with constants; eight
// samples over eight frames, so that t is the sample position.
NodeWriter AnimSwapNodes(uint8_t flags = 0) {
    NodeWriter w;
    w.samples = 8;
    w.length = 8;
    w.flags = flags;
    // This scale and bias apply to the constants of types 16 and up, which take entry (type - 16):
    // type 16 gives 100 x 2 + 1 = 201 and type 17 gives 200 x 2 + 1 = 401. The coded channels
    // carry their own scale and bias.
    w.scale = 2.0f;
    w.bias = 1.0f;
    // The entries are read in two ways. Type 8 takes one as a signed 16-bit number, so 0xFFFF is
    // -1; type 10 joins two neighbours into the bits of a float, the first being the high half.
    w.entries = {100, 200, 0x4000, 0x3F80, 0xFFFF, 7};
    w.nodes = {
        {AnimSwapCoded(7, {1000, 5095, 5095}, 0.5f, 3.0f), AnimSwapIndexed(8, 0, 1),
         AnimSwapCoded(6, {10, 73, 73}, 2.0f, -1.0f), AnimSwapFloats(0.0f), AnimSwapConst(16)},
        {AnimSwapIndexed(10, 2, 3), AnimSwapCoded(6, {20, 83, 83}, 1.0f, 0.0f), AnimSwapConst(14),
         AnimSwapCoded(7, {0, 4095, 4095}, 1.0f, 10.0f), AnimSwapFloats(10.0f)},
        {AnimSwapFloats(20.0f), AnimSwapConst(15), AnimSwapIndexed(8, 4, 4),
         AnimSwapCoded(7, {100, 4195, 4195}, 2.0f, 0.0f), AnimSwapConst(17)},
    };
    w.nodeFlags = {1, 8, 9};
    return w;
}

}  // namespace

TEST_F(AnimSwapTest, NodeSkipAndChannelWalkAgreeOnEveryType) {
    std::vector<uint8_t> a = AnimSwapNodes().Build();
    // Byte 2 joins entries 0x4000 and 0x3F80, and byte 3 joins 0x3F80 and 0xFFFF.
    const float raw10 = AnimSwapBits(0x40003F80u), raw10Low = AnimSwapBits(0x3F80FFFFu);
    // {node, channel, value at t = 0, value at t = 1.5 (sample 1, halfway)}.
    struct Row {
        int32_t node, channel;
        float at0, at15;
    } rows[] = {
        {0, 0, 503.0f, 1526.75f},  // type 7, its own record
        {0, 1, 100.0f, 200.0f},    // type 8: the entry of the sample's byte, no interpolation
        {0, 2, 19.0f, 82.0f},      // type 6 after a type 8: the second record
        {0, 3, 0.0f, 1.5f},        // type 11
        {0, 4, 201.0f, 201.0f},    // constant: entry 0 x scale + bias
        {1, 0, raw10, raw10Low},   // type 10: entries b and b + 1 as raw bits
        {1, 1, 20.0f, 51.5f},      // node 0's records skipped, its type-8 filler too
        {1, 2, 0.0f, 0.0f},        // type 14
        {1, 3, 10.0f, 2057.5f},    // type 7
        {1, 4, 10.0f, 11.5f},      // type 11 past all of node 0's data
        {2, 0, 20.0f, 21.5f},     {2, 1, 1.0f, 1.0f},  // type 15
        {2, 2, -1.0f, -1.0f},                          // type 8: a signed entry
        {2, 3, 200.0f, 4295.0f},  {2, 4, 401.0f, 401.0f},
    };
    // Each node is evaluated from the start of the data, so a wrong skip over an earlier node or
    // channel shows up as a wrong value in a later row.
    for (const Row& r : rows) {
        // -99 marks a slot as unwritten; none of the expected values equals it.
        float out[5] = {-99, -99, -99, -99, -99};
        QoAnimEvalPose(a.data(), 0.0f, out, 5, r.node, nullptr);
        EXPECT_NEAR(out[r.channel], r.at0, 0.01f) << r.node << " " << r.channel;
        QoAnimEvalPose(a.data(), 1.5f, out, 5, r.node, nullptr);
        EXPECT_NEAR(out[r.channel], r.at15, 0.01f) << r.node << " " << r.channel;
        // Alone in a channel list: the walk over the unlisted channels still
        // advances the data and records.
        float one[5] = {-99, -99, -99, -99, -99};
        // A channel list ends with -1.
        const int16_t list[] = {int16_t(r.channel), -1};
        QoAnimEvalPose(a.data(), 1.5f, one, 5, r.node, list);
        EXPECT_NEAR(one[r.channel], r.at15, 0.01f) << r.node << " " << r.channel;
        // Exactly the listed channel may be written, and it keeps its own index in the output
        // rather than moving to slot 0.
        for (int32_t c = 0; c < 5; ++c)
            EXPECT_EQ(one[c] == -99.0f, c != r.channel) << r.node << " " << c;
    }

    // The low half's top bit stays a bit of the pattern.
    float out[5];
    // Were the low entry 0xFFFF sign-extended before being joined to the high half, the pattern
    // would become all ones. The bits are compared because that result would be a NaN.
    QoAnimEvalPose(a.data(), 1.5f, out, 5, 1, nullptr);
    uint32_t bits;
    std::memcpy(&bits, &out[0], 4);
    EXPECT_EQ(bits, 0x3F80FFFFu);

    // Step flags: the byte after the type table, or the type word's top bit;
    // with the top-bit form a type outside the data types is a value.
    NodeWriter stepped = AnimSwapNodes();
    // Stepping holds sample 1, so this float channel gives 1.0 at t = 1.5 instead of 1.5.
    stepped.nodes[0][3].step = true;
    std::vector<uint8_t> s = stepped.Build();
    EXPECT_FLOAT_EQ(QoAnimEvalChannel(s.data(), 1.5f, 0, 3), 1.0f);
    NodeWriter inCode = AnimSwapNodes(kQoAnimEvalStepInCode);
    inCode.nodes[0][3].type |= 0x8000;
    // In this form types 12 and 40 are taken as the value itself, put through the constant scale
    // and bias: 12 x 2 + 1 = 25 and 40 x 2 + 1 = 81.
    inCode.nodes[1][2].type = 12;
    inCode.nodes[2][4].type = 40;
    std::vector<uint8_t> c = inCode.Build();
    EXPECT_FLOAT_EQ(QoAnimEvalChannel(c.data(), 1.5f, 0, 3), 1.0f);
    EXPECT_FLOAT_EQ(QoAnimEvalChannel(c.data(), 1.5f, 1, 2), 25.0f);
    EXPECT_FLOAT_EQ(QoAnimEvalChannel(c.data(), 1.5f, 2, 4), 81.0f);
    // This channel comes after the type-12 value, so it also proves that such a value uses up no
    // data in the walk.
    EXPECT_NEAR(QoAnimEvalChannel(c.data(), 1.5f, 2, 3), 4295.0f, 0.01f);
    // Raw constants: the 32-bit area after the first entries.
    NodeWriter rawConsts = AnimSwapNodes(kQoAnimEvalRawConsts);
    // These patterns are 1.5 and 3.0, read by types 16 and 17 without scale or bias. Type 8 still
    // reads the 16-bit entries, hence the 100 below.
    rawConsts.rawConsts = {0x3FC00000u, 0x40400000u};
    std::vector<uint8_t> r = rawConsts.Build();
    EXPECT_FLOAT_EQ(QoAnimEvalChannel(r.data(), 0.0f, 0, 4), 1.5f);
    EXPECT_FLOAT_EQ(QoAnimEvalChannel(r.data(), 0.0f, 2, 4), 3.0f);
    EXPECT_FLOAT_EQ(QoAnimEvalChannel(r.data(), 0.0f, 0, 1), 100.0f);
}

namespace {

// A built block together with the record of where its fields lie. Swapping to the other byte order
// needs that record, since the width of a field cannot be told from the bytes.
struct AnimSwapBlock {
    std::vector<uint8_t> bytes;
    Fields fields;
};

NodeWriter AnimSwapPartWriter(float from, uint8_t flags = 0) {
    NodeWriter w = AnimSwapNodes(flags);
    // Only the float channel of node 0 changes between parts. That is enough to tell which part of
    // a block was evaluated: at t = 1.5 a part built from 30 gives 31.5 there.
    w.nodes[0][3] = AnimSwapFloats(from);
    w.rawConsts = {0x3FC00000u, 0x40400000u};
    return w;
}

AnimSwapBlock AnimSwapPart(float from, uint8_t flags = 0) {
    AnimSwapBlock b;
    b.bytes = AnimSwapPartWriter(from, flags).Build(&b.fields);
    return b;
}

AnimSwapBlock AnimSwapSingle(uint8_t flags) { return AnimSwapPart(0.0f, flags); }

AnimSwapBlock AnimSwapChain(uint8_t version) {
    // The members differ in their flags, so each has to be swapped by its own header and not by
    // that of the first member.
    AnimSwapBlock p0 = AnimSwapPart(0.0f), p1 = AnimSwapPart(30.0f, kQoAnimEvalStepInCode),
                  p2 = AnimSwapPart(60.0f, kQoAnimEvalRawConsts);
    AnimSwapBlock b;
    // The field records must be in the same order as the byte vectors, because they are combined
    // into one record for the whole block.
    std::vector<Fields> parts = {p0.fields, p1.fields, p2.fields};
    b.bytes = anim_test::ChainBlock({p0.bytes, p1.bytes, p2.bytes}, version, &parts, &b.fields);
    return b;
}

AnimSwapBlock AnimSwapTable(uint8_t version) {
    AnimSwapBlock p0 = AnimSwapPart(0.0f), p1 = AnimSwapPart(30.0f), p2 = AnimSwapPart(60.0f),
                  n0 = AnimSwapPart(90.0f);
    AnimSwapBlock b;
    // The order is the first animation, then the sub-animations, then the nested one, matching the
    // arguments of the builder.
    std::vector<Fields> parts = {p0.fields, p1.fields, p2.fields, n0.fields};
    b.bytes = anim_test::TableBlock(p0.bytes, {p1.bytes, p2.bytes}, {n0.bytes}, 3, version, &parts,
                                    &b.fields);
    return b;
}

// Every node's channels of each sub-animation (and of the nested animation
// of a table block) at two times.
std::vector<float> AnimSwapValues(const uint8_t* block) {
    // Call this only on a relocated block of the native byte order. Each animation adds 3 times x
    // 3 nodes x 5 channels = 45 floats, in a fixed order, so two results can be compared directly.
    std::vector<float> v;
    std::vector<const void*> anims;
    for (int32_t n = 0; n < 4; ++n) {
        const void* sub = QoAnimGetSub(block, n);
        // Past the last member a chain returns null, while a table returns the block itself. Both
        // end the walk, but index 0 is the block itself by right.
        if (!sub || (n > 0 && sub == block))
            break;
        anims.push_back(sub);
    }
    const uint32_t nested = QoAnimLoad<uint32_t>(block + 64);
    // Only versions from 0x38 are treated as having a nested table here. Its first record starts 8
    // bytes in, and the animation offset at byte 24 of that record counts from the start of the
    // nested table, not from the block.
    if (block[0] >= 0x38 && nested)
        anims.push_back(block + nested + QoAnimLoad<uint32_t>(block + nested + 8 + 24));
    for (const void* a : anims)
        for (float t : {0.0f, 1.5f, 6.25f})
            for (int32_t node = 0; node < 3; ++node) {
                float out[5] = {};
                QoAnimEvalPose(a, t, out, 5, node, nullptr);
                v.insert(v.end(), out, out + 5);
            }
    return v;
}

}  // namespace

TEST_F(AnimSwapTest, BlocksOfTheOtherByteOrderSwapWhole) {
    struct Row {
        const char* what;
        AnimSwapBlock block;
        size_t subs;
    } rows[] = {
        {"single", AnimSwapSingle(0), 1},
        {"single, step bits in the types", AnimSwapSingle(kQoAnimEvalStepInCode), 1},
        {"single, raw constants", AnimSwapSingle(kQoAnimEvalRawConsts), 1},
        {"chain", AnimSwapChain(0x36), 3},
        {"odd chain", AnimSwapChain(0x37), 3},
        {"table with a nested animation", AnimSwapTable(0x38), 4},
        {"later table version", AnimSwapTable(0x3A), 4},
    };
    for (Row& r : rows) {
        // Relocation works in place, so each path gets its own copy of the built bytes.
        std::vector<uint8_t> native = r.block.bytes;
        ASSERT_TRUE(QoAnimRelocate(native.data(), native.data(), 0, native.size())) << r.what;
        const std::vector<float> want = AnimSwapValues(native.data());
        // Guards the comparison below against an empty or shortened walk: a table block must give
        // 4 x 45 = 180 values, the fourth set coming from the nested animation.
        EXPECT_EQ(want.size(), r.subs * 45) << r.what;

        std::vector<uint8_t> other = r.block.bytes;
        anim_test::ToOtherOrder(other, r.block.fields);
        // If the conversion had changed nothing, the rest of the case would prove nothing.
        ASSERT_NE(other, r.block.bytes) << r.what;
        ASSERT_TRUE(QoAnimRelocate(other.data(), other.data(), 1, other.size())) << r.what;
        // The bytes must match as well as the values, so that fields which evaluation never reads
        // are covered too.
        EXPECT_EQ(other, native) << r.what;
        EXPECT_EQ(AnimSwapValues(other.data()), want) << r.what;
        // The same by the swap alone, then relocation of this byte order.
        std::vector<uint8_t> alone = r.block.bytes;
        anim_test::ToOtherOrder(alone, r.block.fields);
        ASSERT_TRUE(QoAnimSwapEndian(alone.data(), alone.size())) << r.what;
        // Swapping is not a toggle: a block already in the native order is refused and not turned
        // back.
        EXPECT_FALSE(QoAnimSwapEndian(alone.data(), alone.size())) << r.what;  // now this order
        ASSERT_TRUE(QoAnimRelocate(alone.data(), alone.data(), 0, alone.size())) << r.what;
        EXPECT_EQ(alone, native) << r.what;
    }

    // The first header's offsets stored from a block base ahead of it.
    AnimSwapBlock t = AnimSwapTable(0x38);
    // The 32 filler bytes stand ahead of the animation, so offsets counted from the file and from
    // the animation differ by 32.
    std::vector<uint8_t> file(32, 0xEE);
    for (size_t f = 36; f <= 64; f += 4) {
        uint32_t v = QoAnimLoad<uint32_t>(t.bytes.data() + f);
        // Zero means that the part is absent, so it must stay zero and not become an offset of 32.
        v += v ? 32 : 0;
        std::memcpy(t.bytes.data() + f, &v, 4);
    }
    // The shift has to come before the conversion, while the offsets are still readable as native
    // integers.
    anim_test::ToOtherOrder(t.bytes, t.fields);
    file.insert(file.end(), t.bytes.begin(), t.bytes.end());
    uint8_t* at = file.data() + 32;
    // The base is the start of the file, but the size counts from the animation. After rebasing,
    // the result must equal a block that was built without the shift.
    ASSERT_TRUE(QoAnimRelocate(at, file.data(), 1, t.bytes.size()));
    std::vector<uint8_t> native = AnimSwapTable(0x38).bytes;
    ASSERT_TRUE(QoAnimRelocate(native.data(), native.data(), 0, native.size()));
    EXPECT_TRUE(std::equal(native.begin(), native.end(), at));
}

namespace {

// Stores the value in the other byte order, so the library sees v after its own swap. A plain
// store would test some unrelated number.
void AnimSwapPut32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    v = __builtin_bswap32(v);
    std::memcpy(b.data() + at, &v, 4);
}
void AnimSwapPut16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    v = __builtin_bswap16(v);
    std::memcpy(b.data() + at, &v, 2);
}

}  // namespace

TEST_F(AnimSwapTest, SwapRefusesRegionsOutsideBeforeTouchingThem) {
    AnimSwapBlock tb = AnimSwapTable(0x38), cb = AnimSwapChain(0x36);
    // The offsets are read from the native bytes now, because the conversion below makes them
    // unreadable as plain integers.
    const uint32_t tab = QoAnimLoad<uint32_t>(tb.bytes.data() + 60);
    const uint32_t nt = QoAnimLoad<uint32_t>(tb.bytes.data() + 64);
    const uint32_t second = QoAnimLoad<uint32_t>(cb.bytes.data() + 60);
    // Offset of the 16-bit type words. The row that writes at codes + 2 * 4 turns the fifth word,
    // node 0's constant, into a type 11, which would need sample data in the groups.
    const uint32_t codes = QoAnimLoad<uint32_t>(tb.bytes.data() + 44);
    std::vector<uint8_t> table = tb.bytes, chain = cb.bytes;
    anim_test::ToOtherOrder(table, tb.fields);
    anim_test::ToOtherOrder(chain, cb.fields);
    struct Row {
        const char* what;
        bool isTable;
        std::function<void(std::vector<uint8_t>&)> spoil;
        bool touched;  // refused after the first animation was swapped
    } rows[] = {
        {"loaded size cut into the first animation", true, [](auto& b) { b.resize(200); }, false},
        {"recorded size past the block", true, [](auto& b) { AnimSwapPut32(b, 24, 0x100000); },
         false},
        {"key data offset outside", true, [](auto& b) { AnimSwapPut32(b, 48, 0xFFFF); }, false},
        {"type table outside", true, [](auto& b) { AnimSwapPut16(b, 4, 5000); }, false},
        {"more samples than groups", true, [](auto& b) { AnimSwapPut16(b, 6, 4000); }, false},
        {"groups wider than the stride", true, [](auto& b) { AnimSwapPut16(b, 8, 4); }, false},
        {"a data type the stride has no room for", true,
         [&](auto& b) { AnimSwapPut16(b, codes + 2 * 4, 11); }, false},
        {"table outside", true, [](auto& b) { AnimSwapPut32(b, 60, uint32_t(b.size())); }, true},
        {"negative count", true, [&](auto& b) { AnimSwapPut16(b, tab, 0x8000); }, true},
        {"count past the entries", true, [&](auto& b) { AnimSwapPut16(b, tab, 0x7FFF); }, true},
        {"entry outside", true, [&](auto& b) { AnimSwapPut32(b, tab + 12, 0xFFFFFF); }, true},
        {"entry inside the first header", true, [&](auto& b) { AnimSwapPut32(b, tab + 12, 4); },
         true},
        {"nested records outside", true, [&](auto& b) { AnimSwapPut16(b, nt + 2, 200); }, true},
        {"nested items outside", true, [&](auto& b) { AnimSwapPut32(b, nt + 8 + 20, 0xFFFFF0); },
         true},
        {"nested values outside", true,
         [&](auto& b) {
             AnimSwapPut16(b, nt + 8 + 14, 60000);
             AnimSwapPut32(b, nt + 8 + 28, 8);
         },
         true},
        {"nested animation inside its table", true,
         [&](auto& b) { AnimSwapPut32(b, nt + 8 + 24, 4); }, true},
        {"chain link backwards", false, [](auto& b) { AnimSwapPut32(b, 60, 8); }, true},
        {"chain link past the end", false,
         [](auto& b) { AnimSwapPut32(b, 60, uint32_t(b.size())); }, true},
        {"second member's tag", false, [&](auto& b) { b[second] = 0; }, true},
        {"second member's recorded size", false,
         [&](auto& b) { AnimSwapPut32(b, second + 24, 0x100000); }, true},
    };
    for (const Row& r : rows) {
        // Each row starts from a fresh copy and spoils one thing, so a refusal can be traced to
        // that change.
        std::vector<uint8_t> b = r.isTable ? table : chain;
        r.spoil(b);
        const std::vector<uint8_t> before = b;
        EXPECT_FALSE(QoAnimRelocate(b.data(), b.data(), 1, b.size())) << r.what;
        // The first animation is checked in full before it is swapped, so a refusal there must
        // leave the block byte for byte as it was. Later refusals can leave it partly swapped, and
        // the caller must then discard it.
        if (!r.touched) {
            EXPECT_EQ(b, before) << r.what;
        }
        // Uses the saved bytes because b may be partly swapped by now. The swap alone has to
        // refuse these blocks too, without help from the relocation that follows it.
        std::vector<uint8_t> again = before;
        EXPECT_FALSE(QoAnimSwapEndian(again.data(), again.size())) << r.what;
    }
    // A native block is not of the other byte order; a chain with only its
    // offsets swapped cannot say which words are.
    std::vector<uint8_t> native = cb.bytes;
    EXPECT_FALSE(QoAnimSwapEndian(native.data(), native.size()));
    EXPECT_FALSE(QoAnimRelocate(native.data(), native.data(), 1, native.size()));
    // Both refusals of a native block have to leave it unchanged.
    EXPECT_EQ(native, cb.bytes);
}

TEST_F(AnimSwapTest, TableEntriesNamingOneAnimationSwapItOnce) {
    AnimSwapBlock tb = AnimSwapTable(0x38);
    std::vector<uint8_t> native = tb.bytes;
    const uint32_t tab = QoAnimLoad<uint32_t>(native.data() + 60);
    const uint32_t sub = QoAnimLoad<uint32_t>(native.data() + tab + 12);
    // The array holds entry 0 at tab + 8, entry 1 at tab + 12 and entry 2 at tab + 16. A walk that
    // swapped once per entry would swap the shared animation twice and so return it to the wrong
    // order.
    std::memcpy(native.data() + tab + 16, &sub, 4);  // entries {0, sub, sub}
    std::vector<uint8_t> other = native;
    // The field record still fits, since only the value of an entry was changed and not the
    // layout.
    anim_test::ToOtherOrder(other, tb.fields);
    ASSERT_TRUE(QoAnimRelocate(native.data(), native.data(), 0, native.size()));
    ASSERT_TRUE(QoAnimRelocate(other.data(), other.data(), 1, other.size()));
    EXPECT_EQ(AnimSwapValues(other.data()), AnimSwapValues(native.data()));
    EXPECT_EQ(QoAnimGetSub(other.data(), 2), other.data() + sub);
    // The former second sub-animation is no longer named by an entry, so the check compares the
    // values and the start of the shared animation, not the whole block.
    EXPECT_TRUE(std::equal(native.begin() + sub, native.begin() + sub + 72, other.begin() + sub));
}

// Found by the fuzz target: a table block of the other byte order whose
// empty sub-animation table names an array. The table is swapped with the
// rest, and the array it names lies inside the block, where the block's size
// ends.
TEST_F(AnimSwapTest, EmptyTableOfTheOtherByteOrderKeepsItsArrayInside) {
    std::ifstream in(std::string(QO_TEST_FIXTURES) + "/anim_table_empty_far_array_other_order.bin",
                     std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened gives an empty vector, and this stops the test there with a
    // clear failure.
    ASSERT_EQ(b.size(), 576u);
    ASSERT_TRUE(QoAnimRelocate(b.data(), b.data(), 1, b.size()));
    EXPECT_EQ(QoAnimGetDataSize(b.data()), 164u);
    // With an empty table, index 1 is already beyond it, which gives the block itself.
    EXPECT_EQ(QoAnimGetSub(b.data(), 1), b.data());
}

namespace {

// Keyed channels of every kind over 70 frames: kinds 1 and 3 in floats,
// kinds 2, 5 and 6 quantised; every key flat, so that halfway between two
// keys is their mean.
KeyedWriter AnimSwapKeyed() {
    KeyedWriter w;
    // Masks cover blocks of 32 frames, so 70 frames need three blocks, and keys at 33 and 65 fall
    // on the first frame of the second and third.
    w.frames = 70;
    w.components = 3;
    KeyedComp k1{1, 0.0f, {{1, 0, 0}, {11, 10, 0}, {40, 4, 0}}};
    KeyedComp k2{2, 0.0f, {{1, 2, 0}, {21, 10, 0}, {41, -6, 0}}, 0.5f, 0.5f};
    KeyedComp k3{3, 0.0f, {{5, 2, 0}, {50, 9, 0}}};
    KeyedComp k4{4, 0.0f, {{3, 0, 0}, {35, 0, 0}}};
    KeyedComp k5{5, 0.0f, {{1, 100, 0}, {33, 116, 0}, {65, 100, 0}}, 1.0f, 0.25f, 100.0f};
    // The frames are one more than a multiple of the step 8: 1, 9 and 49 are 0, 1 and 6 steps.
    KeyedComp k6{6, 0.0f, {{1, 1, 0}, {9, 3, 0}, {49, 5, 0}}, 1.0f, 1.0f, 0.0f, 8.0f};
    // Slots are numbered node by node, three to a node: slot 6 is the constant 2.5, and slots 7
    // and 8 use k2 and k5 again, so they must match slots 1 and 4.
    w.channels = {{k1, k2, k3}, {k4, k5, k6}, {KeyedComp{0, 2.5f, {}}, k2, k5}};
    w.nodeFlags = {1, 2, 3};
    return w;
}

}  // namespace

TEST_F(AnimSwapTest, KeyedKindsInBothByteOrders) {
    Fields fields;
    const std::vector<uint8_t> native = AnimSwapKeyed().Build(&fields);
    std::vector<uint8_t> other = native;
    anim_test::ToOtherOrder(other, fields);
    // The other byte order sits in a block after 12 bytes.
    std::vector<uint8_t> block(12, 0xAB);
    block.insert(block.end(), other.begin(), other.end());
    // The offset is passed in the other byte order as well, as it would be read from the same
    // data. The fix-up works in place and returns a pointer into the block, so the block must
    // outlive it.
    void* fixed = QoAnimKeyedFixUp(__builtin_bswap32(12), block.data(), block.size());
    ASSERT_EQ(fixed, block.data() + 12);
    EXPECT_TRUE(std::equal(native.begin(), native.end(), block.begin() + 12));
    // An offset of zero yields null, not the start of the block.
    EXPECT_EQ(QoAnimKeyedFixUp(0, block.data(), block.size()), nullptr);

    // {time, slot, value}.
    struct Row {
        float time;
        int32_t slot;
        float want;
    } rows[] = {
        {6.0f, 0, 5.0f},    // kind 1 halfway
        {1.0f, 1, 2.0f},    // kind 2 on its first key
        {11.0f, 1, 6.0f},   // kind 2 halfway
        {21.0f, 1, 10.0f},  // kind 2 on a key
        {60.0f, 1, -6.0f},  // kind 2 after its last key: that key held (zero span)
        {20.0f, 2, 2.0f},   // kind 3 between keys: the last one
        {3.0f, 3, 1.0f},    // kind 4 bit
        {4.0f, 3, 0.0f},    {17.0f, 4, 108.0f},  // kind 5 halfway, with its bias
        {33.0f, 4, 116.0f},                      // kind 5 at the first frame of the second block
        {49.0f, 4, 108.0f}, {5.0f, 5, 2.0f},     // kind 6: frames of byte x 8
        {29.0f, 5, 4.0f},   {9.0f, 5, 3.0f},    {12.0f, 6, 2.5f},  // constant slot
        {11.0f, 7, 6.0f},   {33.0f, 8, 116.0f},
    };
    for (const Row& r : rows) {
        QoAnimKeyPos p;
        // One position serves both copies, which shows that the fixed-up animation has the same
        // blocks and masks as the native one.
        QoAnimTimeToKey(native.data(), r.time, &p);
        EXPECT_NEAR(QoAnimChannelEval(native.data(), r.slot, &p), r.want, 1e-3f)
            << r.time << " " << r.slot;
        EXPECT_NEAR(QoAnimChannelEval(fixed, r.slot, &p), r.want, 1e-3f) << r.time << " " << r.slot;
    }

    // Kind 6 with two keys on one scaled frame takes one frame as the span.
    KeyedWriter same;
    // With a step of 4, frames 1 and 2 both fall on step 0, so the stored span is zero and would
    // divide by zero. Taking it as one frame makes t = 1.5 the midpoint of 0 and 4.
    same.frames = 10;
    same.channels = {{KeyedComp{6, 0.0f, {{1, 0, 0}, {2, 4, 0}}, 1.0f, 1.0f, 0.0f, 4.0f}}};
    std::vector<uint8_t> s = same.Build();
    QoAnimKeyPos p;
    QoAnimTimeToKey(s.data(), 1.5f, &p);
    EXPECT_NEAR(QoAnimChannelEval(s.data(), 0, &p), 2.0f, 1e-4f);
}

TEST_F(AnimSwapTest, KeyedFixUpRefusesWhatFallsOutside) {
    Fields fields;
    const std::vector<uint8_t> native = AnimSwapKeyed().Build(&fields);
    std::vector<uint8_t> other = native;
    anim_test::ToOtherOrder(other, fields);
    // The header is read through the native copy because the words of the other copy are swapped;
    // the lambdas use it for offsets only.
    const QoAnimKeyedHeader* h = reinterpret_cast<const QoAnimKeyedHeader*>(native.data());
    // A slot word of an animated channel holds the offset of its record, counted from the start of
    // the animation. Words 0 and 12 of the record lead to its masks and keys.
    const uint32_t rec = QoAnimLoad<uint32_t>(native.data() + h->slotsOfs + 4);  // slot 1: kind 2
    struct Row {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    } rows[] = {
        {"block shorter than the animation", [](auto& b) { b.resize(b.size() - 8); }},
        {"recorded size past the block", [](auto& b) { AnimSwapPut16(b, 10, 0x7FFF); }},
        {"no nodes", [](auto& b) { AnimSwapPut16(b, 4, 0); }},
        {"no blocks", [](auto& b) { AnimSwapPut16(b, 8, 0); }},
        {"slots outside", [](auto& b) { AnimSwapPut32(b, 12, uint32_t(b.size()) - 8); }},
        {"slots in the header", [](auto& b) { AnimSwapPut32(b, 12, 4); }},
        {"kinds outside", [](auto& b) { AnimSwapPut32(b, 16, uint32_t(b.size()) - 2); }},
        {"node flags outside", [](auto& b) { AnimSwapPut32(b, 20, uint32_t(b.size()) - 1); }},
        {"channel record outside", [&](auto& b) { AnimSwapPut32(b, h->slotsOfs + 4, 0xFFFF0); }},
        {"more blocks than masks", [](auto& b) { AnimSwapPut16(b, 8, 2000); }},
        {"keys outside", [&](auto& b) { AnimSwapPut32(b, rec + 12, 0x10000); }},
        {"masks outside", [&](auto& b) { AnimSwapPut32(b, rec, uint32_t(b.size()) - 4); }},
        {"a sampled tag", [](auto& b) { AnimSwapPut32(b, 0, kQoAnimTag | 0x36); }},
        {"frame count below one", [](auto& b) { AnimSwapPut32(b, 0, 0xBF800000u); }},
    };
    for (const Row& r : rows) {
        std::vector<uint8_t> b = other;
        r.spoil(b);
        const std::vector<uint8_t> before = b;
        std::vector<uint8_t> blk(4, 0);
        blk.insert(blk.end(), b.begin(), b.end());
        // The four bytes in front make the offset nonzero, as zero would be refused for a
        // different reason.
        EXPECT_EQ(QoAnimKeyedFixUp(__builtin_bswap32(4), blk.data(), blk.size()), nullptr)
            << r.what;
        // Unlike the sampled swap, a refused fix-up must leave the animation unchanged in each of
        // these cases, so all checks have to come before the first write.
        EXPECT_TRUE(std::equal(before.begin(), before.end(), blk.begin() + 4)) << r.what;
    }
    // Offset 8 leaves 22 of the 30 bytes, too few for the header, whose fields reach at least to
    // byte 24.
    std::vector<uint8_t> tiny(30, 0);
    EXPECT_EQ(QoAnimKeyedFixUp(__builtin_bswap32(8), tiny.data(), tiny.size()), nullptr);
    EXPECT_EQ(QoAnimKeyedFixUp(__builtin_bswap32(8), nullptr, 100), nullptr);
}

TEST_F(AnimSwapTest, EvaluationTakesNoHeapMemory) {
    const std::vector<uint8_t> sampled = AnimSwapNodes().Build();
    const std::vector<uint8_t> keyed = AnimSwapKeyed().Build();
    const QoAnimSceneKey keys[2] = {{1, 0.1f, 0, 1}, {11, 0.1f, 0, 3}};
    // The mask 0x401 has bits 0 and 10 set, matching the keys at frames 1 and 11; 0.1 is the
    // reciprocal of the ten frames between them.
    const QoAnimSceneChannel scene{0x401u, keys, 2, 0};
    const QoAnimSceneChannelSet set{20.0f, 0, 1};
    const int16_t list[] = {1, 3, -1};
    float out[5], sum = 0.0f;
    // Every vector has to be built before this count is taken, or its allocation would be charged
    // to the evaluation.
    const uint64_t before = QoCountingNewCount();
    // The range starts before the first frame and runs past the end of all three animations, so
    // the clamped paths are covered as well.
    for (float t = -1.0f; t < 80.0f; t += 0.75f) {
        for (int32_t node = 0; node < 3; ++node) {
            // Node 1 goes through the channel list and the others through the full walk. The list
            // contains channel 3, so out[3] is written on each pass.
            QoAnimEvalPose(sampled.data(), t, out, 5, node, node == 1 ? list : nullptr);
            sum += out[3];
        }
        QoAnimKeyPos p;
        QoAnimTimeToKey(keyed.data(), t, &p);
        for (int32_t slot = 0; slot < 9; ++slot)
            sum += QoAnimChannelEval(keyed.data(), slot, &p);
        QoAnimSetTimeToKey(&set, t, &p);
        sum += QoAnimSceneChannelEval(&scene, &p);
    }
    // Nothing between the two counts may allocate, including code added to the loop later.
    EXPECT_EQ(QoCountingNewCount() - before, 0u);
    // Using the sum keeps the evaluations from being optimised away, and a NaN or infinity from
    // any of them would show here.
    EXPECT_TRUE(std::isfinite(sum));
}
