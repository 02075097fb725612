// The small character and object rules: steering into a pot, the landing
// state, the flash blink, swings that hit objects and gizmos, the stick
// speed and the push-block check; and, on a model with animations, the 508
// upgrade, the timed idle state and the swing's animation speeds.
#include "game/flow/CharRuleHelpers.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EffectDrawSeams.h"
#include "game/characters/CharReactionSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/PushBlockSeams.h"
#include "game/gizmos/GizmoReachSeams.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/tests/blowup_world.h"

#include <gtest/gtest.h>

namespace {

// The values all differ, so a rule that used the wrong id gives a number that the comparison
// rejects.
constexpr int32_t kLandFrom = 12, kLanding = 13, kLandAnim = 40, kTimed = 20, kUpgrade = 30;

// A failure is reported at these shared lines, not at the caller, so the label is what tells which
// case or step went wrong.
void ExpectVec(const QoVec& v, float x, float y, float z, const char* what) {
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
    EXPECT_FLOAT_EQ(v.z, z) << what;
}

// The rules read and write globals, so they are put back both before and after a test. The variant
// ends up as 2, so a test of a variant-1 rule has to set GameVariant itself, after this call.
void ResetRules() {
    CharRuleHelpersResetForTests();
    CharReactionSeamsResetForTests();
    EffectDrawSeamsResetForTests();
    BlowUpResetForTests();
    GizmoReachSeamsResetForTests();
    Players_ClearSlots();
    QoSeamsResetForTests();
    GameVariant = kGameVariantTavi2;
    GameFrameTime = 1.0f / 60.0f;
}

class CharRuleHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRules(); }
    void TearDown() override { ResetRules(); }
};

// The velocity becomes the offset to the pot times k, on x and z only. The offset is (3 - 1, -2 -
// 2) = (2, -4), so k = 5 gives (10, -20) and k = 10 gives (20, -40). The pot's height of 5 plays
// no part, and y stays 9.
TEST_F(CharRuleHelpersTest, InPotSteersTowardTheLinkedObject) {
    struct Case {
        const char* what;
        float stateTime;
        bool locked, linked;
        float vx, vz;
    };
    // The character at (1, 0, 2), the pot at (3, 5, -2), velocity (9, 9, 9).
    const Case cases[] = {
        {"k = 5 at the start", 0.0f, false, true, 10.0f, -20.0f},
        {"k = 10 after 0.5 s", 0.5f, false, true, 20.0f, -40.0f},
        {"no pot", 0.5f, false, false, 0.0f, 0.0f},
        {"movement locked", 0.5f, true, true, 9.0f, 9.0f},
    };
    for (const Case& c : cases) {
        GameObject pot{};
        pot.pos = {3.0f, 5.0f, -2.0f};
        GameObject ch{};
        ch.pos = {1.0f, 0.0f, 2.0f};
        ch.vel = {9.0f, 9.0f, 9.0f};
        ch.stateTime = c.stateTime;
        ch.modeFlags = c.locked ? uint32_t(kModeFlagHeadingLocked) : 0u;
        // The two ways of not steering differ: without a pot x and z are stopped at 0, while a
        // locked heading leaves the velocity as it was, even with a pot linked.
        ch.linked = c.linked ? &pot : nullptr;
        EXPECT_EQ(InPot_Steer(&ch), 1) << c.what;
        ExpectVec(ch.vel, c.vx, 9.0f, c.vz, c.what);
    }
    EXPECT_EQ(InPot_Steer(nullptr), 1);
}

// One landing takes two updates: the first enters the landing state and leaves the mark set, the
// second runs the reaction and clears the mark. The cleared mark is what keeps a third update from
// reacting again.
TEST_F(CharRuleHelpersTest, AMarkedLandingEntersTheLandingStateThenReactsOnce) {
    CharRule_Ids.landingFromState = kLandFrom;
    CharRule_Ids.landingState = kLanding;
    CharRule_Ids.landingAnim = kLandAnim;
    GameObject ch{};
    // -1 means no state. A value-initialised object has 0 here, which counts as some other state
    // and would keep the landing from starting.
    ch.ctx.contextId = -1;
    ch.pos = {1.0f, 2.0f, 3.0f};
    Char_LandingUpdate(&ch);  // nothing marked
    EXPECT_EQ(ch.ctx.contextId, -1);

    Char_MarkLanding(&ch);
    EXPECT_EQ(ch.actionFlags, kCharActionLandingMarked);
    Char_LandingUpdate(&ch);
    EXPECT_EQ(ch.ctx.contextId, kLanding);
    EXPECT_EQ(ch.stateTime, 0.0f);
    EXPECT_EQ(ch.stateLength, 2.0f);
    EXPECT_EQ(ch.anim.requestedAnim, kLandAnim);
    EXPECT_EQ(CharReaction_Record.landings, 0);

    Char_LandingUpdate(&ch);
    EXPECT_EQ(ch.actionFlags, 0u);
    EXPECT_EQ(CharReaction_Record.landings, 1);
    EXPECT_EQ(CharReaction_Record.landingCharacter, &ch);
    ExpectVec(CharReaction_Record.landingPoint, 1.0f, 2.0f, 3.0f, "at its feet");
    EXPECT_EQ(CharReaction_Record.landingStrength, 0.5f);
    EXPECT_EQ(CharReaction_Record.landingFlag, 1);
    Char_LandingUpdate(&ch);
    EXPECT_EQ(CharReaction_Record.landings, 1);
}

TEST_F(CharRuleHelpersTest, LandingStartsOnlyFromNoStateOrTheFromState) {
    struct Case {
        int32_t state;
        float stateTime;
        int32_t landingState;  // -1: the game names none
        int32_t stateAfter;
        bool markAfter;
        int32_t landings;
    };
    const Case cases[] = {
        {kLandFrom, 0.0f, kLanding, kLanding, true, 0},
        {7, 0.0f, kLanding, 7, true, 0},
        {-1, 0.0f, -1, -1, true, 0},
        // Past the state's length the mark stays and no reaction runs.
        {kLanding, 2.0f, kLanding, kLanding, true, 0},
        {kLanding, 1.9f, kLanding, kLanding, false, 1},
    };
    for (const Case& c : cases) {
        ResetRules();
        CharRule_Ids.landingFromState = kLandFrom;
        CharRule_Ids.landingState = c.landingState;
        GameObject ch{};
        ch.ctx.contextId = c.state;
        ch.stateTime = c.stateTime;
        ch.stateLength = 2.0f;
        Char_MarkLanding(&ch);
        Char_LandingUpdate(&ch);
        EXPECT_EQ(ch.ctx.contextId, c.stateAfter) << c.state;
        EXPECT_EQ((ch.actionFlags & kCharActionLandingMarked) != 0, c.markAfter) << c.state;
        EXPECT_EQ(CharReaction_Record.landings, c.landings) << c.state;
    }
}

// The timer is advanced first and wraps at 1.5; then the effect is drawn if the timer is below
// 0.5. So 0.25 draws, 0.5 does not, and the sixth call wraps to 0 and draws again.
TEST_F(CharRuleHelpersTest, TheFlashShowsForHalfASecondOfEachOneAndAHalf) {
    CharRule_Ids.flashEffect = 77;
    // A quarter is exact in binary floating point, so the sums meet 0.5 and 1.5 exactly and the
    // timer can be compared with plain equality.
    GameFrameTime = 0.25f;
    GameObject ch{};
    ch.effectFlags = kCharEffectFlash;
    QoMtx matrix;
    for (auto& row : matrix.m)
        for (float& v : row)
            v = 3.0f;
    const QoVec at = {4.0f, 5.0f, 6.0f};
    // Timer after each call: 0.25 0.5 0.75 1.0 1.25 0 (1.5 wraps) 0.25.
    const int32_t drawsAfter[] = {1, 1, 1, 1, 1, 2, 3};
    for (int32_t i = 0; i < 7; ++i) {
        Char_FlashEffect(&ch, &matrix, &at);
        EXPECT_EQ(EffectDraw_Record.draws, drawsAfter[i]) << i;
    }
    EXPECT_EQ(ch.flashTimer, 0.25f);
    EXPECT_EQ(EffectDraw_Record.effect, 77);
    // The caller's own matrix is handed on after being overwritten with the identity. What it held
    // is lost, and the place goes along separately as the position.
    EXPECT_EQ(EffectDraw_Record.matrix, &matrix);
    ExpectVec(EffectDraw_Record.position, 4.0f, 5.0f, 6.0f, "the given position");
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(matrix.m[r][col], r == col ? 1.0f : 0.0f);

    ch.effectFlags = 0;
    Char_FlashEffect(&ch, &matrix, &at);
    EXPECT_EQ(ch.flashTimer, 0.0f);
    EXPECT_EQ(EffectDraw_Record.draws, 3);

    // A flash effect the game does not name is never drawn.
    CharRule_Ids.flashEffect = -1;
    ch.effectFlags = kCharEffectFlash;
    Char_FlashEffect(&ch, &matrix, &at);
    // The timer still runs, and 0.25 lies in the visible part, so it is the id of -1 that holds
    // the drawing back.
    EXPECT_EQ(ch.flashTimer, 0.25f);
    EXPECT_EQ(EffectDraw_Record.draws, 3);
}

// A character set up so that its swing hits. A hit replaces the velocity with the cross product of
// the swing and the object's up axis, so the tests read the outcome from the velocity as well as
// from the object.
class SwingTest : public CharRuleHelpersTest {
protected:
    void SetUp() override {
        CharRuleHelpersTest::SetUp();
        CharRule_Ids.reach = 2.0f;
        ch.ctx.contextId = 5;
        // Only null or not null matters here. The pointer leads to a plain int, so the rule must
        // not read a held object through it.
        ch.heldObject = &held;
        ch.carryFlags = kCarryFlagSwingHits;
        ch.vel = {0.0f, 2.0f, 0.0f};  // no model: the swing is (0, 2, 0)
        // The objects' specials stand turned: their up axis is (1, 0, 0).
        QoMtxSetIdentity(&turned.worldMatrix);
        // The up axis is row 1 of the matrix. Left at (0, 1, 0) it would be parallel to the swing
        // and the product would be zero; turned, it gives (0, 2, 0) x (1, 0, 0) = (0, 0, -2).
        turned.worldMatrix.m[1][0] = 1.0f;
        turned.worldMatrix.m[1][1] = 0.0f;
        objects[0] = blowUps.Add({0.0f, 0.0f, 1.5f}, kBlowUpShootable);
        objects[1] = blowUps.Add({0.0f, 0.0f, 5.0f}, kBlowUpShootable);  // out of reach
        for (BlowUp* b : objects)
            b->special = &turned;
    }
    void TearDown() override {
        for (BlowUp* b : objects)
            if (b)
                b->special = nullptr;
        CharRuleHelpersTest::TearDown();
    }
    int held = 0;
    // Shared by both objects. Members are destroyed in reverse order, so declaring it before
    // blowUps keeps it alive until that world is gone.
    ZuboSpecial turned;
    BlowUpTestWorld blowUps;
    BlowUp* objects[2] = {};
    GameObject ch{};
};

TEST_F(SwingTest, ASwingHitsTheNearestObjectInReachWhoseKindIsFlagged) {
    Char_HitObjectsInState5(&ch);
    ExpectVec(ch.vel, 0.0f, 0.0f, -2.0f, "(0, 2, 0) x (1, 0, 0)");
    EXPECT_TRUE(objects[0]->IsBlownUp());
    EXPECT_FALSE(objects[1]->IsBlownUp());
}

// The nearest object is chosen first and its kind looked at afterwards. In the last row the
// farther object is flagged and in reach, at 1.2 against 2, yet nothing breaks: the search does
// not move on to it.
TEST_F(SwingTest, OnlyTheNearestObjectCountsAndItsKindMustBeFlagged) {
    struct Case {
        const char* what;
        uint64_t nearFlags;
        bool nearBreaks;
    };
    const Case cases[] = {
        {"Punch", kBlowUpPunch, true},
        {"Shootable", kBlowUpShootable, true},
        {"neither", kBlowUpNoDecal, false},
    };
    for (const Case& c : cases) {
        // Makes the objects whole again after a row that broke one. The special stays in place,
        // since the expected velocity still comes from the turned axis.
        for (BlowUp* b : objects)
            b->Init(blowUps.world());
        objects[0]->position = {0.0f, 0.0f, 1.0f};
        objects[0]->data->flags = c.nearFlags;
        objects[1]->position = {0.0f, 0.0f, 1.2f};
        objects[1]->data->flags = kBlowUpShootable | kBlowUpPunch;
        ch.vel = {0.0f, 2.0f, 0.0f};
        Char_HitObjectsInState5(&ch);
        EXPECT_EQ(objects[0]->IsBlownUp(), c.nearBreaks) << c.what;
        EXPECT_FALSE(objects[1]->IsBlownUp()) << c.what;
        if (c.nearBreaks)
            ExpectVec(ch.vel, 0.0f, 0.0f, -2.0f, c.what);
        else
            ExpectVec(ch.vel, 0.0f, 2.0f, 0.0f, c.what);
    }
}

// Each row takes away one of the three conditions and keeps the other two. No row breaks the
// object, so it needs no Init in between.
TEST_F(SwingTest, ASwingThatIsNotInState5WithAHeldObjectAndTheFlagHitsNothing) {
    struct Case {
        const char* what;
        int32_t state;
        bool holds;
        uint32_t carryFlags;
    };
    const Case cases[] = {
        {"another state", 4, true, kCarryFlagSwingHits},
        {"holds nothing", 5, false, kCarryFlagSwingHits},
        {"no swing flag", 5, true, 0x7FFF},
    };
    for (const Case& c : cases) {
        ch.ctx.contextId = c.state;
        ch.heldObject = c.holds ? &held : nullptr;
        ch.carryFlags = c.carryFlags;
        Char_HitObjectsInState5(&ch);
        EXPECT_FALSE(objects[0]->IsBlownUp()) << c.what;
        ExpectVec(ch.vel, 0.0f, 2.0f, 0.0f, c.what);
    }
}

// Both hits start from the swing as it was before the first one. Had the gizmo used the velocity
// left by the object, (0, 0, -2) x (0, 0, 1) would have given zero instead of (2, 0, 0).
TEST_F(SwingTest, AFlaggedGizmoInReachIsStruckAfterTheObject) {
    ReachGizmo gizmos[2] = {
        {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f}, 0x1000},
        {{0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 1.0f}, 0x1800},  // out of reach
    };
    Gizmos_ReachList = gizmos;
    Gizmos_ReachCount = 2;
    Char_HitObjectsInState5(&ch);
    // The object's swing first, then the same swing against the gizmo's
    // axis: (0, 2, 0) x (0, 0, 1).
    EXPECT_TRUE(objects[0]->IsBlownUp());
    ExpectVec(ch.vel, 2.0f, 0.0f, 0.0f, "after both");
    // A strike adds bit 0x10 and keeps the 0x1000 that made the gizmo count. The struck gizmo can
    // therefore be hit again, which the next part relies on.
    EXPECT_EQ(gizmos[0].flags, 0x1010u);
    EXPECT_EQ(gizmos[1].flags, 0x1800u);

    // Without a standing object: the gizmo alone sets the velocity.
    ch.vel = {0.0f, 2.0f, 0.0f};
    gizmos[0].axis = {1.0f, 0.0f, 0.0f};
    Char_HitObjectsInState5(&ch);
    ExpectVec(ch.vel, 0.0f, 0.0f, -2.0f, "gizmo alone");
    // An unflagged gizmo is left alone.
    gizmos[0].flags = 0x10;
    // Bit 0x10 is still set and only 0x1000 is gone, so the struck mark by itself does not make
    // the gizmo a target.
    ch.vel = {0.0f, 2.0f, 0.0f};
    Char_HitObjectsInState5(&ch);
    ExpectVec(ch.vel, 0.0f, 2.0f, 0.0f, "unflagged gizmo");
}

// The stick acts as a switch: half way out already gives the full walk speed of 3. A full turn of
// the heading is 0x10000, so 0x4000 is a quarter and points along +x, while 0 points along +z. The
// y speed of 9 is kept throughout.
TEST_F(CharRuleHelpersTest, TheStickSetsSpeedAlongTheHeadingInVariant1) {
    CharTypeData data{};
    data.walkSpeed = 3.0f;
    CharTypeInfo type{};
    type.gameData = &data;
    struct Case {
        const char* what;
        int32_t variant;
        uint32_t charFlags;
        bool pad;
        float stick;
        bool withData;
        uint16_t heading;
        float vx, vz;
        uint8_t modes;
    };
    const Case cases[] = {
        {"heading a quarter turn", 1, 0, true, 0.5f, true, 0x4000, 3.0f, 0.0f, 4},
        {"heading 0", 1, 0, true, 1.0f, true, 0, 0.0f, 3.0f, 4},
        {"variant 2", 2, 0, true, 1.0f, true, 0, 9.0f, 9.0f, 0},
        {"flagged 0x800", 1, kCharFlagNoStickSpeed, true, 1.0f, true, 0, 9.0f, 9.0f, 0},
        {"no pad", 1, 0, false, 1.0f, true, 0, 9.0f, 9.0f, 0},
        {"stick at rest", 1, 0, true, 0.0f, true, 0, 9.0f, 9.0f, 0},
        {"no game record", 1, 0, true, 1.0f, false, 0, 9.0f, 9.0f, 0},
    };
    for (const Case& c : cases) {
        GameVariant = c.variant;
        PadInput pad{};
        pad.stickMag = c.stick;
        GameObject ch{};
        ch.type = c.withData ? &type : nullptr;
        ch.charFlags = c.charFlags;
        ch.control = c.pad ? &pad : nullptr;
        ch.heading = c.heading;
        ch.vel = {9.0f, 9.0f, 9.0f};
        Char_StickSpeed(&ch);
        ExpectVec(ch.vel, c.vx, 9.0f, c.vz, c.what);
        EXPECT_EQ(ch.speedModes[0], c.modes) << c.what;
        EXPECT_EQ(ch.speedModes[1], c.modes) << c.what;
    }
}

// Bit 0 alone decides: 0x02 lacks it and the block stays, 0xFF includes it and the block moves.
TEST_F(CharRuleHelpersTest, APushBlockMovesWhenItsLinkedObjectHasBit0) {
    struct Case {
        bool linked;
        uint8_t flags;
        int32_t moves;
    };
    const Case cases[] = {{false, 0, 0}, {true, 0x02, 0}, {true, 0x01, 1}, {true, 0xFF, 1}};
    for (const Case& c : cases) {
        PushBlockLink link{c.flags};
        PushBlock block{c.linked ? &link : nullptr, 0};
        PushBlock_CheckLinked(&block);
        EXPECT_EQ(block.moves, c.moves) << int(c.flags);
    }
    PushBlock_CheckLinked(nullptr);
    EXPECT_EQ(QoSeamCalls("PushBlock_Move"), 2);
}

// ---- On a model with animations ---------------------------------------------

constexpr int16_t kSwingAnim = 50;

// Built on the animation fixture and not on CharRuleHelpersTest, so it has to call ResetRules
// itself.
class CharRuleAnimTest : public CharAnimFixture {
protected:
    CharRuleAnimTest() : CharAnimFixture("rule helper tests", nullptr) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        ResetRules();
        AddEntry(kCharAnimUpgradeMode1, 9);
        AddEntry(kCharAnimUpgradeMode2, 9);
        AddEntry(kCharAnimTimedIdle, 31, 30.0f);  // 30 frames at 30 a second: 1 s
        GAMEANIMDATA* swing = Data(AddEntry(kSwingAnim, 9));
        swing->xSpeed = 1.0f;
        swing->zSpeed = 3.0f;
        fixture->def.BuildAnimTable();
        ASSERT_NO_FATAL_FAILURE(MakeGlobalTable());
        types[0].gameData = &data;
        types[0].kindFlags = kCharTypeKindBeast;
        ch.type = &types[0];
        ch.typeIndex = 0;
        ch.model = &model;
    }
    void TearDown() override {
        ResetRules();
        CharAnimFixture::TearDown();
    }
    CharTypeData data{};
    GameObject ch{};
};

// Mode 1 turns 508 into 509 only for the character in player slot 0; mode 2 turns it into 510 for
// others too. The upgrade also needs a count above 0, the named state, 508 as the requested anim
// and a model.
TEST_F(CharRuleAnimTest, Anim508UpgradesByStateModeWhenTheModelHasTheAnim) {
    CharRule_Ids.upgradeState = kUpgrade;
    struct Case {
        const char* what;
        int8_t upgrades;
        int32_t state, requested;
        uint8_t mode;
        bool firstPlayer, withModel;
        int32_t after;
    };
    const Case cases[] = {
        {"mode 1, first player", 1, kUpgrade, 508, 1, true, true, 509},
        {"mode 1, not the first player", 1, kUpgrade, 508, 1, false, true, 508},
        {"mode 2, any character", 1, kUpgrade, 508, 2, false, true, 510},
        {"mode 0", 1, kUpgrade, 508, 0, true, true, 508},
        {"no upgrades left", 0, kUpgrade, 508, 1, true, true, 508},
        {"negative count", -1, kUpgrade, 508, 2, true, true, 508},
        {"another state", 1, kUpgrade + 1, 508, 1, true, true, 508},
        {"another anim", 1, kUpgrade, 507, 1, true, true, 507},
        {"model lacks the anim", 1, kUpgrade, 508, 2, false, false, 508},
    };
    for (const Case& c : cases) {
        ch.animUpgrades = c.upgrades;
        ch.ctx.contextId = c.state;
        ch.anim.requestedAnim = int16_t(c.requested);
        ch.stateMode = c.mode;
        // The last row has no model at all. Its mode 2 would otherwise give 510, so the missing
        // model alone explains the unchanged 508.
        ch.model = c.withModel ? &model : nullptr;
        PlayerCharacters[0] = c.firstPlayer ? &ch : nullptr;
        Char_AnimUpgrade508(&ch);
        EXPECT_EQ(ch.anim.requestedAnim, c.after) << c.what;
    }
}

// The first call starts the state with the animation's length, 30 frames at 30 a second = 1 s, and
// takes no time off yet. The next four take off 0.25 each: after three, 0.25 is left, and the
// fourth reaches 0 and leaves the state.
TEST_F(CharRuleAnimTest, TheTimedStateRunsItsAnimationsLengthInVariant1) {
    CharRule_Ids.timedState = kTimed;
    GameVariant = kGameVariantFenn;
    GameFrameTime = 0.25f;
    ch.ctx.contextId = -1;
    ch.charFlags = kCharFlagPlayerControlled;
    ch.stateMode = 3;
    Char_TimedStateUpdate(&ch, 1);
    EXPECT_EQ(ch.ctx.contextId, kTimed);
    EXPECT_EQ(ch.stateMode, 0);
    EXPECT_EQ(ch.anim.requestedAnim, kCharAnimTimedIdle);
    EXPECT_FLOAT_EQ(ch.stateLength, 1.0f);
    EXPECT_FLOAT_EQ(ch.stateTimer, 1.0f);
    // The second argument only allows a start; with 0 a state already running goes on counting.
    for (int i = 0; i < 3; ++i)
        Char_TimedStateUpdate(&ch, 0);
    EXPECT_EQ(ch.ctx.contextId, kTimed);
    EXPECT_FLOAT_EQ(ch.stateTimer, 0.25f);
    Char_TimedStateUpdate(&ch, 0);
    EXPECT_EQ(ch.ctx.contextId, -1);
    EXPECT_EQ(ch.stateTimer, 0.0f);
}

// Each row spoils one condition of the start that the test above makes succeed, so a state that
// stays -1 is due to that condition. 0x3FFFFFFF has the low thirty bits set and still lacks the
// needed kind flag.
TEST_F(CharRuleAnimTest, TheTimedStateStartsOnlyForAnIdleAllowedPlayerOfAFlaggedType) {
    struct Case {
        const char* what;
        int32_t variant, timedState, allow;
        uint32_t charFlags, kindFlags;
        bool idle;
    };
    const Case cases[] = {
        {"variant 2", 2, kTimed, 1, kCharFlagPlayerControlled, kCharTypeKindBeast, true},
        {"no state named", 1, -1, 1, kCharFlagPlayerControlled, kCharTypeKindBeast, true},
        {"not allowed", 1, kTimed, 0, kCharFlagPlayerControlled, kCharTypeKindBeast, true},
        {"not a player", 1, kTimed, 1, 0, kCharTypeKindBeast, true},
        {"type unflagged", 1, kTimed, 1, kCharFlagPlayerControlled, 0x3FFFFFFF, true},
        {"not idle", 1, kTimed, 1, kCharFlagPlayerControlled, kCharTypeKindBeast, false},
    };
    for (const Case& c : cases) {
        GameVariant = c.variant;
        CharRule_Ids.timedState = c.timedState;
        CharReaction_Record.idleAnswer = c.idle;
        types[0].kindFlags = c.kindFlags;
        ch.ctx.contextId = -1;
        ch.charFlags = c.charFlags;
        Char_TimedStateUpdate(&ch, c.allow);
        EXPECT_EQ(ch.ctx.contextId, -1) << c.what;
    }
}

TEST_F(CharRuleAnimTest, TheSwingTakesTheAnimationsSpeeds) {
    CharRule_Ids.reach = 2.0f;
    int held = 0;
    BlowUpTestWorld blowUps;
    BlowUp* object = blowUps.Add({0.0f, 0.0f, 1.0f}, kBlowUpPunch);
    ASSERT_NE(object, nullptr);
    ch.ctx.contextId = 5;
    ch.heldObject = &held;
    ch.carryFlags = kCarryFlagSwingHits;
    // With a model the swing takes x and z from the current animation and only y from the
    // velocity: (1, 2, 3), so the two 7s drop out. An object without a special has the up axis (0,
    // 1, 0), and the product is (2*0 - 3*1, 3*0 - 1*0, 1*1 - 2*0) = (-3, 0, 1).
    ch.vel = {7.0f, 2.0f, 7.0f};
    ch.anim.currentAnim = kSwingAnim;
    Char_HitObjectsInState5(&ch);
    ExpectVec(ch.vel, -3.0f, 0.0f, 1.0f, "(1, 2, 3) x (0, 1, 0): an object without a special");
    EXPECT_TRUE(object->IsBlownUp());
}

}  // namespace
