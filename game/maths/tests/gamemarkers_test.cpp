/*
 * Checks marker, ribbon, rope, screen rectangle, message and camera helpers against the draw calls
 * and records they produce. The code under test works on globals such as TargetMarkers,
 * MarkerPulse, GameFrameTime and QoCameraCurrent, so the fixture resets them before and after each
 * test. SetUp then installs a DrawRecorder and publishes a scene of two named specials as
 * ThingsScene. The drawing tests set the globals they need, call one helper and compare
 * recorder.calls, clearing that list whenever the next count has to start from zero.
 */
#include "game/maths/gamemarkers.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "game/characters/CharRecords.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameCamViews.h"
#include "game/hud/GameMessages.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"
#include "game/maths/tests/drawrecorder.h"

#include "davade/pc/pcsettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Puts the global state of the modules used here back to its start. The aspect setting is written
// by hand; the camera test relies on 0 giving an aspect of 0.75. A test that touches the globals
// of a further module needs that module's reset added here, or its result would depend on which
// test ran before.
void GameMarkersTest_reset() {
    GameMarkersResetForTests();
    GameDrawResetForTests();
    GameTopLevelResetForTests();
    GameMathsResetForTests();
    GameProbeResetForTests();
    GameMessagesResetForTests();
    CharRecordsResetForTests();
    CharacterSeamsResetForTests();
    GameCamStateResetForTests();
    QoCameraResetForTests();
    GameFlowResetForTests();
    g_pcSettings.AspectRatio = 0;
}

// The things scene with the two marker models, each placed by an instance.
struct GameMarkersTest : ::testing::Test {
    // The marker models are recognised by the address of these instances, so their contents can
    // stay zero.
    QoSceneInstance instances[2] = {};
    QoSceneSpecialEntry entries[2] = {};
    QoSceneInstanceInfo info = {};
    QoScene things = {};
    DrawRecorder recorder;

    // The reset comes first, so that it cannot undo the recorder or the ThingsScene pointer set
    // below it.
    void SetUp() override {
        GameMarkersTest_reset();
        recorder.Install();
        // The first test reaches the instances through these names, so they have to agree with the
        // names the permanent data asks for. Entry 0 is expected in marker 0 and entry 1 in marker
        // 1.
        entries[0] = {nullptr, "Target", &instances[0]};
        entries[1] = {nullptr, "targetb", &instances[1]};
        things.specials = entries;
        things.specialCount = 2;
        things.instanceInfo = &info;
        // The scene, its entries and the instances are members of the fixture, so this pointer is
        // good for one test.
        ThingsScene = &things;
    }
    void TearDown() override { GameMarkersTest_reset(); }
};

// SetUp has just reset the game's random generator, so the two start angles are its first two
// draws. That lets the test replay them after a second reset instead of storing fixed angles.
TEST_F(GameMarkersTest, PermanentDataSetsBothMarkers) {
    SetMarkerModelsFromPermData();
    EXPECT_EQ(TargetMarkers[0].model.instance, &instances[0]);
    EXPECT_EQ(TargetMarkers[1].model.instance, &instances[1]);
    EXPECT_FLOAT_EQ(TargetMarkers[0].spinPeriod, 9.973f);
    EXPECT_FLOAT_EQ(TargetMarkers[1].spinPeriod, 24.111f);
    EXPECT_FLOAT_EQ(MarkerPulse.period, 0.75f);
    // The start angles are the next two Rand16 steps.
    GameMathsResetForTests();
    // The declarators are evaluated from left to right, so a is the first draw and b the second:
    // marker 0 has to take its angle before marker 1 does.
    const int a = Rand16(), b = Rand16();
    EXPECT_EQ(TargetMarkers[0].spinAngle, a);
    EXPECT_EQ(TargetMarkers[1].spinAngle, b);

    // A null name clears its marker; a pulse period of 0 keeps the old one;
    // the pulse restarts.
    MarkerPulse.time = 0.3f;
    // The two ways of ending up without a model differ in the spin period. A null name also zeroes
    // the period, so the 1.0 passed here is dropped, while a name that is not found still stores
    // its 2.0.
    SetMarkerModels(nullptr, 1.0f, "missing", 2.0f, 0.0f);
    EXPECT_EQ(TargetMarkers[0].model.scene, nullptr);
    EXPECT_EQ(TargetMarkers[0].spinPeriod, 0.0f);
    EXPECT_EQ(TargetMarkers[1].model.scene, nullptr);  // no such special
    EXPECT_EQ(TargetMarkers[1].spinPeriod, 2.0f);
    EXPECT_FLOAT_EQ(MarkerPulse.period, 0.75f);
    EXPECT_EQ(MarkerPulse.time, 0.0f);
}

// A spin period is the number of seconds for a full turn of 65536 units, with 0 meaning no spin.
// The pulse is a clock that gains the frame time and is brought back below its period by
// subtraction.
TEST_F(GameMarkersTest, SpinsAndPulseAdvanceWithTheFrameTime) {
    TargetMarkers[0].spinPeriod = 0.0f;
    TargetMarkers[0].spinAngle = 1234;
    TargetMarkers[1].spinPeriod = 2.0f;
    TargetMarkers[1].spinAngle = 0xFFF0;
    // The order is time, then period. A frame of 0.5 takes the time from 0.4 to 0.9, and one
    // period of 0.5 comes off again.
    MarkerPulse = {0.4f, 0.5f};
    GameFrameTime = 0.5f;
    UpdateMarkers();
    EXPECT_EQ(TargetMarkers[0].spinAngle, 1234);                       // no spin
    // Half a second of a two second period is a quarter turn, 16384. 0xFFF0 + 0x4000 is 0x13FF0,
    // and the low 16 bits leave 0x3FF0.
    EXPECT_EQ(TargetMarkers[1].spinAngle, (0xFFF0 + 16384) & 0xFFFF);  // wraps
    EXPECT_FLOAT_EQ(MarkerPulse.time, 0.4f);                           // 0.9 - 0.5

    // With no frame time the pulse does not wrap, even past its period.
    MarkerPulse = {0.7f, 0.5f};
    GameFrameTime = 0.0f;
    UpdateMarkers();
    EXPECT_FLOAT_EQ(MarkerPulse.time, 0.7f);
    // A long frame wraps more than once.
    GameFrameTime = 1.2f;
    // 0.7 + 1.2 is 1.9, and three periods of 0.5 come off to leave 0.4. A single subtraction would
    // leave 1.4. The rounding of the sums is why the check has a tolerance.
    UpdateMarkers();
    EXPECT_NEAR(MarkerPulse.time, 0.4f, 1e-5f);
}

// Follows the alpha, the matrix and the choice of model for both markers, then the inputs for
// which nothing is drawn. Index -1 selects the marker's own model from TargetMarkers, while an
// index of 0 or more looks in the world's table.
TEST_F(GameMarkersTest, PulsingMarkersDrawFadedAtThePosition) {
    SetMarkerModelsFromPermData();
    TargetMarkers[0].spinAngle = 0;
    TargetMarkers[1].spinAngle = 0x4000;
    MarkerPulse = {0.125f, 0.5f};  // a quarter of the pulse: brightness 1.0
    const QoVec pos = {1.0f, 2.0f, 3.0f};
    // The caller's alpha of 0.5 is multiplied by the pulse brightness, here 1.0, so 0.5 is
    // expected. The scale is 2.0, and with both angles 0 a marker's rotation is its own spin
    // alone.
    DrawPulsingMarkers(nullptr, &pos, 0, 0, 0.5f, 2.0f, -1, -1);
    ASSERT_EQ(recorder.calls.size(), 2u);
    for (const auto& call : recorder.calls) {
        EXPECT_EQ(call.kind, DrawRecorder::kFaded);
        EXPECT_NEAR(call.alpha, 0.5f, 1e-5f);
        EXPECT_EQ(call.matrix.m[3][0], 1.0f);
        EXPECT_EQ(call.matrix.m[3][2], 3.0f);
    }
    EXPECT_EQ(recorder.calls[0].special, &TargetMarkers[0].model);
    QoMtx expected;
    QoMtxSetRotY(&expected, 0x4000);
    // Scaling the upper 3x3 leaves row 3 alone, which is why the position was recorded unscaled
    // above.
    QoMtxScale3x3(&expected, 2.0f);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(recorder.calls[1].matrix.m[r][c], expected.m[r][c], 1e-5f);

    // At the start of the pulse the brightness is 0.8.
    recorder.calls.clear();
    MarkerPulse.time = 0.0f;
    // With the caller's alpha at 1.0 the recorded alpha is the brightness itself, 0.8.
    DrawPulsingMarkers(nullptr, &pos, 0x1000, 0x2000, 1.0f, 1.0f, -1, -1);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_NEAR(recorder.calls[0].alpha, 0.8f, 1e-5f);

    // The world's specials by index; absent or empty ones are skipped.
    WorldSpecial table[2] = {{{&things, nullptr, &instances[1]}, 1}, {{}, 0}};
    WorldInfo world = {};
    world.specials = table;
    world.specialCount = 2;
    recorder.calls.clear();
    // Index 0 finds a handle and draws that table entry instead of the marker's own model. Index 1
    // is within the count but its handle is empty, so one call remains of the two.
    DrawPulsingMarkers(&world, &pos, 0, 0, 1.0f, 1.0f, 0, 1);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].special, &table[0].handle);
    TargetMarkers[1].model = {};
    recorder.calls.clear();
    // Index 5 is past the two entries and draws nothing, although marker 0 still has a model: a
    // bad index does not fall back to it. Marker 1 does use its own model at -1, but that was just
    // cleared.
    DrawPulsingMarkers(&world, &pos, 0, 0, 1.0f, 1.0f, 5, -1);
    EXPECT_TRUE(recorder.calls.empty());

    // No ground, no scale, no position: nothing.
    const QoVec noGround = {0.0f, 2000000.0f, 0.0f};
    // The list is still empty from the block above, so one check after these three calls covers
    // them all.
    DrawPulsingMarkers(nullptr, &noGround, 0, 0, 1.0f, 1.0f, -1, -1);
    DrawPulsingMarkers(nullptr, &pos, 0, 0, 1.0f, 0.0f, -1, -1);
    DrawPulsingMarkers(nullptr, nullptr, 0, 0, 1.0f, 1.0f, -1, -1);
    EXPECT_TRUE(recorder.calls.empty());
}

// A ribbon is the start position followed by the records, capped at 32, so 40 records give 33
// points. Its colour comes from the blue, green and red bytes of the first record and its alpha
// from the caller.
TEST_F(GameMarkersTest, RibbonsTakeAtMostThirtyTwoPointsAndTheFirstPointsColour) {
    RibbonPointRecord pts[40] = {};
    for (int32_t i = 0; i < 40; ++i)
        pts[i].x = float(i + 1);
    pts[0].colour[0] = 200;  // blue
    pts[0].colour[1] = 100;  // green
    pts[0].colour[2] = 255;  // red
    pts[0].colour[3] = 77;   // not read
    const QoVec start = {-1.0f, 0.0f, 0.0f};
    // The material is compared by address, so any distinct pointer will do here.
    QoMaterial* material = reinterpret_cast<QoMaterial*>(&pts[0]);
    DrawRibbonFromPoints(&start, pts, 40, material, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 128, 5.0f);
    ASSERT_EQ(recorder.calls.size(), 1u);
    const auto& call = recorder.calls[0];
    ASSERT_EQ(call.points.size(), 33u);
    EXPECT_EQ(call.points[0].x, -1.0f);
    // Point 0 is the start, so point 32 is record 31, whose x was set to 32. Records 32 to 39 are
    // dropped.
    EXPECT_EQ(call.points[32].x, 32.0f);
    EXPECT_EQ(call.points[32].w, 1.0f);
    EXPECT_EQ(call.subdivisions, 3);
    // The alpha of 128 also dims the colour: green becomes int(100 * 0.50196) = 50 and blue
    // int(200 * 0.50196) = 100. Red works out right at 128, where truncation could go either way,
    // so the expected value repeats the float expression instead of using a constant.
    const float f = 128.0f * (1.0f / 255.0f);
    const uint32_t expected = 0x80000000u | uint32_t(int32_t(255 * f)) << 16 |
                              uint32_t(int32_t(100 * f)) << 8 | uint32_t(int32_t(200 * f));
    EXPECT_EQ(call.colour, expected);
    EXPECT_EQ(call.params[0], 1.0f);  // start width
    EXPECT_EQ(call.params[1], 2.0f);  // end width
    EXPECT_EQ(call.params[2], 0.5f);  // no width given: 0.5
    EXPECT_EQ(call.params[3], 3.0f);
    EXPECT_EQ(call.params[4], 4.0f);
    EXPECT_EQ(call.params[5], 5.0f);
    EXPECT_EQ(call.material, material);

    // A single record or a null list draws nothing, even though a start position is given: at
    // least two records are needed.
    DrawRibbonFromPoints(&start, pts, 1, nullptr, 1.0f, 1, 1, 0, 0, 255, 0);
    DrawRibbonFromPoints(&start, nullptr, 5, nullptr, 1.0f, 1, 1, 0, 0, 255, 0);
    EXPECT_EQ(recorder.calls.size(), 1u);
    // Two records are enough and give three points with the start. The width of 3.0 is passed on
    // as it is, since the 0.5 stands in for a width of 0.
    DrawRibbonFromPoints(&start, pts, 2, nullptr, 3.0f, 1, 1, 0, 0, 255, 0);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[1].points.size(), 3u);
    EXPECT_EQ(recorder.calls[1].params[2], 3.0f);
}

// RibbonSwapWidths is a one-shot flag: the next call exchanges the start and end widths and clears
// it. The second call with the same settings therefore gets them in their stored order.
TEST_F(GameMarkersTest, RibbonSettingsSwapTheirWidthsOnce) {
    RibbonPointRecord pts[3] = {};
    // The values after the material arrive as params 2, 0, 1 and 5: the width, the start width,
    // the end width and the last parameter.
    const RibbonSettings settings = {nullptr, 0.0f, 1.0f, 2.0f, 9.0f};
    RibbonSwapWidths = 1;
    // A null start position is accepted here, and the three records alone still make a ribbon.
    EXPECT_EQ(DrawRibbonFromSettings(nullptr, pts, 3, &settings, 3.0f, 4.0f, 255), 5);
    EXPECT_EQ(RibbonSwapWidths, 0);
    EXPECT_EQ(DrawRibbonFromSettings(nullptr, pts, 3, &settings, 3.0f, 4.0f, 255), 5);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0].params[0], 2.0f);
    EXPECT_EQ(recorder.calls[0].params[1], 1.0f);
    EXPECT_EQ(recorder.calls[1].params[0], 1.0f);
    EXPECT_EQ(recorder.calls[1].params[1], 2.0f);
    EXPECT_EQ(recorder.calls[1].params[2], 0.0f);  // the settings' width as it is
    EXPECT_EQ(recorder.calls[1].params[5], 9.0f);
    // Too few points: the old flag's value, the flag cleared.
    RibbonSwapWidths = 1;
    // The flag is used up even when nothing is drawn, so a swap asked for before a ribbon that is
    // too short does not carry over to the next one. The return value tells the caller what the
    // flag was.
    EXPECT_EQ(DrawRibbonFromSettings(nullptr, pts, 1, &settings, 0, 0, 255), 1);
    EXPECT_EQ(RibbonSwapWidths, 0);
    EXPECT_EQ(DrawRibbonFromSettings(nullptr, pts, 1, &settings, 0, 0, 255), 0);
    EXPECT_EQ(recorder.calls.size(), 2u);
}

// The rope is built in its own space from y = 0 up to its drawn length, and the matrix turns and
// moves it into place. Half of a rope 4 long gives a tube 2 long.
TEST_F(GameMarkersTest, RopeIsASquareTubeAlongTheDirection) {
    QoMaterial* rope = reinterpret_cast<QoMaterial*>(&things);
    // This is the material used when the caller passes null.
    RopeMaterial = rope;
    const QoVec from = {1.0f, 2.0f, 3.0f};
    const QoVec to = {1.0f, 6.0f, 3.0f};  // straight up, 4 long
    DrawRope(&from, &to, 0.5f, nullptr);
    ASSERT_EQ(recorder.calls.size(), 1u);
    const auto& call = recorder.calls[0];
    EXPECT_EQ(call.material, rope);
    ASSERT_EQ(call.verts.size(), 10u);
    // The fifth corner repeats the first to close the tube. Each corner gives two vertices, the
    // even one at the start of the rope and the odd one at its far end, which makes ten.
    const float corners[5][2] = {
        {-0.01f, 0.01f}, {0.01f, 0.01f}, {0.01f, -0.01f}, {-0.01f, -0.01f}, {-0.01f, 0.01f}};
    for (int32_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const QoPrimVertex& v = call.verts[i];
        EXPECT_FLOAT_EQ(v.x, corners[i / 2][0]);
        EXPECT_FLOAT_EQ(v.z, corners[i / 2][1]);
        EXPECT_FLOAT_EQ(v.y, i % 2 ? 2.0f : 0.0f);
        // The normals point out along the diagonals of the square, so each component is 1 /
        // sqrt(2) with the sign of its corner.
        EXPECT_FLOAT_EQ(v.nx, v.x > 0 ? 0.70710677f : -0.70710677f);
        EXPECT_FLOAT_EQ(v.nz, v.z > 0 ? 0.70710677f : -0.70710677f);
        EXPECT_EQ(v.colour, 0xFF505050u);
        EXPECT_EQ(v.u, float(i / 2));
        // The texture repeats every 0.04 units of length, so it runs to 50 at a length of 2 and
        // its pattern does not stretch with the rope.
        EXPECT_FLOAT_EQ(v.v, i % 2 ? 2.0f / 0.04f : 0.0f);
    }
    // The tube's Y axis points along the rope, from `from`.
    EXPECT_NEAR(call.matrix.m[1][1], 1.0f, 1e-4f);
    EXPECT_EQ(call.matrix.m[3][0], 1.0f);
    EXPECT_EQ(call.matrix.m[3][1], 2.0f);

    // Fractions outside 0..1 are clamped; a given material is used.
    const struct {
        float fraction;
        float length;
    } cases[] = {{0.0f, 0.0f}, {-1.0f, 0.0f}, {2.0f, 4.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        recorder.calls.clear();
        // A fraction of 0 still makes one draw call, with both ends of the tube at the same
        // height. The clamped 2.0 gives the whole length of 4.
        DrawRope(&from, &to, c.fraction, nullptr);
        ASSERT_EQ(recorder.calls.size(), 1u);
        EXPECT_FLOAT_EQ(recorder.calls[0].verts[1].y, c.length);
    }
    recorder.calls.clear();
    DrawRope(nullptr, &to, 1.0f, rope);
    DrawRope(&from, nullptr, 1.0f, rope);
    EXPECT_TRUE(recorder.calls.empty());
}

// Coordinates run from -1 to 1 with y pointing up, and the result has y pointing down over 10240
// by 3584. An x maps to (x + 1) * 5120, a y to (1 - y) * 1792, and a size of 1 is 5120 by 1792.
TEST_F(GameMarkersTest, ScreenRectanglesInNormalisedCoordinates) {
    const struct {
        float x, y, w, h;
        // 1 and 2 together put the anchor at the top left corner, 4 and 8 together at the bottom
        // right, and 0 centres the rectangle on it.
        int align;
        float scale;
        // Left, top, width and height. In the bottom-right case the anchor is (10240, 3584), and
        // taking off the size of 5120 by 1792 leaves (5120, 1792).
        int32_t rect[4];
    } cases[] = {
        {-1, 1, 2, 2, 3, 1, {0, 0, 10240, 3584}},           // top-left anchor
        {0, 0, 2, 2, 0, 1, {0, 0, 10240, 3584}},            // centred
        {0, 0, 1, 1, 0, 2, {0, 0, 10240, 3584}},            // scaled
        {1, -1, 1, 1, 4 | 8, 1, {5120, 1792, 5120, 1792}},  // bottom-right anchor
        {0, 0, 1, 1, 1 | 2, 1, {5120, 1792, 5120, 1792}},   // top-left at the centre
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        recorder.calls.clear();
        DrawScreenRectNormalised(c.x, c.y, c.w, c.h, 0xFF00FF00u, nullptr, c.align, c.scale);
        ASSERT_EQ(recorder.calls.size(), 1u);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(recorder.calls[0].rect[i], c.rect[i]) << i;
        EXPECT_EQ(recorder.calls[0].colour, 0xFF00FF00u);
    }
}

// Checks how the arguments, the level's scale and the anchor position end up in the message
// record, and when the linked object takes the place of the character.
TEST_F(GameMarkersTest, CharacterMessagesFillTheRequest) {
    LevelData level = {};
    level.messageScale = 1.5f;
    WorldInfo world = {};
    world.level = &level;
    WorldInfo_Current = &world;
    GameObject c = {}, linked = {};
    linked.typeIndex = 7;
    c.linked = &linked;
    Char_MessageAnchorBase = {1.0f, 2.0f, 3.0f};
    const GameMessage* m = ShowCharacterMessage(&c, "hi", 0x11223344u, 0x1FF, 2.0f, 0.5f);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->text, "hi");
    // The height is the anchor's 2.0, a fixed lift of 0.05 and the caller's offset of 0.5.
    EXPECT_FLOAT_EQ(m->startPosition.y, 2.0f + 0.05f + 0.5f);
    // The colour is read with red in its lowest byte and alpha in its highest, so 0x11223344 gives
    // 0x44 and 0x11.
    EXPECT_EQ(m->red, 0x44);
    EXPECT_EQ(m->baseAlpha, 0x11);
    // The justification is kept as a byte, so 0x1FF loses its top bit.
    EXPECT_EQ(m->justification, 0xFF);
    EXPECT_EQ(m->kind, 3);
    // The level's 1.5 times the caller's 2.0 times a fixed factor of 2.
    EXPECT_FLOAT_EQ(m->startScale, 1.5f * 2.0f * 2.0f);
    EXPECT_EQ(m->flags, 0x1087u);
    EXPECT_EQ(m->lifetime, 0.0f);

    // Without a level the scale is 1; the redirect type picks the linked one.
    world.level = nullptr;
    Game_MessageRedirectType = 7;
    m = ShowCharacterMessage(&c, "x", 0, 0, 1.0f, 0.0f);
    ASSERT_NE(m, nullptr);
    // With no level, 1 * 1.0 * 2 remains.
    EXPECT_FLOAT_EQ(m->startScale, 2.0f);
    EXPECT_EQ(ShowCharacterMessage(nullptr, "x", 0, 0, 1.0f, 0.0f), nullptr);
    // The first message is still active beside the second, and the call with a null character
    // added none.
    EXPECT_EQ(GameMessagesActiveForTests(), 2);
}

TEST_F(GameMarkersTest, CameraAspectAndPlayerViewProjection) {
    SetCameraAspectFromDisplay();
    // The aspect is height over width, so a 4:3 display gives 0.75, and the wide setting below
    // gives 1 / 1.7777778, or 0.5625.
    EXPECT_FLOAT_EQ(QoCameraCurrent->aspect, 0.75f);
    g_pcSettings.AspectRatio = 1;
    SetCameraAspectFromDisplay();
    EXPECT_FLOAT_EQ(QoCameraCurrent->aspect, 1.0f / 1.7777778f);

    // A failed projection zeroes the outputs: through an identity matrix a
    // point of depth 0 or less lies behind the camera.
    QoMtxSetIdentity(&QoCameraCurrent->viewProj);
    const QoVec behind = {1, 2, -3}, p = {1, 2, 3};
    QoVec out = {9, 9, 9};
    float depth = 9.0f;
    EXPECT_EQ(ProjectToPlayerView(nullptr, &behind, 1.0f, &out, &depth), 0);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(depth, 0.0f);
    // The depth output is optional. The identity matrix leaves the point as it was, so out.y is
    // the input's 2.
    EXPECT_EQ(ProjectToPlayerView(nullptr, &p, 1.0f, &out, nullptr), 1);
    EXPECT_EQ(out.y, 2.0f);

    // While the split-screen blend runs, the character's player camera is
    // made current first.
    GameObject c = {};
    c.playerIndex = 1;
    PlayerCharacters[0] = &c;
    GameCam_AddPlayerView(0, 0, 0);
    GameCam_AddPlayerView(1, 1, 0);
    GameCamRecord* record = GameCam_GetPlayerCamera(GameCam_GetPlayerView(1));
    ASSERT_NE(record, nullptr);
    // An unusual field of view marks this camera, so that the checks can tell whether it has
    // become the current one.
    record->camera.fov = 1.25f;
    ProjectToPlayerView(&c, &p, 1.0f, &out, &depth);
    EXPECT_NE(QoCameraCurrent->fov, 1.25f);  // no blend running
    // A blendWord other than 0 is what counts as a running blend.
    record->blendWord = 1;
    ProjectToPlayerView(&c, &p, 1.0f, &out, &depth);
    EXPECT_EQ(QoCameraCurrent->fov, 1.25f);
    EXPECT_EQ(QoCameraCurrent->poolIndex, -1);
}

}  // namespace
