#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "davade/anim/qoanim.h"
#include "davade/anim/qoskeleton.h"
#include "davade/anim/tests/animwriter.h"
#include "davade/pc/qoreport.h"

using namespace anim_test;

namespace {

class AnimDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        QoSetWarningsOff(1);
        g_qoAnimEndPose = 0;
        QoAnimDefaultPoseResetForTests();
    }
    void TearDown() override {
        QoSetWarningsOff(0);
        QoAnimDefaultPoseResetForTests();
    }
};

// Two groups of code-6 data: base 10 with fractions {0, 21, 42, 63} towards
// base 73, then base 73 towards 136.
std::vector<uint8_t> Code6Groups(uint32_t stride) {
    std::vector<uint8_t> d(stride * 3, 0);
    auto word = [](uint32_t base, std::array<uint32_t, 4> q) {
        uint32_t w = base;
        for (int k = 0; k < 4; ++k)
            w |= q[k] << (8 + 6 * k);
        return w;
    };
    uint32_t w0 = word(10, {0, 21, 42, 63}), w1 = word(73, {63, 0, 0, 0}),
             w2 = word(136, {0, 0, 0, 0});
    std::memcpy(d.data(), &w0, 4);
    std::memcpy(d.data() + stride, &w1, 4);
    std::memcpy(d.data() + 2 * stride, &w2, 4);
    return d;
}

}  // namespace

TEST_F(AnimDataTest, Code6UnpacksBaseAndSixBitFractions) {
    std::vector<uint8_t> d = Code6Groups(4);
    QoAnimDecoderEntry e{2.0f, 1.0f};
    QoAnimGroupRef ref{d.data(), 4, 2};
    // Sample k = 10 + q/63 x 63 = 10 + q; then x 2 + 1.
    struct Case {
        int32_t key;
        float fraction, want;
    } cases[] = {
        {0, 0.0f, 21.0f},
        {1, 0.0f, 63.0f},
        {2, 0.5f, (10 + 52.5f) * 2 + 1},
        {3, 0.0f, 147.0f},                          // sample 3 is 73
        {3, 0.5f, ((73.0f + 136.0f) / 2) * 2 + 1},  // next group's sample 0 is 136
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(QoAnimDecodeCode6(ref, c.key, c.fraction, &e), c.want) << c.key;
    float a, b;
    QoAnimDecodeCode6Pair(ref, 3, &e, &a, &b);
    EXPECT_FLOAT_EQ(a, 147.0f);
    EXPECT_FLOAT_EQ(b, 273.0f);
    // Without a group after the next one, the next sample 0 is that group's base.
    QoAnimGroupRef last{d.data(), 4, 1};
    QoAnimDecodeCode6Pair(last, 3, &e, &a, &b);
    EXPECT_FLOAT_EQ(b, 147.0f);
}

TEST_F(AnimDataTest, Code7SplitsTheFourthFractionOverTheTopNibbles) {
    // s3 = 0xABC: nibble C in w1, B in w2, A in w3.
    uint16_t g[8] = {
        100, uint16_t(0x0FFF | 0xC000), uint16_t(2047 | 0xB000), uint16_t(0 | 0xA000), 4195, 0, 0,
        0};
    QoAnimGroupRef ref{reinterpret_cast<uint8_t*>(g), 8, 1};
    QoAnimDecoderEntry e{1.0f, 0.0f};
    EXPECT_FLOAT_EQ(QoAnimDecodeCode7(ref, 0, 0.0f, &e), 100.0f + 4095.0f / 4095.0f * 4095.0f);
    EXPECT_FLOAT_EQ(QoAnimDecodeCode7(ref, 1, 0.0f, &e), 100.0f + 2047.0f);
    EXPECT_FLOAT_EQ(QoAnimDecodeCode7(ref, 2, 0.0f, &e), 100.0f);
    EXPECT_FLOAT_EQ(QoAnimDecodeCode7(ref, 3, 0.0f, &e), 100.0f + float(0xABC));
    float a, b;
    QoAnimDecodeCode7Pair(ref, 1, &e, &a, &b);
    EXPECT_FLOAT_EQ(a, 2147.0f);
    EXPECT_FLOAT_EQ(b, 100.0f);
}

namespace {

AnimWriter CheckedWriter() {
    AnimWriter w;
    w.frames = 8;
    w.span = 8;
    w.consts = {5, 7};
    Joint j;
    j.mask = kQoAnimMaskRot;
    j.chans = {Const(14),
               Const(15),
               Const(16),  // translation (unanimated)
               Floats({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
               Const(17),
               Const(14),
               Const(15),
               Const(15),
               Const(15)};
    Chan c7;
    c7.code = 7;
    c7.base = {1, 2, 3, 4};
    c7.frac = {{{0, 0, 0, 0}}, {{0, 0, 0, 0}}, {{0, 0, 0, 0}}, {{0, 0, 0, 0}}};
    j.chans[5] = c7;
    w.joints = {j};
    return w;
}

}  // namespace

TEST_F(AnimDataTest, CheckAcceptsWellFormedAndRefusesWhatFallsOutside) {
    std::vector<uint8_t> good = CheckedWriter().Build();
    ASSERT_TRUE(QoAnimCheck(good.data(), good.size()));
    auto header = [](std::vector<uint8_t>& b) { return reinterpret_cast<QoAnimHeader*>(b.data()); };
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> spoil;
    } cases[] = {
        {"truncated", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
        {"no joints", [&](std::vector<uint8_t>& b) { header(b)->jointCount = 0; }},
        {"too many joints", [&](std::vector<uint8_t>& b) { header(b)->jointCount = 500; }},
        {"no frames", [&](std::vector<uint8_t>& b) { header(b)->frameCount = 0; }},
        {"more frames than keys", [&](std::vector<uint8_t>& b) { header(b)->frameCount = 40; }},
        {"stride too small", [&](std::vector<uint8_t>& b) { header(b)->blockStride = 16; }},
        {"decoder outside",
         [&](std::vector<uint8_t>& b) { header(b)->decoderOfs = header(b)->totalSize - 4; }},
        {"constant outside",
         [&](std::vector<uint8_t>& b) {
             uint16_t code = 0x7000;
             std::memcpy(b.data() + header(b)->codesOfs + 2 * 4, &code, 2);
         }},
        {"float table code",
         [&](std::vector<uint8_t>& b) { header(b)->flags = kQoAnimFlagFloatConsts; }},
        {"masks outside",
         [&](std::vector<uint8_t>& b) { header(b)->maskOfs = header(b)->totalSize; }},
        {"codes outside",
         [&](std::vector<uint8_t>& b) { header(b)->codesOfs = header(b)->totalSize - 2; }},
        {"not sampled", [&](std::vector<uint8_t>& b) { header(b)->tag = 0x3F800000; }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = good;
        c.spoil(b);
        EXPECT_FALSE(QoAnimCheck(b.data(), b.size())) << c.name;
    }
    EXPECT_FALSE(QoAnimCheck(good.data(), 40));
}

TEST_F(AnimDataTest, KeyedTimeToKeyAndChannelEval) {
    KeyedWriter w;
    w.frames = 70;
    w.components = 3;
    KeyedComp hermite{1, 0.0f, {{1, 0, 0}, {11, 10, 0}, {40, 4, 0}}};
    KeyedComp step{3, 0.0f, {{5, 2, 0}, {50, 9, 0}}};
    KeyedComp bits{4, 0.0f, {{3, 0, 0}, {35, 0, 0}}};
    w.channels = {{hermite, step, bits}, {KeyedComp{0, 2.5f, {}}, step, step}};
    std::vector<uint8_t> a = w.Build();
    ASSERT_GT(QoAnimRelocateOld(a.data(), a.size()), 0);
    EXPECT_EQ(QoAnimChannelCount(a.data()), 2);
    EXPECT_EQ(QoAnimChannelComponents(a.data()), 3);

    QoAnimKeyPos p;
    QoAnimTimeToKey(a.data(), 100.0f, &p);  // past the end: frames - 0.01
    EXPECT_FLOAT_EQ(p.time, 69.99f);
    EXPECT_EQ(p.block, 2);
    QoAnimTimeToKey(a.data(), -3.0f, &p);
    EXPECT_FLOAT_EQ(p.time, 1.0f);

    struct Case {
        float time;
        int32_t slot;
        float want;
    } cases[] = {
        {1.0f, 0, 0.0f},  {11.0f, 0, 10.0f}, {6.0f, 0, 5.0f},  // Hermite with flat ends: midpoint
        {4.0f, 1, 2.0f},   // before the first step key: clamped to the first key
        {20.0f, 1, 2.0f},  // a frame without a key: the last key before it
        {33.0f, 1, 2.0f},  // a block without a key up to the frame: previous block's last
        {60.0f, 1, 9.0f}, {3.0f, 2, 1.0f},   {4.0f, 2, 0.0f},
        {35.0f, 2, 1.0f}, {9.0f, 3, 2.5f},  // constant slot
        {9.0f, 99, 0.0f},                   // no such slot
    };
    for (const Case& c : cases) {
        QoAnimTimeToKey(a.data(), c.time, &p);
        EXPECT_NEAR(QoAnimChannelEval(a.data(), c.slot, &p), c.want, 1e-4f)
            << c.time << " " << c.slot;
    }

    // One frame: the first key at any time.
    KeyedWriter one;
    one.channels = {{KeyedComp{3, 0.0f, {{1, 7, 0}}}}};
    std::vector<uint8_t> b = one.Build();
    QoAnimTimeToKey(b.data(), 50.0f, &p);
    EXPECT_FLOAT_EQ(QoAnimChannelEval(b.data(), 0, &p), 7.0f);
    EXPECT_FLOAT_EQ(QoAnimGetNumFrames(b.data()), 1.0f);

    // Hostile offsets read nothing outside the animation.
    std::vector<uint8_t> bad = a;
    uint32_t far = 0x7FFFFFF0;
    std::memcpy(bad.data() + reinterpret_cast<QoAnimKeyedHeader*>(bad.data())->slotsOfs, &far, 4);
    QoAnimTimeToKey(bad.data(), 11.0f, &p);
    EXPECT_EQ(QoAnimChannelEval(bad.data(), 0, &p), 0.0f);
    reinterpret_cast<QoAnimKeyedHeader*>(bad.data())->size = 30;
    EXPECT_EQ(QoAnimRelocateOld(bad.data(), bad.size()), 0);
    EXPECT_EQ(QoAnimRelocateOld(a.data(), 20), 0);
}

TEST_F(AnimDataTest, NumFramesOfBothKinds) {
    AnimWriter w;
    w.start = 3;
    w.span = 10;
    w.joints = {Joint{0, {Const(14), Const(14), Const(14), Const(14), Const(14), Const(14)}}};
    w.flags = kQoAnimFlagSharedScale;
    std::vector<uint8_t> a = w.Build();
    EXPECT_FLOAT_EQ(QoAnimGetNumFrames(a.data()), 13.0f);
    reinterpret_cast<QoAnimHeader*>(a.data())->explicitFrames = 21;
    EXPECT_FLOAT_EQ(QoAnimGetNumFrames(a.data()), 21.0f);
    EXPECT_FLOAT_EQ(QoAnimGetNumFrames(nullptr), 0.0f);
}

namespace {

// A node-evaluator animation: two nodes of four channels each, node-major
// type words, one step-flag byte per channel.
struct EvalAnim {
    std::vector<uint8_t> bytes;
    QoAnimHeader* H() { return reinterpret_cast<QoAnimHeader*>(bytes.data()); }
};

EvalAnim BuildEvalAnim(uint16_t types0[4], uint16_t types1[4], uint8_t steps1[4]) {
    EvalAnim a;
    std::vector<uint8_t>& b = a.bytes;
    b.resize(kQoAnimHeaderSize, 0);
    auto put = [&b](const void* p, size_t n) {
        b.insert(b.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    };
    QoAnimHeader h{};
    h.tag = kQoAnimTag | 0x30;
    h.jointCount = 2;
    h.channelsPerNode = 4;
    h.frameCount = 5;
    h.timeSpan = 5;
    h.firstEntries = 1;
    h.scale = 2.0f;
    h.bias = 1.0f;
    h.constOfs = uint32_t(b.size());
    uint16_t table[4] = {0xFFFF, 0x4000, 0x3F80, 3};  // entry 0 ahead, then constants
    put(table, 8);
    h.codesOfs = uint32_t(b.size());
    put(types0, 8);
    put(types1, 8);
    uint8_t steps0[4] = {};
    put(steps0, 4);
    put(steps1, 4);
    h.decoderOfs = uint32_t(b.size());
    float recs[4][2] = {{1, 0}, {1, 0}, {0.5f, 100}, {1, 0}};
    put(recs, sizeof recs);
    h.keyOfs = uint32_t(b.size());
    // Node 0 data is skipped by the node walk's table.
    static constexpr uint8_t kSkip[14] = {3, 4, 4, 3, 4, 3, 4, 8, 4, 8, 4, 16, 0, 0};
    uint32_t node0 = 0;
    for (int i = 0; i < 4; ++i)
        node0 += types0[i] < 14 ? kSkip[types0[i]] : 0;
    h.blockStride = uint16_t(node0 + 8 + 16);  // node 1: a code-7 channel and a code-11 one
    for (int g = 0; g < 3; ++g) {
        std::vector<uint8_t> grp(h.blockStride, 0);
        uint16_t c7[4] = {uint16_t(100 * g), 0, 4095, 0};  // s0 0, s1 4095, s2 0, s3 0
        std::memcpy(grp.data() + node0, c7, 8);
        float f[4] = {float(4 * g), float(4 * g + 1), float(4 * g + 2), float(4 * g + 3)};
        std::memcpy(grp.data() + node0 + 8, f, 16);
        put(grp.data(), grp.size());
    }
    h.maskOfs = uint32_t(b.size());
    uint8_t m[2] = {0, 0};
    put(m, 2);
    h.totalSize = uint32_t(b.size());
    std::memcpy(b.data(), &h, sizeof h);
    return a;
}

}  // namespace

TEST_F(AnimDataTest, EvalPoseWalksNodesChannelsAndListsWithinTheBlock) {
    uint16_t t0[4] = {7, 6, 11, 15};  // node 0: one code-7 and one code-6 scale record
    uint16_t t1[4] = {7, 11, 16, 17};
    uint8_t s1[4] = {0, 1, 0, 0};
    EvalAnim a = BuildEvalAnim(t0, t1, s1);
    float out[4] = {-1, -1, -1, -1};
    // t = 1.5: p = 1.5, group 0, sample 1.
    QoAnimEvalPose(a.bytes.data(), 1.5f, out, 4, 1, nullptr);
    // Code 7: base 0 -> next base 100, samples s1 = 4095, s2 = 0: halfway 50,
    // then x 0.5 + 100 (the third scale record: two were skipped in node 0).
    EXPECT_FLOAT_EQ(out[0], 125.0f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);  // stepped: no interpolation
    EXPECT_FLOAT_EQ(out[2], float(0x4000) * 2 + 1);
    EXPECT_FLOAT_EQ(out[3], float(0x3F80) * 2 + 1);
    // A channel list that skips the code-7 channel still advances its record.
    float listed[4] = {-1, -1, -1, -1};
    int16_t list[] = {1, 3, -1};
    QoAnimEvalPose(a.bytes.data(), 2.0f, listed, 4, 1, list);
    EXPECT_EQ(listed[0], -1.0f);
    EXPECT_FLOAT_EQ(listed[1], 2.0f);
    EXPECT_EQ(listed[2], -1.0f);
    // One sample: sample 0 at any time.
    a.H()->frameCount = 1;
    QoAnimEvalPose(a.bytes.data(), 3.0f, out, 4, 1, nullptr);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    // A block whose recorded size stops short reads nothing beyond it.
    a.H()->frameCount = 5;
    a.H()->totalSize = a.H()->keyOfs + 4;
    QoAnimEvalPose(a.bytes.data(), 1.5f, out, 4, 1, nullptr);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(QoAnimEvalPoseAt(a.bytes.data(), 2, 1.0f, nullptr, out, 4), nullptr);
}

TEST_F(AnimDataTest, EvalPoseStepFlagInCodeAndRawPairs) {
    uint16_t t0[4] = {14, 14, 14, 14};
    uint16_t t1[4] = {0x8000 | 11, 10, 14, 0x25};
    uint8_t s1[4] = {};
    EvalAnim a = BuildEvalAnim(t0, t1, s1);
    a.H()->flags = kQoAnimEvalStepInCode;
    // The type-10 channel reads sample bytes of the group: make sample 0
    // index entry 1, whose pair {0x4000, 0x3F80} is the bits 0x40003F80.
    uint8_t* data = a.bytes.data() + a.H()->keyOfs;
    // Node 1 data: code 11 (16 bytes), then type 10 (4 bytes).
    a.H()->blockStride = 20;
    float f[4] = {0, 1, 2, 3};
    std::memcpy(data, f, 16);
    data[16] = 1;
    float out[4] = {};
    QoAnimEvalPose(a.bytes.data(), 0.5f, out, 4, 1, nullptr);
    EXPECT_FLOAT_EQ(out[0], 0.0f);  // step bit: no interpolation
    uint32_t bits;
    std::memcpy(&bits, &out[1], 4);
    EXPECT_EQ(bits, 0x40003F80u);
    EXPECT_FLOAT_EQ(out[3], float(0x25) * 2 + 1);
}

TEST_F(AnimDataTest, EvalPoseAtFillsTheDefaultPose) {
    uint16_t t0[4] = {15, 15, 15, 15};
    uint16_t t1[4] = {15, 14, 15, 14};
    uint8_t s1[4] = {};
    EvalAnim a = BuildEvalAnim(t0, t1, s1);
    alignas(16) uint8_t arena[1024];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena) + 3;
    QoAnimPose* def = QoAnimDefaultPoseCreate(4, &cursor);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(def->values) % 16, 0u);
    EXPECT_LE(cursor, reinterpret_cast<uintptr_t>(arena) + sizeof arena);
    float* v = QoAnimEvalPoseAt(a.bytes.data(), 1, 1.0f, nullptr, nullptr, 0);
    EXPECT_EQ(v, def->values + kQoPoseJointFloats);
    EXPECT_FLOAT_EQ(v[0], 1.0f);
    EXPECT_FLOAT_EQ(v[1], 0.0f);
}

TEST_F(AnimDataTest, RelocateRebasesOnceAndRefusesOffsetsOutside) {
    std::vector<uint8_t> file(16, 0);
    std::vector<uint8_t> anim = CheckedWriter().Build();
    QoAnimHeader* h = reinterpret_cast<QoAnimHeader*>(anim.data());
    uint32_t codes = h->codesOfs;
    // Stored offsets count from a block base 16 bytes before the animation.
    for (uint32_t* f : {&h->constOfs, &h->decoderOfs, &h->keyOfs, &h->codesOfs, &h->maskOfs})
        *f += 16;
    file.insert(file.end(), anim.begin(), anim.end());
    void* at = file.data() + 16;
    std::vector<uint8_t> spoiled = file;
    ASSERT_TRUE(QoAnimRelocate(at, file.data(), 0, anim.size()));
    const QoAnimHeader* r = QoAnimHead(at);
    EXPECT_EQ(r->codesOfs, codes);
    EXPECT_EQ(r->relocated, 1);
    EXPECT_TRUE(QoAnimCheck(at, anim.size()));
    ASSERT_TRUE(QoAnimRelocate(at, file.data(), 0, anim.size()));  // once only
    EXPECT_EQ(QoAnimHead(at)->codesOfs, codes);

    reinterpret_cast<QoAnimHeader*>(spoiled.data() + 16)->keyOfs = 0x10000;
    EXPECT_FALSE(QoAnimRelocate(spoiled.data() + 16, spoiled.data(), 0, anim.size()));
    // An odd version is left alone (checked, never rebased).
    std::vector<uint8_t> odd = CheckedWriter().Build();
    reinterpret_cast<QoAnimHeader*>(odd.data())->tag = kQoAnimTag | 0x31;
    EXPECT_TRUE(QoAnimRelocate(odd.data(), odd.data(), 0, odd.size()));
    EXPECT_EQ(reinterpret_cast<QoAnimHeader*>(odd.data())->relocated, 0);
    // An odd block that reaches outside itself is still no animation.
    reinterpret_cast<QoAnimHeader*>(odd.data())->keyOfs = 0x10000;
    EXPECT_FALSE(QoAnimRelocate(odd.data(), odd.data(), 0, odd.size()));
}
