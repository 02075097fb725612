/*
 * Checks how packed animations are sampled into poses, blended, and turned into joint matrices. A
 * joint has nine channels in the order translation, rotation, scale, and they land in a pose at
 * floats 0 to 2, 4 to 6 and 8 to 10 of that joint; in quaternion form float 7 holds w. The matrix
 * tests repeat the work by hand, sampling a pose and converting it, and compare the two. Their
 * times start at 1 where the sampler's start at 0, so 3.25 there matches 2.25 here.
 */
#include "davade/qo3d/tests/anim_fixture.h"

#include <cstring>

#include "davade/qomath/qoquat.h"

using namespace anim_test;

namespace {

using AnimSampleTest = AnimTest;

// Each base value covers four keys, and a key's fraction, out of 4095, moves it towards the next
// base. The result is then scaled and biased: base 10, next base 20 and fraction 2048 give about
// 15 * 0.5 - 1 = 6.5. The last base is there as the next one for the group before it.
Chan Code7(std::vector<uint32_t> base, uint16_t frac) {
    Chan c;
    c.code = 7;
    c.base = std::move(base);
    for (size_t g = 0; g < c.base.size(); ++g)
        c.frac.push_back({frac, frac, frac, frac});
    c.scale = 0.5f;
    c.bias = -1.0f;
    return c;
}

// Built like code 7, but here the fraction is out of 63: base 2, next base 4 and fraction 63 give
// 4 * 0.5 - 1 = 1.
Chan Code6(std::vector<uint32_t> base, uint16_t frac) {
    Chan c = Code7(std::move(base), frac);
    c.code = 6;
    return c;
}

// Five joints whose first three use code-7, code-6 and code-11 channels and
// unanimated groups, then two more animated joints; 8 frames over a span of 8.
// Five joints like the given one in two chains from joint 0: 0-1-2, 0-3-4.
std::vector<QoSkelJoint> FiveJointChains(const QoSkelJoint& like) {
    std::vector<QoSkelJoint> five(5, like);
    // Parent 255 marks the root, and a parent comes before its children.
    const uint8_t parents[5] = {255, 0, 1, 0, 3};
    for (int32_t j = 0; j < 5; ++j)
        five[j].parent = parents[j];
    return five;
}

// In the expected values code 14 reads as 0, code 15 as 1, and codes 16 and 17 as the two entries
// of consts, 40 and 50. A joint's mask tells which of its groups are animated; the others still
// carry codes here, because the shared-scale flag is not set.
AnimWriter FiveJoints() {
    AnimWriter w;
    w.frames = 8;
    w.span = 8;
    w.consts = {40, 50};
    // The value equals the key number, so a ramp channel sampled at 2.25 must read 2.25.
    const std::vector<float> ramp = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    w.joints = {
        Joint{kQoAnimMaskTrans,
              {Code7({10, 20, 30}, 2048), Floats(ramp), Const(16), Const(14), Const(14), Const(14),
               Const(15), Const(15), Const(15)}},
        Joint{kQoAnimMaskRot,
              {Const(14), Const(14), Const(14), Floats(ramp), Code6({1, 5, 9}, 32), Const(17),
               Const(15), Const(15), Const(15)}},
        Joint{0,
              {Const(14), Const(14), Const(14), Const(14), Const(14), Const(14), Const(15),
               Const(15), Const(15)}},
        Joint{kQoAnimMaskTrans | kQoAnimMaskScale,
              {Floats(ramp), Code7({100, 200, 300}, 0), Const(17), Const(14), Const(14), Const(14),
               Code6({2, 4, 6}, 63), Const(15), Const(16)}},
        Joint{kQoAnimMaskRot,
              {Const(14), Const(14), Const(14), Const(14), Floats(ramp), Const(14), Const(15),
               Const(15), Const(15)}},
    };
    return w;
}

struct Sampled {
    std::vector<uint8_t> anim;
    QoAnimPose pose;
};

}  // namespace

TEST_F(AnimSampleTest, TimeToKeyClampsAndSurvivesASpanOfOne) {
    AnimWriter w = FiveJoints();
    // Times count from the start, so time 2 is key 0.
    w.start = 2;
    std::vector<uint8_t> a = w.Build();
    // The key is (time - start) * (frames - 1) / (span - 1), held within the animation. Time 5.5
    // gives 3.5 * 7 / 7, key 3 and a half; time 4 with a span of 15 gives 2 * 7 / 14, key 1. One
    // frame or a span of one gives key 0.
    struct Case {
        uint16_t frames, span;
        float time;
        int32_t key;
        float fraction;
    } cases[] = {
        {8, 8, 2.0f, 0, 0.0f},  {8, 8, 5.5f, 3, 0.5f}, {8, 8, -4.0f, 0, 0.0f},
        {8, 8, 40.0f, 7, 0.0f}, {1, 8, 5.0f, 0, 0.0f}, {8, 1, 5.0f, 0, 0.0f},
        {8, 15, 4.0f, 1, 0.0f},
    };
    for (const Case& c : cases) {
        // The header is patched in place, so one built animation serves all the cases.
        QoAnimHeader* h = reinterpret_cast<QoAnimHeader*>(a.data());
        h->frameCount = c.frames;
        h->timeSpan = c.span;
        int32_t key;
        float fraction;
        QoAnimSampleKey(a.data(), c.time, &key, &fraction);
        EXPECT_EQ(key, c.key) << c.time;
        EXPECT_FLOAT_EQ(fraction, c.fraction) << c.time;
    }
}

TEST_F(AnimSampleTest, SamplingFromALaterJointReadsTheSameValues) {
    std::vector<uint8_t> a = FiveJoints().Build();
    ASSERT_TRUE(QoAnimCheck(a.data(), a.size()));
    for (float time : {0.0f, 2.25f, 3.5f, 7.0f}) {
        QoAnimPose all, late;
        ASSERT_NE(QoAnimPoseCreate(&all), nullptr);
        ASSERT_NE(QoAnimPoseCreate(&late), nullptr);
        QoAnimSample(a.data(), time, &all, 16, 0, nullptr, nullptr);
        // Starting at joint 3 still means stepping over the channel data of joints 0 to 2; a wrong
        // step there would shift what joints 3 and 4 read.
        QoAnimSample(a.data(), time, &late, 16, 3, nullptr, nullptr);
        for (int32_t i = 3 * kQoPoseJointFloats; i < 5 * kQoPoseJointFloats; ++i) {
            if (i % 4 == 3)
                continue;  // the spare slots are not written
            EXPECT_EQ(all.values[i], late.values[i]) << time << " " << i;
        }
        QoAnimPoseRelease(&late);
        QoAnimPoseRelease(&all);
    }
    // The values at 2.25 (key 2, a quarter of the way to key 3).
    QoAnimPose p;
    QoAnimPoseCreate(&p);
    QoAnimSample(a.data(), 2.25f, &p, 16, 0, nullptr, nullptr);
    const float* j0 = p.values;
    // Keys 2 and 3 share a base and a fraction, so the quarter step between them changes nothing.
    EXPECT_FLOAT_EQ(j0[0], (10 + 2048.0f / 4095.0f * 10) * 0.5f - 1);  // code 7
    EXPECT_FLOAT_EQ(j0[1], 2.25f);                                     // code 11
    EXPECT_FLOAT_EQ(j0[2], 40.0f);                                     // constant 16
    EXPECT_FLOAT_EQ(j0[8], 1.0f);                                      // unanimated scale
    const float* j3 = p.values + 3 * kQoPoseJointFloats;
    EXPECT_FLOAT_EQ(j3[0], 2.25f);
    // With a fraction of 0 the base stands alone, giving 49.
    EXPECT_FLOAT_EQ(j3[1], 100 * 0.5f - 1);
    EXPECT_FLOAT_EQ(j3[2], 50.0f);
    EXPECT_FLOAT_EQ(j3[8], (2 + 2) * 0.5f - 1);  // code 6, fraction 63: the next base
    EXPECT_EQ(p.masks[3], kQoAnimMaskTrans | kQoAnimMaskScale);
    QoAnimPoseRelease(&p);
}

TEST_F(AnimSampleTest, SkippedJointsSharedScaleAndCapacity) {
    AnimWriter w = FiveJoints();
    std::vector<uint8_t> a = w.Build();
    QoAnimPose p;
    QoAnimPoseCreate(&p);
    for (int32_t i = 0; i < 5 * kQoPoseJointFloats; ++i)
        p.values[i] = -9.0f;
    const uint8_t wanted[5] = {1, 1, 1, 0, 1};
    // Two ways to leave a joint out: joint 1 by its flag in the skeleton, joint 3 by the wanted
    // list. Their floats keep the -9 written above.
    joints[1].flags = kQoSkelJointUndriven;
    QoAnimSample(a.data(), 2.25f, &p, 16, 0, wanted, &skel);
    EXPECT_EQ(p.values[1 * kQoPoseJointFloats], -9.0f);
    EXPECT_EQ(p.values[3 * kQoPoseJointFloats], -9.0f);
    // Joint 4 comes after both skipped joints, so its rotation y is right only if their channels
    // were stepped over.
    EXPECT_FLOAT_EQ(p.values[4 * kQoPoseJointFloats + 5], 2.25f);  // still in step
    EXPECT_FLOAT_EQ(p.values[2 * kQoPoseJointFloats + 4], 0.0f);
    EXPECT_EQ(p.sharedScale, 0);
    EXPECT_EQ(p.quatForm, 0);
    // maxJoints and the pose's capacity bound the walk.
    p.values[4 * kQoPoseJointFloats + 5] = -9.0f;
    // The limit counts from the first joint: two joints from joint 3 on are 3 and 4, so joint 4 is
    // written.
    QoAnimSample(a.data(), 2.25f, &p, 2, 3, nullptr, nullptr);
    EXPECT_FLOAT_EQ(p.values[4 * kQoPoseJointFloats + 5], 2.25f);
    // With room for two joints the walk stops before joint 2, although the limit allows 16.
    p.capacity = 2;
    p.values[2 * kQoPoseJointFloats + 8] = -9.0f;
    QoAnimSample(a.data(), 2.25f, &p, 16, 0, nullptr, nullptr);
    EXPECT_EQ(p.values[2 * kQoPoseJointFloats + 8], -9.0f);
    p.capacity = 16;
    QoAnimPoseRelease(&p);

    // Flag 0x40: unanimated scale groups carry no codes.
    AnimWriter s;
    s.flags = kQoAnimFlagSharedScale;
    s.joints = {
        Joint{kQoAnimMaskTrans, {Const(15), Const(14), Const(14), Const(14), Const(14), Const(14)}},
        Joint{kQoAnimMaskTrans,
              {Const(14), Const(15), Const(14), Const(14), Const(14), Const(14)}}};
    std::vector<uint8_t> b = s.Build();
    ASSERT_TRUE(QoAnimCheck(b.data(), b.size()));
    QoAnimPoseCreate(&p);
    // Joint 0 has six codes here and not nine, so starting at joint 1 checks that the skip allows
    // for it. The scale still reads 1.
    QoAnimSample(b.data(), 1.0f, &p, 16, 1, nullptr, nullptr);
    EXPECT_EQ(p.sharedScale, 1);
    EXPECT_FLOAT_EQ(p.values[kQoPoseJointFloats + 1], 1.0f);
    EXPECT_FLOAT_EQ(p.values[kQoPoseJointFloats + 8], 1.0f);
    QoAnimPoseRelease(&p);
}

TEST_F(AnimSampleTest, BlendWeightsShortWayAndRootRecord) {
    AnimWriter w;
    w.frames = 1;
    w.span = 1;
    // Joint 0 goes to translation (1, 2, 3) and -170 degrees about x; joint 1 has nothing animated
    // and shows what happens to default groups.
    w.joints = {Joint{kQoAnimMaskRot | kQoAnimMaskTrans,
                      {Floats({1, 1, 1, 1, 1, 1, 1, 1}), Floats({2, 2, 2, 2, 2, 2, 2, 2}),
                       Floats({3, 3, 3, 3, 3, 3, 3, 3}), Floats(std::vector<float>(8, -2.9670597f)),
                       Const(14), Const(14), Const(15), Const(15), Const(15)}},
                Joint{0,
                      {Const(14), Const(14), Const(14), Const(14), Const(14), Const(14), Const(15),
                       Const(15), Const(15)}}};
    std::vector<uint8_t> a = w.Build();
    ASSERT_TRUE(QoAnimCheck(a.data(), a.size()));
    QoAnimPose p;
    QoAnimPoseCreate(&p);
    p.jointCount = 2;
    auto fill = [&] {
        for (int32_t j = 0; j < 2; ++j) {
            float* v = p.values + j * kQoPoseJointFloats;
            for (int32_t i = 0; i < 12; ++i)
                v[i] = 0.5f;
            v[4] = 2.9670597f;  // +170 degrees
        }
        p.masks[0] = p.masks[1] = 0;
    };
    fill();
    std::vector<float> before(p.values, p.values + 24);
    // A weight of 0 must leave all 24 floats exactly as they were, the spare slots included.
    QoAnimBlend(a.data(), 0.0f, &p, 0.0f, 16, 0, nullptr);
    EXPECT_EQ(std::vector<float>(p.values, p.values + 24), before);

    QoAnimRootRecord root;
    // The fill pattern makes a root field that the blend fails to write stand out.
    std::memset(&root, 0x55, sizeof root);
    QoAnimBlend(a.data(), 0.0f, &p, 1.0f, 16, 0, &root);
    EXPECT_FLOAT_EQ(p.values[0], 1.0f);
    EXPECT_FLOAT_EQ(p.values[5], 0.0f);  // rotation y: the constant 0
    EXPECT_FLOAT_EQ(p.values[8], 1.0f);
    EXPECT_FLOAT_EQ(p.values[kQoPoseJointFloats + 0], 0.0f);  // unanimated translation reset
    EXPECT_FLOAT_EQ(p.values[kQoPoseJointFloats + 9], 1.0f);  // unanimated scale reset
    // The root record takes z with its sign turned, while the x angle below keeps its sign.
    EXPECT_FLOAT_EQ(root.trans[2], -3.0f);
    EXPECT_FLOAT_EQ(root.rot[0], -2.9670597f);
    EXPECT_FLOAT_EQ(root.scale[0], 1.0f);
    EXPECT_EQ(p.masks[0], kQoAnimMaskRot | kQoAnimMaskTrans);

    // +170 into -170 at one half: 180 degrees, the short way.
    fill();
    // The plain difference is -340 degrees and half of it would lead to 0. Going the short way it
    // is +20, so half leads from 170 to 180. The sign at 180 is open, hence the absolute value.
    QoAnimBlend(a.data(), 0.0f, &p, 0.5f, 16, 0, nullptr);
    EXPECT_NEAR(std::fabs(p.values[4]), 3.14159265f, 1e-3f);
    QoAnimPoseRelease(&p);
}

TEST_F(AnimSampleTest, QuaternionSamplingInterpolatesAndNormalises) {
    AnimWriter w;
    w.frames = 4;
    w.span = 4;
    w.flags = kQoAnimFlagQuat;
    w.joints = {
        Joint{kQoAnimMaskRot,
              {Const(14), Const(14), Const(14), Floats({0, 0.5f, 1.0f, 1.5f, 2.0f, 2, 2, 2}),
               Const(14), Const(14), Const(15), Const(15), Const(15)}},
        Joint{0,
              {Const(14), Const(14), Const(14), Const(14), Const(14), Const(14), Const(15),
               Const(15), Const(15)}}};
    std::vector<uint8_t> a = w.Build();
    ASSERT_TRUE(QoAnimCheck(a.data(), a.size()));
    QoAnimPose p;
    QoAnimPoseCreate(&p);
    QoAnimSampleQuat(a.data(), 1.0f, &p, 16, 0, nullptr, nullptr);
    EXPECT_EQ(p.quatForm, 1);
    QoQuat q1;
    QoQuatFromEulerXYZ(&q1, int32_t(0.5f * 10430.378f), 0, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(p.values[4 + i], (&q1.x)[i], 1e-5f);
    EXPECT_FLOAT_EQ(p.values[kQoPoseJointFloats + 7], 1.0f);  // unanimated: identity
    QoAnimSampleQuat(a.data(), 1.5f, &p, 16, 0, nullptr, nullptr);
    QoQuat mid = {p.values[4], p.values[5], p.values[6], p.values[7]};
    EXPECT_NEAR(QoQuatMagSqr(&mid), 1.0f, 1e-5f);
    // The x part of a turn about x is the sine of half the angle, here 0.75 / 2.
    EXPECT_NEAR(std::fabs(mid.x), std::sin(0.75f / 2), 2e-3f);
    QoAnimPoseRelease(&p);
}

TEST_F(AnimSampleTest, MatricesWholePartAndBlendedAgreeWithThePoseRoutines) {
    std::vector<uint8_t> a = FiveJoints().Build();
    std::vector<QoSkelJoint> five = FiveJointChains(joints[0]);
    QoSkeleton s5 = {5, five.data(), 0, nullptr};
    QoMtx whole[5], part[5], blended[5];
    // Time 3.25 here stands for 2.25 in the sampler, as the steps by hand below show.
    QoAnimJointMatricesNoRoot(&s5, a.data(), 3.25f, 0, nullptr, whole);
    // By hand: sample at time - 1 and convert.
    QoAnimPose p;
    QoAnimPoseCreate(&p);
    p.jointCount = 5;
    QoAnimSample(a.data(), 2.25f, &p, 5, 0, nullptr, nullptr);
    QoMtx want[5];
    QoAnimPoseToMtxAngles(nullptr, &p, &s5, want, nullptr, nullptr);
    QoAnimPoseRelease(&p);
    for (int32_t j = 0; j < 5; ++j)
        ExpectMtxNear(whole[j], want[j]);

    for (QoMtx& m : part)
        m = Garbage();
    // Six joints are more than the skeleton's five, so the call returns 0 and the first matrix
    // stays untouched.
    EXPECT_EQ(QoAnimPoseToMatricesPart(&s5, a.data(), 3.25f, part, 6), 0);
    ExpectMtxNear(part[0], Garbage());
    // Joints 0 to 2 can be built alone because their parents lie among them; matrix 3 must keep
    // its garbage.
    EXPECT_EQ(QoAnimPoseToMatricesPart(&s5, a.data(), 3.25f, part, 3), 1);
    for (int32_t j = 0; j < 3; ++j)
        ExpectMtxNear(part[j], want[j]);
    ExpectMtxNear(part[3], Garbage());
    // Without an animation the bind pose comes out: translations (j, 1, 0) add up along 0-1-2 to x
    // = 3 and y = 3.
    EXPECT_EQ(QoAnimPoseToMatricesPart(&skel, nullptr, 1.0f, part, 3), 1);
    EXPECT_FLOAT_EQ(part[2].m[3][0], 0 + 1 + 2);
    EXPECT_FLOAT_EQ(part[2].m[3][1], 3.0f);

    // A blend of the animation with itself at weight 1 is the animation.
    QoAnimBlendToMatricesNoRoot(&s5, a.data(), 3.25f, a.data(), 3.25f, 1.0f, 0, nullptr, blended);
    for (int32_t j = 0; j < 5; ++j)
        ExpectMtxNear(blended[j], want[j]);
    // The cursor is back at the start of the buffer, so the routines gave back the scratch memory
    // they took.
    EXPECT_EQ(g_qoScratchCursor, g_qoScratchBuffer);
    // An older-format A: nothing written.
    KeyedWriter k;
    k.channels = {{KeyedComp{}}};
    std::vector<uint8_t> keyed = k.Build();
    blended[0] = Garbage();
    // The second animation is usable, but the keyed first one is enough to stop the call.
    QoAnimBlendToMatricesNoRoot(&s5, keyed.data(), 1.0f, a.data(), 1.0f, 0.5f, 0, nullptr, blended);
    ExpectMtxNear(blended[0], Garbage());
}

namespace {

int g_sampleHookCalls = 0;
void SampleHook(QoAnimPose* pose, const QoSkeleton*, int32_t count, const QoAnimJointModifier*) {
    // This adds up the modifier counts, so a total of 1 means one call with the single modifier.
    g_sampleHookCalls += count;
    // Float 1 is joint 0's translation y; the change shows in the matrices only if the hook runs
    // before they are built.
    pose->values[1] += 10.0f;
}

}  // namespace

TEST_F(AnimSampleTest, QuaternionSwitchStackAndPoseHook) {
    AnimWriter w = FiveJoints();
    w.flags = kQoAnimFlagQuat | kQoAnimFlagSharedScale;
    // Flag 0x40: the unanimated scale groups lose their codes.
    for (Joint& j : w.joints)
        if (!(j.mask & kQoAnimMaskScale))
            j.chans.resize(6);
    std::vector<uint8_t> a = w.Build();
    ASSERT_TRUE(QoAnimCheck(a.data(), a.size()));
    std::vector<QoSkelJoint> five(5, joints[0]);
    QoSkeleton s5 = {5, five.data(), 0, nullptr};
    QoMtx out[5];
    // The switch starts off, so the quaternion path has to come from the animation's own flag.
    g_qoAnimQuatSwitch = 0;
    QoAnimJointModifier mod{};
    QoAnimPoseHook = SampleHook;
    g_sampleHookCalls = 0;
    // Both sides are the same animation at the same time, so the half-way blend equals that
    // animation and can be checked with a single sample.
    QoAnimBlendToMatrices(&s5, a.data(), 2.0f, a.data(), 2.0f, 0.5f, 1, &mod, out, nullptr,
                          nullptr);
    EXPECT_EQ(g_qoAnimQuatSwitch, 0);  // restored
    EXPECT_EQ(g_sampleHookCalls, 1);
    // The hook lifted joint 0's y, and the quaternion routine placed it.
    QoAnimPose p;
    QoAnimPoseCreate(&p);
    p.jointCount = 5;
    QoAnimSampleQuat(a.data(), 1.0f, &p, 5, 0, nullptr, nullptr);
    EXPECT_NEAR(out[0].m[3][1], p.values[1] + 10.0f, 1e-4f);
    QoAnimPoseRelease(&p);
}

TEST_F(AnimSampleTest, OlderFormatJointsModifiersAndRootCallback) {
    KeyedWriter k;
    k.frames = 10;
    k.components = 9;
    // The nine components are translation, angles and scale. The scales are set to 1 because a
    // component's default is 0, which would flatten the joint.
    std::vector<KeyedComp> node(9);
    for (int i = 6; i < 9; ++i)
        node[i].constant = 1.0f;
    // Translation x runs from 0 at frame 1 to 9 at frame 10, so time 10 reads 9.
    node[0] = KeyedComp{1, 0, {{1, 0, 0}, {10, 9, 0}}};
    node[3].constant = 1.0f;  // x angle, 1 radian
    std::vector<KeyedComp> node1(9);
    node1[1].constant = 2.0f;
    for (int i = 6; i < 9; ++i)
        node1[i].constant = 1.0f;
    k.channels = {node, node1};
    k.nodeFlags = {0x01, 0x00};
    std::vector<uint8_t> a = k.Build();
    ASSERT_GT(QoAnimRelocateOld(a.data(), a.size()), 0);
    QoMtx out[4];
    QoAnimJointModifier mod{};
    mod.joint = 2;  // remap 2 -> joint 0
    // With this flag the x angle is held between rotMin and rotMax: 1 radian is about 10430 units
    // and comes out as 100.
    mod.flags = 0x08;
    mod.rotMax[0] = 100;
    mod.rotMin[0] = -100;
    QoAnimJointMatrices(&skel, a.data(), 10.0f, 1, &mod, out, nullptr, nullptr);
    float v[9] = {9, 0, 0, 1, 0, 0, 1, 1, 1};
    QoMtx want0;
    QoAnimJointLocal(v, 0x01, &mod, &want0, nullptr);
    ExpectMtxNear(out[0], want0);
    int32_t angles[3];
    QoAnimJointLocal(v, 0x01, &mod, &want0, angles);
    EXPECT_EQ(angles[0], 100);
    QoMtx want1;
    QoMtx local1 = Identity();
    local1.m[3][1] = 2.0f;
    // Joint 1 has its own translation (0, 2, 0) and is then carried by its parent's finished
    // matrix.
    QoMtxMul(&want1, &local1, &out[0]);
    ExpectMtxNear(out[1], want1);
    ExpectMtxNear(out[2], Identity());  // past the animation's joints
    ExpectMtxNear(out[3], Identity());
    // The figure counts the skeleton's four joints and not the two in the animation.
    EXPECT_EQ(g_qoAnimMaxJointsSeen, 4);
}

TEST_F(AnimSampleTest, CopyToBufferChecksAndMovesTheCursor) {
    std::vector<uint8_t> a = FiveJoints().Build();
    alignas(16) uint8_t buffer[2048];
    const void* holder = a.data();
    // Starting one byte off shows the alignment: the copy lands at offset 4, and the cursor ends
    // at 4 plus the size.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(buffer) + 1;
    uintptr_t end = reinterpret_cast<uintptr_t>(buffer) + sizeof buffer;
    void* copy = QoAnimCopyToBuffer(&holder, &cursor, end);
    ASSERT_EQ(copy, buffer + 4);
    EXPECT_EQ(holder, copy);
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(buffer) + 4 + a.size());
    EXPECT_EQ(std::memcmp(copy, a.data(), a.size()), 0);

    // Too little room, or a copy that fails its check: nothing changes.
    holder = a.data();
    uintptr_t c2 = end - 8;
    EXPECT_EQ(QoAnimCopyToBuffer(&holder, &c2, end), nullptr);
    EXPECT_EQ(c2, end - 8);
    std::vector<uint8_t> bad = a;
    // The bad stride makes the check of the copy fail. The holder must then keep pointing at the
    // source and the cursor must stay where it was.
    reinterpret_cast<QoAnimHeader*>(bad.data())->blockStride = 1;
    holder = bad.data();
    uintptr_t c3 = cursor;
    EXPECT_EQ(QoAnimCopyToBuffer(&holder, &c3, end), nullptr);
    EXPECT_EQ(c3, cursor);
    EXPECT_EQ(holder, bad.data());

    // A keyed animation: copied, the holder left as it was.
    KeyedWriter k;
    k.channels = {{KeyedComp{}}};
    std::vector<uint8_t> keyed = k.Build();
    holder = keyed.data();
    // For a keyed animation the holder still points at the source, so the copy is reached through
    // the returned pointer.
    void* kc = QoAnimCopyToBuffer(&holder, &c3, end);
    ASSERT_NE(kc, nullptr);
    EXPECT_EQ(holder, keyed.data());
    EXPECT_EQ(c3, cursor + keyed.size());
    const void* none = nullptr;
    EXPECT_EQ(QoAnimCopyToBuffer(&none, &c3, end), nullptr);
}

// Only the listed joints and their parents are sampled, into as many
// matrices as the highest listed joint needs; the joint count comes back.
TEST_F(AnimSampleTest, ASubsetSamplesTheListedJointsAndTheirParents) {
    std::vector<uint8_t> a = FiveJoints().Build();
    std::vector<QoSkelJoint> five = FiveJointChains(joints[0]);
    QoSkeleton s5 = {5, five.data(), 0, nullptr};
    QoMtx whole[5];
    QoAnimJointMatricesNoRoot(&s5, a.data(), 3.25f, 0, nullptr, whole);

    QoMtx out[5];
    for (QoMtx& m : out)
        m = Garbage();
    // Lists end with 255. Joint 2 brings in its parents 1 and 0, so three matrices are written and
    // the fourth keeps its garbage.
    const uint8_t chain[] = {2, 255};
    ASSERT_EQ(QoAnimSampleJointSubset(chain, &s5, out, nullptr, a.data(), 3.25f), 1);
    // The call must leave the skeleton's joint count at five, even though it needed fewer joints.
    EXPECT_EQ(s5.jointCount, 5);
    for (int32_t j = 0; j < 3; ++j)
        ExpectMtxNear(out[j], whole[j]);
    ExpectMtxNear(out[3], Garbage());

    // Joint 4 pulls in 3 and 0; a joint the skeleton lacks is skipped.
    for (int32_t i = 0; i < 5 * kQoPoseJointFloats; ++i)
        g_qoAnimDefaultPose->values[i] = 0.0f;
    const uint8_t far[] = {9, 4, 255};
    ASSERT_EQ(QoAnimSampleJointSubset(far, &s5, out, nullptr, a.data(), 3.25f), 1);
    for (int32_t j : {0, 3, 4})
        ExpectMtxNear(out[j], whole[j]);
    // Sampled, joint 1 would read 2.25 from its ramp here; the 0 written beforehand shows that it
    // was passed over.
    EXPECT_EQ(g_qoAnimDefaultPose->values[1 * kQoPoseJointFloats + kQoPoseRot0], 0.0f)
        << "joint 1 is not sampled";

    // Joint 7 does not exist, so no joint is left to sample and the call returns 0.
    const uint8_t none[] = {7, 255};
    EXPECT_EQ(QoAnimSampleJointSubset(none, &s5, out, nullptr, a.data(), 3.25f), 0);
    EXPECT_EQ(QoAnimSampleJointSubset(chain, &s5, out, nullptr, nullptr, 3.25f), 0);
    EXPECT_EQ(s5.jointCount, 5);
}

TEST_F(AnimSampleTest, SampleJointsCopiesTheRootAndBlendsOtherwise) {
    std::vector<uint8_t> a = FiveJoints().Build();
    QoAnimRootRecord root;
    // With no pose given, the result goes into the shared default pose, which the checks below
    // read.
    EXPECT_EQ(QoAnimSampleJoints(nullptr, a.data(), 3.25f, 1, 0.0f, 0, &skel, &root), 0);
    EXPECT_EQ(g_qoAnimDefaultPose->jointCount, 5);
    const float* v = g_qoAnimDefaultPose->values;
    EXPECT_FLOAT_EQ(root.trans[1], v[1]);
    // As in the blend, the root record takes z with its sign turned.
    EXPECT_FLOAT_EQ(root.trans[2], -v[2]);
    EXPECT_FLOAT_EQ(root.scale[0], 1.0f);
    // Sampling from joint 3 covers its subtree (up to the next joint of its
    // group): joint 3 only in this skeleton.
    QoAnimPose p;
    QoAnimPoseCreate(&p);
    for (int32_t i = 0; i < 5 * kQoPoseJointFloats; ++i)
        p.values[i] = -9.0f;
    QoAnimSampleJoints(&p, a.data(), 3.25f, 1, 0.0f, 3, &skel, nullptr);
    EXPECT_FLOAT_EQ(p.values[3 * kQoPoseJointFloats], 2.25f);
    // This call blends at one half into a pose that already holds 2.25 for this float, and the
    // animation gives 2.25 as well, so the value must not move.
    QoAnimSampleJoints(&p, a.data(), 3.25f, 0, 0.5f, 0, &skel, nullptr);
    EXPECT_FLOAT_EQ(p.values[3 * kQoPoseJointFloats], 2.25f);
    QoAnimPoseRelease(&p);
}
