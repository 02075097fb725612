/*
 * Steps synthetic characters through Char_UpdateMovement and checks what a frame leaves behind:
 * position, velocity, ground, contacts, context and hit points, along with the calls that the
 * seams record. Two worlds feed a step and are set up separately: the fake world answers the
 * ground and layer probes, while the scene's physics world gives the contacts. The fixtures reset
 * the global tables, seams and records around each test, and where a record still grows within a
 * test the difference is compared. Several tests need two steps, since the first enters a state
 * and the second acts on it. The last test runs without a scene and checks that the step stays on
 * one thread.
 */
#include "game/characters/CharMotion.h"

#include "dovidaz/GUI/ApiMenu.h"
#include "game/characters/CharSafeGround.h"
#include "game/characters/CharStun.h"
#include "game/gizmokinds/pickups/PickupCollect.h"

#include "dovidaz/Effects/ParticleRuntime.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharActionSeams.h"
#include "game/characters/CharChangeSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLateSeams.h"
#include "game/characters/CharMotionSeams.h"
#include "game/characters/tests/charmotion_fixture.h"
#include "game/cutscenes/CutsceneHoldSeams.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/DrinkEffects.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameCamera.h"
#include "game/flow/ThrownParts.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/hud/HintSystem.h"
#include "game/levels/leveldata.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/tests/fakeworld.h"
#include "game/progress/CoinDropSeams.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// The length of a frame in seconds. Most expected numbers follow from it: a speed of 1 moves a
// character by 0.1 in a step.
constexpr float kDt = 0.1f;
// Set on the scene's one shared type, so it holds for every character of a test. With it a
// character senses mud and wades in it instead of being doomed.
constexpr uint32_t kAbilityHazard = 1u << 26;
constexpr int32_t kRowKill = 3;                // a layer row the tests give the "kill" flag
constexpr uint8_t kMotionTestKillSurface = 4;  // a surface row the tests give the "kill" flag

struct CharMotionTest : ::testing::Test {
    void SetUp() override {
        CharMotionResetForTests();
        CharMotionSeamsResetForTests();
        CharLateSeamsResetForTests();
        CoinDropSeamsResetForTests();
        CutsceneHoldSeamsResetForTests();
        g_particlesLastEmit = ParticleEmitRequest{};
        HintSystemResetForTests();
        CharActionSeamsResetForTests();
        CharChangeSeamsResetForTests();
        CharInteractionsResetForTests();
        BlastApplySeamsResetForTests();
        GameCameraResetForTests();
        SurfaceTypesResetForTests();
        CharContextsResetForTests();
        // Comes after the reset of the contexts and before any test body, because the tests use
        // these ids both to pick context rows and to enter contexts.
        CharContextIds_SetAll();
        savedFrameTime = GameFrameTime;
        GameFrameTime = kDt;
        GameTime = 10.0f;
        scene = std::make_unique<CharMotionScene>();
        // The numbers are the x range, the z range, the height and the surface row: a flat floor
        // at height 0 with surface 0.
        probe.floors.push_back({-50, 50, -50, 50, 0.0f, 0});
    }
    void TearDown() override {
        // The scene goes first, while the context and surface tables that its characters were
        // stepped with are still in place.
        scene.reset();
        CharContextIdsResetForTests();
        CharContextsResetForTests();
        SurfaceTypesResetForTests();
        AreaLoadResetForTests();
        GameFrameTime = savedFrameTime;
    }
    // A character at x, z whose ground has been found once.
    GameObject* Standing(float x = 0.0f, float z = 0.0f) {
        GameObject* c = scene->Add(x, z);
        c->groundY = 0.0f;
        c->groundNormal = {0.0f, 1.0f, 0.0f};
        // Both ground bits: 1 is the contact of the body, 2 is being near the ground.
        c->onGround = 3;
        return c;
    }
    // Characters count as computer controlled until this is called. The flag and the index are set
    // together, because some rules look for a player and others for which player it is.
    void Player(GameObject* c) {
        c->charFlags |= kCharFlagPlayerControlled;
        c->playerIndex = 0;
    }
    // Writes the context words directly. The normal way into a context also resets the state
    // block, which this does not do, so a test must set whatever else its context reads.
    void Enter(GameObject* c, int32_t id, int8_t stage = 0, int8_t kind = 0) {
        c->ctx.contextId = int16_t(id);
        c->ctx.ctxStage = stage;
        c->ctx.ctxKind = kind;
    }

    // Answers the probes for ground and layers. Changing its floors or its water does not move the
    // floor body in the physics world, so a test that needs both to agree has to set both.
    FakeWorld probe;
    std::unique_ptr<CharMotionScene> scene;
    float savedFrameTime = 0.0f;
};

// ---- Ledge guard -------------------------------------------------------------

TEST_F(CharMotionTest, TheLedgeGuardStopsAtADropAboveTheLimit) {
    // The ground drops past x = 1. Computer characters walk in a row that
    // asks for the guard; the players' row does not.
    const int32_t walkRow = CharContextId_Turn;
    CharContext_Row(walkRow)->ctxFlags2 |= 0x1;
    // The limit lies between 0.15, which is let through, and 0.3, which stops. A player in an
    // unguarded row is held back only while hitRecovery is high: 1.5 brings the guard in, 1.0 does
    // not.
    struct Case {
        bool player;
        float hitRecovery;
        float drop;
        bool stopped;
    } cases[] = {
        {false, 0.0f, 0.3f, true}, {false, 0.0f, 0.15f, false}, {true, 0.0f, 0.3f, false},
        {true, 1.5f, 0.3f, true},  {true, 1.0f, 0.3f, false},
    };
    for (const Case& k : cases) {
        probe.floors = {{-50, 1.0f, -50, 50, 0.0f, 0}, {1.0f, 50, -50, 50, -k.drop, 0}};
        // One step at speed 1 goes from 0.95 to 1.05 and so crosses the edge at x = 1. A guarded
        // character stays at 0.95 with its x velocity cleared.
        GameObject* c = Standing(0.95f);
        if (k.player)
            Player(c);
        else
            Enter(c, walkRow);
        c->hitRecovery = k.hitRecovery;
        c->charFlags |= kCharFlagKinematic;  // moves by its velocity alone
        c->vel = {1.0f, 0.0f, 0.0f};
        Char_UpdateMovement(c);
        EXPECT_EQ(c->vel.x == 0.0f, k.stopped) << k.player << " " << k.hitRecovery << " " << k.drop;
        EXPECT_NEAR(c->pos.x, k.stopped ? 0.95f : 1.05f, 1e-5f);
    }
}

TEST_F(CharMotionTest, TheLedgeGuardLeavesAPushedOrUnguardedCharacterAlone) {
    // Neither character enters a context, so the guard is asked for on row -1. That way the push
    // or the flag is what leaves them alone, and not a missing request.
    CharContext_Row(-1)->ctxFlags2 |= 0x1;  // restored by the tear-down
    probe.floors = {{-50, 1.0f, -50, 50, 0.0f, 0}, {1.0f, 50, -50, 50, -1.0f, 0}};
    GameObject* pushed = Standing(0.95f);
    pushed->pushVelocity = {0.5f, 0.0f, 0.0f};
    GameObject* free = Standing(0.95f, 5.0f);
    free->charFlags |= kCharFlagNoLedgeGuard;
    for (GameObject* c : {pushed, free}) {
        c->charFlags |= kCharFlagKinematic;
        c->vel = {1.0f, 0.0f, 0.0f};
        Char_UpdateMovement(c);
        EXPECT_FLOAT_EQ(c->vel.x, 1.0f);
    }
}

// ---- Mud sense -----------------------------------------------------------------

TEST_F(CharMotionTest, MudSenseRaisesTheHazardFlagForThreeQuartersOfASecond) {
    GameObject* c = Standing();
    Player(c);
    scene->type.data.abilities |= kAbilityHazard;
    c->moveFlags5 |= kMoveFlags5InMud;  // in mud at entry
    SurfaceTypeTable[kMotionTestKillSurface].flags |= kSurfaceFlagKill;
    c->surfaceType = kMotionTestKillSurface;
    c->charFlags |= kCharFlagKinematic;
    Char_UpdateMovement(c);
    EXPECT_FLOAT_EQ(c->mudSenseTime, kCharMotionSenseTime);
    EXPECT_EQ(CharMotion_State.hazardNearby, 1);
    EXPECT_EQ(g_particlesLastEmit.calls, 1);
    EXPECT_EQ(g_particlesLastEmit.count, 25);
    EXPECT_EQ(Hint_ShowRecord.calls, 1);  // a "kill" surface under the feet

    // Out of the mud with nothing sensed: the timer runs down.
    CharMotion_State.hazardNearby = 0;
    c->moveFlags5 &= ~kMoveFlags5InMud;
    c->mudSenseTime = 0.5f;
    c->onGround = 3;
    Char_UpdateMovement(c);
    // One frame off the timer: 0.5 - 0.1 = 0.4.
    EXPECT_NEAR(c->mudSenseTime, 0.4f, 1e-5f);
    // A computer character senses nothing.
    GameObject* other = Standing(3.0f);
    other->mudSenseTime = 0.5f;
    other->charFlags |= kCharFlagKinematic;
    Char_UpdateMovement(other);
    // A leftover timer is cleared at once, from 0.5 to 0, and not counted down to 0.4 as it is for
    // a player.
    EXPECT_FLOAT_EQ(other->mudSenseTime, 0.0f);
}

TEST_F(CharMotionTest, MudSensedNearbyThroughTheProbeSetsTheTimer) {
    GameObject* c = Standing();
    Player(c);
    scene->type.data.abilities |= kAbilityHazard;
    // The top of the mud is 0.2 above the floor, and the in-mud bit is not set beforehand, so the
    // timer has to come from what the probe finds during this step.
    probe.water = {0.2f, kLayerMudKill, {0.0f, 1.0f, 0.0f}};
    c->charFlags |= kCharFlagKinematic;
    Char_UpdateMovement(c);
    EXPECT_FLOAT_EQ(c->mudSenseTime, kCharMotionSenseTime);
}

// ---- Rest decision -----------------------------------------------------------

TEST_F(CharMotionTest, AStillComputerCharacterRestsAndSkipsThePhysicsMove) {
    // The first case is the one that rests. Every other case changes a single thing about it, so a
    // failure names the condition that no longer keeps the character awake.
    struct Case {
        const char* what;
        // The setters capture nothing, which lets them convert to plain function pointers. The
        // fixture is passed in instead, for the case that needs Player.
        void (*set)(GameObject*, CharMotionTest*);
        bool rests;
    } cases[] = {
        {"still", [](GameObject*, CharMotionTest*) {}, true},
        {"player", [](GameObject* c, CharMotionTest* t) { t->Player(c); }, false},
        {"moving",
         [](GameObject* c, CharMotionTest*) {
             c->vel = {0.5f, 0.0f, 0.0f};
         },
         false},
        {"on a body", [](GameObject* c, CharMotionTest*) { c->standBody = 7; }, false},
        {"may not rest", [](GameObject* c, CharMotionTest*) { c->moveFlags3 = 0; }, false},
        {"in the air", [](GameObject* c, CharMotionTest*) { c->onGround = 0; }, false},
        {"woken", [](GameObject* c, CharMotionTest*) { c->moveFlags2 |= kMoveFlags2WakeBit; },
         false},
    };
    float x = 0.0f;
    for (const Case& k : cases) {
        // Three units apart, because the characters of earlier cases stay in the scene and must
        // not touch this one.
        GameObject* c = Standing(x += 3.0f);
        k.set(c, this);
        // The counter keeps growing through the cases, so only the difference shows whether this
        // step made a physics move.
        const int32_t steps = CharMotion_State.physicsSteps;
        Char_UpdateMovement(c);
        EXPECT_EQ((c->charFlags & kCharFlagResting) != 0, k.rests) << k.what;
        EXPECT_EQ(CharMotion_State.physicsSteps - steps, k.rests ? 0 : 1) << k.what;
    }
}

// ---- The physics move -----------------------------------------------------------

TEST_F(CharMotionTest, AWallContactIsChosenAndSteepTimeGrows) {
    // The box sizes are half extents: 0.1 around x = 0.45 puts the near face of the wall at x =
    // 0.35, and 2 around y = 2 stands it on the floor.
    RigidBody* wall = new RigidBody(nullptr, new BoxGeom({0.1f, 2.0f, 5.0f, 0.0f}));
    QoMtx m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.45f, 2.0f, 0, 1}}};
    wall->SetMatrix(m);
    scene->world->AddEntity(wall);
    GameObject* c = Standing();
    c->vel = {2.0f, 0.0f, 0.0f};
    Char_UpdateMovement(c);
    EXPECT_EQ(c->contactValid, 1);
    // The contact record begins with the normal as floats. A wall face that looks back along the
    // direction of travel gives an x close to -1.
    const float* contact = reinterpret_cast<const float*>(c->lastContact);
    EXPECT_LT(contact[0], -0.9f);  // the wall's normal, towards the character
    EXPECT_NEAR(c->impactSpeed, 2.0f, 0.1f);
    EXPECT_NEAR(c->steepTime, kDt, 1e-5f);
    // Without the wall the step would have reached 0.2.
    EXPECT_LT(c->pos.x, 0.1f);
    // Away from the wall the contacts are gone and the time shrinks again.
    c->vel = {-1.0f, 0.0f, 0.0f};
    // Half a frame's worth: if the time still grew it would reach 0.15 and break the bound below.
    c->steepTime = 0.05f;
    Char_UpdateMovement(c);
    EXPECT_LE(c->steepTime, 0.05f);
    // Taken out before it is deleted, because the scene's world lives on until the tear-down and
    // must not keep a pointer to a deleted body.
    scene->world->RemoveEntity(wall);
    delete wall;
}

TEST_F(CharMotionTest, ARotatingBodyTurnsTheCharacterStandingOnIt) {
    PholmDynamics* dyn = new PholmDynamics();
    RigidBody* disc = new RigidBody(dyn, new BoxGeom({2.0f, 0.25f, 2.0f, 0.0f}));
    // A half height of 0.25 around y = 0.75 puts the top of the disc at 1.0, exactly where the
    // feet are placed.
    QoMtx m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0.75f, 0, 1}}};
    disc->SetMatrix(m);
    scene->world->AddEntity(disc);
    GameObject* c = scene->Add(0.0f, 0.0f);
    const QoVec top = {0.0f, 1.0f, 0.0f};
    Char_SetPosition(c, &top);
    // Pressed down onto the disc, so that the step finds it as the ground entity. The turn is
    // taken from that entity.
    c->vel = {0.0f, -1.0f, 0.0f};
    c->heading = c->heading2 = c->targetHeading = 0x1000;
    dyn->angularVelocity = {0.0f, 1.0f, 0.0f, 0.0f};  // a radian per second
    Char_UpdateMovement(c);
    ASSERT_EQ(c->groundEntity, disc);
    // The divisor is the angle of one heading unit, a full turn over 65536. 0.1 radians make 1043
    // units, so the headings go from 4096 to about 5139. All three must turn together, or the
    // character would steer back towards its old target.
    const int32_t turn = int32_t(kDt / 9.58738019e-05f);
    EXPECT_NEAR(c->heading, 0x1000 + turn, 1);
    EXPECT_NEAR(c->heading2, 0x1000 + turn, 1);
    EXPECT_NEAR(c->targetHeading, 0x1000 + turn, 1);
    scene->world->RemoveEntity(disc);
    delete disc;
}

// ---- Ground -----------------------------------------------------------------------

TEST_F(CharMotionTest, GroundFoundSetsTheSafeHeightOnceAndNoGroundKeepsToTheMap) {
    GameObject* c = Standing();
    // A still computer character would rest and skip the physics move. The wake bit prevents that,
    // and later tests set it for the same reason.
    c->moveFlags2 |= kMoveFlags2WakeBit;
    c->groundBody = 5;
    Char_UpdateMovement(c);
    EXPECT_FLOAT_EQ(c->groundY, 0.0f);
    EXPECT_FLOAT_EQ(c->safeGroundHeight, 0.0f);
    EXPECT_EQ(c->safeGroundMode, 2);
    EXPECT_TRUE(c->stateFlags1 & kStateFlags1GroundFound);
    EXPECT_TRUE(c->moveFlags2 & kMoveFlags2OnGround);

    // Nothing below: the step goes back to the previous x and z.
    probe.floors.clear();
    CharMotion_State.keepOnMap = 1;
    // Differs from the present x, so that going back can be told from standing still: the step
    // must end at -0.5 with the x velocity cleared, and not 0.1 further along.
    c->prevPos = {-0.5f, 0.0f, 0.0f};
    c->vel = {1.0f, 0.0f, 0.0f};
    Char_UpdateMovement(c);
    EXPECT_EQ(c->groundY, kGameObjectNoGround);
    EXPECT_FALSE(c->stateFlags1 & kStateFlags1GroundFound);
    EXPECT_FLOAT_EQ(c->pos.x, -0.5f);
    EXPECT_FLOAT_EQ(c->vel.x, 0.0f);
}

// The movement step keeps where the character last stood safely, every
// frame: a player (which never rests) made as Char_Create makes one (no
// special ids of its own) standing on the floor takes its position as its
// safe one; one whose id words name no special of the level does not.
TEST_F(CharMotionTest, TheMovementStepKeepsTheSafeGround) {
    // -1 stands for no special at all, while 0 names one that the level does not have. Only the
    // first leaves the ground safe.
    for (const int32_t id : {-1, 0}) {
        SCOPED_TRACE(id);
        GameObject* c = Standing(2.0f, 3.0f);
        Player(c);
        c->safeGroundId = c->safeGroundId2 = id;
        // A position the character never reaches. Where the ground is not safe, the 9s must come
        // through the step untouched.
        c->lastSafePos = {9.0f, 9.0f, 9.0f};
        Char_UpdateMovement(c);
        const bool safe = id == -1;
        EXPECT_EQ((c->frameFlags & kCharFrameOnSafeGround) != 0, safe);
        EXPECT_FLOAT_EQ(c->lastSafePos.x, safe ? c->pos.x : 9.0f);
        EXPECT_FLOAT_EQ(c->lastSafePos.z, safe ? c->pos.z : 9.0f);
        EXPECT_FLOAT_EQ(c->lastTestedPos.x, c->pos.x);  // tested either way
    }
}

TEST_F(CharMotionTest, ARestingCharacterStillTakesItsGroundBits) {
    GameObject* c = Standing();
    c->onGround = 1;  // the body's contact alone so far
    c->bodyTouching = 1;
    const int32_t steps = CharMotion_State.physicsSteps;
    Char_UpdateMovement(c);
    ASSERT_TRUE(c->charFlags & kCharFlagResting);
    // The bits go from 1 to 3 although no physics move was made, so finding the ground does not
    // depend on that move.
    EXPECT_EQ(CharMotion_State.physicsSteps, steps);
    EXPECT_EQ(c->onGround, 3);  // near the ground too
}

TEST_F(CharMotionTest, OnlyBodiesInTheWorldAreTakenOutAndPutBack) {
    RigidBody* out = new RigidBody(nullptr, new BoxGeom({0.2f, 0.2f, 0.2f, 0.0f}));
    RigidBody* in = new RigidBody(nullptr, new BoxGeom({0.2f, 0.2f, 0.2f, 0.0f}));
    // Far from the character, so that neither body can touch it and change the step.
    QoMtx m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {20.0f, 5.0f, 20.0f, 1}}};
    out->SetMatrix(m);
    in->SetMatrix(m);
    // Only this one joins the world. A step that put back every body of the list without looking
    // would leave the other one in the world as well.
    scene->world->AddEntity(in);
    GameObject* c = Standing();
    c->moveFlags2 |= kMoveFlags2WakeBit;
    c->ownBodies[0] = out;
    c->ownBodies[1] = in;
    Char_UpdateMovement(c);
    EXPECT_EQ(out->world, nullptr);
    EXPECT_EQ(in->world, scene->world);
    scene->world->RemoveEntity(in);
    delete in;
    delete out;
}

TEST_F(CharMotionTest, SpeedNormalisationScalesTheStepButNotTheVelocity) {
    scene->type.data.runSpeed = 5.0f;  // the step moves at 2.5 / 5 of vel
    GameObject* c = Standing();
    c->moveFlags2 |= kMoveFlags2WakeBit;
    c->moveFlags4 |= kMoveFlags4SpeedNormalised;
    c->vel = {1.0f, 0.0f, 0.0f};
    // Each step moves 1.0 * 0.5 * 0.1 = 0.05. Repeating it shows that the scale is not left in the
    // velocity: then the second step would move only 0.025.
    for (int32_t i = 1; i <= 3; ++i) {
        Char_UpdateMovement(c);
        EXPECT_FLOAT_EQ(c->vel.x, 1.0f) << i;
        EXPECT_NEAR(c->pos.x, 0.05f * float(i), 1e-3f) << i;
    }
}

// ---- Platforms and landings -----------------------------------------------------

TEST_F(CharMotionTest, LandingOnAFloatingPlatformLowersIt) {
    GameObject* platform = scene->Add(10.0f, 10.0f, false);
    scene->type.data.hoverHeight = 1.0f;
    // The scene's floor plays the body of the platform. Body and platform share index 0, which is
    // how a landing on the body finds the character to push down.
    CoinDrop_Record.platformBodies[0] = scene->floor;
    CoinDrop_Record.platforms[0] = platform;
    CoinDrop_Record.platformCount = 1;
    GameObject* c = scene->Add(0.0f, 0.0f);
    // At a speed of 4 a frame covers 0.4, so the gap of 0.2 is closed and the landing falls within
    // this one step.
    const QoVec above = {0.0f, 0.2f, 0.0f};
    Char_SetPosition(c, &above);
    c->vel = {0.0f, -4.0f, 0.0f};
    Char_UpdateMovement(c);
    ASSERT_EQ(c->groundEntity, scene->floor);
    EXPECT_FLOAT_EQ(platform->vel.y, -2.0f);
    // Standing on: nothing more.
    c->vel = {};
    Char_UpdateMovement(c);
    EXPECT_FLOAT_EQ(platform->vel.y, -2.0f);
}

TEST_F(CharMotionTest, AHardLandingInADrivingAreaJuddersAndPushesDown) {
    Area_IsVehicle = Area_IsDriving = 1;
    const QoVec tilted = {0.2f, 0.98f, 0.0f};
    probe.floors = {{-50, 50, -50, 50, 0.0f, 0, tilted}};
    // The judder needs both a player and a fall: the second case lacks the player, the third the
    // speed.
    struct Case {
        bool player;
        float entryVy;
        bool hard;
    } cases[] = {{true, -3.0f, true}, {false, -3.0f, false}, {true, 0.0f, false}};
    float x = 0.0f;
    for (const Case& k : cases) {
        GameObject* c = scene->Add(x += 3.0f, 0.0f);
        if (k.player)
            Player(c);
        c->prevPos.y = 1.0f;
        // The gap of 0.1 is less than the 0.3 that a fall at speed 3 covers in a frame, so the
        // landing happens in this step.
        const QoVec above = {x, 0.1f, 0.0f};
        Char_SetPosition(c, &above);
        c->vel = {0.0f, k.entryVy, 0.0f};
        const int32_t sounds = Sfx_PlayRecord.calls;
        // Shared by all the cases, so it is cleared to let only this landing raise it.
        GameCam_Main.judderAmplitude = 0.0f;
        Char_UpdateMovement(c);
        EXPECT_EQ(c->vel.y == kCharMotionHardLandingSpeed, k.hard) << k.player << k.entryVy;
        EXPECT_EQ(Sfx_PlayRecord.calls - sounds, k.hard ? 1 : 0);
        if (k.hard) {
            EXPECT_EQ(Sfx_PlayRecord.sound, 198);
            EXPECT_GT(GameCam_Main.judderAmplitude, 0.0f);
        }
    }
}

TEST_F(CharMotionTest, AFrozenCharacterLandingFastDies) {
    // The speed on entering the step decides: 1.5 downwards kills a frozen character, 0.5 does
    // not.
    struct Case {
        float entryVy;
        bool dies;
    } cases[] = {{-1.5f, true}, {-0.5f, false}};
    float x = 0.0f;
    for (const Case& k : cases) {
        CharChangeSeamsResetForTests();
        GameObject* c = scene->Add(x += 3.0f, 0.0f);
        Enter(c, CharContextId_Frozen);
        const QoVec above = {x, 0.1f, 0.0f};
        Char_SetPosition(c, &above);
        c->vel = {0.0f, k.entryVy, 0.0f};
        Char_UpdateMovement(c);
        EXPECT_EQ(c->deadKind, k.dies ? 2 : 0) << k.entryVy;
    }
}

// ---- Doomed ------------------------------------------------------------------------

struct DoomTest : CharMotionTest {
    void SetUp() override {
        // Must come first, since it resets the surface and layer tables and would wipe a flag set
        // before it.
        CharMotionTest::SetUp();
        LayerTypeTable[kRowKill].flags |= kSurfaceFlagKill;
    }
    // Standing in a layer of the row with its top at `top`, over ground of
    // the surface; kept awake so that surfaces and layers are examined.
    GameObject* InLayer(int32_t row, float top, int32_t surface = 0) {
        probe.floors = {{-50, 50, -50, 50, 0.0f, surface}};
        probe.water = {top, row, {0.0f, 1.0f, 0.0f}};
        // The place follows the number of characters in the scene, so that repeated calls in a
        // test do not put two on the same spot.
        GameObject* c = Standing(float(scene->count) * 3.0f);
        c->moveFlags2 |= kMoveFlags2WakeBit;
        return c;
    }
};

TEST_F(DoomTest, FallingIntoAKillLayerDoomsAndTouchingGroundKills) {
    GameObject* c = InLayer(kRowKill, 0.5f);
    // Values that no entry would leave behind, to show that entering the context really resets the
    // state block.
    c->stateBlock.state = 7;
    c->stateBlock.scratch[0] = 9;
    Char_UpdateMovement(c);
    ASSERT_TRUE(Char_InContext(c->ctx.contextId, CharContextId_Doomed));
    // The kind tells what doomed the character: 1 is a kill layer, 2 is sinking in mud, 3 is the
    // rising "upkill" layer.
    EXPECT_EQ(c->ctx.ctxKind, 1);
    EXPECT_FLOAT_EQ(c->ctx.doomedLayerHeight, 0.5f);
    // Entered like every context: the state block is reset to it.
    EXPECT_EQ(c->stateBlock.state, CharContextId_Doomed);
    EXPECT_EQ(c->stateBlock.none, 255);
    EXPECT_EQ(c->health, 0) << "its hearts are gone";
    EXPECT_EQ(c->deadKind, 0);
    Char_UpdateMovement(c);  // on the ground now
    EXPECT_EQ(c->deadKind, 2) << "kill kind 3: killed outright";
}

TEST_F(DoomTest, ARisingUpkillLayerDoomsAndTouchingGroundKills) {
    // Looked up by name, so the test does not depend on the row's place in the table. A negative
    // result would mean that there is no such row.
    const int32_t upkill = Surfaces_FindLayer("upkill");
    ASSERT_GE(upkill, 0);
    GameObject* c = InLayer(upkill, 0.5f);  // risen past the feet
    Char_UpdateMovement(c);
    ASSERT_TRUE(Char_InContext(c->ctx.contextId, CharContextId_Doomed));
    EXPECT_EQ(c->ctx.ctxKind, 3);
    EXPECT_EQ(c->deadKind, 0);
    Char_UpdateMovement(c);  // on the ground
    EXPECT_EQ(c->deadKind, 2);
}

TEST_F(DoomTest, SinkingInMudDoesNotDependOnTheCameraMode) {
    // Mud dooms only when the ground below it is a kill surface; over firm ground it just hurts.
    // The flag has to be set before the character steps in.
    SurfaceTypeTable[kMotionTestKillSurface].flags |= kSurfaceFlagKill;
    for (int32_t mode : {0, 1, 2}) {
        GameCam.mode = mode;
        GameObject* c = InLayer(kLayerMudKill, 0.5f, kMotionTestKillSurface);
        Char_UpdateMovement(c);
        ASSERT_TRUE(Char_InContext(c->ctx.contextId, CharContextId_Doomed)) << mode;
        EXPECT_EQ(c->ctx.ctxKind, 2) << mode;
    }
    GameCam.mode = 0;
}

TEST_F(DoomTest, SinkingInMudOverAKillSurfaceEndsInAKill) {
    SurfaceTypeTable[kMotionTestKillSurface].flags |= kSurfaceFlagKill;
    const int32_t mudSurface = kMotionTestKillSurface;
    // Three things end the sinking: mud high enough to cover the character, a timer that has
    // reached its limit, and not having been drawn in the last frame. Each is tried on its own.
    struct Case {
        const char* what;
        float top;
        float timer;
        bool drawn;
        bool killed;
    } cases[] = {
        {"sinking", 0.5f, 0.0f, true, false},
        {"covered", 2.0f, 0.0f, true, true},
        // The timer counts up in the input step alone: the step itself
        // leaves it where it is.
        {"just short", 0.5f, 4.95f, true, false},
        {"too long", 0.5f, kCharMotionDoomedTime, true, true},
        {"not drawn", 0.5f, 0.0f, false, true},
    };
    for (const Case& k : cases) {
        CharActionSeamsResetForTests();
        GameObject* c = InLayer(kLayerMudKill, 0.5f, mudSurface);
        Char_UpdateMovement(c);
        ASSERT_TRUE(Char_InContext(c->ctx.contextId, CharContextId_Doomed)) << k.what;
        ASSERT_EQ(c->ctx.ctxKind, 2) << k.what;
        EXPECT_FLOAT_EQ(c->vel.y, kCharMotionSinkSpeed);
        EXPECT_FLOAT_EQ(Rumble_Record.weakSeconds, 0.1f);
        // The case takes effect only now. The first step had the same shallow mud for all of them,
        // so that every character is doomed in the same way before the cases part.
        probe.water.height = k.top;
        c->ctx.ctxTimer = k.timer;
        c->drawnLastFrame = k.drawn;
        const float y = c->pos.y;
        Char_UpdateMovement(c);
        // 0.25 * 0.1 = 0.025 lower, straight through the floor at height 0, which would have held
        // up a colliding body.
        EXPECT_NEAR(c->pos.y, y - 0.25f * kDt, 1e-4f) << k.what;  // no collision
        EXPECT_EQ(c->deadKind, k.killed ? 2 : 0) << k.what;
        if (!k.killed) {  // a death resets the state and its timer
            // The step must not count here: just short of the limit, 4.95 would otherwise read
            // 5.05.
            EXPECT_FLOAT_EQ(c->ctx.ctxTimer, k.timer) << k.what;
        }
    }
}

TEST_F(DoomTest, ADoomedPlayerDropsItsCoinsAtTheLayersTop) {
    // The player has index 0. With nobody singled out (-1) it drops its coins; with player 1
    // singled out it is doomed all the same but drops nothing.
    struct Case {
        int32_t singledOut;
        int32_t spawns;
    } cases[] = {{-1, 1}, {1, 0}};
    for (const Case& k : cases) {
        CoinDropSeamsResetForTests();
        CharMotion_State.singledOutPlayer = k.singledOut;
        // A drop sets this to 1.5, so it is cleared to start both cases alike.
        CharMotion_State.coinTimer = 0.0f;
        GameObject* c = InLayer(kRowKill, 0.5f);
        Player(c);
        Purse purse = {5, 1.0f, 0, 1, 0.0f};  // it holds 5 coins: it loses them all
        c->purse = &purse;
        Char_UpdateMovement(c);
        ASSERT_TRUE(Char_InContext(c->ctx.contextId, CharContextId_Doomed));
        EXPECT_EQ(CoinSpawn_Record.spawnCalls, k.spawns);
        if (k.spawns) {
            EXPECT_EQ(CoinSpawn_Record.loseKind, 2);
            EXPECT_EQ(CoinSpawn_Record.spawnCoins, 5);
            EXPECT_FLOAT_EQ(CoinSpawn_Record.spawnSpread, 2.0f);
            // The height of the layer's top and not of the feet, which are at the floor below it.
            EXPECT_FLOAT_EQ(CoinSpawn_Record.spawnHeight, 0.5f);
            EXPECT_FLOAT_EQ(CharMotion_State.coinTimer, 1.5f);
        }
    }
}

TEST_F(DoomTest, MudOverFirmGroundHurtsButNeverDooms) {
    // Mud over firm ground costs one hit point, unless the flicker of an earlier hit is still
    // running or the level carries the flag that makes its mud harmless.
    struct Case {
        bool mudSafe;
        float flicker;
        int32_t hits;
    } cases[] = {{false, 0.0f, 1}, {false, 1.0f, 0}, {true, 0.0f, 0}};
    for (const Case& k : cases) {
        CharActionSeamsResetForTests();
        LevelData level{};
        level.flags = k.mudSafe ? 0x100u : 0u;
        WorldInfo info{};
        info.level = &level;
        WorldInfo* saved = WorldInfo_Current;
        WorldInfo_Current = &info;
        // The state holds the mask to test the level's flags against. Given the same bit as above,
        // it makes the first two cases levels with harmful mud.
        CharMotion_State.mudSafeLevelFlag = 0x100;
        GameObject* c = InLayer(kLayerMudKill, 0.5f);  // surface 0: firm
        c->flickerTime = k.flicker;
        Char_UpdateMovement(c);
        // Put back straight after the step, since info and level are locals of this loop pass.
        WorldInfo_Current = saved;
        EXPECT_FALSE(Char_InContext(c->ctx.contextId, CharContextId_Doomed));
        // A character starts with four hit points.
        EXPECT_EQ(4 - c->health, k.hits) << k.mudSafe << k.flicker;  // hit points lost
    }
}

TEST_F(DoomTest, AProtectedCharacterOrOneOutsideTheLayerIsNotDoomed) {
    GameObject* c = InLayer(kRowKill, -1.0f);  // the layer lies below the feet
    Char_UpdateMovement(c);
    EXPECT_FALSE(Char_InContext(c->ctx.contextId, CharContextId_Doomed));
    GameObject* guarded = InLayer(kRowKill, 0.5f);
    // The layer is the one that dooms in the tests above, so the flag alone makes the difference.
    guarded->charFlags |= kCharFlagProtected;
    Char_UpdateMovement(guarded);
    EXPECT_FALSE(Char_InContext(guarded->ctx.contextId, CharContextId_Doomed));
}

TEST_F(DoomTest, SteppingIntoMudPlaysTheMudStepSoundOnce) {
    scene->type.data.abilities |= kAbilityHazard;  // wades, not doomed
    GameObject* c = InLayer(kLayerMudKill, 0.5f);
    Char_UpdateMovement(c);
    EXPECT_TRUE(c->moveFlags5 & kMoveFlags5InMud);
    EXPECT_EQ(CharMotionSeams_State.mudStepSoundCalls, 1);
    EXPECT_EQ(CharMotion_State.mudSteps, 1);
    // The in-mud bit left by the first step is what tells staying in from stepping in, so the
    // sound is not asked for again.
    Char_UpdateMovement(c);  // still in mud
    EXPECT_EQ(CharMotionSeams_State.mudStepSoundCalls, 1);
}

TEST_F(DoomTest, SwampOverTheHeadKillsAfterTwoSeconds) {
    // The top is 3.0 above the floor. The single step below is already enough for the kill.
    GameObject* c = InLayer(kLayerSwamp, 3.0f);
    Char_UpdateMovement(c);
    EXPECT_EQ(c->deadKind, 2);
}

// ---- Harmful contacts ------------------------------------------------------------

// The stun a burn asks for: the victim, seen where the stun asks whether its
// type may be stunned (it may not: the stun stops there).
const GameObject* g_burnStunned = nullptr;
bool CharMotionTest_recordStun(const GameObject* victim) {
    g_burnStunned = victim;
    return true;
}

TEST_F(CharMotionTest, ABurnStunsAndHurtsWhileCoolingDown) {
    CharMotionSeams_State.burn = true;
    CharHook_TypeUnstunnable = CharMotionTest_recordStun;
    // With no cooldown the burn only stuns. With a little left (0.1) it stuns and also takes a hit
    // point, and at 0.3 it does nothing yet. The recent-burn time makes no difference.
    struct Case {
        float burnRecent;
        float burnCooldown;
        bool stun;
        int32_t hits;
    } cases[] = {{0.0f, 0.0f, true, 0},
                 {1.0f, 0.0f, true, 0},
                 {0.0f, 0.1f, true, 1},
                 {0.0f, 0.3f, false, 0}};
    float x = 0.0f;
    for (const Case& k : cases) {
        g_burnStunned = nullptr;
        CharChangeSeamsResetForTests();
        CharActionSeamsResetForTests();
        GameObject* c = Standing(x += 3.0f);
        c->charFlags |= kCharFlagKinematic;  // no contacts: the last one counts
        c->moveFlags2 |= kMoveFlags2WakeBit;
        // The contact is written by hand: entry 6 is the surface row and entry 7 marks it as
        // present. Being kinematic, the character finds no new contact that would replace it.
        c->lastContact[6] = 2;
        c->lastContact[7] = 1;
        c->moveFlags2 |= kMoveFlags2ContactDamage;
        c->burnRecent = k.burnRecent;
        c->burnCooldown = k.burnCooldown;
        Char_UpdateMovement(c);
        EXPECT_EQ(g_burnStunned, k.stun ? c : nullptr) << k.burnCooldown;
        EXPECT_EQ(4 - c->health, k.hits) << k.burnCooldown;  // hit points lost
        if (k.stun) {
            // A burn starts both times afresh, whatever was left of them, and that holds off the
            // next one.
            EXPECT_FLOAT_EQ(c->burnCooldown, 0.4f);
            EXPECT_FLOAT_EQ(c->burnRecent, 2.0f);
            EXPECT_TRUE(c->moveFlags3 & kMoveFlags3Harmed);
        }
    }
    // Undoes the stun hook, which is global and would go on calling the recorder in later tests.
    CharStunResetForTests();
}

TEST_F(CharMotionTest, ADamagingSurfaceHitsAndRumbles) {
    // A row of the surface table and not an amount: the flag makes the contact harmful, and the
    // hit costs one hit point.
    const int32_t damage = 4;
    SurfaceTypeTable[damage].flags |= kSurfaceFlagDamage;
    GameObject* c = Standing();
    c->charFlags |= kCharFlagKinematic;
    c->moveFlags2 |= kMoveFlags2WakeBit;
    c->lastContact[6] = damage;
    c->lastContact[7] = 1;
    c->moveFlags2 |= kMoveFlags2ContactDamage;
    Char_UpdateMovement(c);
    EXPECT_EQ(c->health, 3);  // one hit point lost
    EXPECT_FLOAT_EQ(Rumble_Record.strength, 0.6f);
    // Without the contact-damage bit nothing happens.
    c->flickerTime = 0.0f;  // the hit's flicker would turn a second hit away anyway
    c->moveFlags2 &= ~kMoveFlags2ContactDamage;
    Char_UpdateMovement(c);
    EXPECT_EQ(c->health, 3);
}

// ---- Water, input and the kill height -----------------------------------------------

TEST_F(CharMotionTest, ReachingTheWaterSurfaceWhileJumpingSplashes) {
    probe.water = {0.5f, kLayerWater, {0.0f, 1.0f, 0.0f}};
    struct Case {
        bool jumping;
        int32_t splashes;
    } cases[] = {{true, 1}, {false, 0}};
    float x = 0.0f;
    for (const Case& k : cases) {
        // Only the first step may raise this. The second step below is compared with the same
        // number, so a repeated splash would show.
        CharMotion_State.splashes = 0;
        GameObject* c = Standing(x += 3.0f);
        c->moveFlags2 |= kMoveFlags2WakeBit;
        if (k.jumping)
            Enter(c, CharContextId_Jump);
        const int32_t sounds = Sfx_PlayRecord.calls;
        Char_UpdateMovement(c);
        EXPECT_EQ(c->atWaterSurface, 1);
        EXPECT_EQ(CharMotion_State.splashes, k.splashes);
        // The splash itself: its sound at the character.
        EXPECT_EQ(Sfx_PlayRecord.calls - sounds, k.splashes);
        if (k.splashes) {
            EXPECT_TRUE(Sfx_PlayRecord.sound == kSfxSplashShallow ||
                        Sfx_PlayRecord.sound == kSfxSplashDeep);
        }
        // The first step left atWaterSurface set, and only arriving at the surface makes a splash,
        // not being there.
        Char_UpdateMovement(c);  // still at the surface: no new splash
        EXPECT_EQ(CharMotion_State.splashes, k.splashes);
    }
}

// The page on top of the menu stack, and the camera's mode 2, hide them.
TEST_F(CharMotionTest, AMenuPageHidesAPlayersButtonsFromTheLatePieces) {
    struct Case {
        int32_t menuPage;
        int32_t cameraMode;
        uint32_t charFlags;
        uint32_t seen;
    } cases[] = {{-1, 0, 0, 0x5},
                 {3, 0, 0, 0},
                 {3, 0, kCharFlagInputNeverHidden, 0x5},
                 {-1, 2, 0, 0},
                 {-1, 1, 0, 0x5}};
    float x = 0.0f;
    for (const Case& k : cases) {
        ApiMenuResetForTests();
        // Blank pages are enough here, because only the page on top of the stack matters. They
        // must be registered before one can be pushed.
        ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
        if (k.menuPage != -1) {
            ASSERT_NE(ApiMenu_PushPage(k.menuPage, 0), nullptr);
        }
        GameCam.mode = k.cameraMode;
        GameObject* c = Standing(x += 3.0f);
        Player(c);
        c->charFlags |= k.charFlags;
        c->input->held = c->input->pressed = 0x5;
        c->input->flags = 0x16;
        c->input->impulse = 9;
        Char_UpdateMovement(c);
        EXPECT_EQ(CharLate_Record.lateHeld, k.seen);
        EXPECT_EQ(CharLate_Record.latePressed, k.seen);
        // The character's own buttons read 0x5 afterwards in every case. Hiding changes only what
        // the late pieces are given.
        EXPECT_EQ(c->input->held, 0x5u);
        EXPECT_EQ(c->input->pressed, 0x5u);
        EXPECT_EQ(c->input->flags, 0);  // the end clears them
        EXPECT_EQ(c->input->impulse, 0u);
    }
    ApiMenuResetForTests();
    GameCam.mode = 0;
}

TEST_F(CharMotionTest, BelowTheKillHeightAPlayerDiesAndAComputerCharacterIsRescued) {
    const QoVec safe = {0.0f, 0.0f, 0.0f};
    // A player dies even with a safe point. A computer character dies only without one; otherwise
    // it is sent back, and loses a hit point on the way if its flag asks for that.
    struct Case {
        bool player;
        bool hasSafePoint;
        uint32_t moveFlags2;
        int32_t kills;
        int32_t hits;
    } cases[] = {
        {true, true, 0, 1, 0},
        {false, false, 0, 1, 0},
        {false, true, 0, 0, 0},
        {false, true, kMoveFlags2HitBeforeRescue, 0, 1},
    };
    float x = 0.0f;
    for (const Case& k : cases) {
        CharActionSeamsResetForTests();
        GameObject* c = scene->Add(x += 3.0f, 0.0f);
        if (k.player)
            Player(c);
        c->charFlags |= kCharFlagKinematic;
        c->safePoint = k.hasSafePoint ? &safe : nullptr;
        c->moveFlags2 |= k.moveFlags2;
        // Deep enough to be below the kill height while the floor stays at 0.
        const QoVec deep = {x, -20.0f, 0.0f};
        Char_SetPosition(c, &deep);
        Char_UpdateMovement(c);
        EXPECT_EQ(c->deadKind, k.kills ? 2 : 0) << k.player << k.hasSafePoint;
        // A kill takes all four hit points, a rescue none or the one of the hit.
        EXPECT_EQ(4 - c->health, k.kills ? 4 : k.hits) << k.player << k.hasSafePoint;
        // A rescue is the big jump back to the safe point.
        EXPECT_EQ(Char_InContext(c->ctx.contextId, CharContextId_BigJump), k.kills == 0)
            << k.player << k.hasSafePoint;
        // The layer-immune bit keeps it alive.
        c->deadKind = 0;
        c->moveFlags1 |= kMoveFlags1LayerImmune;
        Char_UpdateMovement(c);
        EXPECT_EQ(c->deadKind, 0);
    }
}

TEST_F(CharMotionTest, EarlyExitsStillRunTheEnd) {
    GameObject* c = Standing();
    c->inactive = 1;
    // A quarter turn, and heading 0 looks along z, so the direction comes out as (1, 0). The step
    // works this out even for an inactive character.
    c->heading = 0x4000;
    c->input->impulse = 3;
    c->forcedMove = {1.0f, 0.0f, 0.0f};
    Char_UpdateMovement(c);
    EXPECT_NEAR(c->dir.x, 1.0f, 1e-4f);
    EXPECT_NEAR(c->dir.z, 0.0f, 1e-4f);
    EXPECT_EQ(c->input->impulse, 0u);
    // The impulse and the forced move last one frame. If an early exit left them standing, they
    // would act in a later step.
    EXPECT_FLOAT_EQ(c->forcedMove.x, 0.0f);
    EXPECT_EQ(CharMotion_State.physicsSteps, 0);
    // Taken over: only the take-over control runs, with the pressed buttons.
    GameObject* rider = Standing(3.0f);
    GameObject* ridden = Standing(6.0f);
    // The take-over has two halves, the rider's link and the context, and the test sets both.
    ridden->rider = rider;
    Enter(ridden, CharContextId_BeenTakenOver);
    ridden->input->pressed = 0x2;
    Char_UpdateMovement(ridden);
    EXPECT_EQ(CharLate_Record.takeOverCalls, 1);
    EXPECT_EQ(CharLate_Record.takeOverPressed, 0x2u);
    EXPECT_EQ(CharLate_Record.lateControlCalls, 0);
    // A null character is accepted: the call has to return without reading it.
    Char_UpdateMovement(nullptr);
}

// The step after the type's action handler: the tag flag and the pending
// anim request last one frame; a taken-over character's step ends before it.
TEST_F(CharMotionTest, TheActionHandlerIsFollowedByThePostActionStep) {
    for (const bool takenOver : {false, true}) {
        SCOPED_TRACE(takenOver);
        GameObject* c = Standing(takenOver ? 6.0f : 3.0f);
        if (takenOver) {
            c->rider = Standing(9.0f);
            Enter(c, CharContextId_BeenTakenOver);
        }
        c->actionTagFlag = 1;
        c->anim2.requestedAnim = 5;
        CharLateSeamsResetForTests();
        Char_UpdateMovement(c);
        EXPECT_EQ(CharLate_Record.lateControlCalls, takenOver ? 0 : 1);
        EXPECT_EQ(c->actionTagFlag, takenOver ? 1 : 0);
        EXPECT_EQ(c->anim2.requestedAnim, takenOver ? 5 : -1);
    }
}

TEST_F(CharMotionTest, APuppetEndsTheStepUnlessItKeepsItsByteAndAVehicleWithoutItsRecordSteps) {
    // The puppet's own step runs in both cases. With 0 in the byte the frame ends there, with 1
    // the late control runs as well.
    struct Case {
        uint8_t byte3;
        int32_t lateCalls;
    } cases[] = {{0, 0}, {1, 1}};
    float x = 0.0f;
    for (const Case& k : cases) {
        CharLateSeamsResetForTests();
        GameObject* c = Standing(x += 3.0f);
        Enter(c, CharContextId_Puppet);
        c->ctx.ctxByte3 = k.byte3;
        Char_UpdateMovement(c);
        EXPECT_EQ(CharLate_Record.puppetCalls, 1);
        EXPECT_EQ(CharLate_Record.lateControlCalls, k.lateCalls) << int(k.byte3);
    }
    // Marked as in a vehicle, but with no vehicle record to drive it: its
    // own body takes the step.
    GameObject* driver = Standing(10.0f);
    driver->moveFlags5 |= kMoveFlags5InVehicle;
    driver->moveFlags2 |= kMoveFlags2WakeBit;
    const int32_t steps = CharMotion_State.physicsSteps;
    Char_UpdateMovement(driver);
    EXPECT_EQ(CharMotion_State.physicsSteps, steps + 1);
}

}  // namespace

namespace {

#ifndef NDEBUG
// The step reads the world query's shared probe results right after each
// probe, so a step from a second thread is a fault that debug builds stop.
void CharMotionFromTwoThreads() {
    // Inactive, so that the step takes its early exit and gets by without a scene or a type.
    GameObject c{};
    c.inactive = 1;
    Char_UpdateMovement(&c);  // this thread owns the step from now on
    std::thread other([&c] { Char_UpdateMovement(&c); });
    other.join();
}

TEST(CharMotionDeathTest, AStepOffTheMainThreadIsStoppedInDebugBuilds) {
    // In this style the child process starts the test program afresh instead of only forking,
    // which suits a test that makes threads of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The stop happens in the child process, so this one carries on. The text is matched against
    // what the child writes to its error output.
    EXPECT_DEATH(CharMotionFromTwoThreads(), "main thread");
}
#endif

}  // namespace
