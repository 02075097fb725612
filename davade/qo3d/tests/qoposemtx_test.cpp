/*
 * The tests build small poses by hand, turn them into joint matrices and compare the results with
 * matrices composed step by step. Sampled joint values go into a pose that lives on the scratch
 * stack. The pose routines mirror each animated local matrix and multiply it by its parent's, so
 * an error at the root shows in the children too. The last two tests work on one joint at a time,
 * from packed values and from a built animation. Poses, the one-shot options and the default pose
 * use global state, so creates and releases must pair up.
 */
#include "davade/qo3d/tests/anim_fixture.h"

#include "davade/qomath/qoquat.h"
#include "davade/qomath/qoxform.h"

using namespace anim_test;

namespace {

using PoseMtxTest = AnimTest;

// Each joint has three groups of four floats: translation at 0, rotation at 4, scale at 8. The
// fourth float of a group is left alone, so a quaternion pose must have its w written to float 7
// separately.
void SetJoint(QoAnimPose& p, int32_t j, uint8_t mask, QoVec t, QoVec r, QoVec s = {1, 1, 1}) {
    float* v = p.values + j * kQoPoseJointFloats;
    v[0] = t.x, v[1] = t.y, v[2] = t.z;
    v[4] = r.x, v[5] = r.y, v[6] = r.z;
    v[8] = s.x, v[9] = s.y, v[10] = s.z;
    p.masks[j] = mask;
}

QoMtx Trans(float x, float y, float z) {
    QoMtx m;
    QoVec t = {x, y, z};
    QoMtxSetTrans(&m, &t);
    return m;
}

}  // namespace

TEST_F(PoseMtxTest, CreateAndReleaseRestoreTheScratchStack) {
    uint8_t* before = g_qoScratchCursor;
    QoAnimPose pose;
    ASSERT_NE(QoAnimPoseCreate(&pose), nullptr);
    EXPECT_EQ(pose.capacity, 16);
    EXPECT_EQ(pose.jointCount, 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pose.values) % 16, 0u);
    // The masks follow 16 joints of 48 bytes each, plus 48 bytes more.
    EXPECT_EQ(pose.masks, reinterpret_cast<uint8_t*>(pose.values) + 16 * 48 + 48);
    QoAnimPoseRelease(&pose);
    EXPECT_EQ(g_qoScratchCursor, before);

    // A full stack: no pose, identities written, nothing popped.
    ASSERT_NE(QoScratchPush(kQoScratchSize - 200), nullptr);
    // At most 200 bytes are left here, and the values of 16 joints alone take 768, so the create
    // must fail. The cursor is kept to show that the later release pops nothing.
    uint8_t* full = g_qoScratchCursor;
    EXPECT_EQ(QoAnimPoseCreate(&pose), nullptr);
    pose.jointCount = 4;
    // Filled with garbage so that an entry the routine leaves unwritten can't pass for an
    // identity.
    QoMtx out[4] = {Garbage(), Garbage(), Garbage(), Garbage()};
    QoAnimPoseToMtx(nullptr, &pose, &skel, out, nullptr, nullptr);
    for (const QoMtx& m : out)
        ExpectMtxNear(m, Identity());
    QoAnimPoseRelease(&pose);
    EXPECT_EQ(g_qoScratchCursor, full);
}

TEST_F(PoseMtxTest, AnglesChainsMirrorsAndFillsTheRestWithIdentities) {
    QoAnimPose pose;
    ASSERT_NE(QoAnimPoseCreate(&pose), nullptr);
    // Only two joints are posed while four matrices are passed, so the last two must come out as
    // identities.
    pose.jointCount = 2;
    const float quarter = 1.5707964f;
    SetJoint(pose, 0, kQoPoseRot | kQoPoseTrans, {1, 2, 3}, {0, quarter, 0});
    SetJoint(pose, 1, kQoPoseTrans, {0, 0, 5}, {0, 0, 0});
    QoMtx out[4] = {Garbage(), Garbage(), Garbage(), Garbage()};
    QoMtx root = Trans(10, 0, 0);
    QoAnimPoseToMtx(&root, &pose, &skel, out, nullptr, nullptr);

    QoMtx local;
    // Radians become turn units of 65536 to the circle: 1.5707964 x 10430.378 is 16384, a quarter
    // turn.
    int32_t a[3] = {0, int32_t(quarter * 10430.378f), 0};
    QoMtxSetRotXYZ(&local, a);
    local.m[3][0] = 1, local.m[3][1] = 2, local.m[3][2] = 3;
    QoMtx want0;
    QoMtx mirrored = Mirrored(local);
    // The local matrix is mirrored first and then multiplied by the root, which is used as given.
    // The translation (1, 2, 3) becomes (1, 2, -3) and ends at (11, 2, -3).
    QoMtxMul(&want0, &mirrored, &root);
    ExpectMtxNear(out[0], want0);
    // The mirror negates z, so the sampled 5 enters the chain as -5.
    QoMtx want1, local1 = Trans(0, 0, -5);
    QoMtxMul(&want1, &local1, &want0);
    ExpectMtxNear(out[1], want1);
    ExpectMtxNear(out[2], Identity());
    ExpectMtxNear(out[3], Identity());

    // Without a root matrix the root keeps its local matrix.
    QoAnimPoseToMtxAngles(nullptr, &pose, &skel, out, nullptr, nullptr);
    ExpectMtxNear(out[0], mirrored);
    QoAnimPoseRelease(&pose);
}

TEST_F(PoseMtxTest, ScaleFlagsAndBindRotation) {
    QoAnimPose pose;
    ASSERT_NE(QoAnimPoseCreate(&pose), nullptr);
    pose.jointCount = 3;
    // A zero scale component on the parent: the child cancelling it gets a
    // zero row, not a division by zero.
    SetJoint(pose, 0, kQoPoseScale, {0, 0, 0}, {0, 0, 0}, {0, 2, 4});
    SetJoint(pose, 1, kQoPoseCancelParentScale | kQoPoseRot, {0, 0, 0}, {0, 0, 0});
    SetJoint(pose, 2, kQoPoseRotFromBind | kQoPoseTrans, {0, 0, 1}, {0, 0, 0});
    // Joint 0's own matrix is diag(0, 2, 4), as no root matrix is passed.
    QoMtx out[4];
    QoAnimPoseToMtxAngles(nullptr, &pose, &skel, out, nullptr, nullptr);
    // Joint 1: S(0, 1/2, 1/4) x S(0, 2, 4) = diag(0, 1, 1).
    QoMtx want1 = Identity();
    want1.m[0][0] = 0.0f;
    ExpectMtxNear(out[1], want1);
    for (const auto& row : out[1].m)
        for (float v : row)
            EXPECT_TRUE(std::isfinite(v));
    // Joint 2: its bind matrix (translation (2, 1, 0)) plus (0, 0, 1), mirrored.
    QoMtx local2 = Trans(2, 1, 1), want2;
    // The mirror turns (2, 1, 1) into (2, 1, -1). The parent's zero x row then removes the 2, so
    // joint 2 ends at (0, 1, -1).
    QoMtx m2 = Mirrored(local2);
    QoMtxMul(&want2, &m2, &out[1]);
    ExpectMtxNear(out[2], want2);
    QoAnimPoseRelease(&pose);
}

// A joint the animation drives by no channel keeps its bind local matrix
// (rotation and offset) under its parent, in both routines; flags that are
// not channels do not count as one.
TEST_F(PoseMtxTest, AJointWithoutAChannelKeepsItsBindLocalMatrix) {
    // The z offset of 3 tells the two paths apart: a bind matrix enters the chain as stored, while
    // a sampled translation has its z negated. With the parent at (4, 0, 0), joint 1 ends at (5,
    // 2, 3).
    QoMtx bind;
    const int32_t turn[3] = {0x1000, 0x2000, 0};
    QoMtxSetRotXYZ(&bind, turn);
    bind.m[3][0] = 1, bind.m[3][1] = 2, bind.m[3][2] = 3;
    joints[1].bind = bind;
    const struct {
        const char* name;
        bool quat;
        uint8_t mask;
    } cases[] = {{"angles", false, 0},
                 {"angles, scale restart flag", false, kQoPoseScaleRestart},
                 {"quaternions", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QoAnimPose pose;
        ASSERT_NE(QoAnimPoseCreate(&pose), nullptr);
        pose.jointCount = 2;
        // quatForm decides which routine QoAnimPoseToMtx runs, so one call covers both.
        pose.quatForm = pose.sharedScale = c.quat ? 1 : 0;
        SetJoint(pose, 0, kQoPoseTrans, {4, 0, 0}, {0, 0, 0});
        // A quaternion pose needs w = 1 for no rotation; with x, y and z at zero, w = 0 would be
        // no rotation at all.
        if (c.quat)
            pose.values[7] = 1.0f;
        // The nines must not show up in the result, because the mask names no channel for them.
        SetJoint(pose, 1, c.mask, {9, 9, 9}, {0, 0, 0});
        if (c.quat)
            pose.values[kQoPoseJointFloats + 7] = 1.0f;
        QoMtx out[4];
        QoAnimPoseToMtx(nullptr, &pose, &skel, out, nullptr, nullptr);
        // The bind pose's own chaining (QoSkelBuildPose): bind x parent.
        QoMtx want;
        QoMtxMul(&want, &bind, &out[0]);
        ExpectMtxNear(out[1], want);
        QoAnimPoseRelease(&pose);
    }
}

namespace {

int g_poseModifierCalls = 0;
// Adding joint + 1 makes the counter tell which joint was hit: one call for joint 0 gives 1, while
// a call for joint 9 would give 10.
void PoseModifierLift(QoMtx* m, int32_t joint, void*) {
    m->m[3][1] += 100.0f;
    g_poseModifierCalls += joint + 1;
}
QoVec g_poseRootSeen;
// Copies the translation so that the test can read it after the pose routine has returned.
void PoseRootSeen(QoMtx*, const QoVec* t, void*) { g_poseRootSeen = *t; }

}  // namespace

TEST_F(PoseMtxTest, QuaternionsModifiersAndRootCallback) {
    QoAnimPose pose;
    ASSERT_NE(QoAnimPoseCreate(&pose), nullptr);
    pose.jointCount = 4;
    pose.quatForm = 1;
    pose.sharedScale = 1;
    QoQuat half;
    QoQuatFromEulerXYZ(&half, 0, 0x4000, 0);
    SetJoint(pose, 0, kQoPoseRot | kQoPoseTrans, {1, 2, 3}, {half.x, half.y, half.z});
    pose.values[7] = half.w;
    SetJoint(pose, 1, kQoPoseTrans, {0, 0, 1}, {0, 0, 0});
    SetJoint(pose, 2, 0, {5, 5, 5}, {0, 0, 0});
    SetJoint(pose, 3, kQoPoseTrans, {1, 0, 0}, {0, 0, 0});
    // Modifier id 2 maps to joint 0 through the remap table; id 3 maps to
    // joint 9, which does not exist, and id 7 is beyond the table.
    QoAnimPoseModifier mods[3] = {{2, PoseModifierLift, nullptr},
                                  {3, PoseModifierLift, nullptr},
                                  {7, PoseModifierLift, nullptr}};
    QoAnimPoseOptions = {mods, 3, 0};
    g_poseModifierCalls = 0;
    QoMtx out[4];
    QoAnimPoseToMtx(nullptr, &pose, &skel, out, PoseRootSeen, nullptr);
    EXPECT_EQ(g_poseModifierCalls, 1);
    // The options hold for one conversion only. The call clears them, so no pointer to the local
    // array stays behind in the global.
    EXPECT_EQ(QoAnimPoseOptions.modifiers, nullptr);
    // The callback gets the translation before the mirror: z is 3 here but -3 in the output
    // matrix.
    EXPECT_FLOAT_EQ(g_poseRootSeen.z, 3.0f);
    QoMtx rot;
    QoQuatToMtx(&half, &rot);
    // The modifier has raised y from 2 to 102; mirroring the whole matrix then gives (1, 102, -3).
    rot.m[3][0] = 1, rot.m[3][1] = 102, rot.m[3][2] = 3;
    ExpectMtxNear(out[0], Mirrored(rot));
    // Joint 1: (0, 0, 1) through the root's matrix; joint 2, without a
    // channel, its bind offset (2, 1, 0) through its parent's matrix; joint
    // 3 (1, 0, 0) through the root's matrix.
    QoMtx r0;
    QoQuatToMtx(&half, &r0);
    // A vector (0, 0, 1) picks row 2 of the rotation. The sum is formed unmirrored and only its z
    // is negated, since mirroring both factors gives the mirror of their product.
    EXPECT_NEAR(out[1].m[3][0], 1 + r0.m[2][0], 1e-4f);
    EXPECT_NEAR(out[1].m[3][2], -(3 + r0.m[2][2]), 1e-4f);
    const QoVec bind2 = {2, 1, 0};
    const QoVec at2 = QoVecMtxTransform(bind2, out[1]);
    EXPECT_NEAR(out[2].m[3][0], at2.x, 1e-4f);
    EXPECT_NEAR(out[2].m[3][1], at2.y, 1e-4f);
    EXPECT_NEAR(out[2].m[3][2], at2.z, 1e-4f);
    EXPECT_NEAR(out[3].m[3][0], 1 + r0.m[0][0], 1e-4f);
    QoAnimPoseRelease(&pose);
    // The stack is back at its very start, so the conversion left nothing pushed either.
    EXPECT_EQ(g_qoScratchCursor, g_qoScratchBuffer);
}

TEST_F(PoseMtxTest, JointLocalAddsAndClampsModifierAngles) {
    // Nine packed floats, translation, rotation and scale, without the fourth floats a pose has.
    float values[9] = {1, 2, 3, 1.0f, 0.5f, 0, 2, 2, 2};
    QoAnimJointModifier mod{};
    mod.rot[1] = 0.25f;
    // The limits are in turn units, while the added rotation above is in radians.
    mod.rotMax[0] = 5000;
    mod.rotMin[0] = -5000;
    struct Case {
        uint8_t flags;
        int32_t x, y;
    } cases[] = {
        {0x00, 10430, 5215},
        {0x01, 10430, 7822},
        {0x08, 5000, 5215},
        {0x09, 5000, 7822},
    };
    for (const Case& c : cases) {
        mod.flags = c.flags;
        QoMtx m;
        int32_t angles[3];
        QoAnimJointLocal(values, 0x01 | 0x08, &mod, &m, angles);
        EXPECT_EQ(angles[0], c.x) << int(c.flags);
        EXPECT_EQ(angles[1], c.y) << int(c.flags);
        QoMtx want;
        QoMtxSetRotXYZ(&want, angles);
        QoVec s = {2, 2, 2};
        QoMtxScaleAxes(&want, &s);
        // Written after the scaling, so the translation stays (1, 2, 3) and is not doubled.
        want.m[3][0] = 1, want.m[3][1] = 2, want.m[3][2] = 3;
        ExpectMtxNear(m, Mirrored(want));
    }
}

TEST_F(PoseMtxTest, JointSampleGivesTheLocalMatrixAndFillsTheDefaultPose) {
    AnimWriter w;
    w.version = 5;
    w.frames = 4;
    w.span = 4;
    w.joints = {Joint{kQoAnimMaskTrans | kQoAnimMaskScale,
                      {Floats({0, 1, 2, 3, 4, 5, 6, 7}), Const(15), Const(14),  // translation
                       Const(14), Const(14), Const(14),                         // rotation
                       Floats({2, 2, 2, 2, 2, 2, 2, 2}), Const(15), Const(15)}}};
    std::vector<uint8_t> a = w.Build();
    ASSERT_TRUE(QoAnimCheck(a.data(), a.size()));
    QoMtx m;
    float fade = -1;
    EXPECT_EQ(QoAnimJointSample(a.data(), 0, 3.5f, &m, &fade, nullptr), 1);
    EXPECT_FLOAT_EQ(fade, 1.0f);
    QoMtx want = Identity();
    want.m[0][0] = 2;
    want.m[3][0] = 2.5f, want.m[3][1] = 1;
    ExpectMtxNear(m, want);
    // The default pose has the layout of SetJoint: translation x in float 0, scale x in float 8.
    EXPECT_FLOAT_EQ(g_qoAnimDefaultPose->values[0], 2.5f);
    EXPECT_FLOAT_EQ(g_qoAnimDefaultPose->values[8], 2.0f);
    // The animation has a single joint, so index 1 is out of range: the result is 0, and the
    // matrix still holding joint 0's sample is overwritten with the identity.
    EXPECT_EQ(QoAnimJointSampleSimple(a.data(), 1, 1.0f, &m, &fade), 0);
    ExpectMtxNear(m, Identity());
}
