/*
 * Drives the game's model drawing calls with small hand-made data and checks which draws come out,
 * with which matrix, alpha and tint. A fixture builds one scene, a table of specials and one
 * character model, then puts a recorder in place of the draw hooks, so a test reads its results
 * from the recorder's list of calls. Character instances and character models are counted in
 * separate global records instead. Much of the state under test is global, such as the camera, HUD
 * extents, tint and pending model, so it is reset before and after each test. Expected matrices
 * are mostly plain translations, which keeps the sums easy to follow by hand.
 */
#include "game/maths/gamedraw.h"

#include "davade/anim/tests/animwriter.h"
#include "davade/qo3d/qoanimsample.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qorndrswitch.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharRecords.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charmodel_fixture.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemtx.h"
#include "game/maths/tests/drawrecorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

QoMtx GameDrawTest_identity() {
    QoMtx m;
    QoMtxSetIdentity(&m);
    return m;
}

// Row 3 holds the translation, so in a product the left matrix is applied first. Multiplying two
// of these matrices just adds their offsets, and many expected values below rely on that.
QoMtx GameDrawTest_at(float x, float y, float z) {
    QoMtx m = GameDrawTest_identity();
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

// Compares element by element with a small tolerance, and prints the row and column of a mismatch.
void GameDrawTest_expectMtx(const QoMtx& a, const QoMtx& b) {
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << r << "," << c;
}

// A scene of three placed instances; a world whose special table names them
// (entry 1 is absent); a character model with locators 0, 1 and 3.
struct GameDrawTest : ::testing::Test {
    // The handles, table and world set up below point at these members, so they are valid for as
    // long as the fixture object lives and must not be kept beyond it.
    QoScene scene = {};
    QoSceneInstance instances[3] = {};
    QoHSpecial handles[3] = {};
    WorldSpecial table[3] = {};
    LevelData level = {};
    WorldInfo world = {};
    CharModelFixtureDef def{true, {0, 1, 3}};
    CharModel model = {1, kCharModelLoaded, 0, &def.def};
    // Maps a character type to a model slot. Type 0 has no model (-1) and type 1 uses slot 0, the
    // one loaded model.
    int16_t slotOfType[2] = {-1, 0};
    CharModelTable modelTable = {};
    QoMtx locators[4] = {};
    DrawRecorder recorder;

    void SetUp() override {
        // Resetting first keeps a test independent of whatever ran before it in the same process.
        GameDrawTest_reset();
        for (int32_t i = 0; i < 3; ++i) {
            instances[i].matrix = GameDrawTest_at(float(i), 0.0f, 0.0f);
            // 0xFFFF marks an instance without an animation track, so its matrix is its placement
            // alone. A test that wants animation puts a real track index here.
            instances[i].trackIndex = 0xFFFF;
            handles[i] = {&scene, nullptr, &instances[i]};
            // The second field says whether the special is present. It is 0 for entry 1, although
            // that entry's handle is complete, so a refusal of entry 1 comes from the flag and not
            // from a broken handle.
            table[i] = {handles[i], uint8_t(i != 1)};
        }
        world.specials = table;
        world.specialCount = 3;
        world.level = &level;
        modelTable.typeCount = 2;
        modelTable.modelCapacity = modelTable.modelCount = 1;
        modelTable.models = &model;
        modelTable.slotOfType = slotOfType;
        world.charModels = &modelTable;
        // This height stands for "no reflection". The tests below also find it in a cleared
        // pending model and use it to switch a character's mirror off.
        level.reflectionHeight = 2000000.0f;
        // The recorder goes in after the reset, so the hooks in force when the test body starts
        // are the recorder's.
        recorder.Install();
        for (int32_t i = 0; i < 4; ++i)
            locators[i] = GameDrawTest_at(float(i), 10.0f, 0.0f);
    }
    // The same reset runs again because globals such as WorldInfo_Current may point into this
    // fixture, which is about to be destroyed.
    void TearDown() override { GameDrawTest_reset(); }
    static void GameDrawTest_reset() {
        GameDrawResetForTests();
        GameTopLevelResetForTests();
        CharRecordsResetForTests();
        CharModelsResetForTests();
        CharInstResetForTests();
        QoRndrSwitchResetForTests();
        // One test raises this request to get previous matrices passed to its draws. Left raised,
        // it would change what later tests record.
        QoEngineViews[0].postEffectSettings.bloom.request = 0;
        QoCameraResetForTests();
        // The current camera is written after the camera reset, since an earlier write could be
        // lost to it. With an identity camera, a screen position is also the world position.
        QoCameraCurrent->mtx = GameDrawTest_identity();
        WorldInfo_Current = nullptr;
    }
};

TEST_F(GameDrawTest, ScreenModelsArePlacedByTheHudExtentsAndTheCamera) {
    // The extents scale x and y but not depth: (1, 1, 5) becomes (2, 3, 5), and the camera's
    // offset of 100 along x then makes it (102, 3, 5).
    HudViewSettings = {2.0f, 3.0f};
    QoCameraCurrent->mtx = GameDrawTest_at(100.0f, 0.0f, 0.0f);
    EXPECT_EQ(DrawModelScreen(1.0f, 1.0f, 5.0f, 1, 1, 1, 0, 0, 0, &handles[0], 0), 0);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].kind, DrawRecorder::kSpecial);
    GameDrawTest_expectMtx(recorder.calls[0].matrix, GameDrawTest_at(102.0f, 3.0f, 5.0f));

    // All scales 0, a null handle or one without an instance: nothing.
    const QoHSpecial empty = {&scene, nullptr, nullptr};
    // The three arguments after the position are the scales. The count of 1 checked at the end is
    // still the draw made above, so none of these three calls added one.
    DrawModelScreen(0, 0, 0, 0, 0, 0, 0, 0, 0, &handles[0], 0);
    DrawModelScreen(0, 0, 0, 1, 1, 1, 0, 0, 0, nullptr, 0);
    DrawModelScreen(0, 0, 0, 1, 1, 1, 0, 0, 0, &empty, 0);
    EXPECT_EQ(recorder.calls.size(), 1u);
}

// A colour tints the one draw: the tint in force before comes back after it.
TEST_F(GameDrawTest, ATintedScreenModelGivesThePreviousTintBack) {
    const float green[3] = {0.0f, 1.0f, 0.0f};
    // This goes straight to the engine's function and not through the recorded hook, so it leaves
    // no entry of its own. The three calls found below all belong to the draw.
    QoRndrSetTintColour(2, green);  // a tint the caller's pass had set
    const float red[3] = {1.0f, 0.0f, 0.0f};
    DrawModelScreenFaded(0, 0, 1, 1, 1, 1, 0, 0, 0, &handles[0], 0, 0.5f, red);
    const std::vector<DrawRecorder::Call>& calls = recorder.calls;
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, DrawRecorder::kTintColour);
    // The order matters: tint on, draw, tint back. A tint set after the draw would miss this model
    // and colour the next one.
    EXPECT_EQ(calls[0].on, 1);
    EXPECT_FLOAT_EQ(calls[0].params[0], 1.0f);
    EXPECT_FLOAT_EQ(calls[0].params[1], 0.0f);
    EXPECT_EQ(calls[1].kind, DrawRecorder::kFaded);
    EXPECT_FLOAT_EQ(calls[1].alpha, 0.5f);
    EXPECT_EQ(calls[2].kind, DrawRecorder::kTintColour);
    // The mode comes back as well as the colour. Here it was 2, so restoring with a plain 1 or 0
    // would not be enough.
    EXPECT_EQ(calls[2].on, 2);
    EXPECT_FLOAT_EQ(calls[2].params[0], 0.0f);
    EXPECT_FLOAT_EQ(calls[2].params[1], 1.0f);
    // Nothing drawn (alpha 0, no model): the tint is not touched.
    recorder.calls.clear();
    DrawModelScreenFaded(0, 0, 1, 1, 1, 1, 0, 0, 0, &handles[0], 0, 0.0f, red);
    DrawModelScreenFaded(0, 0, 1, 1, 1, 1, 0, 0, 0, nullptr, 0, 1.0f, red);
    EXPECT_TRUE(recorder.calls.empty());
}

// Through the engine's switch the render state carries the colour (the
// tint the draw's fade record takes) during the draw, and none after it.
TEST_F(GameDrawTest, TheEngineRenderStateHoldsTheTintDuringTheDraw) {
    QoRndrStateRecordResetForTests();
    // Replaces the recorder's tint hook with the engine's function, so that the render state
    // really changes and the draw hook below can look at it.
    GameDraw.tintColour = QoRndrSetTintColour;
    // The draw hook is a plain function pointer, so the lambda can't capture anything. A static
    // array is reachable from it without a capture.
    static float seen[4];
    // A mode of -1 can't come from the draw, so the check for 1 fails if the hook is never called.
    seen[0] = -1.0f;
    GameDraw.drawFaded = [](const QoHSpecial*, const QoMtx*, float, const QoMtx*) {
        seen[0] = float(QoRndrStateRec.tintMode);
        for (int32_t i = 0; i < 3; ++i)
            seen[i + 1] = QoRndrStateRec.tintColour[i];
        return 1;
    };
    const float blue[3] = {0.0f, 0.0f, 1.0f};
    DrawModelScreenFaded(0, 0, 1, 1, 1, 1, 0, 0, 0, &handles[0], 0, 0.5f, blue);
    EXPECT_EQ(seen[0], 1.0f);
    EXPECT_EQ(seen[1], 0.0f);
    EXPECT_EQ(seen[3], 1.0f);
    // No tint was in force before this draw, so giving the previous one back means mode 0, in the
    // state record as well as in the switches.
    EXPECT_EQ(QoRndrStateRec.tintMode, 0);
    EXPECT_EQ(QoRndrSwitches.tintMode, 0);
    // The fixture's reset has no call to this function, so the test clears the record itself.
    QoRndrStateRecordResetForTests();
}

TEST_F(GameDrawTest, FadedScreenModelsDrawBelowFullAlphaAndNotAtZero) {
    // Each row gives the alpha passed in, the number of faded draws expected and the alpha they
    // carry. Full alpha is lowered to 0.999 and still goes through the faded draw; zero and
    // negative alpha draw nothing.
    const struct {
        float alpha;
        int32_t draws;
        float drawn;
    } cases[] = {{1.0f, 1, 0.999f}, {0.5f, 1, 0.5f}, {0.0f, 0, 0.0f}, {-1.0f, 0, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        recorder.calls.clear();
        DrawModelScreenFaded(0, 0, 1, 1, 1, 1, 0, 0, 0, &handles[0], 0, c.alpha);
        // An assert and not an expect, because the next check reads calls[0], which must exist.
        ASSERT_EQ(recorder.Count(DrawRecorder::kFaded), c.draws);
        if (c.draws) {
            EXPECT_FLOAT_EQ(recorder.calls[0].alpha, c.drawn);
        }
    }
    // The matrix form: m times the camera's world matrix, faded by alpha.
    QoCameraCurrent->mtx = GameDrawTest_at(0.0f, 7.0f, 0.0f);
    recorder.calls.clear();
    const QoMtx m = GameDrawTest_at(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(DrawSpecialMtxFaded(&handles[0], &m, 1.0f), 0);
    ASSERT_EQ(recorder.calls.size(), 1u);
    // Unlike the screen form above, the matrix form passes an alpha of 1 on unchanged.
    EXPECT_FLOAT_EQ(recorder.calls[0].alpha, 1.0f);
    GameDrawTest_expectMtx(recorder.calls[0].matrix, GameDrawTest_at(1.0f, 7.0f, 0.0f));
    DrawSpecialMtxFaded(&handles[0], &m, 0.0f);
    EXPECT_EQ(recorder.calls.size(), 1u);

    // A character instance takes the same placement.
    CharInst inst;
    // The camera still stands at y = 7 from the step above, so the instance lands at (1, 7, 0).
    // Elements 12 and 13 of the flat matrix are the x and y of its translation row.
    DrawCharInstScreen(1.0f, 0.0f, 0.0f, 1, 1, 1, 0, 0, 0, &inst, 0);
    EXPECT_EQ(g_charInstDraws.renders, 1);
    EXPECT_EQ(g_charInstDraws.lastMatrix[12], 1.0f);
    EXPECT_EQ(g_charInstDraws.lastMatrix[13], 7.0f);
}

TEST_F(GameDrawTest, TransformedSpecialsAnswerByIndexWorldAndScale) {
    const QoVec pos = {4.0f, 5.0f, 6.0f};
    // Index -1 and a null world answer 1 without drawing, while an absent entry, any other index
    // outside the table and a scale of zero on all axes answer 0. Index -7 shows that -1 is a
    // special case and not just any negative number.
    EXPECT_EQ(DrawSpecialTransformed(&world, -1, &pos, 0, 0, 0, 1, 1, 1, 0), 1);
    EXPECT_EQ(DrawSpecialTransformed(nullptr, 0, &pos, 0, 0, 0, 1, 1, 1, 0), 1);
    EXPECT_EQ(DrawSpecialTransformed(&world, 1, &pos, 0, 0, 0, 1, 1, 1, 0), 0);  // absent
    EXPECT_EQ(DrawSpecialTransformed(&world, 3, &pos, 0, 0, 0, 1, 1, 1, 0), 0);  // outside
    EXPECT_EQ(DrawSpecialTransformed(&world, -7, &pos, 0, 0, 0, 1, 1, 1, 0), 0);
    EXPECT_EQ(DrawSpecialTransformed(&world, 0, &pos, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_TRUE(recorder.calls.empty());

    // A real draw answers 7 here, which can't be mistaken for the 0 and 1 above.
    EXPECT_EQ(DrawSpecialTransformed(&world, 2, &pos, 0, 0x4000, 0, 2, 3, 4, 0), 7);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].special, &table[2].handle);
    QoMtx expected;
    const QoVec scale = {2, 3, 4};
    // The expected matrix is built in the order scale, turn, place. The position is written last
    // and directly, so neither the scales 2, 3, 4 nor the quarter turn (0x4000 of 0x10000) affects
    // it.
    QoMtxSetScale(&expected, &scale);
    MtxRotateEuler16(&expected, 0, 0, 0x4000, 0);
    expected.m[3][0] = 4, expected.m[3][1] = 5, expected.m[3][2] = 6;
    GameDrawTest_expectMtx(recorder.calls[0].matrix, expected);
}

TEST_F(GameDrawTest, InstanceMatrixWithoutAnimation) {
    QoMtx out = GameDrawTest_at(9, 9, 9);
    // The last argument decides whether the instance's placement is included. Without it, and
    // without an animation, identity is left, and the old contents of out are overwritten.
    GetModelInstanceMtx(&handles[2], 1.0f, &out, 0);
    GameDrawTest_expectMtx(out, GameDrawTest_identity());
    GetModelInstanceMtx(&handles[2], 1.0f, &out, 1);
    GameDrawTest_expectMtx(out, instances[2].matrix);
    const QoHSpecial empty = {};
    GetModelInstanceMtx(&empty, 1.0f, &out, 1);  // no placement: identity
    GameDrawTest_expectMtx(out, GameDrawTest_identity());
    // Null handles and null outputs must simply be accepted. There is nothing to compare
    // afterwards, so a crash is what would fail the test.
    GetModelInstanceMtx(nullptr, 1.0f, &out, 1);
    GetModelInstanceMtx(&handles[2], 1.0f, nullptr, 1);
    EXPECT_EQ(SpecialGetAnimProgress(&handles[2]), 0.0f);
    SpecialSetAnimFrame(&handles[2], 2.0f);  // no animation: nothing
    SpecialSetAnimTime(nullptr, 2.0f);
}

TEST_F(GameDrawTest, AnimatedInstancesFollowTheirTrack) {
    anim_test::AnimWriter writer;
    writer.frames = 9;
    writer.span = 9;
    anim_test::Joint joint;
    std::vector<float> values;
    // Fills the joint's channel with values that differ from key to key, so that sampling at the
    // wrong time is likely to show up in the matrix.
    for (int32_t i = 0; i < 4 * int32_t(writer.Groups()); ++i)
        values.push_back(float(i % 7));
    joint.chans.push_back(anim_test::Floats(values));
    writer.joints = {joint};
    const std::vector<uint8_t> anim = writer.Build();
    const void* anims[1] = {anim.data()};
    QoSceneTrack tracks[1] = {};
    tracks[0].animIndex = 0;
    // Frames count from 1, so this is the first frame of 9 and not the second.
    tracks[0].time = 1.0f;
    scene.tracks = tracks;
    scene.trackCount = 1;
    scene.anims = anims;
    scene.animCount = 1;
    instances[0].trackIndex = 0;
    // The instance reads its animated matrix from the track, so setting the time must refresh this
    // matrix too. The check on tracks[0].mtx further down covers that.
    instances[0].anim = &tracks[0].mtx;
    instances[0].matrix = GameDrawTest_at(10.0f, 20.0f, 30.0f);
    const QoHSpecial& h = handles[0];

    QoMtx sampled;
    float fade = 1.0f;
    // The expected matrix comes from sampling the joint directly at frame 3, so the test doesn't
    // depend on the values inside the animation.
    QoAnimJointSampleSimple(anim.data(), 0, 3.0f, &sampled, &fade);
    QoMtx out;
    GetModelInstanceMtx(&h, 3.0f, &out, 0);
    GameDrawTest_expectMtx(out, sampled);
    GetModelInstanceMtx(&h, 3.0f, &out, 1);
    // The placement is a pure translation, so applying it after the sampled matrix only adds to
    // the translation row.
    sampled.m[3][0] += 10.0f, sampled.m[3][1] += 20.0f, sampled.m[3][2] += 30.0f;
    GameDrawTest_expectMtx(out, sampled);

    EXPECT_EQ(SpecialGetAnimProgress(&h), 0.0f);  // at the first frame
    // A huge frame number selects the last frame, 9, where progress is 1.
    SpecialSetAnimFrame(&h, 1e9f);                // the last frame
    EXPECT_EQ(tracks[0].time, 9.0f);
    EXPECT_EQ(SpecialGetAnimProgress(&h), 1.0f);
    SpecialSetAnimFrame(&h, 5.0f);
    // Progress is measured from frame 1 to frame 9, so frame 5 gives (5 - 1) / (9 - 1) = 0.5.
    EXPECT_FLOAT_EQ(SpecialGetAnimProgress(&h), 0.5f);
    // Values just outside 1 to 9 are ignored and not clamped: the time stays at the 5 set before.
    // 9.5 is therefore treated differently from the huge value above.
    for (float outside : {0.5f, 9.5f}) {
        SpecialSetAnimFrame(&h, outside);
        EXPECT_EQ(tracks[0].time, 5.0f);
    }

    SpecialSetAnimTime(&h, 3.0f);
    EXPECT_EQ(tracks[0].time, 3.0f);
    GameDrawTest_expectMtx(tracks[0].mtx, sampled);
    // An animation index outside the scene's table counts as none.
    tracks[0].animIndex = 4;
    // The scene has one animation, so index 4 can't be looked up, and the result falls back to the
    // placement with no sampled part.
    GetModelInstanceMtx(&h, 3.0f, &out, 1);
    GameDrawTest_expectMtx(out, instances[0].matrix);
}

TEST_F(GameDrawTest, HeldModelMatrixSteps) {
    QoMtx out;
    // Translation only at locator 0; locator 2 is missing so no midpoint.
    BuildHeldModelMtx(&model, 1, 0, 0, 0, 0, 2, locators, nullptr, nullptr, 1.0f, 0, &out);
    GameDrawTest_expectMtx(out, GameDrawTest_at(0.0f, 10.0f, 0.0f));
    // The midpoint of locators 0 and 3.
    BuildHeldModelMtx(&model, 0, 0, 0, 0, 0, 3, locators, nullptr, nullptr, 1.0f, 0, &out);
    // Halfway between x = 0 and x = 3 is 1.5; both locators have y = 10, so the height stays.
    GameDrawTest_expectMtx(out, GameDrawTest_at(1.5f, 10.0f, 0.0f));
    // Offsets in model space turn with the matrix, in world space they do not;
    // the scale scales the axes only.
    locators[1] = GameDrawTest_identity();
    QoMtxSetRotZ(&locators[1], 0x4000);
    const QoVec offset = {1.0f, 0.0f, 0.0f};
    BuildHeldModelMtx(&model, 0, 0, 0, 0, 1, -1, locators, nullptr, &offset, 2.0f, 1, &out);
    // With the model space flag set, the quarter turn carries the offset (1, 0, 0) to (0, 1, 0).
    // The scale of 2 doubles the first axis, giving 2 in m[0][1], but leaves the offset at length
    // 1.
    EXPECT_NEAR(out.m[3][0], 0.0f, 1e-5f);
    EXPECT_NEAR(out.m[3][1], 1.0f, 1e-5f);
    EXPECT_NEAR(out.m[0][1], 2.0f, 1e-5f);
    BuildHeldModelMtx(&model, 0, 0, 0, 0, 1, -1, locators, nullptr, &offset, 1.0f, 0, &out);
    EXPECT_NEAR(out.m[3][0], 1.0f, 1e-5f);
    EXPECT_NEAR(out.m[3][1], 0.0f, 1e-5f);
    // A missing first locator or model leaves out alone.
    out = GameDrawTest_at(5, 5, 5);
    // The array does hold a matrix at index 2, but the model has no locator 2. Whether a locator
    // exists is decided by the model, not by the array.
    BuildHeldModelMtx(&model, 0, 0, 0, 0, 2, -1, locators, nullptr, nullptr, 1.0f, 0, &out);
    BuildHeldModelMtx(nullptr, 0, 0, 0, 0, 0, -1, locators, nullptr, nullptr, 1.0f, 0, &out);
    GameDrawTest_expectMtx(out, GameDrawTest_at(5, 5, 5));
}

TEST_F(GameDrawTest, HeldModelOptionsAndPendingModelAreOneShot) {
    GameObject c = {};
    c.model = &model;
    locators[0] = GameDrawTest_at(0.0f, 10.0f, 0.0f);
    QoMtxSetRotZ(&locators[0], 0x2000);
    // The height is set after the rotation, so the locator ends up as an eighth turn at y = 10
    // whatever the rotation call leaves in the translation row.
    locators[0].m[3][1] = 10.0f;
    HeldModelOptions = {0, 1, 0};  // translation only, this call only
    QoMtx first, second;
    // Two identical calls in a row: the first uses up the option and drops the rotation, the
    // second returns the whole locator matrix.
    ComputeHeldModelMtx(&world, &c, 0, nullptr, 0, -1, locators, nullptr, nullptr, 1.0f, 0, &first);
    ComputeHeldModelMtx(&world, &c, 0, nullptr, 0, -1, locators, nullptr, nullptr, 1.0f, 0,
                        &second);
    GameDrawTest_expectMtx(first, GameDrawTest_at(0.0f, 10.0f, 0.0f));
    GameDrawTest_expectMtx(second, locators[0]);
    EXPECT_EQ(HeldModelOptions.translationOnly, 0);

    // Without a character the pending model is used once, then cleared.
    QoMtx out = GameDrawTest_at(1, 2, 3);
    ComputeHeldModelMtx(&world, nullptr, 0, nullptr, 0, -1, locators, nullptr, nullptr, 1.0f, 0,
                        &out);
    GameDrawTest_expectMtx(out, GameDrawTest_at(1, 2, 3));  // nothing pending
    // Both the model and the set flag are given here. After one use the record must be back at its
    // idle values, checked below, or a later call without a character would pick up this model
    // again.
    HeldModelPending = {4, 1, &model, 2, 5.0f};
    ComputeHeldModelMtx(&world, nullptr, 0, nullptr, 0, -1, locators, nullptr, nullptr, 1.0f, 0,
                        &out);
    GameDrawTest_expectMtx(out, locators[0]);
    EXPECT_EQ(HeldModelPending.kind, -1);
    EXPECT_EQ(HeldModelPending.set, 0);
    EXPECT_EQ(HeldModelPending.model, nullptr);
    EXPECT_EQ(HeldModelPending.reflectHeight, 2000000.0f);

    // An absent special builds nothing.
    out = GameDrawTest_at(1, 2, 3);
    ComputeHeldModelMtx(&world, &c, 1, nullptr, 0, -1, locators, nullptr, nullptr, 1.0f, 0, &out);
    GameDrawTest_expectMtx(out, GameDrawTest_at(1, 2, 3));
}

TEST_F(GameDrawTest, HeldModelDrawsFadedOrPlainWithMotionAndReflection) {
    GameObject c = {};
    c.model = &model;
    // With this axis value the mirror flips y about the reflect height, as the recorded matrix
    // shows below.
    c.reflectAxis = 2;
    c.reflectHeight = 1.0f;
    QoMtx prev[4];
    for (int32_t i = 0; i < 4; ++i)
        prev[i] = GameDrawTest_at(float(i), 20.0f, 0.0f);

    // Plain, without the post effect: no second matrix even with previous
    // locators.
    EXPECT_EQ(DrawCharacterHeldModel(&world, &c, 0, nullptr, 0, -1, locators, 0, nullptr, nullptr,
                                     1.0f, 1.0f, 0, nullptr, prev),
              7);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_FALSE(recorder.calls[0].hasPrevious);

    // Faded by the fade table, with the previous placement, and mirrored.
    const uint8_t fades[3] = {0, 0, 1};
    // The table is indexed by special. Entry 2 is the one set, so special 2 takes the faded draw,
    // while special 0 was drawn plain above.
    SpecialFadeTable = fades;
    SpecialFadeTableCount = 3;
    // Previous locators reach the draw when this request is on. The call above passed them too,
    // with the request off, and its draw had no previous matrix.
    QoEngineViews[0].postEffectSettings.bloom.request = 1;
    recorder.calls.clear();
    QoMtx out;
    EXPECT_EQ(DrawCharacterHeldModel(&world, &c, 2, nullptr, 0, -1, locators, 1, nullptr, nullptr,
                                     0.25f, 1.0f, 0, &out, prev),
              7);
    // The faded draw comes first, then the mirrored one between its begin and end calls, which
    // makes four.
    ASSERT_EQ(recorder.calls.size(), 4u);
    EXPECT_EQ(recorder.calls[0].kind, DrawRecorder::kFaded);
    EXPECT_FLOAT_EQ(recorder.calls[0].alpha, 0.25f);
    EXPECT_TRUE(recorder.calls[0].hasPrevious);
    EXPECT_FLOAT_EQ(recorder.calls[0].previous.m[3][1], 20.0f);
    GameDrawTest_expectMtx(out, locators[0]);
    EXPECT_EQ(recorder.calls[1].kind, DrawRecorder::kBegin);
    EXPECT_EQ(recorder.calls[1].on, 0);
    EXPECT_EQ(recorder.calls[2].kind, DrawRecorder::kSpecial);
    EXPECT_FALSE(recorder.calls[2].hasPrevious);
    // For a height of 1 and a model at y = 10 this gives -8. The mirrored draw is a plain one
    // without a previous matrix, even though the main draw was faded and had one.
    EXPECT_FLOAT_EQ(recorder.calls[2].matrix.m[3][1], 2.0f * 1.0f - 10.0f);  // mirrored about y = 1
    EXPECT_EQ(recorder.calls[3].kind, DrawRecorder::kEnd);

    // Refusals: absent special, missing locator, no locators, no source.
    recorder.calls.clear();
    EXPECT_EQ(DrawCharacterHeldModel(&world, &c, 1, nullptr, 0, -1, locators, 1, nullptr, nullptr,
                                     1, 1, 0, nullptr, nullptr),
              0);
    EXPECT_EQ(DrawCharacterHeldModel(&world, &c, 0, nullptr, 2, -1, locators, 1, nullptr, nullptr,
                                     1, 1, 0, nullptr, nullptr),
              0);
    EXPECT_EQ(DrawCharacterHeldModel(&world, &c, 0, nullptr, 0, -1, nullptr, 1, nullptr, nullptr, 1,
                                     1, 0, nullptr, nullptr),
              0);
    EXPECT_EQ(DrawCharacterHeldModel(&world, nullptr, 0, nullptr, 0, -1, locators, 1, nullptr,
                                     nullptr, 1, 1, 0, nullptr, nullptr),
              0);
    EXPECT_TRUE(recorder.calls.empty());
    // The special handle given for index -1.
    EXPECT_EQ(DrawCharacterHeldModel(&world, &c, -1, &handles[1], 0, -1, locators, 0, nullptr,
                                     nullptr, 1, 1, 0, nullptr, nullptr),
              7);
    // Entry 1 is absent from the world's table, yet its handle draws when passed directly, because
    // index -1 bypasses the table and its presence flag.
    EXPECT_EQ(recorder.calls.back().special, &handles[1]);
}

TEST_F(GameDrawTest, CharacterModelsDrawPlainOrTintedWithTheirMirror) {
    // DrawCharModelMirrored takes no world argument, so it has to find the character models
    // through this global.
    WorldInfo_Current = &world;
    GameObject c = {};
    c.reflectEnabled = 1;
    c.reflectAxis = 2;
    c.reflectHeight = 0.0f;
    EXPECT_EQ(DrawCharModelMirrored(&c, 1, 3, locators, nullptr, 1, 1.0f, 6), 1);
    EXPECT_EQ(g_charModelDraws.plain, 1);
    EXPECT_EQ(g_charModelDraws.options, 6);
    EXPECT_TRUE(g_charModelDraws.mirrored);
    // Locator 3 is at (3, 10, 0), and mirroring about height 0 turns y = 10 into -10 while x stays
    // 3.
    EXPECT_FLOAT_EQ(g_charModelDraws.mirror.m[3][1], -10.0f);
    EXPECT_FLOAT_EQ(g_charModelDraws.matrix.m[3][0], 3.0f);
    // At full alpha no tint switch is made, so the recorder stays empty; the draw itself is
    // counted in g_charModelDraws.
    EXPECT_TRUE(recorder.calls.empty());

    // Tinted between the tint switches; no mirror without its height.
    c.reflectHeight = 2000000.0f;
    EXPECT_EQ(DrawCharModelMirrored(&c, 1, 0, locators, nullptr, 1, 0.5f, 0), 1);
    EXPECT_EQ(g_charModelDraws.tinted, 1);
    // Reflection is still enabled on the character and asked for in the call, so the height alone
    // turns the mirror off here.
    EXPECT_FALSE(g_charModelDraws.mirrored);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0].on, 1);
    EXPECT_FLOAT_EQ(recorder.calls[0].alpha, 0.5f);
    EXPECT_EQ(recorder.calls[1].on, 0);

    // An explicit matrix wins; no place or no model: 0.
    const QoMtx at = GameDrawTest_at(0, 0, 42);
    // With a matrix given, neither a character nor locators are needed.
    EXPECT_EQ(DrawCharModelMirrored(nullptr, 1, -1, nullptr, &at, 1, 1.0f, 0), 1);
    EXPECT_FLOAT_EQ(g_charModelDraws.matrix.m[3][2], 42.0f);
    // The four refusals in turn: no locator chosen, a locator the model lacks, type 0 whose slot
    // is -1, and type 5 beyond the two known types. The plain count of 2 afterwards covers the
    // first draw and the explicit matrix one, so none of these drew.
    EXPECT_EQ(DrawCharModelMirrored(&c, 1, -1, locators, nullptr, 0, 1.0f, 0), 0);
    EXPECT_EQ(DrawCharModelMirrored(&c, 1, 2, locators, nullptr, 0, 1.0f, 0), 0);
    EXPECT_EQ(DrawCharModelMirrored(&c, 0, 0, locators, nullptr, 0, 1.0f, 0), 0);
    EXPECT_EQ(DrawCharModelMirrored(&c, 5, 0, locators, nullptr, 0, 1.0f, 0), 0);
    EXPECT_EQ(g_charModelDraws.plain, 2);
}

}  // namespace
