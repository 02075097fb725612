// The fighting and button actions, called as the script runtime calls them
// on characters of the action kit's level.
#include "game/aiactions/CombatActions.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qomtx.h"
#include "game/ai/AITeamRelations.h"
#include "game/ai/AttackTurns.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/cutscenes/MiniCutQuerySeams.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr uint32_t kCombatTestShooter = 1u << 28;  // the type kind "can_fire"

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
        own->onScreen = 1;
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

    // The character holds a bashing item.
    void HeldBashItem(GameObject* c) {
        bashType.flags = kGizItemFlagBash;
        bashItem.type = &bashType;
        bashRecord.item = &bashItem;
        c->carryCurrent = &bashRecord;
    }

    PadInput pad{};
    GameObject* own = nullptr;
    GameObject* foe = nullptr;
    GizItemType bashType{};
    GizItem bashItem;
    CarriedItem bashRecord{};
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
    types[0].kindFlags |= kCombatTestShooter;
    EXPECT_EQ(Call("EngageOpponent", {"instant"}, own, 0), 0);
    EXPECT_EQ(own->ai.moveFlags & 7u, 2u);
}

TEST_F(CombatActionsTest, EngageFiresOnlyOnScreenAtAnEnemyAndOutsideAMiniCutScene) {
    Face(foe);
    foe->pos.x = 1.6f;  // inside the fire range of 2
    struct Case {
        const char* what;
        void (*set)(GameObject* own, GameObject* foe);
        std::initializer_list<const char*> words;
        bool fires;
    } cases[] = {
        {"in view", [](GameObject*, GameObject*) {}, {"instant"}, true},
        {"off screen", [](GameObject* c, GameObject*) { c->onScreen = 0; }, {"instant"}, false},
        {"off screen, \"offscreen\"",
         [](GameObject* c, GameObject*) { c->onScreen = 0; },
         {"instant", "offscreen"},
         true},
        {"teams at peace",
         [](GameObject* c, GameObject* o) {
             c->aiTeamMask = 1, o->aiTeamMask = 2, AITeamRelations[0] = ~uint64_t(2);
         },
         {"instant"},
         false},
        {"teams at peace, \"no_los_check\"",
         [](GameObject* c, GameObject* o) {
             c->aiTeamMask = 1, o->aiTeamMask = 2, AITeamRelations[0] = ~uint64_t(2);
         },
         {"instant", "no_los_check"},
         true},
        {"a mini cut-scene",
         [](GameObject*, GameObject*) { MiniCut_Flags.running = 1; },
         {"instant"},
         false},
        {"a mini cut-scene that allows fighting",
         [](GameObject*, GameObject*) {
             MiniCut_Flags = {1, 0, 1};
         },
         {"instant"},
         true},
        {"the same with \"no_fire_in_minicut\"",
         [](GameObject*, GameObject*) {
             MiniCut_Flags = {1, 0, 1};
         },
         {"instant", "no_fire_in_minicut"},
         false},
        {"a dead opponent", [](GameObject*, GameObject* o) { o->dying = 1; }, {"instant"}, false},
    };
    for (const Case& c : cases) {
        own->onScreen = 1;
        own->aiTeamMask = foe->aiTeamMask = 0;
        foe->dying = 0;
        AITeamRelationsResetForTests();
        MiniCutQuerySeamsResetForTests();
        c.set(own, foe);
        EXPECT_EQ(Call("EngageOpponent", c.words, own), 0) << c.what;
        EXPECT_EQ((Pressed() & kPadInputAction) != 0, c.fires) << c.what;
    }
    // Held by a mini cut-scene it neither moves nor fires.
    MiniCut_Flags = {1, 0, 0};
    foe->pos.x = 5.0f;
    own->ai.moveFlags = 0;
    EXPECT_EQ(Call("EngageOpponent", {"instant"}, own), 0);
    EXPECT_EQ(own->ai.moveFlags & 7u, 0u);
}

TEST_F(CombatActionsTest, AShooterThatMovesWhileShootingBacksOffOnALatch) {
    Face(foe);  // goal range 3: backs off below 2.5, stops beyond 3.5
    types[0].kindFlags |= kCombatTestShooter;
    own->statusFlags |= 1u << 22;
    struct Step {
        float x;
        uint32_t mode;
        bool backing;
    } steps[] = {
        {3.0f, 1, false},  // within the band: it steps on
        {2.4f, 2, true},   // too near: the latch closes
        {3.2f, 2, true},   // within the band: still backing off
        {3.6f, 1, false},  // beyond it: the latch opens
    };
    bool first = true;
    for (const Step& st : steps) {
        foe->pos.x = st.x;
        EXPECT_EQ(Call("EngageOpponent", {"goalrange=3", "instant"}, own, first ? 1 : 0), 0);
        first = false;
        EXPECT_EQ(own->ai.moveFlags & 7u, st.mode) << st.x;
        EXPECT_EQ((own->statusFlags & (1u << 21)) != 0, st.backing) << st.x;
        EXPECT_EQ(own->ai.moveMode, st.backing ? 1 : 0) << st.x;
        EXPECT_EQ(Pressed(), 0u) << "it does not fire from here";
    }
    // A character of no shooter type does not back off: it faces.
    types[0].kindFlags = 0;
    own->statusFlags = 0;
    own->ai.moveFlags = 0;
    foe->pos.x = 0.5f;
    EXPECT_EQ(Call("EngageOpponent", {"instant"}, own), 0);
    EXPECT_EQ(own->ai.moveFlags & 7u, 0u);
    EXPECT_EQ(pad.facePoint, &foe->centre);
}

TEST_F(CombatActionsTest, BurstAndSpecialShootersFireTheirOwnWay) {
    Face(foe);
    foe->pos.x = 1.6f;
    // A burst shooter with no interval fires every half second; out of
    // range its countdown is cleared, so it fires as soon as it is back.
    own->capabilityMask = uint64_t(1) << (32 + 22);
    EXPECT_EQ(Call("EngageOpponent", {"fireinterval=0"}, own), 0);
    EXPECT_NE(Pressed() & kPadInputAction, 0u);
    foe->pos.x = 9.0f;
    EXPECT_EQ(Call("EngageOpponent", {}, own, 0), 0);
    foe->pos.x = 1.6f;
    EXPECT_EQ(Call("EngageOpponent", {}, own, 0), 0);
    EXPECT_NE(Pressed() & kPadInputAction, 0u);
    // At its queue turn behind the opponent's back it closes right in and
    // fires only from within 0.5.
    MakePlayer(foe, 0);
    own->behaviourC |= kCombatUsesQueue;
    own->attackTurn = 0;
    foe->heading = 16384;  // faces +x, away from own
    EXPECT_EQ(Call("EngageOpponent", {"fireinterval=0"}, own), 0);
    EXPECT_EQ(Pressed() & kPadInputAction, 0u);
    EXPECT_EQ(own->ai.moveFlags & 7u, 1u);
    foe->pos.x = 0.45f;
    EXPECT_EQ(Call("EngageOpponent", {"fireinterval=0"}, own, 0), 0);
    EXPECT_NE(Pressed() & kPadInputAction, 0u);
    EXPECT_EQ(own->ai.moveMode, 2);  // the close-in gait
    own->behaviourC = 0;
    foe->pos.x = 1.6f;
    // The special-shooting capability fires with the special button while
    // the game's shooting switch is off.
    own->capabilityMask = uint64_t(1) << 29;
    EXPECT_EQ(Call("EngageOpponent", {"instant"}, own), 0);
    EXPECT_EQ(Pressed() & (kPadInputAction | kPadInputCarry), uint32_t(kPadInputCarry));
    Combat_ShootingSwitch = true;
    EXPECT_EQ(Call("EngageOpponent", {"instant"}, own), 0);
    EXPECT_EQ(Pressed() & (kPadInputAction | kPadInputCarry), uint32_t(kPadInputAction));
}

TEST_F(CombatActionsTest, AWaitingAttackerStandsOffFromABashingItem) {
    MakePlayer(foe, 0);
    Face(foe);
    own->behaviourC |= kCombatUsesQueue;
    own->attackTurn = kAttackTurnNone;
    EXPECT_EQ(Call("AttackOpponent", {}, own), 0);
    EXPECT_FLOAT_EQ(own->ai.goalRange, kAttackQueueBase);
    HeldBashItem(foe);
    EXPECT_EQ(Call("AttackOpponent", {}, own, 0), 0);
    EXPECT_FLOAT_EQ(own->ai.goalRange, kAttackQueueBase + 1.0f);
    // Its turn comes: it holds back 2 s before it closes in.
    own->attackTurn = 0;
    int32_t held = 0;
    for (; held < 90 && own->ai.goalRange != 0.0f; ++held)
        Call("AttackOpponent", {}, own, 0);
    EXPECT_NEAR(float(held) * kDt, 2.0f, 3.0f * kDt);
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

TEST_F(CombatActionsTest, EngageObjectTakesTheNamedOrTheNearestSpecial) {
    // Three specials of the level scene along x.
    QoSceneInstance inst[3] = {};
    const float xs[3] = {9.0f, 2.0f, 1.0f};
    for (int32_t i = 0; i < 3; ++i) {
        QoMtxSetIdentity(&inst[i].matrix);
        inst[i].matrix.m[3][0] = xs[i];
        inst[i].baseMatrix = inst[i].matrix;
        inst[i].flags = kQoInstanceVisible;
    }
    QoSceneSpecialEntry entries[3] = {{nullptr, "crate_far", &inst[0]},
                                      {nullptr, "crate_near", &inst[1]},
                                      {nullptr, "box", &inst[2]}};
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    scene.specials = entries;
    scene.specialCount = 3;
    scene.instanceInfo = &info;
    WorldInfo world{};
    world.levelScene = &scene;
    WorldInfo_Current = &world;
    struct Case {
        std::initializer_list<const char*> words;
        float x;  // -1: no object
    } cases[] = {
        {{"name=crate_far"}, 9.0f},
        {{"name=crate", "nearest"}, 2.0f},  // "box" is nearer but not a crate
        {{"name=crate"}, -1.0f},            // no special of that very name
        {{"name=barrel", "nearest"}, -1.0f},
    };
    for (const Case& c : cases) {
        own->behaviourA = 0;
        own->aimTargetPoint = {-1.0f, 0.0f, 0.0f};
        EXPECT_EQ(Call("EngageObject", c.words, own), 0);
        EXPECT_FLOAT_EQ(own->aimTargetPoint.x, c.x) << *c.words.begin();
        EXPECT_EQ((own->behaviourA & kCombatAttacking) != 0, c.x >= 0.0f) << *c.words.begin();
    }
    WorldInfo_Current = nullptr;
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
