// Limb solvers on hand-built skeletons: the joint blocks, the leg chain
// (find, measure, solve, foot tilt and shift), foot placement against a
// physics world, and the reach chain of an arm.
#include "dovidaz/charsys/CharIK.h"

#include "davade/anim/qoskeleton.h"
#include "davade/qo3d/qocharmodel.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharInst.h"
#include "physics/dynamics/tests/world_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

QoVec Pos(const QoMtx& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }
QoVec RowOf(const QoMtx& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }
float Dist(const QoVec& a, const QoVec& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}
float DotOf(const QoVec& a, const QoVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

#define EXPECT_QOVEC_NEAR(v, ex, ey, ez, tol)  \
    do {                                       \
        const QoVec qv_ = (v);                 \
        EXPECT_NEAR(qv_.x, (ex), (tol)) << #v; \
        EXPECT_NEAR(qv_.y, (ey), (tol)) << #v; \
        EXPECT_NEAR(qv_.z, (ez), (tol)) << #v; \
    } while (0)

// Rows 0 to 2 unit, square to each other and right-handed; column 3 affine.
void ExpectRotation(const QoMtx& m, const char* what) {
    for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(DotOf(RowOf(m, r), RowOf(m, r)), 1.0f, 1e-4f) << what << " row " << r;
        EXPECT_NEAR(DotOf(RowOf(m, r), RowOf(m, (r + 1) % 3)), 0.0f, 1e-4f) << what;
        EXPECT_EQ(m.m[r][3], 0.0f) << what;
    }
    EXPECT_EQ(m.m[3][3], 1.0f) << what;
    EXPECT_NEAR(QoMtxDet3x3(&m), 1.0f, 1e-3f) << what;
}

// A skeleton built joint by joint from model-space positions (every bind
// rotation the identity); the joint matrices start in the bind pose and the
// joint-to-matrix map is the identity unless changed.
struct Rig {
    int32_t Add(int32_t parent, QoVec pos) {
        QoSkelJoint j = {};
        QoMtxSetIdentity(&j.bind);
        const QoVec base = parent >= 0 ? positions[size_t(parent)] : QoVec{0.0f, 0.0f, 0.0f};
        j.bind.m[3][0] = pos.x - base.x;
        j.bind.m[3][1] = pos.y - base.y;
        j.bind.m[3][2] = pos.z - base.z;
        j.parent = parent >= 0 ? uint8_t(parent) : kQoSkelRoot;
        skel.push_back(j);
        positions.push_back(pos);
        map.push_back(uint8_t(skel.size() - 1));
        return int32_t(skel.size() - 1);
    }
    void AddLocator(uint8_t joint) {
        QoCharLocatorJoint l = {};
        l.joint = joint;
        QoMtxSetIdentity(&l.offset);
        locators.push_back(l);
    }
    void Finish() {
        model = {};
        model.skeleton = {int32_t(skel.size()), skel.data(), 0, nullptr};
        model.jointToMatrix = map.data();
        model.jointToMatrixCount = int32_t(map.size());
        model.locatorJoints = locators.data();
        model.locatorJointCount = int32_t(locators.size());
        scene = {};
        scene.charModel = &model;
        scene.locatorCount = int32_t(locators.size());
        joints.assign(skel.size(), QoMtx{});
        for (size_t i = 0; i < skel.size(); ++i) {
            QoMtxSetIdentity(&joints[i]);
            joints[i].m[3][0] = positions[i].x;
            joints[i].m[3][1] = positions[i].y;
            joints[i].m[3][2] = positions[i].z;
        }
    }
    std::vector<QoSkelJoint> skel;
    std::vector<QoVec> positions;
    std::vector<uint8_t> map;
    std::vector<QoCharLocatorJoint> locators;
    QoCharModel model = {};
    QoScene scene = {};
    std::vector<QoMtx> joints;
};

// Two legs under a pelvis, then a second root with one child:
//   0 pelvis; 1-4 hip, knee, ankle, toe of leg 0 (x = 0.1); 5-8 the same of
//   leg 1 (x = -0.1); 9 a second root, 10 its child.
// Locator 0 names joint 1, locator 1 joint 5, locator 2 no joint.
void BuildLegs(Rig* r, float toeY = 0.0f) {
    r->Add(-1, {0.0f, 1.0f, 0.0f});
    for (float x : {0.1f, -0.1f}) {
        const int32_t hip = r->Add(0, {x, 1.0f, 0.0f});
        r->Add(hip, {x, 0.55f, 0.05f});
        r->Add(hip + 1, {x, 0.1f, 0.0f});
        r->Add(hip + 2, {x, toeY, 0.15f});
    }
    r->Add(-1, {5.0f, 0.0f, 0.0f});
    r->Add(9, {5.0f, 1.0f, 0.0f});
    r->AddLocator(1);
    r->AddLocator(5);
    r->AddLocator(255);
    r->Finish();
}

const float kThigh = std::sqrt(0.45f * 0.45f + 0.05f * 0.05f);

TEST(CharPoseTest, JointBlocksMoveAJointAndItsDescendantsOnly) {
    Rig rig;
    BuildLegs(&rig);
    QoMtx quarter;  // a quarter turn about x
    QoMtxSetRotX(&quarter, 0x4000);
    const struct {
        const char* what;
        void (*op)(Rig*, const QoMtx&);
        std::vector<int> moved;
    } cases[] = {
        {"shift leg 1",
         [](Rig* r, const QoMtx&) {
             CharPose_ShiftJoints(&r->scene, 5, {0.0f, 0.5f, 0.0f}, r->joints.data());
         },
         {5, 6, 7, 8}},
        {"shift from the pelvis stops at the second root",
         [](Rig* r, const QoMtx&) {
             CharPose_ShiftJoints(&r->scene, 0, {0.0f, 0.5f, 0.0f}, r->joints.data());
         },
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"shift the last joint",
         [](Rig* r, const QoMtx&) {
             CharPose_ShiftJoints(&r->scene, 10, {0.0f, 0.5f, 0.0f}, r->joints.data());
         },
         {10}},
        {"shift outside the skeleton",
         [](Rig* r, const QoMtx&) {
             CharPose_ShiftJoints(&r->scene, 11, {0.0f, 0.5f, 0.0f}, r->joints.data());
             CharPose_ShiftJoints(&r->scene, -1, {0.0f, 0.5f, 0.0f}, r->joints.data());
         },
         {}},
        {"raise tree",
         [](Rig* r, const QoMtx&) {
             CharPose_RaiseJointTree(&r->scene, 2, 0.5f, r->joints.data());
         },
         {2, 3, 4}},
        {"raise a range, clipped",
         [](Rig* r, const QoMtx&) {
             CharPose_RaiseJoints(&r->scene, 8, 40, 0.5f, r->joints.data());
         },
         {8, 9, 10}},
        {"rotate leg 0",
         [](Rig* r, const QoMtx& m) { CharPose_RotateJoints(&r->scene, 1, m, r->joints.data()); },
         {2, 3, 4}},
        {"rotate up to the knee",
         [](Rig* r, const QoMtx& m) {
             CharPose_RotateJointsUpTo(&r->scene, 1, 2, m, r->joints.data());
         },
         {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuildLegs(&(rig = Rig()));
        const std::vector<QoMtx> before = rig.joints;
        c.op(&rig, quarter);
        for (int j = 0; j < 11; ++j) {
            const bool moved = std::find(c.moved.begin(), c.moved.end(), j) != c.moved.end();
            EXPECT_EQ(Dist(Pos(rig.joints[size_t(j)]), Pos(before[size_t(j)])) > 1e-5f, moved)
                << "joint " << j;
        }
    }
    // A turn keeps each joint's distance from the turned joint and turns its
    // offset and axes.
    BuildLegs(&(rig = Rig()));
    CharPose_RotateJoints(&rig.scene, 1, quarter, rig.joints.data());
    QoVec offset = {0.0f, -0.9f, 0.0f}, turned;  // hip to ankle
    QoVecMtxRotate(&turned, &offset, &quarter);
    EXPECT_QOVEC_NEAR(Pos(rig.joints[3]), 0.1f + turned.x, 1.0f + turned.y, turned.z, 1e-5f);
    EXPECT_QOVEC_NEAR(RowOf(rig.joints[3], 0), quarter.m[0][0], quarter.m[0][1], quarter.m[0][2],
                      1e-6f);
    ExpectRotation(rig.joints[4], "toe");
}

TEST(CharPoseTest, RaisingBySlopeFollowsTheHorizontalDistanceFromTheCentre) {
    Rig rig;
    BuildLegs(&rig);
    const QoVec centre = {0.1f, 50.0f, 0.0f};  // the centre's height plays no part
    CharPose_RaiseJointsBySlope(&rig.scene, 0, 1, 0.5f, centre, rig.joints.data());
    EXPECT_FLOAT_EQ(rig.joints[0].m[3][1], 1.0f + 0.5f * 0.1f);
    EXPECT_FLOAT_EQ(rig.joints[1].m[3][1], 1.0f);
    CharPose_RaiseJointTreeBySlope(&rig.scene, 5, -1.0f, centre, rig.joints.data());
    EXPECT_FLOAT_EQ(rig.joints[5].m[3][1], 1.0f - 0.2f);
    EXPECT_NEAR(rig.joints[8].m[3][1], 0.0f - std::sqrt(0.04f + 0.0225f), 1e-6f);
    EXPECT_FLOAT_EQ(rig.joints[4].m[3][1], 0.0f);
}

TEST(CharLegIKTest, FindJointsTakesAChainOfParentsAndAnOptionalToe) {
    Rig rig;
    BuildLegs(&rig);
    const struct {
        int32_t locator, offset;
        bool found;
        int hip, toe;
    } cases[] = {
        {0, 0, true, 1, 4},        // leg 0 with its toe
        {1, 0, true, 5, 8},        // leg 1
        {0, 4, true, 5, 8},        // offset from the locator's joint
        {0, 1, true, 2, 255},      // knee, ankle, toe as a chain; joint 5 is no child
        {0, 2, false, 255, 255},   // the third joint hangs from the pelvis
        {0, 7, false, 255, 255},   // runs past the skeleton
        {0, -2, false, 255, 255},  // before the first joint
        {2, 0, false, 255, 255},   // the locator names no joint
        {3, 0, false, 255, 255},   // beyond the locators
        {-1, 0, false, 255, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.locator << " + " << c.offset);
        CharLegIK leg;
        leg.startLocator = int8_t(c.locator);
        leg.jointOffset = int8_t(c.offset);
        EXPECT_EQ(leg.FindJoints(&rig.scene), c.found);
        EXPECT_EQ(leg.Found(), c.found);
        EXPECT_EQ(leg.hip, c.hip);
        EXPECT_EQ(leg.toe, c.toe);
        if (c.found) {
            EXPECT_EQ(leg.knee, c.hip + 1);
            EXPECT_EQ(leg.ankle, c.hip + 2);
        }
    }
    CharLegIK leg;
    EXPECT_FALSE(leg.FindJoints(nullptr));
    QoScene bare = {};
    EXPECT_FALSE(leg.FindJoints(&bare));
}

TEST(CharLegIKTest, MeasureFindsLengthsAxesSignsAndTheContactJoint) {
    const struct {
        float toeY;
        int contact;
        float contactHeight;
    } cases[] = {
        {0.0f, 3, 0.1f},   // a toe on the ground: the ankle carries the weight
        {0.05f, 3, 0.1f},  // not above 0.05
        {0.2f, 4, 0.2f},   // a raised toe is the contact
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toeY);
        Rig rig;
        BuildLegs(&rig, c.toeY);
        CharLegIK leg;
        leg.ownerWord = 7;
        ASSERT_TRUE(leg.Init(0, &rig.scene, rig.joints.data()));
        EXPECT_EQ(leg.ownerWord, 0u);
        EXPECT_NEAR(leg.thighLength, kThigh, 1e-6f);
        EXPECT_NEAR(leg.shinLength, kThigh, 1e-6f);
        EXPECT_FLOAT_EQ(leg.ankleRestHeight, 0.1f);
        EXPECT_FLOAT_EQ(leg.toeRestHeight, c.toeY);
        EXPECT_EQ(leg.contactJoint, c.contact);
        EXPECT_FLOAT_EQ(leg.contactHeight, c.contactHeight);
        // The thigh runs down the hip's y axis; the knee bends about x.
        EXPECT_EQ(leg.boneAxis, 1);
        EXPECT_EQ(leg.bendAxis, 0);
        EXPECT_EQ(leg.sideAxis, 2);
        EXPECT_EQ(leg.boneSign, -1.0f);
        EXPECT_EQ(leg.bendSign, 1.0f);
    }
    // A hip scaled to nothing matches every row equally: the bend row is
    // still another row than the bone row, so all three stay axes.
    {
        Rig scaled;
        BuildLegs(&scaled);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                scaled.joints[1].m[r][c] = 0.0f;
        CharLegIK leg;
        ASSERT_TRUE(leg.Init(0, &scaled.scene, scaled.joints.data()));
        EXPECT_EQ(leg.boneAxis, 0);
        EXPECT_EQ(leg.bendAxis, 1);
        EXPECT_EQ(leg.sideAxis, 2);
        const QoVec hip = Pos(scaled.joints[1]);
        leg.Solve(scaled.joints.data());
        EXPECT_QOVEC_NEAR(Pos(scaled.joints[1]), hip.x, hip.y, hip.z, 0.0f);
    }
    // Without a toe, and with a straight leg (no bend to measure): the
    // default axes.
    Rig rig;
    rig.Add(-1, {0.0f, 1.0f, 0.0f});
    rig.Add(0, {0.0f, 0.5f, 0.0f});
    rig.Add(1, {0.0f, 0.0f, 0.0f});
    rig.AddLocator(0);
    rig.Finish();
    CharLegIK leg;
    ASSERT_TRUE(leg.Init(0, &rig.scene, rig.joints.data()));
    EXPECT_EQ(leg.toe, kCharIKNoJoint);
    EXPECT_EQ(leg.toeRestHeight, kCharIKNoHeight);
    EXPECT_EQ(leg.contactJoint, 2);
    EXPECT_EQ(leg.boneAxis, 1);
    EXPECT_EQ(leg.sideAxis, 2);
    EXPECT_EQ(leg.bendAxis, 0);
    EXPECT_EQ(leg.boneSign, -1.0f);
}

TEST(CharLegIKTest, SolveBendsHipAndKneeToReachTheAnkle) {
    const struct {
        const char* what;
        QoVec ankle;
        float shin;   // 0: as measured
        int8_t bend;  // -1: as measured
        bool reachable;
    } cases[] = {
        {"raised", {0.1f, 0.4f, 0.1f}, 0.0f, -1, true},
        {"forward", {0.1f, 0.3f, 0.5f}, 0.0f, -1, true},
        {"stretched beyond thigh + shin", {0.1f, -0.5f, 0.2f}, 0.0f, -1, false},
        {"folded tighter than |shin - thigh|", {0.1f, 0.95f, 0.0f}, 0.2f, -1, false},
        {"bend axis z with bone y (left-handed row order)", {0.1f, 0.4f, 0.1f}, 0.0f, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        BuildLegs(&rig);
        CharLegIK leg;
        ASSERT_TRUE(leg.Init(0, &rig.scene, rig.joints.data()));
        if (c.shin > 0.0f)
            leg.SetShinLength(c.shin);
        if (c.bend >= 0) {
            leg.SetBendAxis(c.bend);
            leg.SetSideAxis(int8_t(3 - leg.boneAxis - c.bend));
        }
        QoMtx& ankle = rig.joints[3];
        ankle.m[3][0] = c.ankle.x;
        ankle.m[3][1] = c.ankle.y;
        ankle.m[3][2] = c.ankle.z;
        const QoMtx ankleBefore = ankle;
        leg.Solve(rig.joints.data());

        const QoVec h = Pos(rig.joints[1]), k = Pos(rig.joints[2]), a = Pos(rig.joints[3]);
        EXPECT_EQ(std::memcmp(&ankleBefore, &rig.joints[3], sizeof(QoMtx)), 0);
        ExpectRotation(rig.joints[1], "hip");
        ExpectRotation(rig.joints[2], "knee");
        // The bone axes point along the bones as measured (-y down the leg).
        const QoVec thigh = {k.x - h.x, k.y - h.y, k.z - h.z};
        const QoVec shin = {a.x - k.x, a.y - k.y, a.z - k.z};
        EXPECT_NEAR(DotOf(RowOf(rig.joints[1], 1), thigh) * leg.boneSign, Dist(h, k), 1e-4f);
        EXPECT_NEAR(DotOf(RowOf(rig.joints[2], 1), shin) * leg.boneSign, Dist(k, a), 1e-4f);
        EXPECT_NEAR(Dist(k, a), leg.shinLength, 1e-3f);
        if (c.reachable) {
            EXPECT_NEAR(Dist(h, k), leg.thighLength, 1e-4f);
            if (c.bend < 0) {
                // The knee bends forward, as measured.
                const QoVec mid = {(h.x + a.x) * 0.5f, (h.y + a.y) * 0.5f, (h.z + a.z) * 0.5f};
                const QoVec toKnee = {k.x - mid.x, k.y - mid.y, k.z - mid.z};
                const QoVec up = {h.x - a.x, h.y - a.y, h.z - a.z};
                const QoVec forward = {0.0f, -up.z, up.y};  // the leg's plane, square to it
                EXPECT_GT(DotOf(toKnee, forward), 0.0f);
            }
        } else {
            // Straight: the knee on the line through hip and ankle.
            const QoVec ha = {a.x - h.x, a.y - h.y, a.z - h.z};
            const QoVec hk = {k.x - h.x, k.y - h.y, k.z - h.z};
            const QoVec cross = {ha.y * hk.z - ha.z * hk.y, ha.z * hk.x - ha.x * hk.z,
                                 ha.x * hk.y - ha.y * hk.x};
            EXPECT_NEAR(DotOf(cross, cross), 0.0f, 1e-6f);
        }
    }
}

TEST(CharLegIKTest, AlignFootToGroundBlendsByHeightAboveRest) {
    QoMtx turned;  // the character turned a quarter about y
    QoMtxSetRotY(&turned, 0x4000);
    QoMtx straight;
    QoMtxSetIdentity(&straight);
    const float s = std::sqrt(0.5f);
    const struct {
        const char* what;
        const QoMtx* world;
        QoVec normal;  // world
        float raise, range;
        QoVec expectY;  // the ankle's y axis after
    } cases[] = {
        {"at rest height: fully onto the ground",
         &straight,
         {s, s, 0.0f},
         0.0f,
         1.0f,
         {s, s, 0.0f}},
        {"below rest height: the same", &straight, {s, s, 0.0f}, -0.3f, 1.0f, {s, s, 0.0f}},
        {"a full range above: untouched", &straight, {s, s, 0.0f}, 1.0f, 1.0f, {0.0f, 1.0f, 0.0f}},
        {"half way", &straight, {1.0f, 1.0f, 0.0f}, 0.5f, 1.0f, {}},  // checked below
        {"the normal carried into the model", &turned, {0.0f, s, -s}, 0.0f, 1.0f, {s, s, 0.0f}},
        {"no blend range, above rest", &straight, {s, s, 0.0f}, 0.2f, 0.0f, {0.0f, 1.0f, 0.0f}},
        {"no normal", &straight, {0.0f, 0.0f, 0.0f}, 0.0f, 1.0f, {0.0f, 1.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        BuildLegs(&rig);
        CharLegIK leg;
        ASSERT_TRUE(leg.Init(0, &rig.scene, rig.joints.data()));
        leg.groundBlendRange = c.range;
        rig.joints[3].m[3][1] += c.raise;
        QoVec n = c.normal;
        leg.AlignFootToGround(n, *c.world, rig.joints.data());
        const QoVec y = RowOf(rig.joints[3], 1);
        ExpectRotation(rig.joints[3], "ankle");
        if (std::string(c.what) == "half way") {
            // Half of (0, 1, 0) and half of the unit normal, normalised.
            const QoVec mix = {0.5f * s, 0.5f + 0.5f * s, 0.0f};
            const float len = std::sqrt(DotOf(mix, mix));
            EXPECT_QOVEC_NEAR(y, mix.x / len, mix.y / len, 0.0f, 1e-5f);
        } else {
            EXPECT_QOVEC_NEAR(y, c.expectY.x, c.expectY.y, c.expectY.z, 1e-5f);
        }
    }
}

TEST(CharLegIKTest, ShiftAndRaiseMoveTheFootAndToeOnly) {
    Rig rig;
    BuildLegs(&rig);
    CharLegIK leg;
    ASSERT_TRUE(leg.Init(1, &rig.scene, rig.joints.data()));
    leg.ShiftFoot(&rig.scene, {0.1f, 0.2f, 0.3f}, rig.joints.data());
    leg.RaiseFoot(&rig.scene, 0.5f, rig.joints.data());
    EXPECT_QOVEC_NEAR(Pos(rig.joints[7]), 0.0f, 0.8f, 0.3f, 1e-6f);
    EXPECT_QOVEC_NEAR(Pos(rig.joints[8]), 0.0f, 0.7f, 0.45f, 1e-6f);
    EXPECT_QOVEC_NEAR(Pos(rig.joints[6]), -0.1f, 0.55f, 0.05f, 1e-6f);
    EXPECT_QOVEC_NEAR(Pos(rig.joints[9]), 5.0f, 0.0f, 0.0f, 1e-6f);
    // A leg not found moves nothing.
    const std::vector<QoMtx> before = rig.joints;
    CharLegIK lost;
    lost.RaiseFoot(&rig.scene, 0.5f, rig.joints.data());
    lost.Solve(rig.joints.data());
    EXPECT_EQ(std::memcmp(before.data(), rig.joints.data(), before.size() * sizeof(QoMtx)), 0);
}

// ---- Foot placement ----------------------------------------------------------

struct FootPlacementTest : WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        world = NewWorld();
        BuildLegs(&rig);
        QoMtxSetIdentity(&inst.world);
        entry.speedFrameRate = 2.0f;
        entry.cycleCount = 2;
        state.entry = &entry;
        inst.newestState = inst.oldestState = &state;
        fp.instance = &inst;
        fp.scene = &rig.scene;
        fp.legs[0].startLocator = 0;
        fp.legs[1].startLocator = 1;
        ASSERT_TRUE(fp.FindLegs());
        fp.legs[0].Measure(rig.joints.data());
        fp.legs[1].Measure(rig.joints.data());
    }
    void TearDown() override {
        inst.newestState = inst.oldestState = nullptr;
        WorldTest::TearDown();
    }
    // A static slab whose top is at y = top, centred at (x, z).
    RigidBody* Slab(float x, float z, float top, float halfX = 0.05f, float halfZ = 0.5f) {
        RigidBody* b = StaticBox(V(halfX, 0.5f, halfZ), Pose(x, top - 0.5f, z));
        EXPECT_TRUE(world->AddEntity(b));
        return b;
    }

    PholmWorld* world = nullptr;
    Rig rig;
    CharInst inst;
    CharAnimEntry entry;
    CharAnimState state{&inst, &entry, 1};
    CharFootPlacement fp;
};

TEST_F(FootPlacementTest, FindLegsNeedsAnInstanceAndBothLegs) {
    CharFootPlacement other;
    EXPECT_FALSE(other.FindLegs());
    other.instance = &inst;
    other.scene = &rig.scene;
    other.legs[0].startLocator = 0;
    other.legs[1].startLocator = 2;
    EXPECT_FALSE(other.FindLegs());
    EXPECT_TRUE(other.legs[0].Found());
    other.legs[1].startLocator = 1;
    EXPECT_TRUE(other.FindLegs());
    EXPECT_EQ(other.stanceLeg, -1);
}

TEST_F(FootPlacementTest, AdaptToSlopeLowersBothFeetByTheClampedSlope) {
    // The character stands at x = 100: the rays start from the feet in the
    // world, not in the model.
    inst.world.m[3][0] = 100.0f;
    const struct {
        const char* what;
        float speed, top0, top1;
        bool second;  // a slab under leg 1
        float shift;  // of both feet
    } cases[] = {
        {"leg 1 higher by 0.1 over 0.2", 2.0f, -0.5f, -0.4f, true, -0.05f},
        {"steeper than 0.8 is clamped", 2.0f, -0.5f, 0.0f, true, -0.08f},
        {"downhill", 2.0f, -0.4f, -0.5f, true, 0.05f},
        {"standing still", 0.005f, -0.5f, -0.4f, true, 0.0f},
        {"no ground under leg 1", 2.0f, -0.5f, -0.4f, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PholmWorld* w = NewWorld();
        world = w;
        Slab(100.1f, 0.0f, c.top0);
        if (c.second)
            Slab(99.9f, 0.0f, c.top1);
        entry.speedFrameRate = c.speed;
        std::vector<QoMtx> joints = rig.joints;
        PholmRayHit hit0, hit1;
        fp.AdaptToSlope(joints.data(), w, &hit0, &hit1);
        for (int j : {3, 4, 7, 8})
            EXPECT_NEAR(joints[size_t(j)].m[3][1], rig.joints[size_t(j)].m[3][1] + c.shift, 1e-5f)
                << "joint " << j;
        for (int j : {0, 1, 2, 5, 6})
            EXPECT_EQ(joints[size_t(j)].m[3][1], rig.joints[size_t(j)].m[3][1]) << "joint " << j;
    }
}

TEST_F(FootPlacementTest, TheStanceLegFollowsTheCycle) {
    // "Cycle Count" 2: the legs change at progress 0.125, 0.375, 0.625 and
    // 0.875, leg 0 first. No ground: the slope stays flat.
    const struct {
        float progress;
        int leg;
    } cases[] = {{0.0f, 0},   {0.124f, 0}, {0.125f, 1}, {0.374f, 1}, {0.375f, 0},
                 {0.625f, 1}, {0.874f, 1}, {0.875f, 0}, {0.99f, 0}};
    QoMtx identity;
    QoMtxSetIdentity(&identity);
    for (const auto& c : cases) {
        state.progress = c.progress;
        std::vector<QoMtx> joints = rig.joints;
        fp.UpdateStride(identity, joints.data(), world);
        EXPECT_EQ(fp.stanceLeg, c.leg) << c.progress;
        EXPECT_EQ(fp.smoothedSlope, 0.0f);
    }
    for (float speed : {0.0f, 0.009f}) {
        entry.speedFrameRate = speed;
        fp.UpdateStride(identity, rig.joints.data(), world);
        EXPECT_EQ(fp.stanceLeg, -1) << speed;
    }
    entry.speedFrameRate = 2.0f;
    entry.cycleCount = 0;
    fp.stanceLeg = 1;
    fp.UpdateStride(identity, rig.joints.data(), world);
    EXPECT_EQ(fp.stanceLeg, -1);
}

TEST_F(FootPlacementTest, TheStrideSlopeIsClampedAndSmoothed) {
    // Leg 0 stands at z = 0.1 on a slab of top 0; the other foot lands 0.5
    // behind (half a stride of 1) on a slab of the given top.
    const struct {
        const char* what;
        float landingTop;
        float first;  // the smoothed slope after one update
    } cases[] = {
        {"rise of 0.1 over 0.5", 0.1f, 0.7f * 0.2f},
        {"steeper than 0.4 is clamped", 0.5f, 0.7f * 0.4f},
        {"falling", -0.1f, -0.7f * 0.2f},
        {"below 0.01 counts as flat", 0.005f, 0.0f},
    };
    QoMtx identity;
    QoMtxSetIdentity(&identity);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PholmWorld* w = NewWorld();
        world = w;
        Slab(0.1f, 0.0f, 0.0f, 0.3f, 0.2f);
        Slab(0.1f, -0.7f, c.landingTop, 0.3f, 0.3f);
        fp.stanceLeg = -1;
        fp.smoothedSlope = 0.0f;
        state.progress = 0.0f;
        std::vector<QoMtx> joints = rig.joints;
        joints[3].m[3][2] = 0.1f;
        joints[7].m[3][2] = 0.1f;
        fp.UpdateStride(identity, joints.data(), w);
        EXPECT_EQ(fp.stanceLeg, 0);
        EXPECT_NEAR(fp.stanceGround.y, 0.0f, 1e-4f);
        // (The sweep's contact point on the slab's rounded edge moves the
        // measured slope a little.)
        EXPECT_NEAR(fp.smoothedSlope, c.first, 5e-3f);
        // Each foot goes down by the smoothed slope times its z.
        EXPECT_NEAR(joints[3].m[3][1], 0.1f - fp.smoothedSlope * 0.1f, 1e-5f);
        EXPECT_NEAR(joints[7].m[3][1], 0.1f - fp.smoothedSlope * 0.1f, 1e-5f);
        // A constant slope is approached by 70 % of what is left per update.
        const float target = fp.smoothedSlope / 0.7f;
        float expected = fp.smoothedSlope;
        for (int i = 0; i < 3; ++i) {
            joints = rig.joints;
            joints[3].m[3][2] = 0.1f;
            fp.UpdateStride(identity, joints.data(), w);
            expected += (target - expected) * 0.7f;
            EXPECT_NEAR(fp.smoothedSlope, expected, 1e-5f) << i;
        }
    }
}

TEST_F(FootPlacementTest, ProbeGroundRejectsCharactersMovingBodiesAndSteepGround) {
    const QoVec foot = {0.0f, 0.1f, 0.0f};
    const float none = -3.4028235e38f;
    const struct {
        const char* what;
        int kind;  // 0 static, 1 moving, 2 character, 3 steep, 4 group 15, 5 nothing
        float depth;
        bool hit;  // the sweep met the body (the result keeps it)
    } cases[] = {
        {"static ground 0.05 below the sphere", 0, 0.05f, true},
        {"a moving body", 1, none, true},
        {"a character", 2, none, true},
        {"steeper than a normal y of 0.1", 3, none, true},
        {"group 15 is left out of the probe", 4, none, false},
        {"nothing", 5, none, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PholmWorld* w = NewWorld();
        RigidBody* body = nullptr;
        switch (c.kind) {
            case 1:
                body = UnitBox(Pose(0.0f, -0.5f, 0.0f));
                break;
            case 3:
                // A box turned 84.4 degrees about z: its face beside the
                // foot has a normal y of about 0.098.
                body = StaticBox(V(0.5f, 0.5f, 0.5f), Pose(0.55f, -0.3f, 0.0f, 0, 0, 0x3C00));
                break;
            case 5:
                break;
            default:
                body = StaticBox(V(1.0f, 0.5f, 1.0f), Pose(0.0f, -0.5f, 0.0f));
                break;
        }
        if (body) {
            if (c.kind == 4)
                body->SetLayer(uint8_t((body->GetLayer() & ~kPholmLayerGroupMask) | 15));
            ASSERT_TRUE(w->AddEntity(body));
            if (c.kind == 2)
                body->SetKind(kPholmEntityCharacter);
        }
        g_charFootProbeMask = 0xFFFFu;
        PholmRayHit result;
        const float depth = fp.ProbeGround(foot, 0.05f, &result, w);
        EXPECT_EQ(result.distance, depth);
        if (c.depth == none)
            EXPECT_EQ(depth, none);
        else
            EXPECT_NEAR(depth, c.depth, 1e-3f);
        EXPECT_EQ(g_charFootProbeMask, 0x7FFFu);
        EXPECT_EQ(result.body, c.hit ? body : nullptr);
        if (c.kind == 2)
            body->SetKind(kPholmEntityRigidBody);
    }
}

TEST_F(FootPlacementTest, TiltBodyRaisesTheSpineAndTheLegTrees) {
    std::vector<QoMtx> joints = rig.joints;
    fp.TiltBody(joints.data(), 0.2f);
    // Joints 1 to 6 by the slope per unit of the feet's distance from joint 6;
    // then joint 1's tree (twice) and joint 5's tree by the slope itself.
    const QoVec centre = Pos(rig.joints[6]);
    const float span = std::sqrt(0.1f * 0.1f + 0.05f * 0.05f);  // mid of the ankles to the knee
    auto bySlope = [&](int j) {
        const QoVec p = Pos(rig.joints[size_t(j)]);
        const float dx = p.x - centre.x, dz = p.z - centre.z;
        return 0.2f / span * std::sqrt(dx * dx + dz * dz);
    };
    const float expected[] = {0.0f,
                              bySlope(1) + 0.4f,
                              bySlope(2) + 0.4f,
                              bySlope(3) + 0.4f,
                              bySlope(4) + 0.4f,
                              bySlope(5) + 0.2f,
                              bySlope(6) + 0.2f,
                              0.2f,
                              0.2f,
                              0.0f,
                              0.0f};
    for (size_t j = 0; j < 11; ++j)
        EXPECT_NEAR(joints[j].m[3][1] - rig.joints[j].m[3][1], expected[j], 1e-5f) << j;
}

// ---- Reach chain -------------------------------------------------------------

// An arm along +x from a shoulder at (0, 1.5, 0): 1 shoulder, 2 a twist
// joint half way, 3 elbow, 4 wrist, 5 hand, 6 finger. Upper and lower arm
// 0.3 each.
void BuildArm(Rig* r) {
    r->Add(-1, {0.0f, 0.0f, 0.0f});
    r->Add(0, {0.0f, 1.5f, 0.0f});
    r->Add(1, {0.15f, 1.5f, 0.0f});
    r->Add(2, {0.3f, 1.5f, 0.0f});
    r->Add(3, {0.6f, 1.5f, 0.0f});
    r->Add(4, {0.7f, 1.5f, 0.0f});
    r->Add(5, {0.75f, 1.5f, 0.0f});
    r->Finish();
}

struct CharReachIKTest : WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        BuildArm(&rig);
        QoMtxSetIdentity(&identity);
    }
    Rig rig;
    QoMtx identity;
};

TEST_F(CharReachIKTest, ResetStartAndInit) {
    CharReachIK arm;
    EXPECT_EQ(arm.bendSign, 1.0f);
    EXPECT_EQ(arm.rate, 0.05f);
    EXPECT_EQ(arm.valid, 0);
    EXPECT_EQ(arm.useStoredTarget, 1);
    EXPECT_EQ(arm.defaultFlag, 1);
    arm.Start(0.3f);
    EXPECT_EQ(arm.rate, 0.3f);
    EXPECT_EQ(arm.weight, 0.0f);

    const struct {
        const char* what;
        int shoulder, elbow, wrist, hand;
        uint8_t unmapped;  // a joint the map gives no matrix (255: none)
        bool valid;
        int handIdx;
    } cases[] = {
        {"all four", 1, 3, 4, 5, 255, true, 5},
        {"no shoulder", -1, 3, 4, 5, 255, false, 255},
        {"a joint beyond the skeleton", 1, 3, 4, 7, 255, false, 255},
        {"an unmapped elbow", 1, 3, 4, 5, 3, false, 5},
        {"an unmapped hand takes the wrist's matrix", 1, 3, 4, 5, 5, true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        BuildArm(&r);
        if (c.unmapped != 255)
            r.map[c.unmapped] = 255;
        arm.Reset();
        EXPECT_EQ(arm.Init(&r.scene, c.shoulder, c.elbow, c.wrist, c.hand), c.valid);
        EXPECT_EQ(arm.valid, c.valid ? 1 : 0);
        EXPECT_EQ(arm.handIdx, c.handIdx);
        if (c.valid) {
            EXPECT_NEAR(arm.upperLengthSq, 0.09f, 1e-6f);
            EXPECT_NEAR(arm.lowerLengthSq, 0.09f, 1e-6f);
            EXPECT_NEAR(arm.reach, 0.6f, 1e-6f);
            EXPECT_EQ(arm.bendSign, 1.0f);
        }
    }
    // An invalid chain's updates change nothing.
    const std::vector<QoMtx> before = rig.joints;
    arm.Reset();
    arm.Init(&rig.scene, 1, -1, 4, 5);
    QoMtx target = identity;
    target.m[3][1] = 1.8f;
    arm.UpdateTo(target, &rig.scene, identity, rig.joints.data());
    EXPECT_EQ(arm.weight, 0.0f);
    EXPECT_EQ(std::memcmp(before.data(), rig.joints.data(), before.size() * sizeof(QoMtx)), 0);
}

TEST_F(CharReachIKTest, UpdateToPutsTheHandOnTheTargetWithBothBonesKept) {
    CharReachIK arm;
    ASSERT_TRUE(arm.Init(&rig.scene, 1, 3, 4, 5));
    arm.Start(0.6f);
    QoMtx target = identity;  // x axis the surface normal (0, 0, 1)
    QoMtxSetRotY(&target, -0x4000);
    target.m[3][0] = 0.35f;
    target.m[3][1] = 1.75f;
    target.m[3][2] = 0.1f;
    QoMtx world = identity;  // the character 2 along z
    world.m[3][2] = 2.0f;
    QoMtx inWorld = target;
    inWorld.m[3][2] += 2.0f;
    arm.UpdateTo(inWorld, &rig.scene, world, rig.joints.data());
    arm.UpdateTo(inWorld, &rig.scene, world, rig.joints.data());
    EXPECT_EQ(arm.weight, 1.0f);

    const QoVec s = Pos(rig.joints[1]), e = Pos(rig.joints[3]), w = Pos(rig.joints[4]);
    EXPECT_QOVEC_NEAR(Pos(rig.joints[5]), 0.35f, 1.75f, 0.1f, 1e-3f);
    EXPECT_QOVEC_NEAR(s, 0.0f, 1.5f, 0.0f, 0.0f);
    EXPECT_NEAR(Dist(s, e), 0.3f, 1e-4f);
    EXPECT_NEAR(Dist(e, w), 0.3f, 1e-4f);
    EXPECT_NEAR(Dist(w, Pos(rig.joints[5])), 0.1f, 1e-4f);
    EXPECT_NEAR(Dist(Pos(rig.joints[5]), Pos(rig.joints[6])), 0.05f, 1e-4f);
    // The wrist's y axis turned onto the normal.
    EXPECT_QOVEC_NEAR(RowOf(rig.joints[4], 1), 0.0f, 0.0f, 1.0f, 1e-4f);
    ExpectRotation(rig.joints[1], "shoulder");
    ExpectRotation(rig.joints[3], "elbow");
    ExpectRotation(rig.joints[4], "wrist");
    // The shoulder and elbow x axes lie along their bones; the twist joint
    // follows the shoulder half way to the elbow.
    EXPECT_NEAR(DotOf(RowOf(rig.joints[1], 0), {e.x - s.x, e.y - s.y, e.z - s.z}), 0.3f, 1e-4f);
    EXPECT_NEAR(DotOf(RowOf(rig.joints[3], 0), {w.x - e.x, w.y - e.y, w.z - e.z}), 0.3f, 1e-4f);
    EXPECT_QOVEC_NEAR(Pos(rig.joints[2]), (s.x + e.x) * 0.5f, (s.y + e.y) * 0.5f,
                      (s.z + e.z) * 0.5f, 1e-4f);
}

TEST_F(CharReachIKTest, FindTargetTakesTheNearestSurfaceAndUpdateStoresIt) {
    // A slab whose underside is at y = 2.2 over the shoulder: the fan's first
    // probe (0.56 up, turned 5.3 degrees) is the nearest to it.
    RigidBody* slab = StaticBox(V(0.6f, 0.2f, 0.6f), Pose(0.0f, 2.4f, 0.0f));
    CharReachIK arm;
    ASSERT_TRUE(arm.Init(&rig.scene, 1, 3, 4, 5));
    QoVec position, normal;
    ASSERT_TRUE(arm.FindTarget(slab, identity, rig.joints.data(), &position, &normal));
    EXPECT_NEAR(position.y, 2.2f, 1e-4f);
    EXPECT_NEAR(std::fabs(position.x), 0.56f * std::sin(970.0f * 3.14159265f / 32768.0f), 1e-3f);
    EXPECT_QOVEC_NEAR(normal, 0.0f, -1.0f, 0.0f, 1e-4f);

    // Searching every update stores what is found, in the slab's space.
    arm.ClearTarget();
    arm.Start(0.25f);
    arm.Update(slab, &rig.scene, identity, rig.joints.data());
    EXPECT_EQ(arm.targetStored, 1);
    EXPECT_EQ(arm.weight, 0.25f);
    EXPECT_NEAR(arm.storedPosition.y, -0.2f, 1e-4f);
    // The hand moved a quarter of the way toward the target.
    EXPECT_LT(Dist(Pos(rig.joints[5]), position), Dist({0.7f, 1.5f, 0.0f}, position) * 0.9f);

    // Moved, the slab carries the stored target with it.
    slab->SetMatrix(Pose(1.0f, 2.4f, 0.0f, 0, 0x4000, 0));
    QoVec moved, movedNormal;
    EXPECT_EQ(arm.GetTarget(slab, &moved, &movedNormal), 1);
    EXPECT_NEAR(moved.y, 2.2f, 1e-4f);
    EXPECT_NEAR(std::fabs(moved.z), std::fabs(position.x), 1e-4f);
    EXPECT_QOVEC_NEAR(movedNormal, 0.0f, -1.0f, 0.0f, 1e-4f);
    EXPECT_FALSE(arm.ClearTarget());
    EXPECT_EQ(arm.GetTarget(slab, &moved, &movedNormal), 0);
}

TEST_F(CharReachIKTest, NothingFoundLeavesTheHandWhereItIs) {
    // A slab out of reach, a shape that gives no closest point, and no
    // object: the search reports failure and the arm stays as posed.
    RigidBody* far = StaticBox(V(0.5f, 0.5f, 0.5f), Pose(0.0f, 10.0f, 0.0f));
    RigidBody* silent = Own(new RigidBody(nullptr, new StubGeom(kPholmGeomBox)));
    Entity* targets[] = {far, silent, nullptr};
    for (Entity* t : targets) {
        CharReachIK arm;
        ASSERT_TRUE(arm.Init(&rig.scene, 1, 3, 4, 5));
        QoVec position = {7.0f, 7.0f, 7.0f}, normal = {7.0f, 7.0f, 7.0f};
        EXPECT_FALSE(arm.FindTarget(t, identity, rig.joints.data(), &position, &normal));
        EXPECT_QOVEC_NEAR(position, 7.0f, 7.0f, 7.0f, 0.0f);
        EXPECT_QOVEC_NEAR(normal, 7.0f, 7.0f, 7.0f, 0.0f);
        const std::vector<QoMtx> before = rig.joints;
        arm.ClearTarget();
        arm.Start(1.0f);
        arm.Update(t, &rig.scene, identity, rig.joints.data());
        EXPECT_EQ(arm.targetStored, 0);
        EXPECT_EQ(std::memcmp(before.data(), rig.joints.data(), before.size() * sizeof(QoMtx)), 0);
    }
}

}  // namespace
