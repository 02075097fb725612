/*
 * Checks drawing a level's models by number, letting one number stand in for another, and placing
 * a marker text on a character. The numbers index the special table of WorldInfo_Current, which
 * the fixture points at its own world and puts back afterwards. DrawRecorder notes each draw call,
 * and WorldLabels_Last keeps the last label, so the tests read matrices and handles from there.
 */
#include "game/maths/numberedmodels.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/GUI/WorldLabels.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/maths/gamedraw.h"
#include "game/maths/tests/drawrecorder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A world whose special table has entries 0 to 9, of which 3 and 7 are
// there.
struct NumberedModelsTest : ::testing::Test {
    QoScene scene = {};
    QoSceneInstance instances[10] = {};
    WorldSpecial table[10] = {};
    WorldInfo world = {};
    WorldInfo* saved = nullptr;
    DrawRecorder recorder;

    void SetUp() override {
        NumberedModelsResetForTests();
        WorldLabelsResetForTests();
        for (int32_t i = 0; i < 10; ++i) {
            instances[i].trackIndex = 0xFFFF;
            // The handle is a scene, a null and an instance; the byte after it says whether the
            // level has the entry, and is 1 for 3 and 7 only.
            table[i] = {{&scene, nullptr, &instances[i]}, uint8_t(i == 3 || i == 7)};
        }
        world.specials = table;
        world.specialCount = 10;
        // The world belongs to the fixture, so the global must not keep pointing at it once the
        // test is over.
        saved = WorldInfo_Current;
        WorldInfo_Current = &world;
        recorder.Install();
    }
    void TearDown() override {
        WorldInfo_Current = saved;
        NumberedModelsResetForTests();
        WorldLabelsResetForTests();
        QoCameraResetForTests();
    }
};

TEST_F(NumberedModelsTest, DrawsOnlyModelsTheLevelHas) {
    QoMtx m;
    QoMtxSetIdentity(&m);
    m.m[3][1] = 2.0f;
    // Number 4 is in the table but not there, 12 and -1 fall outside its ten entries, and the last
    // case asks for an existing model from list 1.
    const struct {
        int32_t list, id;
        bool drawn;
    } cases[] = {
        {0, 3, true}, {0, 4, false}, {0, 12, false}, {0, -1, false}, {1, 3, false},
    };
    for (const auto& k : cases) {
        // Cleared for each case so that calls[0] belongs to this draw.
        recorder.calls.clear();
        LevelModel_Draw(k.list, k.id, &m);
        ASSERT_EQ(recorder.Count(DrawRecorder::kSpecial), k.drawn ? 1 : 0) << k.id;
        if (k.drawn) {
            // The address is compared: the draw must be given the table's own handle.
            EXPECT_EQ(recorder.calls[0].special, &table[k.id].handle);
            EXPECT_FLOAT_EQ(recorder.calls[0].matrix.m[3][1], 2.0f);
        }
    }
    EXPECT_EQ(LevelModel_Draw(0, 3, nullptr), 0);
    WorldInfo_Current = nullptr;
    EXPECT_FALSE(LevelModel_Has(3));
    EXPECT_EQ(LevelModel_Draw(0, 3, &m), 0);
}

TEST_F(NumberedModelsTest, ReplacementStandsInWhileItIsUsed) {
    EXPECT_EQ(LevelModel_Remap(4), 4);
    EXPECT_FALSE(LevelModel_Has(4));
    // The 1 turns the replacement on. Model 4 itself is still missing; it counts as there because
    // 7 is.
    LevelModel_SetReplacement(4, 7, 1);
    EXPECT_EQ(LevelModel_Remap(4), 7);
    EXPECT_TRUE(LevelModel_Has(4));
    LevelModel_SetReplacement(4, 7, 0);
    EXPECT_EQ(LevelModel_Remap(4), 4);
    LevelModel_SetReplacement(-2, 7, 1);                       // ignored
    LevelModel_SetReplacement(kLevelModelReplacements, 7, 1);  // ignored
    EXPECT_EQ(LevelModel_Remap(kLevelModelReplacements), kLevelModelReplacements);
    // A negative number comes back as -1, whereas one past the replacement table comes back
    // unchanged.
    EXPECT_EQ(LevelModel_Remap(-5), -1);
}

TEST_F(NumberedModelsTest, ModelAtAPointIsScaledAndTurned) {
    const QoVec at = {1.0f, 2.0f, 3.0f};
    // Entry 4 is not there, so this call draws nothing and the single recorded draw belongs to
    // model 7.
    EXPECT_EQ(Model_DrawAt(&world, 4, &at, 0, 0x4000, 0, 1, 1, 1, 0), 0);
    Model_DrawAt(&world, 7, &at, 0, 0x4000, 0, 2.0f, 2.0f, 2.0f, 0);
    ASSERT_EQ(recorder.Count(DrawRecorder::kSpecial), 1);
    const QoMtx& m = recorder.calls[0].matrix;
    EXPECT_FLOAT_EQ(m.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(m.m[3][2], 3.0f);
    EXPECT_NEAR(m.m[0][0], 0.0f, 1e-5f);  // a quarter turn about Y
    // The quarter turn moves the x row's scale of 2 from its first to its third element; the sign
    // is left open.
    EXPECT_NEAR(std::fabs(m.m[0][2]), 2.0f, 1e-5f);
    EXPECT_EQ(Model_DrawAt(nullptr, 7, &at, 0, 0, 0, 1, 1, 1, 0), 0);
}

TEST_F(NumberedModelsTest, MarkerTextStandsOnTheCharacter) {
    auto ch = std::make_unique<GameObject>();
    ch->pos = {4.0f, 1.0f, 9.0f};
    ch->scale = 2.0f;
    ch->topOffset = 1.5f;
    Char_DrawMarkerText(ch.get(), "?", 0x80DC00C8u, 4, 2.0f, -0.085f);
    EXPECT_EQ(WorldLabels_Last.calls, 1);
    EXPECT_STREQ(WorldLabels_Last.text, "?");
    EXPECT_EQ(WorldLabels_Last.colour, 0x80DC00C8u);
    EXPECT_FLOAT_EQ(WorldLabels_Last.xScale, 2.0f);
    EXPECT_FLOAT_EQ(WorldLabels_Last.z, -0.085f);
    // The text's height is 1 + 1.5 x 2 = 4: the top offset grows with the character's scale.
    EXPECT_FLOAT_EQ(WorldLabels_Last.matrix.m[3][1], 4.0f);
    Char_DrawMarkerText(nullptr, "?", 0, 4, 2.0f, 0.0f);
    Char_DrawMarkerText(ch.get(), nullptr, 0, 4, 2.0f, 0.0f);
    // Neither the null character nor the null text made a label, so the count is still 1.
    EXPECT_EQ(WorldLabels_Last.calls, 1);
}

}  // namespace
