// Timed transformations and alter egos: the change after the intro, the
// transformed time a linked mixture gives, the type a revert goes back to,
// the slots that have a record, the alter-ego stages with and without a
// copy, and the tag button's share of them.
#include "game/interactions/Transformation.h"

#include "game/characters/CharContextIds.h"
#include "game/characters/CharFrameReset.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/TypeSwap.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/spawnkit.h"
#include "game/flow/GameFlags.h"
#include "game/gameplay/SwapRecords.h"
#include "game/gizmokinds/MixerRecords.h"
#include "game/gizmos/CarriedDropSeams.h"
#include "game/interactions/Tagging.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kTransformTestOwn = 1, kTransformTestTarget = 3, kTransformTestOther = 4,
                  kTransformTestAlter = 5;

class TransformationTest : public ::testing::Test {
protected:
    void SetUp() override {
        TransformationResetForTests();
        TaggingResetForTests();
        PlayerSlotsResetForTests();
        CharContextIds_SetAll();
        SwapRecordsResetForTests();
        GameFrameTime = 0.1f;
        freePlay = 0;
        for (CharTypeData& d : kit.data)
            d.detonatorType = 0xFF;  // none
        c = &kit.objects[0];
        Make(c, kTransformTestOwn, 0);
        c->charFlags |= kCharFlagPlayerControlled;
        c->input = &pad;
    }
    void TearDown() override {
        for (int32_t i = 0; i < kit.count; ++i)
            TypeSwap_Drop(&kit.objects[i]);
        freePlay = 0;
        PlayerSlotsResetForTests();
        TaggingResetForTests();
        TransformationResetForTests();
        CharContextIdsResetForTests();
    }
    void Make(GameObject* g, int32_t type, int32_t slot) {
        g->charFlags = kCharFlagInUse | kCharFlagActive;
        g->ctx.contextId = -1;
        g->type = &kit.types[type];
        g->typeIndex = int16_t(type);
        g->model = &kit.models[type];
        g->maxHealth = g->health = 4;
        g->playerIndex = slot;
        PlayerCharacters[slot] = g;
    }
    // One frame of the tag button and the player effects.
    // One frame; with `pressed` the tag button is tapped (pressed, and let
    // go after a short hold: the frame reset's tap bit, which a changed
    // character's button reads).
    void Frame(bool pressed) {
        pad.pressed = pressed ? uint32_t(kPadInputFourth) : 0u;
        if (pressed)
            c->areaFlags |= kCharAreaTagTap;
        Player_UpdateTagButton(c);
        PlayerEffects_Update(-1, -1, 1.0f);
        pad.pressed = 0;
        c->areaFlags &= ~kCharAreaTagTap;
    }
    SpawnKit kit{6};
    GameObject* c = nullptr;
    PadInput pad = {};
};

TEST_F(TransformationTest, SkippedIntroChangesTheTypeAtTheNextUpdate) {
    Char_BeginTransformation(c, kTransformTestTarget, 1);
    EXPECT_EQ(Char_TransformStage(c), kTransformChanging);
    EXPECT_TRUE(Char_InContext(c->ctx.contextId, CharContextId_Transform));
    EXPECT_EQ(c->typeIndex, kTransformTestOwn);
    EXPECT_EQ(PlayerEffects[0].source, c);
    EXPECT_EQ(PlayerEffects[0].typeWords[0], kTransformTestTarget);
    EXPECT_EQ(PlayerEffects[0].typeWords[1], kTransformTestOwn);
    PlayerEffects_Update(-1, -1, 1.0f);
    EXPECT_EQ(c->typeIndex, kTransformTestTarget);
    EXPECT_EQ(Char_TransformStage(c), kTransformDone);
    EXPECT_EQ(c->ctx.contextId, -1);
    EXPECT_EQ(PlayerEffects[0].typeWords[0], kTransformTestOwn);  // the type to return to
    EXPECT_FLOAT_EQ(c->transformedTime, 30.0f);
}

TEST_F(TransformationTest, TheLinkedMixtureGivesTheTransformedTime) {
    MixRecipe recipe;
    struct Case {
        float time;
        bool recipe;
        float recipeTime;
        int32_t kindFlag;
        float expected;
        int32_t freePlayAfter;
    };
    const Case cases[] = {
        {12.0f, true, 20.0f, 0, 12.0f, 0}, {0.0f, true, 20.0f, 0, 20.0f, 0},
        {0.0f, true, 0.0f, 0, 30.0f, 0},   {0.0f, false, 0.0f, 0, 30.0f, 0},
        {-2.0f, true, 20.0f, 0, 30.0f, 0}, {5.0f, false, 0.0f, 1, 5.0f, 1},
    };
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        recipe.defaultTime = k.recipeTime;
        Mixture mixture{k.recipe ? &recipe : nullptr, k.time, 0.0f, {}, k.kindFlag};
        c->transformLink = &mixture;
        Char_BeginTransformation(c, kTransformTestTarget, 1);
        Char_UpdateTransformation(c, &PlayerEffects[0]);
        EXPECT_FLOAT_EQ(c->transformedTime, k.expected) << k.time << " " << k.recipeTime;
        EXPECT_EQ(freePlay, k.freePlayAfter) << k.kindFlag;
        // The revert clears the free-play word a free-play mixture set.
        Char_RevertTransformation(c, 0);
        EXPECT_EQ(freePlay, 0);
        EXPECT_EQ(c->transformLink, nullptr);
        EXPECT_EQ(c->transformedTime, 0.0f);
    }
}

TEST_F(TransformationTest, RevertGoesBackToTheTypeBeforeTheFirstChange) {
    Char_BeginTransformation(c, kTransformTestTarget, 1);
    Char_UpdateTransformation(c, &PlayerEffects[0]);
    ASSERT_EQ(c->typeIndex, kTransformTestTarget);
    // Asked again while transformed: the type to return to stays.
    Char_BeginTransformation(c, kTransformTestOther, 1);
    Char_UpdateTransformation(c, &PlayerEffects[0]);
    ASSERT_EQ(c->typeIndex, kTransformTestOther);
    Char_RevertTransformation(c, 0);
    EXPECT_EQ(c->typeIndex, kTransformTestOwn);
    EXPECT_EQ(Char_TransformStage(c), kTransformNone);
    // Reverting a character that is not transformed changes nothing.
    Char_RevertTransformation(c, 0);
    EXPECT_EQ(c->typeIndex, kTransformTestOwn);
}

TEST_F(TransformationTest, OnlyPlayerSlotsZeroAndOneTransform) {
    GameObject* third = &kit.objects[1];
    Make(third, kTransformTestOwn, 2);
    Char_BeginTransformation(third, kTransformTestTarget, 1);
    EXPECT_EQ(Char_TransformStage(third), kTransformNone);
    EXPECT_EQ(PlayerEffects[0].source, nullptr);
    EXPECT_EQ(PlayerEffects[1].source, nullptr);
    Char_BeginTransformation(nullptr, kTransformTestTarget, 1);  // nothing for null
}

TEST_F(TransformationTest, TheTagButtonIgnoresAChangeAndTurnsBackAChangedCharacter) {
    Char_BeginTransformation(c, kTransformTestTarget, 0);
    c->stateTimer = 0.25f;  // an intro of 0.25 s
    Frame(true);
    EXPECT_EQ(Char_TransformStage(c), kTransformChanging);  // 0.15 s left
    Frame(true);
    EXPECT_EQ(Char_TransformStage(c), kTransformChanging);  // 0.05 s left
    Frame(false);
    EXPECT_EQ(Char_TransformStage(c), kTransformDone);
    EXPECT_EQ(c->typeIndex, kTransformTestTarget);
    // Under free play the button tags as usual instead.
    freePlay = 1;
    Frame(true);
    EXPECT_EQ(c->typeIndex, kTransformTestTarget);
    freePlay = 0;
    Frame(true);
    EXPECT_EQ(c->typeIndex, kTransformTestOwn);
    EXPECT_EQ(Char_TransformStage(c), kTransformNone);
}

TEST_F(TransformationTest, AnAlterEgoWithoutADetonatorChangesWithoutACopy) {
    kit.data[kTransformTestOwn].alterEgo = kTransformTestAlter;
    c->tagHoldTime = 1.0f;  // not above the long press
    Frame(false);
    EXPECT_EQ(Char_AlterEgoStage(c), kAlterEgoNone);
    c->tagHoldTime = 1.05f;
    Frame(false);
    EXPECT_TRUE(Char_InContext(c->ctx.contextId, CharContextId_AlterEgo));
    EXPECT_EQ(c->tagHoldTime, 0.0f);
    // The change-start ran out in the same frame (no anim length): the
    // change is made and the stage ends.
    EXPECT_EQ(Char_AlterEgoStage(c), kAlterEgoNone);
    EXPECT_EQ(c->typeIndex, kTransformTestAlter);
    EXPECT_TRUE(TypeSwap_IsActive(c));
    EXPECT_EQ(c->alterEgoCopy, nullptr);
    for (int32_t i = 1; i < kit.count; ++i)
        EXPECT_FALSE(kit.objects[i].charFlags & kCharFlagInUse) << i;
}

TEST_F(TransformationTest, ADetonatorTypesCopyGrowsFromItsStartScaleAndIsThenLetGo) {
    kit.data[kTransformTestOwn].alterEgo = kTransformTestAlter;
    kit.data[kTransformTestOwn].detonatorType = 0;
    Char_BeginAlterEgo(c);
    ASSERT_EQ(Char_AlterEgoStage(c), kAlterEgoChangeStart);
    c->stateTimer = 5.0f;
    Char_UpdateAlterEgo(c);
    EXPECT_EQ(Char_AlterEgoStage(c), kAlterEgoChangeStart);  // before frame 10
    c->anim.frame = 10.0f;
    Char_UpdateAlterEgo(c);  // the copy appears and grows once in the frame
    ASSERT_EQ(Char_AlterEgoStage(c), kAlterEgoCopyGrow);
    GameObject* copy = c->alterEgoCopy;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->typeIndex, kTransformTestAlter);
    EXPECT_EQ(copy->copyHidden, 0);
    for (int32_t frame = 2; frame <= 13; ++frame)
        Char_UpdateAlterEgo(c);
    EXPECT_LT(copy->scaleOverride, 1.0f);  // 13 steps: 0.95
    Char_UpdateAlterEgo(c);
    EXPECT_EQ(copy->scaleOverride, kCharNoScaleOverride);  // 1.0000001: none
    // At frame 20 the change finishes once the stage time runs out: the
    // character takes its alter ego's type and the copy goes.
    c->anim.frame = 20.0f;
    Char_UpdateAlterEgo(c);
    EXPECT_EQ(Char_AlterEgoStage(c), kAlterEgoChangeFinish);
    c->stateTimer = 0.0f;
    Char_UpdateAlterEgo(c);
    EXPECT_EQ(Char_AlterEgoStage(c), kAlterEgoNone);
    EXPECT_EQ(c->typeIndex, kTransformTestAlter);
    EXPECT_EQ(c->alterEgoCopy, nullptr);
    EXPECT_NE(copy->deadKind, 0);
}

TEST_F(TransformationTest, AHeldKindSixteenObjectChangesBackAtItsPlace) {
    kit.data[kTransformTestOwn].alterEgo = kTransformTestAlter;
    CarriedDrop_Record.carriedKind = 16;
    AlterEgo_PlaceHook = [](GameObject*, float* point, uint16_t* heading) {
        point[0] = 4.0f;
        point[2] = -1.0f;
        *heading = 0x4000;
        return true;
    };
    Char_BeginAlterEgo(c);
    EXPECT_EQ(Char_AlterEgoStage(c), kAlterEgoBackStart);
    EXPECT_FLOAT_EQ(c->pos.x, 4.0f);
    EXPECT_EQ(c->heading, 0x4000);
    EXPECT_EQ(c->changingInPlace, 1);
    ASSERT_NE(c->alterEgoCopy, nullptr);
    EXPECT_FLOAT_EQ(c->alterEgoCopy->scaleOverride, 0.3f);
    // Heading 0x4000 faces +x: its side (heading + 0x4000) is -z.
    EXPECT_NEAR(c->alterEgoCopy->pos.z, -1.15f, 1e-5f);
    // No detonator: back-start runs out into back-finish and ends.
    c->stateTimer = 0.0f;
    Char_UpdateAlterEgo(c);
    EXPECT_EQ(Char_AlterEgoStage(c), kAlterEgoNone);
    EXPECT_EQ(c->changingInPlace, 0);
    CarriedDrop_Record.carriedKind = -1;
}

}  // namespace
