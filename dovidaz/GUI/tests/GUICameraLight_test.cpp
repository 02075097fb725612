// GUI cameras and lights: a camera's motion towards its targets and its
// wander, the camera records it leaves current and hands to the game, a
// light's lighting of its children, and both read from GUI files.
#include "dovidaz/GUI/GUICamera.h"
#include "dovidaz/GUI/GUILight.h"
#include "dovidaz/GUI/GUISpline.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qolightstack.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Framework/SmoothingFactors.h"
#include "dovidaz/GUI/tests/gui_fixture.h"

#include <cmath>
#include <vector>

namespace {

// What is in force at the moment a child is drawn: its world matrix, the z of the current camera
// and the x of the first light's direction.
struct GUICameraLightSeen {
    QoMtx world;
    float cameraZ;
    float lightDirectionX;
};
std::vector<GUICameraLightSeen> g_guiCameraLightSeen;

// Stands in as a child of a camera or light. It samples the global camera and lighting during the
// draw, because the parent may restore both before Draw returns and a check afterwards would miss
// them.
class GUICameraLightRecorder : public GUIDrawObject {
public:
    void DrawSelf(const QoMtx* world, uint32_t*) override {
        g_guiCameraLightSeen.push_back(
            {*world, QoCameraCurrent->mtx.m[3][2], QoLightingTracked.directions[0][0]});
    }
};

class GUICameraLightTest : public gui_test::GUITest {
protected:
    void SetUp() override {
        GUITest::SetUp();
        g_guiCameraLightSeen.clear();
        // Motion depends on the frame's time factors. Fixing them to one frame step is what makes
        // the step lengths expected below exact.
        FrameworkSetTimeFactors(kFrameworkFrameStep);
        // A copy by value, since the tests replace the current camera. TearDown makes this copy
        // current again before the base fixture is torn down.
        kept = *QoCameraCurrent;
    }
    void TearDown() override {
        QoRndrSetCamera(nullptr, &kept, 0);
        QoRndrLightingStackResetForTests();
        FrameworkTimeFactorsResetForTests();
        GUITest::TearDown();
    }
    // An identity matrix with the translation in row 3, the row from which the tests read
    // positions.
    static QoMtx At(float x, float y, float z) {
        QoMtx m;
        QoMtxSetIdentity(&m);
        m.m[3][0] = x;
        m.m[3][1] = y;
        m.m[3][2] = z;
        return m;
    }
    QoCamera kept;
};

TEST_F(GUICameraLightTest, ACameraWithoutASpeedJumpsToItsTargetAndWandersAboutIt) {
    GUICamera camera;
    const QoMtx target = At(2.0f, 1.0f, -3.0f);
    // A null speed means no gradual approach: one StepMotion puts the camera on the target, makes
    // the target its base and starts the wander.
    camera.SetTarget(&target, nullptr, false);
    QoMtx m = At(0.0f, 0.0f, 0.0f);
    camera.StepMotion(&m);
    EXPECT_FLOAT_EQ(m.m[3][0], 2.0f);
    EXPECT_FLOAT_EQ(camera.base.m[3][2], -3.0f);
    EXPECT_FLOAT_EQ(camera.working.mtx.m[3][1], 1.0f);
    ASSERT_EQ(camera.wandering, 1);
    // Each wander target lies within the ranges about the base, at one of
    // the four speeds.
    for (int32_t i = 0; i < 50; ++i) {
        // Called directly, so that 50 targets are chosen without flying to each. The base is (2,
        // 1, -3), which is why z is checked by adding 3.
        camera.Wander();
        EXPECT_LE(std::fabs(camera.targetPosition[0] - 2.0f), 0.1f + 1e-5f);
        EXPECT_LE(std::fabs(camera.targetPosition[1] - 1.0f), 0.05f + 1e-5f);
        EXPECT_LE(std::fabs(camera.targetPosition[2] + 3.0f), 0.05f + 1e-5f);
        EXPECT_TRUE(camera.speed == camera.speeds[0] || camera.speed == camera.speeds[1] ||
                    camera.speed == camera.speeds[2] || camera.speed == camera.speeds[3]);
        EXPECT_EQ(camera.wandering, 1);
    }
}

TEST_F(GUICameraLightTest, EachStepIsAtMostTwiceTheLastAndAtLeastTheLeastStep) {
    // Towards a far target at a fast speed: the steps grow from 0.05 by
    // doubling, then the speed's own fraction takes over near the end.
    GUICamera camera;
    const float fast = 0.5f;
    const QoMtx target = At(10.0f, 0.0f, 0.0f);
    camera.SetTarget(&target, &fast, false);
    // The doubling steps add up to 6.35, which leaves 3.65 to go. Half of that is 1.825, less than
    // the 6.4 that doubling would allow, so the speed's fraction of 0.5 decides the last step. One
    // step earlier 6.85 was left, and its half, 3.425, was still held to 3.2.
    const float expected[] = {0.05f, 0.1f, 0.2f, 0.4f, 0.8f, 1.6f, 3.2f, 1.825f};
    float x = 0.0f;
    for (float step : expected) {
        // Reset to the origin on each turn, yet x keeps growing: StepMotion writes the matrix from
        // the camera's own state and does not continue from what is passed in.
        QoMtx m = At(0.0f, 0.0f, 0.0f);
        camera.StepMotion(&m);
        EXPECT_NEAR(m.m[3][0] - x, step, 1e-4f) << "from " << x;
        EXPECT_NEAR(camera.stepLength, step, 1e-4f);
        x = m.m[3][0];
    }
    // Once there it wanders about where it arrived.
    for (int32_t i = 0; i < 200 && !camera.wandering; ++i) {
        QoMtx m;
        camera.StepMotion(&m);
    }
    EXPECT_EQ(camera.wandering, 1);
    EXPECT_NEAR(camera.base.m[3][0], 10.0f, 0.02f);
}

TEST_F(GUICameraLightTest, LookingAlongItsWayTurnsTheCameraTowardsItsTravel) {
    GUICamera camera;
    const float speed = 0.5f;
    const QoMtx target = At(5.0f, 0.0f, 0.0f);
    camera.SetTarget(&target, &speed, true);
    // By the doubling rule six steps cover 3.15 of the 5 units, so the camera is still on its way
    // when its direction is checked.
    for (int32_t i = 0; i < 6; ++i) {
        QoMtx m;
        camera.StepMotion(&m);
    }
    // Its forward (Z) row has turned towards +x.
    EXPECT_GT(camera.current.m[2][0], 0.05f);
}

// The outer camera sits at z -7 and the GUI camera at z 4, so a single number tells which record
// is current. The child must see 4 in each case; what remains after the draw depends on the flag.
TEST_F(GUICameraLightTest, TheCameraRecordsItLeavesCurrentAndHandsToTheGame) {
    struct Case {
        uint32_t flags;
        bool leftCurrent;  // its record stays current after its subtree
        bool pending;      // the game gets it as its pending camera
    } const cases[] = {
        {GUICamera::kUseGameAspect, false, false},
        {GUICamera::kSetAsMainCamera, true, false},
        {GUICamera::kSetGameCamera, false, true},
    };
    for (const Case& c : cases) {
        // The pending camera is global, so one left by an earlier case would make this case's
        // check meaningless.
        GUI_ClearPendingGameCamera();
        g_guiCameraLightSeen.clear();
        QoCamera outside = *QoCameraCurrent;
        outside.mtx.m[3][2] = -7.0f;
        QoRndrSetCamera(nullptr, &outside, 0);
        auto* camera = new GUICamera;
        camera->cameraFlags = c.flags;
        // The view is taken from `current`, so this matrix is what reaches the camera record.
        camera->current = At(0.0f, 0.0f, 4.0f);
        camera->position[0] = 100.0f;  // its own transform does not move its children
        auto* child = new GUICameraLightRecorder;
        camera->objects.InsertAfter(child, nullptr);
        const QoMtx parent = At(1.0f, 2.0f, 3.0f);
        camera->Draw(&parent, 0xFFFFFFFFu);
        ASSERT_EQ(g_guiCameraLightSeen.size(), 1u);
        EXPECT_FLOAT_EQ(g_guiCameraLightSeen[0].cameraZ, 4.0f) << c.flags;
        EXPECT_FLOAT_EQ(g_guiCameraLightSeen[0].world.m[3][0], 1.0f) << c.flags;
        EXPECT_FLOAT_EQ(QoCameraCurrent->mtx.m[3][2], c.leftCurrent ? 4.0f : -7.0f) << c.flags;
        EXPECT_EQ(GUI_HasPendingGameCamera(), c.pending) << c.flags;
        EXPECT_EQ(GUI_LastCamera(), camera);
        if (c.pending) {
            // Applying makes the pending record current and uses it up, so a second call has
            // nothing to apply and returns false.
            EXPECT_TRUE(GUI_ApplyPendingGameCamera());
            EXPECT_FLOAT_EQ(QoCameraCurrent->mtx.m[3][2], 4.0f);
            EXPECT_FALSE(GUI_ApplyPendingGameCamera()) << "once";
        }
        delete camera;
    }
    // Invisible: nothing drawn, nothing changed.
    g_guiCameraLightSeen.clear();
    GUICamera hidden;
    hidden.visible = 0.0f;
    hidden.objects.InsertAfter(new GUICameraLightRecorder, nullptr);
    const QoMtx parent = At(0.0f, 0.0f, 0.0f);
    hidden.Draw(&parent, 0xFFFFFFFFu);
    EXPECT_TRUE(g_guiCameraLightSeen.empty());
}

// The child sees the light's 0.25 while it is drawn, and the earlier direction is back afterwards.
// The light's position of 50 does not reach the child, whose x stays at the parent's 1. A stack
// depth of 0 shows that each push was matched by a pop.
TEST_F(GUICameraLightTest, ALightLightsItsChildrenWithoutMovingThem) {
    QoRndrLightingStackResetForTests();
    const float before = QoLightingTracked.directions[0][0];
    GUILight light;
    light.direction[0][0] = 0.25f;
    light.position[0] = 50.0f;
    light.objects.InsertAfter(new GUICameraLightRecorder, nullptr);
    const QoMtx parent = At(1.0f, 0.0f, 0.0f);
    light.Draw(&parent, 0xFFFFFFFFu);
    ASSERT_EQ(g_guiCameraLightSeen.size(), 1u);
    EXPECT_FLOAT_EQ(g_guiCameraLightSeen[0].lightDirectionX, 0.25f);
    EXPECT_FLOAT_EQ(g_guiCameraLightSeen[0].world.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(QoLightingTracked.directions[0][0], before) << "the lighting restored";
    EXPECT_EQ(QoRndrLightingStackDepth(), 0);
    // Its defaults: grey lights, the ambient 0.3, the default light named " ".
    EXPECT_FLOAT_EQ(light.directionalColour[2].y, 127.0f / 255.0f);
    EXPECT_FLOAT_EQ(light.ambientColour.x, 0.3f);
    EXPECT_FLOAT_EQ(light.direction[2][2], -0.866f);
    GUIDefaultLight fallback;
    EXPECT_STREQ(fallback.name.CStr(), " ");
    // Three different values, so that a mix-up of the components would show. Apply changes the
    // current lighting directly, without drawing anything.
    fallback.ambientColour = {0.1f, 0.2f, 0.4f};
    fallback.Apply();
    EXPECT_FLOAT_EQ(QoLightingTracked.ambient[2], 0.4f);
}

TEST_F(GUICameraLightTest, CamerasAndLightsComeFromGUIFiles) {
    GUIParser parser;
    ISerialise* camera = parser.CreateBlockObject("Camera", nullptr);
    ISerialise* light = parser.CreateBlockObject("Light", nullptr);
    ISerialise* fallback = parser.CreateBlockObject("DefaultLight", nullptr);
    EXPECT_NE(dynamic_cast<GUICamera*>(camera), nullptr);
    EXPECT_NE(dynamic_cast<GUILight*>(light), nullptr);
    EXPECT_NE(dynamic_cast<GUIDefaultLight*>(fallback), nullptr);
    // A copy keeps the view values and flags.
    auto* c = static_cast<GUICamera*>(camera);
    c->fov = 1.25f;
    c->cameraFlags = GUICamera::kSetGameCamera;
    ISerialise* copy = GUIParser::CloneObject(c);
    ASSERT_NE(dynamic_cast<GUICamera*>(copy), nullptr);
    EXPECT_FLOAT_EQ(static_cast<GUICamera*>(copy)->fov, 1.25f);
    EXPECT_EQ(static_cast<GUICamera*>(copy)->cameraFlags, GUICamera::kSetGameCamera);
    // The test owns the created objects as well as the copy, and deletes them through their common
    // base.
    for (ISerialise* o : {camera, light, fallback, copy})
        delete o;
}

// Distance along the spline is frame / finalFrame of its length: frame 25 of 50 gives 5 of 10.
// Frames outside the range stop at the ends, so 80 gives 10 and -5 gives 0.
TEST_F(GUICameraLightTest, ASplineObjectCarriesItsChildrenAlongItsSpline) {
    // A spline 10 long along x; "Frame" animated from 0 to "finalFrame".
    auto* path = new SplineObject;
    path->SetName("Path");
    ASSERT_TRUE(path->AddPoint(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(path->AddPoint(10.0f, 0.0f, 0.0f));
    // The rider finds its spline by name in this global list, and "path" matches "Path" without
    // regard to case.
    g_splineHelper.splines.InsertAfter(path, nullptr);
    GUISpline rider;
    rider.placeable.Set("path");
    rider.finalFrame = 50.0f;
    rider.keyframes.InsertAfter(new GUISingleKeyframeList, nullptr);
    rider.objects.InsertAfter(new GUICameraLightRecorder, nullptr);
    const QoMtx parent = At(0.0f, 1.0f, 0.0f);
    struct Case {
        float frame;
        float x;
    } const cases[] = {{0.0f, 0.0f}, {25.0f, 5.0f}, {50.0f, 10.0f}, {80.0f, 10.0f}, {-5.0f, 0.0f}};
    for (const Case& c : cases) {
        g_guiCameraLightSeen.clear();
        rider.frame = c.frame;
        rider.Draw(&parent, 0xFFFFFFFFu);
        ASSERT_EQ(g_guiCameraLightSeen.size(), 1u);
        EXPECT_NEAR(g_guiCameraLightSeen[0].world.m[3][0], c.x, 1e-4f) << c.frame;
        // The parent's y of 1 is kept, so the point on the spline is combined with the parent's
        // matrix and does not replace it.
        EXPECT_NEAR(g_guiCameraLightSeen[0].world.m[3][1], 1.0f, 1e-4f) << c.frame;
        EXPECT_NEAR(rider.pointMatrix.m[3][0], c.x, 1e-4f) << c.frame;
    }
    // Its spline gone (or never there): the children stay where it is.
    g_splineHelper.splines.Remove(path);
    delete path;
    g_guiCameraLightSeen.clear();
    rider.Draw(&parent, 0xFFFFFFFFu);
    ASSERT_EQ(g_guiCameraLightSeen.size(), 1u);
    EXPECT_FLOAT_EQ(g_guiCameraLightSeen[0].world.m[3][0], 0.0f);
    EXPECT_EQ(rider.spline, nullptr);
}

}  // namespace
