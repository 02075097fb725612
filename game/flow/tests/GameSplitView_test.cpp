// The dynamic split view: the view polygons round the circle, the split
// opening and closing with the players' screen distance, the merge over time,
// the line's smoothed short-way turn, the clip planes and the sphere culls
// over both views in a blend.
#include "game/flow/GameSplitView.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qosplitclip.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EffectSeams.h"
#include "dovidaz/Effects/PtlLibrary.h"
#include "game/characters/CharTypes.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameCamViews.h"
#include "game/hud/HudSeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One simulated frame. At this step 30 calls of GameCam_UpdateSplit stand for one second and 60
// for two, so the loop counts below read as durations.
constexpr float kSplitTestDt = 1.0f / 30.0f;

// Each test starts in split mode with two views, a main camera at the origin and the two players
// as the current characters. The engine globals it replaces are saved in SetUp and put back in
// TearDown, so a test that changes another global has to restore that one itself.
class GameSplitViewTest : public ::testing::Test {
protected:
    // The players stand 10 ahead of a main camera at the origin looking
    // along +z; Place puts them where the camera shows them at the given
    // screen points.
    static inline GameObject players[2];
    // Static, like players, so the global pointers SetUp installs refer to objects that outlive
    // the fixture instance. They keep their contents between tests, which is why SetUp assigns
    // fresh values.
    static inline WorldInfo world;
    static inline LevelData level;
    WorldInfo* savedWorld = nullptr;
    QoCamera savedMain = {};
    GameObject* savedPlayers[2] = {};

    void SetUp() override {
        // The saves come before the first overwrite; later they would record the test's own
        // pointers and TearDown would leave those behind.
        savedWorld = WorldInfo_Current;
        savedMain = QoCameraMain;
        savedPlayers[0] = PlayerCharacters[0];
        savedPlayers[1] = PlayerCharacters[1];
        level = LevelData{};
        world = WorldInfo{};
        // Set after the world is cleared, since that assignment wipes the level pointer.
        world.level = &level;
        WorldInfo_Current = &world;
        players[0] = players[1] = GameObject{};
        PlayerCharacters[0] = &players[0];
        PlayerCharacters[1] = &players[1];
        // The identity matrix puts the camera at the origin facing +z, which OnScreen takes for
        // granted. The lens fields are filled before the two update calls, and OnScreen reads
        // slopeX and slopeY after them.
        QoMtxSetIdentity(&QoCameraMain.mtx);
        QoCameraMain.fov = 1.0f;
        QoCameraMain.aspect = 0.75f;
        QoCameraMain.nearclip = 0.5f;
        QoCameraMain.farclip = 100.0f;
        QoCameraUpdateMatrices(&QoCameraMain);
        QoCameraUpdatePlanes(&QoCameraMain);
        GameCamStateResetForTests();
        QoSplitClipResetForTests();
        Game_Paused = 0;
        // The frame time and the frame blend get the same step, and TearDown sets both back to
        // zero.
        GameFrameTime = kSplitTestDt;
        FrameBlend_Update(kSplitTestDt);
        // Asking for the mode already in force rebuilds nothing, so the mode is forced to none
        // first. The call below is then a real change and builds the split records.
        GameCam.viewMode = kGameViewModeNone;
        GameCam_SetViewMode(&GameCam, kGameViewModeSplit);
        GameCam.viewCount = 2;
    }
    void TearDown() override {
        WorldInfo_Current = savedWorld;
        QoCameraMain = savedMain;
        PlayerCharacters[0] = savedPlayers[0];
        PlayerCharacters[1] = savedPlayers[1];
        GameCamStateResetForTests();
        QoSplitClipResetForTests();
        GameFrameTime = 0.0f;
        FrameBlend_Update(0.0f);
    }
    // The world point at depth z the main camera shows at screen point (x, y).
    static QoVec OnScreen(float x, float y, float z) {
        // The perspective projection undone for a camera at the origin with no rotation: 0..1
        // becomes -1..1, then scales by depth and slope. At z = 10, x = 0.75 gives 0.5 * 10 *
        // slopeX = 5 * slopeX. Y is flipped because screen y grows downward and world y upward.
        return {(x * 2.0f - 1.0f) * z * QoCameraMain.slopeX,
                (1.0f - y * 2.0f) * z * QoCameraMain.slopeY, z};
    }
    // Writes the screen points as well as the matching world positions, so a test can call
    // GameCam_SplitLine directly without first measuring the players. Points outside 0..1 are
    // allowed and mean a player off the screen.
    static void Place(float x0, float y0, float x1, float y1) {
        GameCam.records[0].playerPoint[0] = x0;
        GameCam.records[0].playerPoint[1] = y0;
        GameCam.records[1].playerPoint[0] = x1;
        GameCam.records[1].playerPoint[1] = y1;
        players[0].pos = OnScreen(x0, y0, 10.0f);
        players[1].pos = OnScreen(x1, y1, 10.0f);
    }
    // Shoelace formula, in units where the whole screen is 1. The left half, (0,0) (0.5,0) (0.5,1)
    // (0,1), sums to 0.5 + 0.5 = 1 and gives 0.5. The absolute value makes the winding of the
    // polygon irrelevant.
    static float Area(const GameView& v) {
        float a = 0.0f;
        for (int32_t i = 0; i < v.pointCount; ++i) {
            const int32_t j = (i + 1) % v.pointCount;
            a += v.polygon[i][0] * v.polygon[j][1] - v.polygon[j][0] * v.polygon[i][1];
        }
        return std::fabs(a) * 0.5f;
    }
    // Works for either winding, since it compares the edges' signs with one another and not with a
    // fixed one. A polygon without points returns true, so callers check pointCount first.
    static bool Inside(const GameView& v, float x, float y) {
        // Convex polygon: the point is on one side of every edge.
        int32_t sign = 0;
        for (int32_t i = 0; i < v.pointCount; ++i) {
            const int32_t j = (i + 1) % v.pointCount;
            // Cross product of the edge with the vector from its first corner to the point; its
            // sign tells the side.
            const float c = (v.polygon[j][0] - v.polygon[i][0]) * (y - v.polygon[i][1]) -
                            (v.polygon[j][1] - v.polygon[i][1]) * (x - v.polygon[i][0]);
            // Within 1e-6 of the edge's line the point counts as on it and has no say, so a point
            // on the border is inside.
            const int32_t s = c > 1e-6f ? 1 : (c < -1e-6f ? -1 : 0);
            if (s != 0 && sign != 0 && s != sign)
                return false;
            if (s != 0)
                sign = s;
        }
        return true;
    }
};

// Turns the players round the centre in 96 steps of 3.75 degrees, which takes the line through
// steep, flat and near-corner cuts.
TEST_F(GameSplitViewTest, PolygonsRoundTheCircleCoverTheScreenOnTheirPlayersSides) {
    for (int32_t step = 0; step < 96; ++step) {
        const float angle = static_cast<float>(step) * 3.14159265f * 2.0f / 96.0f;
        const float dx = std::cos(angle) * 0.3f, dy = std::sin(angle) * 0.3f;
        // The players are mirror images about (0.5, 0.5), so the line between them must pass
        // through the centre and halve the screen.
        Place(0.5f - dx, 0.5f - dy, 0.5f + dx, 0.5f + dy);
        GameCam.split.lineValid = 0;
        // The order matters: the line is found from the player points, then clipped to the screen,
        // and the polygons are built from the clipped line.
        GameCam_SplitLine(&GameCam, true);
        ASSERT_TRUE(GameCam_ClipSplitLine(&GameCam)) << step;
        GameCam_SetViewPolygons(&GameCam);
        const GameView& v0 = GameCam.records[0];
        const GameView& v1 = GameCam.records[1];
        // A straight cut of a rectangle leaves pieces of three to five corners: two quads, two
        // triangles along a diagonal, or a triangle and a pentagon.
        ASSERT_GE(v0.pointCount, 3) << step;
        ASSERT_LE(v0.pointCount, 5) << step;
        ASSERT_GE(v1.pointCount, 3) << step;
        ASSERT_LE(v1.pointCount, 5) << step;
        // A gap between the polygons would bring the sum below 1 and an overlap would take it
        // above.
        EXPECT_NEAR(Area(v0) + Area(v1), 1.0f, 1e-4f) << step;
        EXPECT_NEAR(Area(v0), 0.5f, 1e-4f) << "the line runs through the centre, " << step;
        EXPECT_TRUE(Inside(v0, 0.5f - dx, 0.5f - dy)) << step;
        EXPECT_TRUE(Inside(v1, 0.5f + dx, 0.5f + dy)) << step;
        EXPECT_FALSE(Inside(v0, 0.5f + dx, 0.5f + dy)) << step;
    }
}

TEST_F(GameSplitViewTest, SplitOpensWhenThePlayersPartAndClosesWhenTheyMeet) {
    // A tenth of the screen apart, too close for a split to open even after a second of updates.
    Place(0.45f, 0.5f, 0.55f, 0.5f);
    for (int32_t i = 0; i < 30; ++i)
        GameCam_UpdateSplit(&GameCam);
    EXPECT_EQ(GameCam.splitState, 1) << "players together: joined";
    EXPECT_EQ(GameCam.splitBlend, 0.0f);
    EXPECT_EQ(GameCam.split.clipPlanes, 0);

    Place(-0.6f, 0.5f, 1.6f, 0.5f);  // 2.2 apart on the screen
    float last = 0.0f;
    for (int32_t i = 0; i < 60; ++i) {
        GameCam_UpdateSplit(&GameCam);
        // The blend may stand still from one frame to the next but must not drop while the players
        // stay apart.
        EXPECT_GE(GameCam.splitBlend, last) << i;
        last = GameCam.splitBlend;
    }
    EXPECT_EQ(GameCam.splitState, 2);
    EXPECT_GT(GameCam.splitBlend, 0.5f);
    EXPECT_TRUE(GameCam_IsSplitBlendActive());
    EXPECT_EQ(GameCam.split.clipPlanes, 1);
    EXPECT_GT(GameCam.splitTimers[0], 0.0f);
    // The clip planes keep opposite sides of the line.
    EXPECT_LT(QoSplitClipDistance(0, -0.9f, 0.0f) * QoSplitClipDistance(1, -0.9f, 0.0f), 0.0f);

    Place(0.49f, 0.5f, 0.51f, 0.5f);
    bool returned = false;
    // Stops at the first joined frame, so the checks below see the state right at the return. The
    // limit of 300 frames, ten seconds, turns a split that never closes into a failure and not a
    // hang.
    for (int32_t i = 0; i < 300 && !returned; ++i) {
        GameCam_UpdateSplit(&GameCam);
        returned = GameCam.splitState == 1;
    }
    EXPECT_TRUE(returned);
    EXPECT_EQ(GameCam.splitBlend, 0.0f);
    EXPECT_EQ(GameCam.records[0].blendWeight, 0.0f);
    EXPECT_FALSE(GameCam_IsSplitBlendActive());
}

// Opens the split fully into state 2 first, then merges toward slot 0: record 0 keeps its full
// weight while record 1 fades out.
TEST_F(GameSplitViewTest, MergeWeighsTheOtherViewDownOverThreeAndAHalfSeconds) {
    Place(-0.6f, 0.5f, 1.6f, 0.5f);
    for (int32_t i = 0; i < 60; ++i)
        GameCam_UpdateSplit(&GameCam);
    ASSERT_EQ(GameCam.splitState, 2);
    GameCam_StartMerge(&GameCam, 0);
    ASSERT_EQ(GameCam.splitState, 3);
    EXPECT_EQ(GameCam.records[1].blendWeight, 1.0f);
    float last = 1.0f;
    int32_t frames = 0;
    // Three and a half seconds are about 105 frames, so 400 leaves ample room and still ends the
    // loop if the merge gets stuck.
    while (GameCam.splitState == 3 && frames < 400) {
        GameCam_UpdateSplit(&GameCam);
        ++frames;
        // The update that finishes the merge also leaves state 3, so the weights are compared just
        // while the merge is still running.
        if (GameCam.splitState == 3) {
            EXPECT_EQ(GameCam.records[0].blendWeight, 1.0f) << "the main view";
            EXPECT_LE(GameCam.records[1].blendWeight, last) << frames;
            last = GameCam.records[1].blendWeight;
        }
    }
    // The tolerance of 0.1 seconds is three frames.
    EXPECT_NEAR(static_cast<float>(frames) * kSplitTestDt, kGameSplitMergeTime, 0.1f);
    EXPECT_EQ(GameCam.splitState, 0);
}

TEST_F(GameSplitViewTest, LineTurnsTheShortWayBySmoothedShares) {
    // Player 1 straight above player 2; the snap makes this the settled starting line.
    Place(0.5f, 0.3f, 0.5f, 0.7f);
    GameCam_SplitLine(&GameCam, true);
    const int32_t start = GameCam.splitAngleSmoothed;
    // The players swing a little past the line's other direction: the line
    // turns by the short way and by less than the whole difference.
    Place(0.52f, 0.7f, 0.48f, 0.3f);
    GameCam_SplitLine(&GameCam, false);
    const int32_t wanted = GameCam.splitAngle;
    // Cutting the difference to 16 bits and reading it as signed gives the short way round when
    // the angle wraps. From 65000 to 500 the plain difference is -64500, which becomes +1036.
    const int32_t moved =
        static_cast<int16_t>(static_cast<uint16_t>(GameCam.splitAngleSmoothed - start));
    const int32_t whole = static_cast<int16_t>(static_cast<uint16_t>(wanted - start));
    // Together the three checks ask for a step that is not zero, is shorter than the whole turn
    // and goes the same way.
    EXPECT_NE(moved, 0);
    EXPECT_LT(std::abs(moved), std::abs(whole));
    EXPECT_EQ(moved > 0, whole > 0);
    // A snap takes the new line at once.
    GameCam_SplitLine(&GameCam, true);
    EXPECT_EQ(GameCam.splitAngleSmoothed, GameCam.splitAngle);
}

TEST_F(GameSplitViewTest, ViewModesBuildRecordsOnceAndModeThreeHasNone) {
    // SetUp has already chosen split mode. Its records span the whole screen, and the polygons do
    // the dividing.
    EXPECT_EQ(GameCam.recordCount, 2);
    EXPECT_EQ(GameCam.records[1].size[0], 1.0f);
    // A marker value: a rebuild of the records would wipe it.
    GameCam.records[0].blendWeight = 0.5f;
    GameCam_SetViewMode(&GameCam, kGameViewModeSplit);
    EXPECT_EQ(GameCam.records[0].blendWeight, 0.5f) << "the same mode again rebuilds nothing";
    GameCam_SetViewMode(&GameCam, kGameViewModeFull);
    // The full mode lays its four records out as quarters, so the last is centred at 0.75 across
    // and is half the screen high.
    EXPECT_EQ(GameCam.records[3].centre[0], 0.75f);
    EXPECT_EQ(GameCam.records[3].size[1], 0.5f);
    GameCam_SetViewMode(&GameCam, kGameViewModeNone);
    EXPECT_EQ(GameCam.recordCount, 0);
    EXPECT_EQ(GameCam.splitTimers[0], 0.0f);
    EXPECT_FALSE(GameCam.targetsMade) << "no device: no targets, tried again later";
}

TEST_F(GameSplitViewTest, SphereCullsAreAndedOverBothViewsInABlend) {
    QoScreenWidth = 640;
    QoScreenHeight = 480;
    // Same lens for each camera, differing just in yaw, so the cull results depend on direction
    // alone.
    auto make = [](QoCamera* c, float yaw) {
        QoMtxSetRotYf(&c->mtx, yaw);
        c->fov = 1.0f;
        c->aspect = 0.75f;
        c->nearclip = 0.5f;
        c->farclip = 100.0f;
        QoCameraUpdateMatrices(c);
        QoCameraUpdatePlanes(c);
    };
    const QoCamera savedMain = QoCameraMain;
    make(&QoCameraMain, 0.0f);
    make(&GameCam.records[0].camera, 0.0f);         // looks along +z
    make(&GameCam.records[1].camera, 3.14159265f);  // looks along -z
    const QoVec ahead{0, 0, 10}, behind{0, 0, -10};
    // Taken before any record has a blend weight, when the main camera alone decides and the point
    // behind it is culled.
    EXPECT_EQ(GameCam_IsSphereCulled(&behind, 0.5f, 0.0f) != 0, true) << "the main camera alone";
    // Any weight above zero counts as a running blend, and from here the two record cameras
    // decide. A sphere is culled when both of them reject it, so one view that sees it is enough
    // to keep it.
    GameCam.records[0].blendWeight = 0.5f;
    GameCam.records[1].blendWeight = 0.5f;
    ASSERT_TRUE(GameCam_IsSplitBlendActive());
    EXPECT_EQ(GameCam_IsSphereCulled(&behind, 0.5f, 0.0f), 0) << "the second view sees it";
    EXPECT_EQ(GameCam_IsSphereCulledB(&ahead, 0.5f, 0.0f), 0);
    // At depth zero and 200 to the side, it lies far outside both frustums, although the cameras
    // face opposite ways.
    const QoVec aside{200, 0, 0};
    EXPECT_NE(GameCam_IsSphereCulledC(&aside, 0.5f, 0.0f), 0) << "no view sees it";
    QoCameraMain = savedMain;
}

TEST_F(GameSplitViewTest, GlowBandsFadeWithTheDividerTimer) {
    Place(-0.6f, 0.5f, 1.6f, 0.5f);
    GameCam_UpdateSplit(&GameCam);
    float quad[8];
    int32_t alpha = 0;
    // A single update has not opened the split yet, so the function refuses and there is no quad
    // to draw.
    EXPECT_FALSE(GameView_SplitGlowQuad(&GameCam, 0, quad, &alpha)) << "state 1: no timer yet";
    for (int32_t i = 0; i < 30; ++i)
        GameCam_UpdateSplit(&GameCam);
    // Band 3 is the last valid index; 4 is turned down below even though the timer is running.
    ASSERT_TRUE(GameView_SplitGlowQuad(&GameCam, 3, quad, &alpha));
    EXPECT_EQ(alpha, 128);
    EXPECT_FALSE(GameView_SplitGlowQuad(&GameCam, 4, quad, &alpha));
}

}  // namespace

namespace {

TEST_F(GameSplitViewTest, ParticleCamerasAreTheViewsDuringABlend) {
    // Row 3 of the matrix holds the camera's position. The result points into the camera itself,
    // so the test can compare addresses and not just values.
    const auto point = [](const QoCamera& c) {
        return reinterpret_cast<const QoVec*>(&c.mtx.m[3][0]);
    };
    GameCam_SetParticleCameras();
    ASSERT_EQ(g_ptlLibrary.cameraPointCount, 1);
    EXPECT_EQ(g_ptlLibrary.cameraPoints[0], point(QoCameraMain));
    // One record with a weight is enough to swap the main camera for both view cameras.
    GameCam.records[1].blendWeight = 0.3f;
    GameCam_SetParticleCameras();
    ASSERT_EQ(g_ptlLibrary.cameraPointCount, 2);
    EXPECT_EQ(g_ptlLibrary.cameraPoints[1], point(GameCam.records[1].camera));
    // The distances follow the cameras as they move.
    const QoVec first = *point(GameCam.records[0].camera);
    // Camera 0 is 1000 away along x and camera 1 is moved to 3 short of the point, so the nearest
    // distance is 3. It comes out right without registering the cameras again because the library
    // holds pointers to them.
    const QoVec far = {first.x + 1000.0f, first.y, first.z};
    GameCam.records[1].camera.mtx.m[3][0] = far.x - 3.0f;
    GameCam.records[1].camera.mtx.m[3][1] = far.y;
    GameCam.records[1].camera.mtx.m[3][2] = far.z;
    EXPECT_FLOAT_EQ(Particles_NearestCameraDistance(&far), 3.0f);
    // Two points are registered already, so five more would make seven; the extra ones are
    // dropped.
    for (int32_t i = 0; i < 5; ++i)
        Particles_AddCameraPoint(point(QoCameraMain));
    EXPECT_EQ(g_ptlLibrary.cameraPointCount, kParticleCameraPoints) << "at most four";
    // Leaves no pointers to these cameras in the shared library for later tests.
    Particles_ClearCameraPoints();
}

}  // namespace

namespace {

TEST_F(GameSplitViewTest, QueriesOverTheViewRecords) {
    // The keys differ from the record indices, so a lookup that returned the index by mistake
    // would not pass for key 2.
    GameCam.records[0].ownerKey = 1;
    GameCam.records[0].renderView = 1;
    GameCam.records[1].ownerKey = 2;
    GameCam.records[1].renderView = 2;
    EXPECT_EQ(GameCam_FindCameraForKey(2), &GameCam.records[1]);
    EXPECT_EQ(GameCam_GetViewForKey(2), 2);
    EXPECT_EQ(GameCam_FindCameraForKey(7), nullptr);
    // An unknown key gives view 0, whereas the current-view query below reports -1 when there is
    // none.
    EXPECT_EQ(GameCam_GetViewForKey(7), 0);
    EXPECT_EQ(GameCam_GetPlayerCameraMode(5), 0) << "no view";

    const int32_t saved = QoViewCurrentIndex;
    // The record index is the engine view less viewBase: engine view 2 is record 1, and engine
    // view 0 falls before the base and gives -1.
    GameCam.viewBase = 1;
    GameCam.overlayView = 2;
    QoViewCurrentIndex = 2;
    EXPECT_EQ(GameCam_GetCurrentView(), 1);
    EXPECT_TRUE(GameCam_IsOverlayView());
    QoViewCurrentIndex = 1;
    EXPECT_FALSE(GameCam_IsOverlayView());
    QoViewCurrentIndex = 0;
    EXPECT_EQ(GameCam_GetCurrentView(), -1);
    // Put back by hand, since the fixture does not save this index.
    QoViewCurrentIndex = saved;

    GameCam_SetViewMode(&GameCam, kGameViewModeNone);
    EXPECT_EQ(GameCam_GetPlayerViewRecord(0), nullptr) << "mode 3 has no records";
    EXPECT_EQ(GameCam_FindCameraForKey(1), nullptr);
}

TEST_F(GameSplitViewTest, SafeAreaMarginsFollowTheViewAndTheAspect) {
    QoScreenWidth = 640;
    QoScreenHeight = 480;
    // Beyond the left edge and below the bottom, so each axis is pushed to its own margin.
    const float far[2] = {-1.0f, 2.0f};
    float out[2];
    GameView_ClampToSafeArea(&GameCam.records[0], far, out);  // a full-screen view
    // Dividing by the aspect makes the margins equal in pixels: 0.16 / 1.3333 = 0.12, and both
    // 0.12 * 640 and 0.16 * 480 are 76.8.
    EXPECT_NEAR(out[0], 0.16f / (640.0f / 480.0f), 1e-6f);
    EXPECT_NEAR(out[1], 1.0f - 0.16f, 1e-6f);
    // A copy, so the shared record keeps its size. At 0.2 of the screen the margin falls to 0.1,
    // or 0.075 across.
    GameView small = GameCam.records[0];
    small.size[0] = small.size[1] = 0.2f;
    GameView_ClampToSafeArea(&small, far, out);
    EXPECT_NEAR(out[0], 0.1f / (640.0f / 480.0f), 1e-6f);
    EXPECT_NEAR(out[1], 0.9f, 1e-6f);
    // A point already within the margins comes back unchanged.
    const float inside[2] = {0.5f, 0.4f};
    GameView_ClampToSafeArea(&small, inside, out);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[1], 0.4f);
}

}  // namespace

namespace {

TEST_F(GameSplitViewTest, PlayStartChoosesSplitOnlyWhereTheLevelAllowsIt) {
    // These locals hide the fixture's level and world. The globals are pointed at them for the
    // test, so they must be restored before the function returns.
    LevelData level{};
    WorldInfo world{};
    world.level = &level;
    WorldInfo* savedWorld = WorldInfo_Current;
    LevelData* savedFrontEnd = frontEndLevel;
    WorldInfo_Current = &world;
    frontEndLevel = nullptr;
    GameCamState* savedState = Game_CoopCamState;
    Game_CoopCamState = &GameCam;

    // With no flags set the level does not allow a split, and the records SetUp built are dropped.
    GameCam_StartLevelViews();
    EXPECT_EQ(GameCam.viewMode, kGameViewModeNone);
    EXPECT_EQ(GameCam.recordCount, 0);

    // The no-split flag does not prevent the split at the start of play; the call clears it and
    // keeps the permission.
    level.flags = kLevelFlagSplitAllowed | kLevelFlagNoSplit;
    GameCam_StartLevelViews();
    EXPECT_EQ(GameCam.viewMode, kGameViewModeSplit);
    EXPECT_EQ(level.flags, kLevelFlagSplitAllowed) << "0x800 and 0x1000 cleared";
    EXPECT_EQ(level.splitDistanceScale, 0.69f);

    // The level still carries the permission flag, so being the front end's level is what turns
    // the split off here.
    frontEndLevel = &level;
    GameCam_StartLevelViews();
    EXPECT_EQ(GameCam.viewMode, kGameViewModeNone) << "never on the front end";

    Game_CoopCamState = savedState;
    WorldInfo_Current = savedWorld;
    frontEndLevel = savedFrontEnd;
}

}  // namespace

namespace {

TEST_F(GameSplitViewTest, PlayersGetViewsAndAnUncontrolledOneEndsTheSplit) {
    // Drops the view count SetUp wrote by hand, so the count checked below comes from
    // GameCam_UpdatePlayerViews itself.
    GameCamStateResetForTests();
    GameCam.viewMode = kGameViewModeNone;
    GameCam_SetViewMode(&GameCam, kGameViewModeSplit);
    GameCamState* savedState = Game_CoopCamState;
    Game_CoopCamState = &GameCam;
    static GameObject chars[2];
    chars[0] = GameObject{};
    chars[1] = GameObject{};
    chars[0].charFlags = chars[1].charFlags = kCharFlagPlayerControlled;
    PlayerCharacters[0] = &chars[0];
    PlayerCharacters[1] = &chars[1];

    GameCam_UpdatePlayerViews();
    EXPECT_EQ(GameCam.viewCount, 2);
    EXPECT_EQ(GameCam_GetPlayerView(0), 0);
    EXPECT_EQ(GameCam_GetPlayerView(1), 1);

    // Player 2 stops being controlled: while joined its view stays.
    chars[1].charFlags = 0;
    // The same loss of control is tried in two states, and the state decides the outcome: joined
    // keeps the view, split starts a merge.
    GameCam.splitState = 1;
    GameCam_UpdatePlayerViews();
    EXPECT_EQ(GameCam.viewCount, 2);
    // Split with a blend running: the merge starts toward player 1's view.
    GameCam.splitState = 2;
    // Written directly in place of running the split open; the merge needs a blend to fade from.
    GameCam.records[0].blendWeight = GameCam.records[1].blendWeight = 0.5f;
    GameCam_UpdatePlayerViews();
    EXPECT_EQ(GameCam.splitState, 3);
    EXPECT_EQ(GameCam.mainViewSlot, 0);
    EXPECT_EQ(GameCam_GetPlayerView(1), -1) << "its view is released";

    GameCam_SetViewMode(&GameCam, kGameViewModeNone);
    GameCam_UpdatePlayerViews();
    EXPECT_EQ(GameCam.viewCount, 0);
    // The fixture's TearDown then puts the original characters back.
    PlayerCharacters[0] = PlayerCharacters[1] = nullptr;
    Game_CoopCamState = savedState;
}

}  // namespace

namespace {

// The players on the screen and the views' centring, from the players'
// positions and collision heights.
TEST_F(GameSplitViewTest, PlayersOnScreenMeasureTheSidewaysSeparationAsTheCameraSeesIt) {
    const float sx = QoCameraMain.slopeX, sy = QoCameraMain.slopeY;
    CharTypeInfo type{};  // height range 0 to 2 at scale 1: focus 1 above the feet
    type.defaults[3] = 2.0f;
    type.defaults[4] = 1.0f;
    // The players are 2 apart sideways and 20 in depth, with the midpoint at (0, 0, 20). At that
    // depth the screen is 2 * 20 * sx wide, so the separation is 2 / (40 * sx), the expected 1 /
    // (20 * sx).
    players[0].pos = {-1, 0, 10};
    players[0].collisionHeight = 2.0f;
    players[0].type = &type;
    players[1].pos = {1, 0, 30};
    players[1].collisionHeight = 2.0f;
    players[1].type = &type;
    level.splitDistanceScale = 1.0f;
    GameCam_PlayersOnScreen(&GameCam);
    // Both measured at the midpoint's depth (20): the depth apart is left out.
    EXPECT_NEAR(GameCam.screenDistance, 1.0f / (20.0f * sx), 1e-4f);
    // Each player is projected at its own depth, 10 and 30, unlike the separation. This is the
    // reverse of OnScreen: x / (z * sx), then from -1..1 to 0..1.
    EXPECT_NEAR(GameCam.records[0].playerPoint[0], (-1.0f / (10.0f * sx) + 1.0f) * 0.5f, 1e-4f);
    EXPECT_NEAR(GameCam.records[0].playerPoint[1], (1.0f - 1.0f / (10.0f * sy)) * 0.5f, 1e-4f)
        << "raised to the middle of its type's height";
    EXPECT_NEAR(GameCam.records[0].playerPoint[3], 10.0f, 1e-3f) << "its w";
    EXPECT_NEAR(GameCam.records[1].playerPoint[0], (1.0f / (30.0f * sx) + 1.0f) * 0.5f, 1e-4f);

    level.splitDistanceScale = 0.5f;
    GameCam_PlayersOnScreen(&GameCam);
    EXPECT_NEAR(GameCam.screenDistance, 0.5f / (20.0f * sx), 1e-4f) << "the level's scale";

    // Merge kind 3 measures the starting player from the kept merge point.
    GameCam.mergeKind = 3;
    GameCam.startingPlayer = 1;
    GameCam.mergePoint = {-1, 0, 30};
    GameCam_PlayersOnScreen(&GameCam);
    EXPECT_NEAR(GameCam.records[1].playerPoint[0], (-1.0f / (30.0f * sx) + 1.0f) * 0.5f, 1e-4f);

    // With the screen-position switch off: the distance of the two points.
    GameCam.mergeKind = 0;
    GameCam.screenPositions = 0;
    GameCam_PlayersOnScreen(&GameCam);
    const float dx = GameCam.records[1].playerPoint[0] - GameCam.records[0].playerPoint[0];
    const float dy = GameCam.records[1].playerPoint[1] - GameCam.records[0].playerPoint[1];
    EXPECT_NEAR(GameCam.screenDistance, std::sqrt(dx * dx + dy * dy), 1e-6f);

    // Without a world nothing is measured.
    WorldInfo_Current = nullptr;
    // A marker that must survive the call, showing that it returns before writing a distance.
    GameCam.screenDistance = 7.0f;
    GameCam_PlayersOnScreen(&GameCam);
    EXPECT_EQ(GameCam.screenDistance, 7.0f);
}

TEST_F(GameSplitViewTest, CentringMovesEachPlayerTowardItsViewsTargetByItsWeight) {
    // Emptied so that the two adds fill slots 0 and 1 themselves and tie each player to its
    // record.
    GameCam.viewCount = 0;
    GameCam_AddPlayerView(0, 0, 1);
    GameCam_AddPlayerView(1, 1, 1);
    ASSERT_EQ(GameCam_GetPlayerView(1), 1);
    for (int32_t i = 0; i < 2; ++i)
        QoMtxSetIdentity(&GameCam_TransitionCameras[i].renderMatrix);
    players[0].pos = OnScreen(0.3f, 0.5f, 10.0f);
    players[1].pos = OnScreen(0.8f, 0.4f, 10.0f);
    GameView& v0 = GameCam.records[0];
    GameView& v1 = GameCam.records[1];
    v0.target[0] = 0.25f;
    v0.target[1] = 0.5f;
    v1.target[0] = 0.75f;
    v1.target[1] = 0.5f;
    v0.blendWeight = 1.0f;
    v1.blendWeight = 0.5f;
    GameCam.splitState = 2;
    GameCam_CentreSplitViews(&GameCam);
    // Offset is (target - player) * weight: (0.25 - 0.3) * 1 = -0.05 here, and (0.75 - 0.8) * 0.5
    // = -0.025 for the second view.
    EXPECT_NEAR(v0.offset[0], -0.05f, 1e-4f);
    EXPECT_NEAR(v0.offset[1], 0.0f, 1e-4f);
    EXPECT_NEAR(v1.offset[0], -0.025f, 1e-4f) << "half the way at weight 0.5";
    EXPECT_NEAR(v1.offset[1], 0.05f, 1e-4f);
    // The same offset in the -1..1 range with y upward: -0.025 * 2 = -0.05 and 0.05 * -2 = -0.1.
    EXPECT_NEAR(v1.offset2[0], -0.05f, 1e-4f);
    EXPECT_NEAR(v1.offset2[1], -0.1f, 1e-4f);

    GameCam.splitState = 0;
    GameCam_CentreSplitViews(&GameCam);
    // The view's own target is ignored in this state: 0.5 - 0.3 = 0.2.
    EXPECT_NEAR(v0.offset[0], 0.2f, 1e-4f) << "state 0: toward the screen centre";

    GameCam.splitState = 3;
    // Moving the player would change a recomputed offset, to -0.4 from the centre or -0.65 from
    // the target, so an unchanged 0.2 shows that nothing was written.
    players[0].pos = OnScreen(0.9f, 0.5f, 10.0f);
    GameCam_CentreSplitViews(&GameCam);
    EXPECT_NEAR(v0.offset[0], 0.2f, 1e-4f) << "merging views keep their offsets";

    // Assigned directly, because GameCam_SetViewMode would rebuild the records and lose the offset
    // being checked. State 2 is restored so that the mode alone stops the centring.
    GameCam.viewMode = kGameViewModeFull;
    GameCam.splitState = 2;
    GameCam_CentreSplitViews(&GameCam);
    EXPECT_NEAR(v0.offset[0], 0.2f, 1e-4f) << "only in the split view mode";
}

}  // namespace
