// The fighting and button actions, called as the script runtime calls them
// on characters of the action kit's level.
#include "game/aiactions/CombatActions.h"
#include "game/ai/AttackTurns.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

class CombatActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        own = Char(0, 0, {0.0f, 0.0f, 0.0f});
        foe = Char(1, 2, {5.0f, 0.0f, 0.0f});
        for (GameObject* c : {own, foe}) {
            c->radius = 0.3f;
            c->ctx.contextId = -1;
        }
        own->input = &pad;
        Start(own, Compile("fight", "STATE Base { }"));
    }
    void TearDown() override {
        AttackTurns_LevelReset();
        AIActionKit::TearDown();
    }
    void Face(GameObject* o) { own->ai.opponent = o ? &o->ai : nullptr; }
    uint32_t Pressed() {
        const uint32_t p = pad.pressed;
        pad.pressed = 0;
        return p;
    }

    PadInput pad{};
    GameObject* own = nullptr;
    GameObject* foe = nullptr;
};

TEST_F(CombatActionsTest, AttackWithoutAnOpponentWaitsAndPressesNothing) {
    EXPECT_EQ(Run("AttackOpponent", {}, own, 30), 0);
    EXPECT_EQ(Pressed(), 0u);
    EXPECT_EQ(own->behaviourA & kCombatAttacking, 0u);
    // "return_when_attack" without an opponent does not finish either.
    EXPECT_EQ(Run("AttackOpponent", {"return_when_attack"}, own, 30), 0);
}

TEST_F(CombatActionsTest, AttackClosesInAndPunchesWithinReach) {
    Face(foe);
    // Far: it heads for the opponent and does not punch.
    EXPECT_EQ(Call("AttackOpponent", {}, own), 0);
    EXPECT_NE(own->behaviourA & kCombatAttacking, 0u);
    EXPECT_EQ(own->ai.moveFlags & 7u, 1u);
    EXPECT_FLOAT_EQ(own->ai.goalPoint.x, 5.0f);
    EXPECT_EQ(Pressed() & kPadInputAction, 0u);
    // The reach is both radii plus 0.4 (the 0.2 start is raised to it): 1.0.
    struct Case {
        float x;
        bool punches;
    } cases[] = {{0.99f, true}, {1.01f, false}};
    for (const Case& c : cases) {
        foe->pos.x = c.x;
        EXPECT_EQ(Call("AttackOpponent", {}, own, 0), 0);
        EXPECT_EQ((Pressed() & kPadInputAction) != 0, c.punches) << c.x;
    }
    // "range" widens the reach margin; "return_when_attack" ends the line
    // in the update it punches.
    foe->pos.x = 1.5f;
    EXPECT_EQ(Call("AttackOpponent", {"range=1", "return_when_attack"}, own), 1);
    EXPECT_NE(Pressed() & kPadInputAction, 0u);
}

TEST_F(CombatActionsTest, AnUnavailableOpponentIsOnlyFaced) {
    Face(foe);
    foe->pos.x = 0.5f;
    foe->dying = 1;
    EXPECT_EQ(Call("AttackOpponent", {}, own), 0);
    EXPECT_EQ(Pressed(), 0u);
    EXPECT_EQ(pad.facePoint, &foe->centre);
    // A boss with "ignoreBoss".
    foe->dying = 0;
    foe->statusFlags |= kCombatIsBoss;
    EXPECT_EQ(Call("AttackOpponent", {"ignoreBoss"}, own), 0);
    EXPECT_EQ(Pressed(), 0u);
    EXPECT_EQ(Call("AttackOpponent", {}, own), 0);
    EXPECT_NE(Pressed() & kPadInputAction, 0u);

    EXPECT_FALSE(AICreature_IsUnavailableTarget(nullptr));
    EXPECT_FALSE(AICreature_IsUnavailableTarget(own));
    own->charFlags &= ~kCharFlagActive;
    EXPECT_TRUE(AICreature_IsUnavailableTarget(own));
}

TEST_F(CombatActionsTest, TheAttackQueueHoldsAttackersBackUntilTheirTurn) {
    MakePlayer(foe, 0);
    Face(foe);
    foe->pos.x = 0.8f;
    own->behaviourC |= kCombatUsesQueue;
    own->attackTurn = kAttackTurnNone;
    // Not its turn: it keeps the queue's distance and does not punch.
    EXPECT_EQ(Call("AttackOpponent", {}, own), 0);
    EXPECT_NE(own->scheduleFlags & kCharScheduleAttackQueue, 0u);
    EXPECT_FLOAT_EQ(own->ai.goalRange, kAttackQueueBase);
    EXPECT_EQ(own->ai.moveFlags & 7u, 2u);  // too near: it backs away
    EXPECT_EQ(Pressed(), 0u);
    // Its turn: it closes in and punches.
    own->attackTurn = 0;
    EXPECT_EQ(Call("AttackOpponent", {}, own, 0), 0);
    EXPECT_FLOAT_EQ(own->ai.goalRange, 0.0f);
    EXPECT_NE(Pressed() & kPadInputAction, 0u);
}

TEST_F(CombatActionsTest, JumpingAwayWithoutAnOpponentFinishesAtOnce) {
    // On a first call and on a later one alike, so that no script hangs.
    EXPECT_EQ(Call("JumpAwayFromOpponent", {}, own, 1), 1);
    EXPECT_EQ(Call("JumpAwayFromOpponent", {"distance=2"}, own, 0), 1);
}

TEST_F(CombatActionsTest, TheButtonsPressTheirBits) {
    struct Case {
        const char* action;
        uint32_t bit;
    } cases[] = {
        {"PressActionButton", kPadInputAction},
        {"PressTagButton", kPadInputFourth},
        {"PressJumpButton", kPadInputJump},
        {"PressSpecialButton", kPadInputCarry},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.action, {}, own), 1) << c.action;
        EXPECT_EQ(Pressed(), c.bit) << c.action;
    }
    EXPECT_EQ(Call("PressActionButton", {"attack_override=PUNCH_BEHIND"}, own), 1);
    EXPECT_EQ(own->attackOverride, 4);
    EXPECT_EQ(Combat_AttackOverride("shoot"), 7);
    EXPECT_EQ(Combat_AttackOverride("KICK"), 0);
}

TEST_F(CombatActionsTest, SpecialWithDebounceAndHoldPressesOnceThenHolds) {
    EXPECT_EQ(Call("PressSpecialButton", {"debounce", "hold_button"}, own, 1), 0);
    EXPECT_EQ(Pressed(), uint32_t(kPadInputCarry));
    EXPECT_NE(pad.held & kPadInputCarry, 0u);
    pad.held = 0;
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Call("PressSpecialButton", {"debounce", "hold_button"}, own, 0), 0);
        EXPECT_EQ(Pressed(), 0u);
        EXPECT_NE(pad.held & kPadInputCarry, 0u);
    }
}

TEST_F(CombatActionsTest, HoverPhasePressesJumpUntilThePhaseIsReached) {
    own->hoverPhase = 1;
    EXPECT_EQ(Call("SetHoverPhase", {}, own), 1);
    EXPECT_EQ(Pressed(), 0u);
    EXPECT_EQ(Call("SetHoverPhase", {"FALSE"}, own), 0);
    EXPECT_EQ(Pressed(), uint32_t(kPadInputJump));
    own->hoverPhase = 2;
    EXPECT_EQ(Call("SetHoverPhase", {"FALSE"}, own, 0), 1);
}

TEST_F(CombatActionsTest, MovingAwayFromTheLastAttackerBacksOffAndFacesIt) {
    EXPECT_EQ(Run("MoveAwayFromLastAttacker", {"3", "face"}, own, 5), 0);
    EXPECT_EQ(own->ai.moveFlags & 7u, 0u);  // nobody hit it
    own->lastAttacker = foe;
    EXPECT_EQ(Run("MoveAwayFromLastAttacker", {"3", "face"}, own, 5), 0);
    EXPECT_EQ(own->ai.moveFlags & 7u, 2u);
    EXPECT_FLOAT_EQ(own->ai.goalRadius, 3.0f);
    EXPECT_EQ(pad.facePoint, &foe->centre);
}

TEST_F(CombatActionsTest, StaticEngageFiresAtAnyRangeAndNeverMoves) {
    Face(foe);
    foe->pos = {0.0f, 0.0f, 500.0f};
    own->ai.moveFlags = 0;
    int32_t shots = 0;
    // It never finishes: the line after it would never run.
    for (int32_t n = 0; n < 120; ++n) {
        EXPECT_EQ(Call("EngageOpponent", {"static", "instant"}, own, n == 0 ? 1 : 0), 0);
        shots += (Pressed() & kPadInputAction) ? 1 : 0;
        EXPECT_EQ(own->ai.moveFlags & 7u, 0u);
    }
    EXPECT_GE(shots, 2);  // every 0.75 to 2.25 s over 4 s
    EXPECT_EQ(own->lastTarget, foe);
    EXPECT_FLOAT_EQ(own->ai.goalRange, 0.0f);
}

TEST_F(CombatActionsTest, EngageKeepsItsGoalRangeAndFiresWithinTheFireRange) {
    Face(foe);  // 5 m away; goal range 1.5, fire range 2
    EXPECT_EQ(Call("EngageOpponent", {"instant"}, own), 0);
    EXPECT_EQ(own->ai.moveFlags & 7u, 1u);  // closes in
    EXPECT_EQ(Pressed(), 0u);               // out of fire range
    foe->pos.x = 1.6f;
    EXPECT_EQ(Call("EngageOpponent", {"instant"}, own), 0);
    EXPECT_NE(Pressed() & kPadInputAction, 0u);
    foe->pos.x = 0.5f;  // too near: a shooter backs off
    EXPECT_EQ(Call("EngageOpponent", {"instant"}, own, 0), 0);
    EXPECT_EQ(own->ai.moveFlags & 7u, 2u);
}

TEST_F(CombatActionsTest, ShootAtOpponentFromWhereItStands) {
    Face(foe);  // ahead along +x: heading 16384 faces +x
    own->heading = 16384;
    EXPECT_EQ(Call("ShootAtOpponent", {"instant", "return_when_attack"}, own), 1);
    EXPECT_NE(Pressed() & kPadInputAction, 0u);
    EXPECT_EQ(own->lastTarget, foe);
    // Behind it, with "frontArcOnly": no shot.
    own->heading = 49152;
    EXPECT_EQ(Run("ShootAtOpponent", {"instant", "frontArcOnly", "return_when_attack"}, own, 60),
              0);
    EXPECT_EQ(Pressed(), 0u);
    // Out of its fire range.
    own->heading = 16384;
    EXPECT_EQ(Run("ShootAtOpponent", {"instant", "firerange=4", "return_when_attack"}, own, 60), 0);
}

TEST_F(CombatActionsTest, FollowDirectionWalksOnAlongZ) {
    EXPECT_EQ(Run("FollowDirection", {}, own, 10), 0);
    EXPECT_EQ(own->ai.moveFlags & 7u, 1u);
    EXPECT_FLOAT_EQ(own->ai.goalPoint.z, 100.0f);
    EXPECT_FLOAT_EQ(own->ai.goalPoint.x, 0.0f);
}

TEST_F(CombatActionsTest, TheVictimAndMoveRowsFinishInOneCall) {
    for (const char* action : {"GrabVictim", "EatVictim", "ReleaseVictim", "Backflip", "Launch"})
        EXPECT_EQ(Run(action, {"victim=nobody"}, own, 3), 1) << action;
}

}  // namespace
