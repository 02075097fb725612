/*
 * Checks how keyed channels are evaluated into scratch arrays, blended into arrays made earlier,
 * and mixed from two animations. Results are lists of pointers to arrays, both taken from scratch
 * areas that the frame reset refills, so a result is good for the current frame. The expected
 * numbers come from one small animation and a copy of it raised by 100. The last test leaves
 * channels aside and builds a skeleton's bind pose with overrides.
 */
#include "davade/qo3d/tests/anim_fixture.h"

using namespace anim_test;

namespace {

using AnimChannelsTest = AnimTest;

// Three channels of two components: channel c component j is the constant
// 10c + j, except channel 1 component 1, which steps 5 -> 7 at frame 4.
std::vector<uint8_t> ThreeChannels(float offset = 0.0f) {
    KeyedWriter w;
    w.frames = 8;
    w.components = 2;
    for (int c = 0; c < 3; ++c) {
        std::vector<KeyedComp> comps(2);
        for (int j = 0; j < 2; ++j)
            comps[j].constant = float(10 * c + j) + offset;
        w.channels.push_back(comps);
    }
    // This replaces the constant set in the loop, and the offset is not added: the copy raised by
    // 100 still steps from 5 to 7 here.
    w.channels[1][1] = KeyedComp{3, 0, {{1, 5, 0}, {4, 7, 0}}};
    return w.Build();
}

}  // namespace

TEST_F(AnimChannelsTest, EvalListsIndicesAndNullEntries) {
    std::vector<uint8_t> a = ThreeChannels();
    // Without indices only channel 0 is evaluated, whatever the count.
    QoAnimChannelArray** one = QoAnimChannelsEval(5, nullptr, a.data(), 1.0f, nullptr, 0.0f);
    ASSERT_NE(one, nullptr);
    // The pointer count falls as entries are taken. One was taken although five were asked for.
    EXPECT_EQ(g_qoAnimScratchPointerCount, kQoAnimScratchPointers - 1);
    ASSERT_NE(one[0], nullptr);
    EXPECT_EQ(one[0]->zero, 0);
    EXPECT_EQ(one[0]->count, 2);
    EXPECT_FLOAT_EQ(one[0]->values[1], 1.0f);

    // Results follow the order of the list. Entry -1 gives a null pointer, while 7, past the three
    // channels, gives an array with no components.
    const int16_t list[4] = {1, -1, 7, 2};
    QoAnimChannelArray** r = QoAnimChannelsEval(4, list, a.data(), 5.0f, nullptr, 0.0f);
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r[0]->values[0], 10.0f);
    // Time 5 is past the key at frame 4, so the stepped component holds 7.
    EXPECT_FLOAT_EQ(r[0]->values[1], 7.0f);
    EXPECT_EQ(r[1], nullptr);
    ASSERT_NE(r[2], nullptr);
    EXPECT_EQ(r[2]->count, 0);
    EXPECT_FLOAT_EQ(r[3]->values[0], 20.0f);
    EXPECT_EQ(QoAnimChannelsEval(0, list, a.data(), 1.0f, nullptr, 0.0f), nullptr);
    EXPECT_EQ(QoAnimChannelsEval(2, list, nullptr, 1.0f, nullptr, 0.0f), nullptr);
}

TEST_F(AnimChannelsTest, BlendIntoEarlierArrays) {
    std::vector<uint8_t> a = ThreeChannels(), b = ThreeChannels(100.0f);
    const int16_t list[3] = {0, 2, 9};
    QoAnimChannelArray** e = QoAnimChannelsEval(3, list, a.data(), 1.0f, nullptr, 0.0f);
    ASSERT_NE(e, nullptr);
    // Channel 9 gave an empty array; one with three components takes its place to show that the
    // blend does not write to it.
    QoAnimChannelArray* odd = QoAnimScratchArray(3);
    e[2] = odd;
    odd->values[0] = 4.0f;
    // A blend of 1 replaces; through QoAnimChannelsEval it returns the arrays.
    EXPECT_EQ(QoAnimChannelsEval(3, list, b.data(), 1.0f, e, 1.0f), e);
    EXPECT_FLOAT_EQ(e[0]->values[0], 100.0f);
    EXPECT_FLOAT_EQ(e[1]->values[1], 121.0f);
    EXPECT_FLOAT_EQ(odd->values[0], 4.0f);  // channel 9 does not exist
    // The weight is the share of the new animation: 100 * 0.75 + 0 * 0.25 = 75.
    QoAnimChannelsBlend(3, list, a.data(), 1.0f, e, 0.25f);
    EXPECT_FLOAT_EQ(e[0]->values[0], 75.0f);
    e[1]->count = 3;  // a different component count is left alone
    QoAnimChannelsBlend(3, list, a.data(), 1.0f, e, 1.0f);
    EXPECT_FLOAT_EQ(e[1]->values[1], 121.0f * 0.75f + 21.0f * 0.25f);
}

TEST_F(AnimChannelsTest, EvalBlend2MixesAndTakesMissingSidesAsZero) {
    std::vector<uint8_t> a = ThreeChannels(), b = ThreeChannels(100.0f);
    const int16_t list[2] = {2, 5};
    QoAnimChannelArray** r = QoAnimChannelsEvalBlend2(2, list, a.data(), 1.0f, b.data(), 1.0f, 0.25f);
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r[0]->values[1], 121.0f * 0.25f + 21.0f * 0.75f);
    EXPECT_EQ(r[1]->count, 0);
    // The missing side counts as zero and the weights stay as they are, so 20 becomes 15 and not
    // 20.
    r = QoAnimChannelsEvalBlend2(2, list, a.data(), 1.0f, nullptr, 0.0f, 0.25f);
    EXPECT_FLOAT_EQ(r[0]->values[0], 20.0f * 0.75f);
    EXPECT_EQ(QoAnimChannelsEvalBlend2(2, list, nullptr, 0.0f, nullptr, 0.0f, 0.5f), nullptr);
}

TEST_F(AnimChannelsTest, ExhaustedAreaGivesNullUntilTheNextFrame) {
    std::vector<uint8_t> a = ThreeChannels();
    ASSERT_NE(QoAnimScratchPointers(kQoAnimScratchPointers), nullptr);
    EXPECT_EQ(QoAnimChannelsEval(1, nullptr, a.data(), 1.0f, nullptr, 0.0f), nullptr);
    EXPECT_EQ(QoAnimChannelsEvalBlend2(1, nullptr, a.data(), 1.0f, a.data(), 1.0f, 0.5f), nullptr);
    // Arrays: 32768 bytes a frame.
    EXPECT_EQ(QoAnimScratchArray(8191), nullptr);
    QoAnimScratchFrameReset();
    // 8190 floats take 32760 bytes and leave 8 over, which is enough; 8191 would leave 4, which is
    // not. The cursor then stands at 0, so even an array of no floats is refused.
    EXPECT_NE(QoAnimScratchArray(8190), nullptr);
    EXPECT_EQ(g_qoAnimScratchCursor, 0);
    EXPECT_EQ(QoAnimScratchArray(0), nullptr);
    QoAnimScratchFrameReset();
    QoAnimChannelArray** r = QoAnimChannelsEval(1, nullptr, a.data(), 1.0f, nullptr, 0.0f);
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r[0], nullptr);
}

TEST_F(AnimChannelsTest, BindPoseWithOverrides) {
    QoMtx out[4];
    QoAnimPoseModifier mods[1] = {};
    QoAnimPoseOptions = {mods, 1, 0};
    EXPECT_EQ(QoSkelBuildPose(&skel, 0, nullptr, out), 0);
    // The options serve one call: the pointer to the local modifiers is cleared by the build.
    EXPECT_EQ(QoAnimPoseOptions.modifiers, nullptr);
    // Translations (j, 1, 0) down the chains 0-1-2 and 0-3.
    EXPECT_FLOAT_EQ(out[2].m[3][0], 3.0f);
    EXPECT_FLOAT_EQ(out[2].m[3][1], 3.0f);
    EXPECT_FLOAT_EQ(out[3].m[3][0], 3.0f);
    EXPECT_FLOAT_EQ(out[3].m[3][1], 2.0f);

    // Id 2 names joint 0 (twice: the later one wins); id 3 names joint 9,
    // which does not exist.
    QoSkelOverride o[3] = {{{0, 0, 0}, {5, 0, 0}, 2}, {{0, 0, 1.5707964f}, {0, 0, 2}, 2},
                           {{1, 1, 1}, {9, 9, 9}, 3}};
    QoSkelBuildPose(&skel, 3, o, out);
    QoMtx r;
    // Angles are integers with 65536 to a full turn, so this quarter turn is about 16384.
    int32_t a[3] = {0, 0, int32_t(1.5707964f * 10430.378f)};
    QoMtxSetRotXYZ(&r, a);
    r.m[3][2] = 2.0f;
    QoMtx want0;
    // The override is applied ahead of the joint's bind matrix, and joint 1 below follows the
    // changed parent.
    QoMtxMul(&want0, &r, &joints[0].bind);
    ExpectMtxNear(out[0], want0);
    QoMtx want1;
    QoMtxMul(&want1, &joints[1].bind, &want0);
    ExpectMtxNear(out[1], want1);
}
