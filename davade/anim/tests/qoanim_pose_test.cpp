/*
 * Checks the parts of the animation library that turn a time, a joint or a scene track into a
 * result: frame counts, scene-channel keys, the mode stack, skeleton subtrees, pose buffers, hooks
 * and scene instances. The tests build their input by hand as plain structs and arrays on the
 * stack, so the structs hold pointers into locals that must outlive the calls. Positions come
 * first and values second: a time is turned into a key position, and that position is then
 * evaluated against a channel. The default pose, the hooks and the mode stack are process-wide, so
 * the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "davade/anim/qoanim.h"
#include "davade/anim/qoskeleton.h"
#include "davade/pc/qoreport.h"

namespace {

class AnimPoseTest : public ::testing::Test {
protected:
    // Resetting before as well as after keeps a test independent of whatever ran earlier in the
    // process; the mode test, for one, expects an empty stack at its start.
    void SetUp() override {
        QoAnimDefaultPoseResetForTests();
        QoAnimModeResetForTests();
    }
    void TearDown() override {
        QoAnimDefaultPoseResetForTests();
        QoAnimModeResetForTests();
    }
};

}  // namespace

TEST_F(AnimPoseTest, FrameSpanIgnoresTheExplicitCount) {
    QoAnimHeader h{};
    h.tag = kQoAnimTag | 0x36;
    h.startFrame = 3;
    h.timeSpan = 10;
    h.explicitFrames = 40;
    // The span is startFrame + timeSpan, 3 + 10 = 13, while the frame count query prefers
    // explicitFrames and gives 40.
    EXPECT_EQ(QoAnimGetFrameSpan(&h), 13.0f);
    EXPECT_EQ(QoAnimGetNumFrames(&h), 40.0f);
    // Without the sampled tag in its first word, the data is taken as keyed, and that word is read
    // as a float frame count.
    float keyed[8] = {25.0f};
    EXPECT_EQ(QoAnimGetFrameSpan(keyed), 25.0f);
    EXPECT_EQ(QoAnimGetFrameSpan(nullptr), 0.0f);
}

TEST_F(AnimPoseTest, SceneChannelsFindTheirKeyAndInterpolate) {
    // Keys at frames 1, 5 and 9 of the block.
    QoAnimSceneKey keys[3] = {{1, 0.25f, 0, 10}, {5, 0.25f, 0, 20}, {9, 1, 0, 40}};
    // Bit n of the mask stands for frame n + 1 of the block, so keys at 1, 5 and 9 set bits 0, 4
    // and 8. The mask and the key array must agree, because the key is found through the mask. The
    // 0.25 in the first two keys is 1/4, the reciprocal of the four-frame gap to the next key.
    QoAnimSceneChannel ch{(1u << 0) | (1u << 4) | (1u << 8), keys, 3, 0};
    QoAnimSceneChannelSet set{12.0f, 0, 1};
    struct Row {
        float time;
        int32_t flags;
        float want;
    } rows[] = {
        {1.0f, 0, 10.0f},                 // on key 0
        {3.0f, 0, 15.0f},                 // halfway, flat slopes: the Hermite midpoint
        {5.0f, 0, 20.0f},                 // the frame's own bit counts
        {4.0f, kQoAnimSceneStep, 10.0f},  // step holds key A
        {4.0f, kQoAnimSceneStep | kQoAnimSceneNearest, 20.0f},  // nearer to key B
        {2.0f, kQoAnimSceneStep | kQoAnimSceneNearest, 10.0f},
        {11.5f, kQoAnimSceneStep | kQoAnimSceneNearest, 40.0f},  // last key: no next
        {50.0f, kQoAnimSceneStep, 40.0f},                        // past the end: frames - 0.01
    };
    // The position depends only on the set and the time; the flags act in the evaluation. At 4.0
    // the neighbours are frame 1 (three away) and frame 5 (one away), so plain step gives 10 and
    // nearest gives 20.
    for (const Row& r : rows) {
        QoAnimKeyPos pos;
        QoAnimSetTimeToKey(&set, r.time, &pos);
        ch.flags = r.flags;
        EXPECT_FLOAT_EQ(QoAnimSceneChannelEval(&ch, &pos), r.want) << r.time << " " << r.flags;
    }
    QoAnimKeyPos pos;
    QoAnimSetTimeToKey(&set, 50.0f, &pos);
    EXPECT_FLOAT_EQ(pos.time, 11.99f);
    // With no mask bits and a null key array the result is 0, so the keys must not be read here.
    QoAnimSceneChannel empty{0, nullptr, 0, 0};
    EXPECT_EQ(QoAnimSceneChannelEval(&empty, &pos), 0.0f);
    // A one-frame set is always at its first key.
    QoAnimSceneChannelSet one{1.0f, 0, 1};
    QoAnimSetTimeToKey(&one, 7.0f, &pos);
    EXPECT_EQ(pos.block, 0);
    EXPECT_EQ(pos.byteMask, 1);
    // The last table row left the step flag in the channel. Time 7 lies between the keys at 5 and
    // 9, yet the one-frame position still selects the first key's 10.
    ch.flags = 0;
    EXPECT_FLOAT_EQ(QoAnimSceneChannelEval(&ch, &pos), 10.0f);
}

// A channel counts as constant when it has no keys, or when its values are all equal and its
// slopes all zero. A single key with slope 0.5 is therefore not constant.
TEST_F(AnimPoseTest, ChannelIsConstantTable) {
    struct Row {
        std::vector<QoAnimSceneKey> keys;
        bool want;
    } rows[] = {
        {{}, true},
        {{{1, 1, 0, 3}}, true},
        {{{1, 1, 0.5f, 3}}, false},
        {{{1, 1, 0, 3}, {4, 1, 0, 3}, {8, 1, 0, 3}}, true},
        {{{1, 1, 0, 3}, {4, 1, 0, 3.5f}}, false},
        {{{1, 1, 0, 3}, {4, 1, 0.1f, 3}}, false},
    };
    for (const Row& r : rows) {
        QoAnimFloatKeyList list{0, r.keys.data(), int32_t(r.keys.size())};
        EXPECT_EQ(QoAnimChannelIsConstant(&list), r.want) << r.keys.size();
    }
}

TEST_F(AnimPoseTest, ModeStackHoldsFourValues) {
    QoAnimModeSet(9);
    EXPECT_EQ(QoAnimModePop(), 0);  // nothing saved
    EXPECT_EQ(QoAnimModeGet(), 9);
    // Push returns the mode it saves: 9 first, then 11, 12 and 13. After four pushes the stack
    // holds those values and the current mode is 14.
    for (uint8_t i = 1; i <= 4; ++i)
        EXPECT_EQ(QoAnimModePush(uint8_t(10 + i)), i == 1 ? 9 : 10 + i - 1);
    EXPECT_EQ(QoAnimModePush(99), 0);  // refused
    EXPECT_EQ(QoAnimModeGet(), 14);
    // Pop returns the mode it restores, so the values come back in reverse order. On an empty
    // stack it returns 0 and leaves the mode alone.
    EXPECT_EQ(QoAnimModePop(), 13);
    EXPECT_EQ(QoAnimModePop(), 12);
    EXPECT_EQ(QoAnimModePop(), 11);
    EXPECT_EQ(QoAnimModePop(), 9);
    EXPECT_EQ(QoAnimModeGet(), 9);
    EXPECT_EQ(QoAnimModePop(), 0);
}

TEST_F(AnimPoseTest, SubtreeEndStopsBeforeTheNextJointOfTheGroup) {
    std::vector<QoSkelJoint> joints(6);
    uint8_t groups[6] = {1, 2, 2, 1, 3, 3};
    for (int i = 0; i < 6; ++i)
        joints[i].group = groups[i];
    QoSkeleton s{6, joints.data(), 0, nullptr};
    // Joint 0 is in group 1 and the next joint of that group is 3, so its subtree ends at 2. An
    // index outside 0..5 gives -1.
    EXPECT_EQ(QoSkelFindSubtreeEnd(&s, 0), 2);
    EXPECT_EQ(QoSkelFindSubtreeEnd(&s, 1), 1);
    EXPECT_EQ(QoSkelFindSubtreeEnd(&s, 3), 5);  // none after: the last joint
    EXPECT_EQ(QoSkelFindSubtreeEnd(&s, 5), 5);
    EXPECT_EQ(QoSkelFindSubtreeEnd(&s, 6), -1);
    EXPECT_EQ(QoSkelFindSubtreeEnd(&s, -1), -1);
}

TEST_F(AnimPoseTest, PoseBuffersAndJointOffsets) {
    alignas(16) uint8_t arena[2048];
    // The cursor starts misaligned on purpose: creation has to align the values itself and move
    // the cursor on, so that the second buffer follows the first in the same arena.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena) + 5;
    QoPoseBuffer* mine = QoPoseBufferCreate(3, &cursor);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(g_qoAnimDefaultPose, nullptr);  // not the default
    QoPoseBuffer* def = QoPoseBufferCreateDefault(2, &cursor);
    EXPECT_EQ(g_qoAnimDefaultPose, def);
    EXPECT_LE(cursor, reinterpret_cast<uintptr_t>(arena) + sizeof arena);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(mine->values) % 16, 0u);

    // One angle unit in radians, with 65536 units to a full turn.
    const float kAngle = 6.28318530718f / 65536.0f;
    // Model joints 0..4 map to pose joints {2, none, 0, 7 (beyond the pose), 1}.
    uint8_t map[5] = {2, 255, 0, 7, 1};
    QoJointOffset e[5] = {};
    e[0].joint = 0;  // rotation, clamped on x to at most 1000
    e[0].flags = kQoJointOffsetRot | kQoJointOffsetClampX;
    e[0].rot[0] = 2000 * kAngle;
    // The y axis has no clamp flag, but its result is still rounded to a whole angle unit, as the
    // expected value below shows.
    e[0].rot[1] = 0.5f;
    e[0].rotMax[0] = 1000;
    e[0].rotMin[0] = -1000;
    e[1].joint = 1;  // maps to no joint
    e[1].flags = kQoJointOffsetTrans;
    e[1].trans[0] = 5;
    e[2].joint = 2;  // translation and scale
    e[2].flags = kQoJointOffsetTrans | kQoJointOffsetScale;
    e[2].trans[1] = 2;
    e[2].scale[2] = 0.5f;
    e[3].joint = 3;  // beyond the pose
    e[3].flags = kQoJointOffsetTrans;
    e[4].joint = 9;  // beyond the map
    e[4].flags = kQoJointOffsetTrans;
    // A rotation past half a turn wraps before its clamp to the minimum.
    mine->values[2 * kQoPoseJointFloats + kQoPoseRot0 + 2] = 40000 * kAngle;
    e[0].flags |= kQoJointOffsetClampZ;
    // Without the wrap, 40000 would exceed this maximum and end at 30000 instead of the minimum.
    e[0].rotMax[2] = 30000;
    e[0].rotMin[2] = -20000;
    QoAnimApplyJointOffsets(mine, map, 5, 5, e);
    const float* j2 = mine->values + 2 * kQoPoseJointFloats;
    EXPECT_NEAR(j2[kQoPoseRot0 + 0], 1000 * kAngle, 1e-6f);
    EXPECT_NEAR(j2[kQoPoseRot0 + 1], float(QoAnimRadToAngle(0.5f)) * kAngle, 1e-6f);
    EXPECT_NEAR(j2[kQoPoseRot0 + 2], -20000 * kAngle, 1e-5f);  // 40000 wraps to -25536
    const float* j0 = mine->values;
    EXPECT_FLOAT_EQ(j0[kQoPoseTrans0 + 1], 2.0f);
    // The offset is added to the scale a new pose starts with: 1 + 0.5 = 1.5.
    EXPECT_FLOAT_EQ(j0[kQoPoseScale0 + 2], 1.5f);
    // Entry 1 has no target, so its translation of 5 must not land in pose joint 1, the joint with
    // the same number.
    EXPECT_FLOAT_EQ(mine->values[kQoPoseJointFloats + kQoPoseTrans0], 0.0f);
    // Null pose: the default one.
    QoJointOffset d{};
    // Model joint 4 maps to pose joint 1, the last joint of the two-joint default pose.
    d.joint = 4;
    d.flags = kQoJointOffsetTrans;
    d.trans[2] = 7;
    QoAnimApplyJointOffsets(nullptr, map, 5, 1, &d);
    EXPECT_FLOAT_EQ(def->values[kQoPoseJointFloats + kQoPoseTrans0 + 2], 7.0f);
}

TEST_F(AnimPoseTest, HooksAreStoredAndReset) {
    auto hook = [](QoPoseBuffer*, uintptr_t, uintptr_t) {};
    QoAnimSetPoseHooks(hook, 1, 2);
    EXPECT_EQ(QoAnimGetPoseHooks().context1, 2u);
    auto jo = [](QoPoseBuffer*, const void*) {};
    QoAnimSetJointOffsetHook(jo);
    EXPECT_NE(QoAnimGetJointOffsetHook(), nullptr);
    // Resetting the default pose also clears both kinds of hook, which is why the fixture needs no
    // separate call for them.
    QoAnimDefaultPoseResetForTests();
    EXPECT_EQ(QoAnimGetJointOffsetHook(), nullptr);
    EXPECT_EQ(QoAnimGetPoseHooks().hook, nullptr);
}

#include "davade/qo3d/qoscene.h"

TEST_F(AnimPoseTest, SceneInstanceFramesThroughTrackOrFrameTable) {
    float keyed[6] = {42.0f};
    const void* anims[2] = {nullptr, keyed};
    QoSceneTrack tracks[2] = {};
    // A track names its animation by index into the scene's array; index 1 leads to the keyed data
    // and its 42 frames.
    tracks[0].animIndex = 1;
    tracks[1].animIndex = 0;  // no curve data: the frame table
    QoSceneFrameSeq seqs[2] = {};
    seqs[1].frameCount = 17;
    QoScene scene{};
    scene.tracks = tracks;
    scene.trackCount = 2;
    scene.anims = anims;
    scene.animCount = 2;
    scene.frameTable = seqs;
    scene.frameTableCount = 2;
    QoSceneInstance inst{};
    inst.trackIndex = 0;
    EXPECT_EQ(QoSceneAnimGetNumFrames(&scene, &inst), 42.0f);
    inst.trackIndex = 1;
    EXPECT_EQ(QoSceneAnimGetNumFrames(&scene, &inst), 0.0f);  // word not above 0x3FFFFF
    // The table number in the upper flag bits counts from one: 2 selects seqs[1] with 17 frames,
    // and 0 means no entry.
    tracks[1].flags = 2u << kQoTrackTableShift;
    EXPECT_EQ(QoSceneAnimGetNumFrames(&scene, &inst), 17.0f);
    tracks[1].flags = 3u << kQoTrackTableShift;  // beyond the table
    EXPECT_EQ(QoSceneAnimGetNumFrames(&scene, &inst), 0.0f);
    inst.trackIndex = 0xFFFF;
    EXPECT_EQ(QoSceneAnimGetNumFrames(&scene, &inst), 0.0f);
}
