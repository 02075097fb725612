// Mind control in a level built in code: a player controller whose type has
// the ability, creatures that may be seized, the pair's beam, break and time
// limit, and a second player whose binding is swapped and given back. The
// characters have no models, so no reaction anims play.
#include "game/characters/MindControl.h"

#include "davade/qo3d/qolightning.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharModels.h"
#include "game/characters/GameObjects.h"
#include "game/characters/Zapper.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/RtlTestLights.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/characters/tests/tickkit.h"
#include "game/gizmos/GlowTargets.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/TakeOverSeams.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fixture for pairs without models. The seams, lights, emitters, hints and sounds record into
// globals, so both SetUp and TearDown reset them; otherwise one test's counts would show up in the
// next.
class MindControlTest : public ::testing::Test {
protected:
    // Gives the shared type data the ability and puts the controller at the origin, so a
    // creature's x alone is its distance. The type data is read live: a test may change kit.data
    // after this and the controller follows.
    void SetUp() override {
        TakeOverSeamsResetForTests();
        ResetEffects();
        HintSystemResetForTests();
        Sfx_PlayRecord = SfxPlayRecord{};
        GameFrameTime = TickKit::kDt;
        kit.data.flagWords[1] = kMindControlAbility;  // "mind_control"
        // An arbitrary id that the seizing test looks for in the hint record; TearDown puts back
        // -1.
        MindControl_HintId = 7;
        controller = kit.Party(0, 0, true);
        Place(controller, 0.0f, 0.0f);
    }
    void TearDown() override {
        TakeOverSeamsResetForTests();
        BuilderCameraSeamsResetForTests();
        ResetEffects();
        HintSystemResetForTests();
        Sfx_PlayRecord = SfxPlayRecord{};
        MindControl_HintId = -1;
    }
    // The beam's light, lightning and sparks and the head sparks.
    static void ResetEffects() {
        ZapperResetForTests();
        RtlTestLights_Reset();
        QoLightningResetForTests();
        EmitterCallsResetForTests();
    }
    // Sets position and centre together and leaves the character on screen, in no state (-1) and
    // without a beam light (-1). A test that wants the light assigns a slot afterwards, since
    // calling this again clears it.
    void Place(GameObject* c, float x, float z) {
        c->pos = c->centre = {x, 0.0f, z};
        c->onScreen = 1;
        c->beamLight = -1;
        c->ctx.contextId = -1;
    }
    // A creature at (x, 0, z) that may be seized.
    GameObject* Seizable(int32_t index, float x, float z) {
        kit.Fresh(index);
        GameObject* c = kit.Creature(index, x, z);
        Place(c, x, z);
        c->playerIndex = -1;
        c->takeOverFlags = kTakeOverMayBeSeized;
        return c;
    }
    // Two frames of the controller's step: the offer is shown after the
    // first, the press of the second seizes it.
    void OfferThenPress() {
        MindControl_Update(controller, 0, 0);
        // Ends the first frame, which turns its target into a shown offer. Without it the press
        // below would seize nothing.
        Character_EndInteractFrame(controller);
        MindControl_Update(controller, 0, 1);
    }
    bool InMindControl(const GameObject* c) const { return leap::In(c, CharContextId_MindControl); }

    TickKit kit;
    GameObject* controller = nullptr;
};

TEST_F(MindControlTest, SeizesTheNearestCreatureStrictlyInsideTheRadius) {
    struct Case {
        const char* name;
        float first, second;  // x of the two creatures (1e3: far away)
        int32_t seized;       // index of the seized creature, -1 none
    };
    // In the third case the distances are 2.5 and 1.5, so index 2 wins despite being looked at
    // later. In the fourth both are 2.0 and index 1 stays. A creature at 1e3 is out of reach and
    // takes no part.
    const Case cases[] = {
        {"at exactly 3.0: not seized", 3.0f, 1e3f, -1},
        {"at 2.99: seized", 2.99f, 1e3f, 1},
        {"the nearer of two wins although found second", 2.5f, -1.5f, 2},
        {"a tie keeps the first found", 2.0f, -2.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left the controller in a pair, so it is made anew each time.
        kit.Fresh(0);
        controller = kit.Party(0, 0, true);
        Place(controller, 0.0f, 0.0f);
        TakeOverSeamsResetForTests();
        GameObject* a = Seizable(1, c.first, 0.0f);
        GameObject* b = Seizable(2, c.second, 0.0f);
        OfferThenPress();
        GameObject* want = c.seized == 1 ? a : c.seized == 2 ? b : nullptr;
        EXPECT_EQ(controller->partner, want);
        // For a case that seizes nothing this must be null, which shows that no take-over was
        // started at all.
        EXPECT_EQ(TakeOverSeams_Record.lastTarget, want);
        if (!want) {
            EXPECT_FALSE(InMindControl(controller));
            continue;
        }
        EXPECT_EQ(TakeOverSeams_Record.lastMode, 1);
        EXPECT_EQ(TakeOverSeams_Record.lastFlags, 1);
        EXPECT_TRUE(InMindControl(controller));
        EXPECT_EQ(want->partner, controller);
        EXPECT_TRUE(want->takeOverFlags & kTakeOverControlled);
        // Kind 0 is an untimed control; the timed kind is tested separately.
        EXPECT_EQ(want->takeOverKind, 0u);
        // Control sets the victim's health to 3. Once released it has 1, as the break test checks.
        EXPECT_EQ(want->health, 3);
        EXPECT_EQ(Hint_ShowRecord.calls, 1);
        EXPECT_EQ(Hint_ShowRecord.hint, 7);
        // Keeps the count at one hint for each case. The case that seizes nothing skips this line,
        // so a hint shown for it would make the next case count two.
        HintSystemResetForTests();
    }
}

// Starts each time from a pair that would be offered and spoils one condition, so a refusal can
// only come from that condition.
TEST_F(MindControlTest, OnlyAFreeSeizableCreatureIsOffered) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each gets both
        // characters and changes whichever its case is about.
        void (*change)(GameObject* controller, GameObject* creature);
    };
    const Case cases[] = {
        {"not seizable", [](GameObject*, GameObject* v) { v->takeOverFlags = 0; }},
        {"a player", [](GameObject*, GameObject* v) { v->playerIndex = 1; }},
        {"dead", [](GameObject*, GameObject* v) { v->deadKind = 1; }},
        {"off screen", [](GameObject*, GameObject* v) { v->onScreen = 0; }},
        {"frozen", [](GameObject*, GameObject* v) { v->frozenFlag = 1; }},
        {"no ability", [](GameObject* c, GameObject*) { c->type = nullptr; }},
        {"no player controls the controller",
         [](GameObject* c, GameObject*) { c->charFlags &= ~kCharFlagPlayerControlled; }},
        {"already controlled",
         [](GameObject*, GameObject* v) { v->takeOverFlags |= kTakeOverControlled; }},
        {"itself controlling",
         [](GameObject*, GameObject* v) { v->ctx.contextId = int16_t(CharContextId_MindControl); }},
        {"absent", [](GameObject*, GameObject* v) { v->charFlags &= ~kCharFlagActive; }},
        {"the builder in its editing mode",
         [](GameObject*, GameObject*) { Builder_CameraRecord.mode = 1; }},
        {"a controller under timed control",
         [](GameObject* c, GameObject*) { c->takeOverKind = kTakeOverKindTimed; }},
        {"a controller not in a holding state",
         [](GameObject* c, GameObject*) { c->ctx.contextId = int16_t(CharContextId_WallShuffle); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit.Fresh(0);
        controller = kit.Party(0, 0, true);
        Place(controller, 0.0f, 0.0f);
        GameObject* v = Seizable(1, 1.0f, 0.0f);
        c.change(controller, v);
        // Makes sure that a target seen below was set by this update.
        Character_ClearInteractTarget(controller);
        MindControl_Update(controller, 0, 1);
        // This is the check that tells the cases apart: a press in the first frame seizes nothing
        // even from a valid creature, as the end of this test shows, but a valid creature would be
        // set as the target here.
        EXPECT_EQ(controller->interactFrameTarget, nullptr);
        EXPECT_EQ(controller->partner, nullptr);
        Character_EndInteractFrame(controller);
        // The builder's mode is a global. Left at 1 it would refuse every later case for the wrong
        // reason.
        BuilderCameraSeamsResetForTests();
    }
    // A free creature is offered and looked at; a press before the offer
    // has been shown seizes nothing.
    kit.Fresh(0);
    controller = kit.Party(0, 0, true);
    Place(controller, 0.0f, 0.0f);
    GameObject* v = Seizable(1, 1.0f, 0.0f);
    MindControl_Update(controller, 0, 1);
    EXPECT_EQ(controller->interactFrameTarget, v);
    EXPECT_EQ(controller->partner, nullptr);
}

// The bit is read from flag word 2 (the "mind_control" keyword's); the same
// value in the ability word is hazard protection and seizes nothing.
TEST_F(MindControlTest, OnlyTheMindControlFlagSeizesNotHazardProtection) {
    kit.data.flagWords[1] = 0;
    kit.data.abilities = kMindControlAbility;
    GameObject* v = Seizable(1, 1.0f, 0.0f);
    OfferThenPress();
    EXPECT_EQ(controller->interactFrameTarget, nullptr);
    EXPECT_EQ(controller->partner, nullptr);
    // OfferThenPress leaves its second frame open, so it is closed before the next attempt.
    Character_EndInteractFrame(controller);

    // Controller and creature stay the same; only the two words of the type data are exchanged, so
    // the flag word alone decides.
    kit.data.flagWords[1] = kMindControlAbility;
    kit.data.abilities = 0;
    OfferThenPress();
    EXPECT_EQ(controller->partner, v);
    EXPECT_TRUE(InMindControl(controller));
}

// The limit is strict: at 5.0 the pair holds, at 5.01 it ends in the same step.
TEST_F(MindControlTest, ThePairBreaksOnlyBeyondFiveUnits) {
    for (const float x : {5.0f, 5.01f}) {
        SCOPED_TRACE(x);
        controller = kit.Party(0, 0, true);
        Place(controller, 0.0f, 0.0f);
        // Gives the beam a light slot, so that its reach can be read back below.
        controller->beamLight = 3;
        TakeOverSeamsResetForTests();
        ResetEffects();
        Sfx_PlayRecord = SfxPlayRecord{};
        GameObject* v = Seizable(1, 1.0f, 0.0f);
        // Set before the control begins, so that there is a side to remember and give back.
        v->modeFlags |= kModeFlagBaddie;
        // Calls the start directly, which needs no offer or press. The last argument is the kind
        // of control, 0 for untimed.
        ASSERT_EQ(MindControl_Begin(controller, v, 1, 1, 0), 1);
        v->modeFlags &= ~kModeFlagBaddie;  // the take-over put it on the player's side
        // The pair is made at 1 unit and pulled apart afterwards, so only the break distance is
        // tested and not the seizing radius.
        Place(v, x, 0.0f);
        v->ctx.contextId = -1;
        MindControl_Update(controller, 0, 0);
        // Sound, light and heading are checked for both distances: the step that breaks the pair
        // still shows the beam once.
        EXPECT_EQ(Sfx_PlayRecord.byId[kMindControlBeamSound], 1);
        // The beam's light reaches half the beam's length.
        EXPECT_EQ(RtlTestLights_AnyOn(), 1);
        // 5.0 gives 2.5 and 5.01 gives 2.505.
        EXPECT_FLOAT_EQ(RtlTestLight(controller->beamLight).inner, x * 0.5f);
        EXPECT_NEAR(controller->heading, 0x4000, 1);  // facing +x
        const bool broken = x > kMindControlBreakDistance;
        EXPECT_EQ(TakeOverSeams_Record.releases, broken ? 1 : 0);
        EXPECT_EQ(bool(v->takeOverFlags & kTakeOverControlled), !broken);
        EXPECT_EQ(InMindControl(controller), !broken);
        EXPECT_EQ(controller->partner, broken ? nullptr : v);
        if (broken) {
            // The record names the character whose step noticed the break, here the controller. In
            // the tests that step the victim it is the victim.
            EXPECT_EQ(TakeOverSeams_Record.released, controller);
            EXPECT_EQ(v->health, 1);
            EXPECT_TRUE(v->modeFlags & kModeFlagBaddie);  // its side given back
            EXPECT_EQ(TakeOverSeams_Record.lastRefreshed, v);
        }
    }
}

// A timed pair has sparks at the victim's head in place of the beam, and the victim's own step
// ends it.
TEST_F(MindControlTest, ATimedVictimShowsSparksAndIsReleasedAfterItsLimit) {
    GameObject* v = Seizable(1, 1.0f, 0.0f);
    v->mindTimeLimit = 4.0f;
    v->topPoint = {1.0f, 1.5f, 0.0f};
    ASSERT_EQ(MindControl_Begin(controller, v, 1, 1, kTakeOverKindTimed), 1);
    // The start copies the limit into the running time, which then counts down.
    EXPECT_FLOAT_EQ(v->mindTimeLeft, 4.0f);
    controller->beamLight = 3;  // no beam for a timed victim all the same
    // Two different types, so the last call recorded shows that both were used and in which order.
    ZapFx_Types.headSparks[0] = 5;
    ZapFx_Types.headSparks[1] = 6;
    int32_t frames = 0;
    // The cap stops the loop if the release never comes. 4 s takes about 120 frames, so 200 leaves
    // room.
    while ((v->takeOverFlags & kTakeOverControlled) && frames < 200) {
        MindControl_Update(controller, 0, 0);
        MindControl_Update(v, 0, 0);
        ++frames;
    }
    // Released on the frame its 4 s run out (the sum of frame times may
    // need one frame more), not before.
    EXPECT_GE(frames * TickKit::kDt, 4.0f - 1e-4f);
    EXPECT_LE(frames * TickKit::kDt, 4.0f + TickKit::kDt + 1e-4f);
    EXPECT_EQ(RtlTestLights_AnyOn(), 0);
    EXPECT_EQ(QoLightningCount, 0);
    // Two bursts at the victim's head (the top of its bounds) each frame.
    EXPECT_EQ(Emitter_LastCall.calls, 2 * frames);
    EXPECT_EQ(Emitter_LastCall.type, 6);
    EXPECT_FLOAT_EQ(Emitter_LastCall.position[0], v->topPoint.x);
    EXPECT_FLOAT_EQ(Emitter_LastCall.position[1], v->topPoint.y);
    EXPECT_EQ(v->mindTimeLeft, 0.0f);
    EXPECT_EQ(TakeOverSeams_Record.released, v);
    // The release reaches the other half of the pair as well: the controller leaves its state
    // although the victim was the one released.
    EXPECT_FALSE(InMindControl(controller));
}

// Only the victim is stepped here, so it has to notice by itself that its controller is dead.
TEST_F(MindControlTest, AVictimIsLetGoWhenItsControllerDies) {
    GameObject* v = Seizable(1, 1.0f, 0.0f);
    ASSERT_EQ(MindControl_Begin(controller, v, 1, 1, 0), 1);
    MindControl_Update(v, 0, 0);
    EXPECT_TRUE(v->takeOverFlags & kTakeOverControlled);
    EXPECT_EQ(QoLightningCount, 1);  // the victim's end of the beam (1 unit: always a bolt)
    controller->deadKind = 1;
    MindControl_Update(v, 0, 0);
    EXPECT_FALSE(v->takeOverFlags & kTakeOverControlled);
    EXPECT_EQ(TakeOverSeams_Record.released, v);
}

// A controller knocked out of "MindControl" (hit, or dead) keeps its new
// state when its victim is let go.
TEST_F(MindControlTest, AHitControllerKeepsItsHitReactionWhenItsVictimIsLetGo) {
    // An id of -1 would equal "no state", and the comparison at the end would then prove nothing.
    ASSERT_GE(CharContextId_TakeHit, 0);
    GameObject* v = Seizable(1, 1.0f, 0.0f);
    ASSERT_EQ(MindControl_Begin(controller, v, 1, 1, 0), 1);
    controller->ctx.contextId = int16_t(CharContextId_TakeHit);
    // A value that a restarted or cleared state would not keep, so the check below also shows that
    // the timer was left alone.
    controller->ctx.ctxTimer = 0.4f;
    MindControl_Update(v, 0, 0);
    EXPECT_EQ(TakeOverSeams_Record.released, v);
    EXPECT_FALSE(v->takeOverFlags & kTakeOverControlled);
    EXPECT_EQ(v->partner, nullptr);
    EXPECT_EQ(controller->partner, nullptr);
    EXPECT_EQ(controller->ctx.contextId, CharContextId_TakeHit);
    EXPECT_FLOAT_EQ(controller->ctx.ctxTimer, 0.4f);
}

// Two players exchange pad and player index rather than one seizing the other, and the release
// must restore both exactly.
TEST_F(MindControlTest, APlayerVictimSwapsBindingsAndGetsThemBack) {
    PadInput pads[2] = {};
    // Separate pads make the exchange visible by address; both must be assigned before the start,
    // which swaps them.
    controller->input = &pads[0];
    GameObject* v = kit.Party(1, 1, true);
    Place(v, 1.0f, 0.0f);
    v->input = &pads[1];
    controller->charFlags |= 0x2;  // kept through the control
    ASSERT_EQ(MindControl_Begin(controller, v, 1, 1, 0), 1);
    // A player victim does not go through the take-over start that the creatures use.
    EXPECT_EQ(TakeOverSeams_Record.starts, 0);
    // Holds the other player while the bindings are swapped and is cleared with the release.
    EXPECT_EQ(controller->mindOther, v);
    EXPECT_EQ(v->input, &pads[0]);
    EXPECT_EQ(v->playerIndex, 0);
    EXPECT_EQ(controller->input, &pads[1]);
    EXPECT_EQ(controller->playerIndex, 1);
    // Set on the victim only while its binding is swapped.
    EXPECT_TRUE(v->charFlags & 0x200);
    EXPECT_EQ(TakeOverSeams_Record.lastRebound, controller);

    Player_ReleaseTakeOver(controller, 1, nullptr);
    EXPECT_EQ(v->input, &pads[1]);
    EXPECT_EQ(v->playerIndex, 1);
    EXPECT_EQ(controller->input, &pads[0]);
    EXPECT_EQ(controller->playerIndex, 0);
    EXPECT_FALSE(v->charFlags & 0x200);
    // The record is not reset in between, so this counts the rebinds of the start and the release
    // together.
    EXPECT_EQ(TakeOverSeams_Record.rebinds, 3);
    EXPECT_EQ(controller->mindOther, nullptr);
    EXPECT_EQ(controller->partner, nullptr);
    EXPECT_EQ(v->partner, nullptr);
    EXPECT_FALSE(v->takeOverFlags & kTakeOverControlled);
    EXPECT_FALSE(InMindControl(controller));
    EXPECT_TRUE(controller->charFlags & 0x2);
}

// Ends the pair from the victim's side. Giving the pads back must not depend on the controller
// still being in the control state, nor push it out of its new one.
TEST_F(MindControlTest, EndingASwappedPairLeavesAHitControllerInItsHitState) {
    ASSERT_GE(CharContextId_TakeHit, 0);
    PadInput pads[2] = {};
    controller->input = &pads[0];
    GameObject* v = kit.Party(1, 1, true);
    Place(v, 1.0f, 0.0f);
    v->input = &pads[1];
    ASSERT_EQ(MindControl_Begin(controller, v, 1, 1, 0), 1);
    controller->ctx.contextId = int16_t(CharContextId_TakeHit);
    MindControl_End(v);
    EXPECT_EQ(controller->input, &pads[0]) << "the pads are swapped back";
    EXPECT_EQ(controller->ctx.contextId, CharContextId_TakeHit);
}

// No step runs between start and release, so the whole 4 s would still be there if the release did
// not clear it.
TEST_F(MindControlTest, AReleasedVictimKeepsNoRestOfItsTimeLimit) {
    GameObject* v = Seizable(1, 1.0f, 0.0f);
    v->mindTimeLimit = 4.0f;
    ASSERT_EQ(MindControl_Begin(controller, v, 1, 1, kTakeOverKindTimed), 1);
    MindControl_ReleaseOne(v);
    EXPECT_EQ(v->mindTimeLeft, 0.0f);
}

// Each case spoils one condition of a character that is otherwise free. Afterwards the two release
// hooks are told apart: one goes by the controlled flag, the other by the state.
TEST_F(MindControlTest, FreeToActAndTheReleaseHooks) {
    GameObject* other = Seizable(2, 2.0f, 0.0f);
    other->takeOverFlags = 0;
    struct Case {
        const char* name;
        void (*change)(GameObject* c, GameObject* other);
        int32_t free;
    };
    const Case cases[] = {
        {"free", [](GameObject*, GameObject*) {}, 1},
        {"absent", [](GameObject* c, GameObject*) { c->charFlags &= ~kCharFlagActive; }, 0},
        {"dead", [](GameObject* c, GameObject*) { c->deadKind = 2; }, 0},
        {"off screen", [](GameObject* c, GameObject*) { c->onScreen = 0; }, 0},
        {"seizable", [](GameObject* c, GameObject*) { c->takeOverFlags = kTakeOverMayBeSeized; },
         0},
        {"cannot die", [](GameObject* c, GameObject*) { c->statusFlags = kCharStatusCannotDie; },
         0},
        {"interaction bit", [](GameObject* c, GameObject*) { c->interactionBits = 0x400; }, 0},
        {"a vehicle type",
         [](GameObject* c, GameObject*) {
             // Static because the character keeps the pointer after the lambda has returned; the
             // beast type below needs it for the same reason.
             static CharTypeInfo vehicle = {};
             vehicle.kindFlags = 0x2000;
             c->type = &vehicle;
         },
         0},
        {"a beast type",
         [](GameObject* c, GameObject*) {
             static CharTypeInfo beast = {};
             beast.kindFlags = kCharTypeKindBeast;
             c->type = &beast;
         },
         0},
        {"controlling",
         [](GameObject* c, GameObject*) { c->ctx.contextId = int16_t(CharContextId_MindControl); },
         0},
        {"frozen",
         [](GameObject* c, GameObject*) { c->ctx.contextId = int16_t(CharContextId_Frozen); }, 0},
        {"the other controlled",
         [](GameObject*, GameObject* o) { o->takeOverFlags = kTakeOverControlled; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* ch = Seizable(1, 1.0f, 0.0f);
        // Seizable sets the very flag that one of the cases refuses, so it is cleared before the
        // case's own change.
        ch->takeOverFlags = 0;
        // The last case changes the other character, which is shared by the whole table.
        other->takeOverFlags = 0;
        c.change(ch, other);
        EXPECT_EQ(Char_IsFreeToAct(ch, other), c.free);
    }
    EXPECT_EQ(Char_IsFreeToAct(nullptr, nullptr), 0);

    // The hooks release only characters of a pair and answer the state id.
    GameObject* ch = Seizable(1, 1.0f, 0.0f);
    ch->takeOverFlags = 0;
    // 0xFFFF is the state -1 seen as an unsigned 16-bit value.
    EXPECT_EQ(MindControl_ReleaseIfControlled(ch), 0xFFFFu);
    EXPECT_EQ(MindControl_ReleaseIfInState(ch), 0xFFFFu);
    EXPECT_EQ(TakeOverSeams_Record.releases, 0);
    ch->takeOverFlags = kTakeOverControlled;
    // The flag alone is not enough for this hook: the character is controlled but in no state, so
    // nothing is released.
    EXPECT_EQ(MindControl_ReleaseIfInState(ch), 0xFFFFu);
    EXPECT_EQ(TakeOverSeams_Record.releases, 0);
    MindControl_ReleaseIfControlled(ch);
    EXPECT_EQ(TakeOverSeams_Record.releases, 1);
    ch->ctx.contextId = int16_t(CharContextId_MindControl_Enter);
    // In the entering state it does release, and it answers that state's id.
    EXPECT_EQ(MindControl_ReleaseIfInState(ch), uint32_t(CharContextId_MindControl_Enter));
    EXPECT_EQ(TakeOverSeams_Record.releases, 2);

    CharTypeData data{};
    EXPECT_EQ(CharTypeData_CanMindControl(nullptr), 0u);
    EXPECT_EQ(CharTypeData_CanMindControl(&data), 0u);
    data.abilities = kMindControlAbility;  // hazard protection
    EXPECT_EQ(CharTypeData_CanMindControl(&data), 0u);
    // A neighbouring bit is set too. The answer must be the ability bit by itself, neither the
    // whole word nor a plain 1.
    data.flagWords[1] = kMindControlAbility | 1u;
    EXPECT_EQ(CharTypeData_CanMindControl(&data), kMindControlAbility);
}

// The reactions: a victim whose model has "mc_zapped" (15 frames, 0.5 s)
// and "mc_release" (9 frames, 0.3 s) plays each in "MindControl_Enter" until
// its length has run out.
constexpr int16_t kZappedAnim = 700;
// Both ids index the names table, so they must stay below kCharAnimIdCount.
constexpr int16_t kReleaseAnim = 701;

// Answers -1 for every name.
int32_t MindControlAnimTest_idOfName(const char*) { return -1; }

// Adds a model with just the two reaction anims. The type data is left without the ability, which
// is enough because the control is started directly.
class MindControlAnimTest : public CharAnimFixture {
protected:
    MindControlAnimTest() : CharAnimFixture("mind control tests", MindControlAnimTest_idOfName) {}
    // A fatal failure in a called function returns only from that function, so the wrapped calls
    // stop this one as well. The anim entries must be added before the table is built from them.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        names.assign(kCharAnimIdCount, nullptr);
        names[kZappedAnim] = "mc_zapped";
        names[kReleaseAnim] = "mc_release";
        CharAnimNames_Set(names.data(), nullptr);
        // Drops ids looked up earlier, so that they are found again in the table just installed.
        leap::ForgetAnimIds();
        TakeOverSeamsResetForTests();
        GameFrameTime = TickKit::kDt;
        AddEntry(kZappedAnim, 15);
        AddEntry(kReleaseAnim, 9);
        fixture->def.BuildAnimTable();
        ASSERT_NO_FATAL_FAILURE(MakeGlobalTable());
    }
    // The installed names point into this object's vector, so they are withdrawn before it is
    // destroyed, and the cached ids are dropped with them.
    void TearDown() override {
        CharAnimNames_Set(nullptr, nullptr);
        leap::ForgetAnimIds();
        TakeOverSeamsResetForTests();
        CharAnimFixture::TearDown();
    }
    // Steps the victim until it leaves "MindControl_Enter"; the frames taken.
    int32_t RunOut(GameObject* v) {
        int32_t frames = 0;
        while (leap::In(v, CharContextId_MindControl_Enter) && frames < 100) {
            MindControl_Update(v, 0, 0);
            ++frames;
        }
        return frames;
    }
    TickKit kit;
    // Its storage is handed out as a bare pointer, so it must not be resized while the table is
    // installed.
    std::vector<const char*> names;
};

// Both reactions run in the same state, so the anim id is what tells them apart.
TEST_F(MindControlAnimTest, TheVictimReactsWhenSeizedAndWhenReleased) {
    GameObject* c = kit.Party(0, 0, true);
    c->onScreen = 1;
    GameObject* v = kit.Creature(1, 1.0f, 0.0f);
    v->onScreen = 1;
    v->model = &model;
    v->typeIndex = 0;
    // Starts the victim in no state, which is also where the release reaction must leave it.
    v->ctx.contextId = -1;
    ASSERT_EQ(MindControl_Begin(c, v, 1, 1, 0), 1);
    ASSERT_TRUE(leap::In(v, CharContextId_MindControl_Enter));
    EXPECT_EQ(v->ctx.ctxAnim, kZappedAnim);
    EXPECT_FLOAT_EQ(v->ctx.ctxTimer, 0.5f);
    // The timer loses one frame time each step; the tolerance of one frame covers rounding in that
    // sum.
    EXPECT_NEAR(RunOut(v), 15, 1);
    EXPECT_TRUE(v->takeOverFlags & kTakeOverControlled);  // the reaction ends, control stays

    // Called on the controller, yet the victim is the one that plays the reaction.
    Player_ReleaseTakeOver(c, 1, nullptr);
    ASSERT_TRUE(leap::In(v, CharContextId_MindControl_Enter));
    EXPECT_EQ(v->ctx.ctxAnim, kReleaseAnim);
    // Control has already ended when the release reaction begins, unlike the first reaction, which
    // plays under control.
    EXPECT_FALSE(v->takeOverFlags & kTakeOverControlled);
    EXPECT_NEAR(RunOut(v), 9, 1);
    EXPECT_EQ(v->ctx.contextId, -1);
}

}  // namespace
