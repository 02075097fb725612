// The characters' frame: the order of its passes, the reduced-rate
// scheduling of far creatures with their coasting, the timers and the kill
// tests.
#include "game/characters/CharTick.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/BeamEffectSeams.h"
#include "dovidaz/ai/AISys.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/Boosts.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharMotion.h"
#include "game/characters/CharSupport.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/Cheats.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/tickkit.h"
#include "game/flow/CharFrameCamSeams.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameCamera.h"
#include "game/framework/CharViewSeams.h"
#include "game/gizmokinds/pickups/PickupCollect.h"
#include "game/interactions/InteractionSeams.h"
#include "game/interactions/TakeOverSeams.h"
#include "game/levels/SockTable.h"
#include "game/levels/leveldata.h"
#include "game/levels/tests/SockFixture.h"
#include "game/progress/ProgressSeams.h"

#include "game/levels/surfacetypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Far (beyond every band) and in front of the camera; hidden behind it.
constexpr float kFar = 100.0f;

class CharTickTest : public ::testing::Test {
protected:
    TickKit kit;
    uint32_t savedLayerFlags = LayerTypeTable[1].flags;

    void TearDown() override { LayerTypeTable[1].flags = savedLayerFlags; }
    // Deep in a liquid layer (row 1), as a character in the Float state is.
    void Afloat(GameObject* c) {
        LayerTypeTable[1].flags |= kSurfaceFlagWater;
        c->layerKind = 1;
        c->waterHeight = c->pos.y + 5.0f;
    }

    static void ExpectOrder(std::initializer_list<const char*> names) {
        int32_t last = -1;
        for (const char* n : names) {
            const int32_t at = QoSeamFirstCall(n);
            ASSERT_GE(at, 0) << n << " was not called";
            EXPECT_GT(at, last) << n << " is out of order";
            last = at;
        }
    }
};

// ---- The passes and the services they call ----

TEST_F(CharTickTest, CreaturesWithAPartyRunThePassesInOrder) {
    GameObject* collector = kit.Creature(0, 0.0f, 5.0f);
    collector->creatureFlags = kCharCreatureCollects;
    kit.Creature(1, 0.0f, 6.0f);  // its creature flags do not let it collect
    GameObject* hero = kit.Party(2, 0, true);
    PadInput heroPad = {};
    hero->input = &heroPad;  // a pad with an owner
    Mission_Global.active = 1;
    AISys ai;  // the AI frame runs with an AI system: it starts the AI module's frame
    kit.world.aiSys = &ai;
    kit.Frame();
    kit.world.aiSys = nullptr;
    ExpectOrder({"CharGrid_Build", "Chars_RefreshLinkedObjects", "Char_ControlStep",
                 "Party_PlayerFrame", "GameConfig_CharacterStep", "Char_UpdateSupport",
                 "Char_AbilityFrame", "Player_AbilityFrame", "Footprints_Update",
                 "Players_EndFrame", "Mission_Update"});
    EXPECT_EQ(QoSeamCalls("CharGrid_Build"), 1);
    EXPECT_EQ(QoSeamCalls("Char_ControlStep"), 3);  // two creatures, one party character
    EXPECT_EQ(QoSeamCalls("Party_PlayerFrame"), 1);
    EXPECT_EQ(QoSeamCalls("Mission_Update"), 1);
    // The collecting creature and the player-controlled character collect.
    EXPECT_EQ(PickupCollect_Record.calls, 2);
    EXPECT_EQ(PickupCollect_Record.lastCollector, hero);
    // The party character's camera is chosen again: the main camera.
    EXPECT_EQ(hero->gameCamera, &GameCam_Main);
    // Stepped creatures run no skipped-frame steps: their beam slots (on
    // locator 0) make no effects.
    EXPECT_EQ(BeamEffect_Record.created, 0);

    // Without a running mission there is no mission step.
    Mission_Global.active = 0;
    QoSeamsResetForTests();
    kit.Frame();
    EXPECT_EQ(QoSeamCalls("Mission_Update"), 0);
}

// A party character's power-up time runs down in the party control pass;
// while it runs the slot counts as powered up.
TEST_F(CharTickTest, APartyCharactersPowerUpRunsDownEachFrame) {
    GameObject* hero = kit.Party(0, 0, true);
    PadInput heroPad = {};
    hero->input = &heroPad;
    hero->powerUpTime = 1.0f;
    EXPECT_EQ(PowerUp_IsActive(0), 1);
    kit.Frame();
    EXPECT_FLOAT_EQ(hero->powerUpTime, 1.0f - TickKit::kDt);
    hero->powerUpTime = 0.5f * TickKit::kDt;
    kit.Frame();
    EXPECT_LE(hero->powerUpTime, 0.0f);
    EXPECT_EQ(PowerUp_IsActive(0), 0);
}

TEST_F(CharTickTest, CharactersThatAreNotPresentAreLeftOut) {
    GameObject* c = kit.Creature(0, 0.0f, 5.0f);
    c->charFlags = kCharFlagInUse;  // not in the level
    c->hitReactTime = 1.0f;
    kit.Frame();
    EXPECT_EQ(QoSeamCalls("Char_ControlStep"), 0);
    EXPECT_EQ(QoSeamCalls("GameConfig_CharacterStep"), 0);
    // The reaction timers run for every character.
    EXPECT_FLOAT_EQ(c->hitReactTime, 1.0f - TickKit::kDt);
}

TEST_F(CharTickTest, WithReducedRateOffEveryCreatureIsSteppedEveryFrame) {
    for (int32_t i = 0; i < 8; ++i)
        kit.Creature(i, 0.0f, -kFar);  // hidden: divisor 10 with the switch on
    Chars_SetReducedRate(false);
    for (int32_t f = 0; f < 3; ++f) {
        QoSeamsResetForTests();
        kit.Frame();
        EXPECT_EQ(QoSeamCalls("Char_ControlStep"), 8);
        EXPECT_EQ(BeamEffect_Record.created, 0);  // no skipped-frame attachments
    }
    Chars_SetReducedRate(true);
    QoSeamsResetForTests();
    kit.Frame();
    EXPECT_LT(QoSeamCalls("Char_ControlStep"), 8);
}

TEST_F(CharTickTest, InSplitScreenTheNearerViewSetsTheRate) {
    auto views = std::make_unique<GameView[]>(2);
    views[0].camera.mtx.m[3][0] = 0.0f;     // player 1's camera at the origin
    views[1].camera.mtx.m[3][0] = 1000.0f;  // player 2's far along x
    CharViews_TwoViewMode = 1;
    CharViews_PlayerViews[0] = &views[0];
    CharViews_PlayerViews[1] = &views[1];
    // 35 units from player 2 (band of 3), far from player 1 (band of 6).
    GameObject* c = kit.Creature(0, 1000.0f, 35.0f);
    GameObject* second = kit.Party(1, 1, true);
    int32_t stepped = 0;
    for (int32_t f = 0; f < 12; ++f) {
        kit.Frame();
        stepped += TickKit_Stepped(c);
    }
    EXPECT_EQ(stepped, 4);  // every third frame
    EXPECT_FALSE(c->scheduleFlags & kCharScheduleFullRate);
    // In split screen a party character's camera is its slot's split-view camera.
    EXPECT_EQ(second->gameCamera, &GameCam_SplitCameras[1]);

    // With one view only the main camera counts.
    CharViews_TwoViewMode = 0;
    stepped = 0;
    for (int32_t f = 0; f < 12; ++f) {
        kit.Frame();
        stepped += TickKit_Stepped(c);
    }
    EXPECT_EQ(stepped, 2);  // every sixth frame
    EXPECT_EQ(second->gameCamera, &GameCam_Main);
    CharViews_PlayerViews[0] = CharViews_PlayerViews[1] = nullptr;
}

TEST_F(CharTickTest, ABuilderVehicleAreaMarksGameDrivenSlotsAndKillsNothing) {
    kit.area.flags = kAreaFlagBuilder;
    Cheats_VehicleArea = 1;
    GameObject* driven = kit.Party(0, 0, false);
    GameObject* player = kit.Party(1, 1, true);
    GameObject* boat = kit.Creature(2, 0.0f, 5.0f);
    boat->ctx.contextId = int16_t(CharContextId_Float);
    Afloat(boat);
    kit.type.kindFlags = kCharTypeKindVehicle;  // a vehicle that neither floats nor flies
    player->vel = {3.0f, 0.0f, 4.0f};
    kit.Frame();
    EXPECT_TRUE(driven->followFlags & kCharFollowPlayer);
    EXPECT_FALSE(player->followFlags & kCharFollowPlayer);
    EXPECT_EQ(boat->deadKind, 0);
    // In a vehicle area the party keeps its start velocity and speed.
    EXPECT_EQ(player->startVelocity.z, 4.0f);
    EXPECT_FLOAT_EQ(player->startSpeed, 5.0f);

    // Outside the vehicle area, without the builder play mode, the mark goes.
    Cheats_VehicleArea = 0;
    kit.Frame();
    EXPECT_FALSE(driven->followFlags & kCharFollowPlayer);
    EXPECT_EQ(boat->deadKind, 2);
    // The builder play mode 1 marks it again.
    Builder_CameraRecord.mode = 1;
    kit.Frame();
    EXPECT_TRUE(driven->followFlags & kCharFollowPlayer);
}

// ---- Scheduling ----

TEST_F(CharTickTest, EachFullRateRuleSteppsAFarCreatureEveryFrame) {
    static uint32_t triggerFlags = 0x2;
    static uint8_t groupFlags = 0x8;
    struct Row {
        const char* rule;
        void (*set)(GameObject* c);
        bool fullRate;
    };
    const Row rows[] = {
        {"none", [](GameObject*) {}, false},
        {"cannot die", [](GameObject* c) { c->statusFlags = kCharStatusCannotDie; }, true},
        {"forced", [](GameObject* c) { c->scheduleFlags |= kCharScheduleForceFull; }, true},
        {"on a body", [](GameObject* c) { c->groundBody = 7; }, true},
        {"just spawned", [](GameObject* c) { c->framesAlive = 10; }, true},
        {"taken over",
         [](GameObject* c) {
             c->rider = c + 1;
             c->ctx.contextId = int16_t(CharContextId_BeenTakenOver);
         },
         true},
        {"taken over without a controller",
         [](GameObject* c) { c->ctx.contextId = int16_t(CharContextId_BeenTakenOver); }, false},
        {"trigger set", [](GameObject* c) { c->triggerSetFlags = &triggerFlags; }, true},
        {"spawn group", [](GameObject* c) { c->spawnGroupFlags = &groupFlags; }, true},
        {"off the ground", [](GameObject* c) { c->onGround = 0; }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        TickKit local;
        GameObject* c = local.Creature(1, 0.0f, -kFar);  // hidden
        row.set(c);
        int32_t stepped = 0;
        for (int32_t f = 0; f < 10; ++f) {
            local.Frame();
            stepped += TickKit_Stepped(c);
            // A creature spawned ten frames ago stays new for the test.
            if (f == 0 && c->framesAlive < 20)
                c->framesAlive = 10;
        }
        EXPECT_EQ(stepped, row.fullRate ? 10 : 1);
        EXPECT_EQ((c->scheduleFlags & kCharScheduleFullRate) != 0, row.fullRate);
    }
}

TEST_F(CharTickTest, TheDivisorComesFromTheFirstBandBeyondThePoint) {
    GameObject* c = kit.Creature(0, 0.0f, 0.0f);
    struct Row {
        float distance;
        int32_t divisor;
    };
    for (const Row& row : {Row{100.0f, 6}, Row{50.0f, 4}, Row{30.0f, 3}, Row{15.0f, 2},
                           Row{5.0f, 1}, Row{60.0f, 4}}) {
        const QoVec point = {0.0f, 0.0f, row.distance};
        EXPECT_EQ(Char_UpdateRateDivisor(&point, c), row.divisor) << row.distance;
    }
    // A zero divisor ends the bands.
    kit.data.timeBaseSteps[2] = 0;
    const QoVec at15 = {0.0f, 0.0f, 15.0f};
    EXPECT_EQ(Char_UpdateRateDivisor(&at15, c), 1);
    kit.data.timeBaseSteps[0] = 0;
    const QoVec at100 = {0.0f, 0.0f, 100.0f};
    EXPECT_EQ(Char_UpdateRateDivisor(&at100, c), 1);
    // A type without game data has no bands.
    kit.type.gameData = nullptr;
    EXPECT_EQ(Char_UpdateRateDivisor(&at100, c), 1);
}

TEST_F(CharTickTest, AHiddenCreatureCoastsAndIsSteppedEveryTenthFrame) {
    GameObject* c = kit.Creature(3, 0.0f, -kFar);
    c->vel = {3.0f, 0.0f, 0.0f};
    static float atControl;
    atControl = -1.0f;
    c->controlOverride = [](GameObject* ch) { atControl = ch->pos.x; };
    c->climbSpeed = 1.5f;
    kit.world.frameCounter = 1;
    // Frames 1 to 6 are skipped: it coasts by (vx, climbSpeed, vz) dt, and
    // its action reset clears the frame's requests each time but leaves the
    // rest of its bookkeeping (its drawing jitter) as it was.
    c->jitter = {1.0f, 1.0f, 1.0f};
    Char_ClearBeams(c);
    c->beams[0].locator = 0;  // one beam emitter, updated with the attachments
    for (int32_t f = 1; f <= 6; ++f) {
        c->handEffectLocator = 2;
        kit.Frame();
        ASSERT_FALSE(TickKit_Stepped(c)) << f;
        EXPECT_EQ(c->handEffectLocator, -1) << f;
    }
    EXPECT_EQ(c->jitter.x, 1.0f);
    EXPECT_NEAR(c->pos.x, 6 * 3.0f * TickKit::kDt, 1e-4f);
    EXPECT_NEAR(c->pos.y, 6 * 1.5f * TickKit::kDt, 1e-4f);
    EXPECT_EQ(c->simPosition.x, 0.0f);  // the last simulated position stays
    ASSERT_NE(c->beams[0].effect, nullptr);
    EXPECT_EQ(Beam_Effect(&c->beams[0])->updates, 6);
    EXPECT_EQ(QoSeamCalls("Char_RefreshTeamState"), 6);  // the post-action step's first call
    EXPECT_EQ(atControl, -1.0f);
    // Frame 7: index 3 + frame 7 = 10, stepped, with the time of every frame
    // since its last step, from its last simulated position.
    kit.Frame();
    ASSERT_TRUE(TickKit_Stepped(c));
    EXPECT_NEAR(c->pendingTime, 7 * TickKit::kDt, 1e-5f);
    EXPECT_EQ(atControl, 0.0f);  // put back at its last simulated position first
    // The next frame starts a new count.
    kit.Frame();
    EXPECT_FALSE(TickKit_Stepped(c));
    EXPECT_NEAR(c->pendingTime, TickKit::kDt, 1e-6f);
}

// The time a hidden creature waited is moved through in steps no longer than
// the longest frame: one long step would sink it into the floor or carry it
// past where it was going. The movement step runs once for each (counted by
// the motion state).
TEST_F(CharTickTest, AHiddenCreatureMovesThroughItsWaitInStepsNoLongerThanAFrame) {
    GameObject* c = kit.Creature(3, 0.0f, -kFar);
    kit.world.frameCounter = 1;
    const int32_t before = CharMotion_State.fullSteps;
    for (int32_t f = 1; f <= 6; ++f)
        kit.Frame();
    EXPECT_EQ(CharMotion_State.fullSteps, before);  // coasting: no movement step
    kit.Frame();
    ASSERT_TRUE(TickKit_Stepped(c));
    // 7 frames of 1/30 s: 0.1 + 0.1 + 1/30.
    EXPECT_EQ(CharMotion_State.fullSteps - before, 3);
    EXPECT_EQ(GameFrameTime, TickKit::kDt);  // the frame's time is put back
    // A wait of a frame or none is one step.
    GameObject* near = kit.Creature(5, 0.0f, 2.0f);
    const int32_t later = CharMotion_State.fullSteps;
    kit.Frame();
    EXPECT_EQ(CharMotion_State.fullSteps - later, 1);
    (void)near;
}

TEST_F(CharTickTest, AFixedCreatureDoesNotCoast) {
    GameObject* c = kit.Creature(1, 0.0f, -kFar);
    c->modeFlags |= 0x40000;
    c->vel = {3.0f, 0.0f, 0.0f};
    kit.Frame();
    ASSERT_FALSE(TickKit_Stepped(c));
    EXPECT_EQ(c->pos.x, 0.0f);
    // A held creature neither coasts nor runs the skipped-frame steps.
    GameObject* held = kit.Creature(2, 0.0f, -kFar);
    held->controlFlags2 = kCharControl2Held;
    held->vel = {3.0f, 0.0f, 0.0f};
    c->handEffectLocator = held->handEffectLocator = 2;
    QoSeamsResetForTests();
    kit.Frame();
    EXPECT_EQ(held->pos.x, 0.0f);
    EXPECT_EQ(c->handEffectLocator, -1);  // the fixed one only
    EXPECT_EQ(held->handEffectLocator, 2);
}

TEST_F(CharTickTest, AboutATenthOfTheHiddenCreaturesAreSteppedEachFrameSpreadByIndex) {
    for (int32_t i = 0; i < TickKit::kChars; ++i)
        kit.Creature(i, float(i), -kFar);
    std::vector<int32_t> stepsOf(TickKit::kChars, 0);
    for (int32_t f = 0; f < 10; ++f) {
        kit.Frame();
        int32_t stepped = 0;
        for (int32_t i = 0; i < TickKit::kChars; ++i) {
            if (TickKit_Stepped(&kit.chars[i])) {
                ++stepped;
                ++stepsOf[i];
                // The index decides the frame.
                EXPECT_EQ((i + f) % 10, 0) << i;
            }
        }
        EXPECT_GE(stepped, 6);
        EXPECT_LE(stepped, 7);
    }
    for (int32_t i = 0; i < TickKit::kChars; ++i)
        EXPECT_EQ(stepsOf[i], 1) << i;
}

TEST_F(CharTickTest, ClimbSpeedIsClampedForCreaturesAndZeroWithoutPendingTime) {
    GameObject* c = kit.Creature(0, 0.0f, 5.0f);
    GameObject* hero = kit.Party(1, 0, true);
    c->vel = hero->vel = {1.0f, 0.0f, 0.0f};
    // Their control steps lift both by a unit this frame.
    auto lift = [](GameObject* ch) { ch->pos.y += 1.0f; };
    c->controlOverride = hero->controlOverride = lift;
    kit.Frame();
    EXPECT_EQ(c->simPosition.y, 1.0f);
    EXPECT_FLOAT_EQ(c->climbSpeed, 1.0f);         // 30 clamped to the horizontal speed
    EXPECT_NEAR(hero->climbSpeed, 30.0f, 1e-3f);  // party characters are not clamped
    c->controlOverride = hero->controlOverride = nullptr;
    // A zero frame time leaves no pending time and no climb.
    GameFrameTime = 0.0f;
    Chars_FrameUpdate(&kit.world);
    EXPECT_EQ(c->pendingTime, 0.0f);
    EXPECT_EQ(c->climbSpeed, 0.0f);
    EXPECT_EQ(hero->climbSpeed, 0.0f);
}

// ---- Timers and kills ----

TEST_F(CharTickTest, FlickerBelowMinusOneIsSwitchedOff) {
    GameObject* creature = kit.Creature(0, 0.0f, 5.0f);
    GameObject* hero = kit.Party(1, 0, true);
    creature->flickerTime = -1.0f + 0.5f * TickKit::kDt;
    hero->flickerTime = -1.0f + 0.5f * TickKit::kDt;
    kit.Frame();
    EXPECT_EQ(creature->flickerTime, 0.0f);
    EXPECT_EQ(hero->flickerTime, 0.0f);
    // A character that is not flickering comes back to 0 about once a second.
    int32_t frames = 1;
    kit.Frame();
    while (creature->flickerTime != 0.0f && frames < 100) {
        kit.Frame();
        ++frames;
    }
    EXPECT_NEAR(frames, 31, 1);
}

TEST_F(CharTickTest, TheAdaptiveExtraScalesSpeedAndPlayerFlicker) {
    GameObject* hero = kit.Party(0, 0, true);
    struct Row {
        uint8_t value;
        float speed;
        float flickerFactor;
    };
    for (const Row& row : {Row{0, 1.0f, 1.0f}, Row{1, 0.5f, 2.0f}, Row{255, 2.0f, 0.5f}}) {
        AdaptiveDifficulty_Level[2] = AdaptiveDifficulty_Level[3] = row.value;
        kit.AdaptiveExtraOn();
        hero->flickerTime = 1.0f;
        kit.Frame();
        EXPECT_EQ(Chars_AdaptiveSpeedFactor, row.speed) << int(row.value);
        EXPECT_NEAR(hero->flickerTime, 1.0f - TickKit::kDt * row.flickerFactor, 1e-6f);
    }
    // Without the extra the record is not read.
    CheatsResetForTests();
    hero->flickerTime = 1.0f;
    kit.Frame();
    EXPECT_EQ(Chars_AdaptiveSpeedFactor, 1.0f);
    EXPECT_NEAR(hero->flickerTime, 1.0f - TickKit::kDt, 1e-6f);
}

TEST_F(CharTickTest, TheLightFlickerSeeksTargetsInItsRange) {
    float last = Chars_LightFlicker();
    for (int32_t f = 0; f < 300; ++f) {
        kit.Frame();
        const float now = Chars_LightFlicker();
        EXPECT_LE(std::fabs(now - last), 2.0f * TickKit::kDt + 1e-6f);
        EXPECT_GE(now, 0.75f - 1e-6f);
        EXPECT_LE(now, 1.25f + 1e-6f);
        last = now;
    }
}

TEST_F(CharTickTest, StunnedFreezesTheTwoReactionTimersOnly) {
    GameObject* c = kit.Creature(0, 0.0f, 5.0f);
    c->hitReactTime = c->recoverTime = c->shieldTime = c->actionTimers[3] = 1.0f;
    c->ctx.contextId = int16_t(CharContextId_Stunned);
    kit.Frame();
    EXPECT_EQ(c->hitReactTime, 1.0f);
    EXPECT_EQ(c->recoverTime, 1.0f);
    EXPECT_FLOAT_EQ(c->shieldTime, 1.0f - TickKit::kDt);
    EXPECT_FLOAT_EQ(c->actionTimers[3], 1.0f - TickKit::kDt);
    c->ctx.contextId = -1;
    c->hitReactTime = 0.01f;
    kit.Frame();
    EXPECT_EQ(c->hitReactTime, 0.0f);  // stops at 0
    EXPECT_FLOAT_EQ(c->recoverTime, 1.0f - TickKit::kDt);
}

TEST_F(CharTickTest, ASinkingVehicleInFloatIsReleasedAndKilled) {
    GameObject* boat = kit.Creature(0, 0.0f, 5.0f);
    kit.type.kindFlags = kCharTypeKindVehicle;
    boat->ctx.contextId = int16_t(CharContextId_Float);
    Afloat(boat);
    kit.Frame();
    EXPECT_TRUE(boat->scheduleFlags & kCharScheduleKill);
    // Released (the release is built and notes nothing), then killed
    // outright with its model broken apart.
    ExpectOrder({"Char_UpdateSupport", "ThrownParts_Throw"});
    EXPECT_EQ(TakeOverSeams_Record.released, boat);
    EXPECT_EQ(TakeOverSeams_Record.releaseFlag, 0);
    EXPECT_EQ(boat->deadKind, 2);

    // A floating or a flying vehicle type floats safely (the frame does not
    // clear a kill request itself).
    for (uint32_t bit : {1u << 13, 1u << 14}) {
        kit.data.flagWords[2] = bit;
        boat->scheduleFlags &= ~kCharScheduleKill;
        boat->deadKind = 0;
        boat->ctx.contextId = int16_t(CharContextId_Float);
        kit.Frame();
        EXPECT_EQ(boat->deadKind, 0);
        EXPECT_FALSE(boat->scheduleFlags & kCharScheduleKill);
    }
}

TEST_F(CharTickTest, FadeFollowsTheDeathAndTheOverride) {
    GameObject* c = kit.Creature(0, 0.0f, 5.0f);
    kit.type.defaults[4] = 2.0f;
    kit.Frame();
    EXPECT_EQ(c->fade, 1.0f);
    EXPECT_EQ(c->scale, 2.0f);
    c->deadKind = 1;
    c->deadTime = 0.25f;
    c->deadDuration = 0.5f;
    kit.Frame();
    EXPECT_FLOAT_EQ(c->fade, 0.5f);
    EXPECT_FLOAT_EQ(c->scale, 1.0f);
    // A death without a fade time is faded out at once (no division by 0).
    c->deadDuration = 0.0f;
    kit.Frame();
    EXPECT_EQ(c->fade, 0.0f);
    c->fadeOverride = 0.75f;
    kit.Frame();
    EXPECT_EQ(c->fade, 0.75f);
    EXPECT_EQ(c->scale, 1.5f);
}

TEST_F(CharTickTest, ADrivingPartyCharacterControlsOnlyWhenTheVehicleStepLetsIt) {
    GameObject* hero = kit.Party(0, 0, true);
    GameObject* car = kit.Creature(1, 0.0f, 5.0f);
    hero->vehicle = car;
    CharTickSeams_Record.rideAnswer = 1;
    kit.Frame();
    EXPECT_EQ(QoSeamCalls("Char_RideStep"), 1);
    EXPECT_EQ(CharTickSeams_Record.lastControlled, car);  // the creature's own step only
    CharTickSeams_Record.rideAnswer = 0;
    kit.Frame();
    EXPECT_EQ(CharTickSeams_Record.lastControlled, hero);
}

TEST_F(CharTickTest, ADrivingPartyCharacterMovesOnlyWhileItsVehicleIsInState2PastATimer) {
    GameObject* hero = kit.Party(0, 0, true);
    GameObject* car = kit.Creature(1, 0.0f, 5.0f);
    car->modeFlags |= 0x40000;  // the car itself stays where it is
    hero->vehicle = car;
    CharTickSeams_Record.rideAnswer = 1;
    struct Row {
        int16_t state;
        float timer;
        bool moves;
    };
    for (const Row& row : {Row{2, 0.5f, true}, Row{2, 0.2f, false}, Row{3, 0.5f, false}}) {
        SCOPED_TRACE(row.state);
        car->ctx.contextId = row.state;
        car->ctx.ctxTimer = row.timer;
        // The move step starts by clearing the contact bits of the last step.
        hero->contactFlags = kCharContactStepBits;
        kit.Frame();
        EXPECT_EQ(hero->contactFlags == 0, row.moves) << row.timer;
    }
}

TEST_F(CharTickTest, TheFirstPartyCharacterSetsTheCameraHeightAndKeepsItsFirstSock) {
    SockTestScene cams;
    cams.Strip(0, 0.0f, 10.0f, 2, 2.0f);
    auto socks = std::make_unique<SockSet>();
    Socks_BuildFromScene(socks.get(), &cams.scene);
    socks->records[0].heightAboveTerrain = 4.5f;
    auto level = std::make_unique<LevelData>();
    kit.world.level = level.get();
    kit.world.sockSet = socks.get();
    GameObject* hero = kit.Party(0, 0, true);
    hero->frameFlags = 0x100000;  // picks a sock
    hero->sockHints[0] = hero->sockHints[1] = -1;
    hero->pos = hero->simPosition = {1.0f, 0.0f, 2.5f};
    kit.Frame();
    EXPECT_EQ(hero->sockIndex, 0);
    EXPECT_EQ(GameCam_SockHeight, 4.5f);
    ASSERT_TRUE(hero->camBlockSet);
    EXPECT_EQ(hero->camBlock.sock, 0);
    // The camera block keeps the first sock record.
    hero->camBlock.fraction = 99.0f;
    kit.Frame();
    EXPECT_EQ(hero->camBlock.fraction, 99.0f);
    // Without the pick bit the sock is none and the height stays.
    hero->frameFlags = 0;
    GameCam_SockHeight = 1.0f;
    kit.Frame();
    EXPECT_EQ(hero->sockIndex, -1);
    EXPECT_EQ(GameCam_SockHeight, 1.0f);
    kit.world.sockSet = nullptr;
    kit.world.level = nullptr;
}

TEST_F(CharTickTest, TheLoopSoundPlaysAtTheCentre) {
    GameObject* c = kit.Creature(0, 0.0f, 5.0f);
    c->loopSfx = 12;
    kit.Frame();
    EXPECT_EQ(Sfx_RawRecord.calls, 1);
    EXPECT_EQ(Sfx_RawRecord.sound, 12);
    EXPECT_EQ(Sfx_RawRecord.position.z, c->centre.z);
}

}  // namespace
