// The tornado fight on the boss attack fixture: the boss, its skeleton and
// the first player are the fixture's characters, set on the boss directly;
// the arena's torches are points of the test's own.
#include "game/bosses/BossMallick.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "game/bosses/Vortex.h"
#include "game/bosses/tests/bossattack_fixture.h"
#include "game/characters/CharPlacement.h"
#include "game/flow/LevelLogic.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/TargetingSwitch.h"
#include "game/levels/LevelCallbacks.h"
#include "game/levels/LevelSfx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Sets up the boss without its normal level start: the fixture creates the characters, and each
// test assigns to the boss just those it needs. Tests then call single steps such as CheckHits or
// UpdateTornado directly, or Update for a whole frame.
struct BossMallickTest : BossAttackTest {
    void SetUp() override {
        BossAttackTest::SetUp();
        BossMallickResetForTests();
        // Update takes its time step from this global, while the single steps get kDt as an
        // argument; a test that changes it has to put it back.
        BossFrameTime = kDt;
        mallick.reset(new BossMallick(manager.get()));
        body = Wren(1, 0.0f, 0.0f, 0.0f, false);
        skeleton = Wren(2, 0.0f, 0.0f, 1.0f, false);
        // Matches the number of hits a new boss has left, so the first CheckHits sees no hit until
        // a test lowers the health.
        skeleton->health = 5;
        player = Wren(0, 5.0f, 0.0f);
    }
    void TearDown() override {
        // The boss holds a raw pointer to the manager, so it goes first, then any attacks left in
        // the list, and the base fixture last.
        mallick.reset();
        manager->DestroyAttacks(false);
        BossMallickResetForTests();
        BossAttackTest::TearDown();
    }
    // The up axis of torch 0's effect at the point.
    QoVec TorchUp(const QoVec& at) const {
        // LeanMatrix fills a whole matrix; its second row is the flame's up axis, (0, 1, 0) when
        // the flame stands straight.
        QoMtx m;
        mallick->LeanMatrix(at, 0, &m);
        return {m.m[1][0], m.m[1][1], m.m[1][2]};
    }

    // Only the boss is owned here. The three characters below belong to the base fixture and are
    // made anew in SetUp.
    std::unique_ptr<BossMallick> mallick;
    GameObject* body = nullptr;
    GameObject* skeleton = nullptr;
    GameObject* player = nullptr;
};

// The wobble is set to a strong 0.4 first, so a perfectly straight flame in the off state shows
// that flicker is suppressed as well as the lean.
TEST_F(BossMallickTest, OffTheTorchesBurnStraightAndTheBossStaysStill) {
    for (int32_t i = 0; i < 4; ++i)
        manager->wobbleFast[i] = manager->wobbleFastCos[i] = 0.4f;
    mallick->bossCharacter = body;
    struct Case {
        int32_t state;
        QoVec torch;
        bool leansToBoss;  // else straight up (off) or only the flicker
    };
    const Case cases[] = {
        {kMallickOff, {1.0f, 0.0f, 0.0f}, false},
        {kMallickOff, {6.0f, 0.0f, 0.0f}, false},
        {kMallickChase, {1.0f, 0.0f, 0.0f}, true},
        {kMallickChase, {0.0f, 0.0f, -3.0f}, true},
    };
    for (const Case& c : cases) {
        mallick->state = c.state;
        const QoVec up = TorchUp(c.torch);
        EXPECT_NEAR(up.x * up.x + up.y * up.y + up.z * up.z, 1.0f, 1e-5f);
        if (c.state == kMallickOff) {
            EXPECT_FLOAT_EQ(up.x, 0.0f) << c.torch.x;
            EXPECT_FLOAT_EQ(up.y, 1.0f) << c.torch.x;
            EXPECT_FLOAT_EQ(up.z, 0.0f) << c.torch.x;
            continue;
        }
        // Toward the boss at the origin, far more than the flicker alone.
        const float toward = -(up.x * c.torch.x + up.z * c.torch.z) /
                             std::sqrt(c.torch.x * c.torch.x + c.torch.z * c.torch.z);
        // The value is the up axis projected on the horizontal direction from torch to boss. For
        // the torch at (0, 0, -3) it is simply up.z, so above 0.5 means a clear lean toward the
        // origin.
        EXPECT_GT(toward, 0.5f) << c.torch.x << " " << c.torch.z;
    }
    // Beyond the lean range only the flicker moves a flame.
    mallick->state = kMallickChase;
    // With the flicker at zero, an up.y of 1 at distance 6 shows that the lean adds nothing there.
    for (int32_t i = 0; i < 4; ++i)
        manager->wobbleFast[i] = manager->wobbleFastCos[i] = 0.0f;
    EXPECT_FLOAT_EQ(TorchUp({6.0f, 0.0f, 0.0f}).y, 1.0f);

    // A frame while off: nothing moves, and the tornado stays off.
    mallick->state = kMallickOff;
    mallick->tornadoPos = {0.0f, 0.0f, 0.0f, 1.0f};
    const QoVec before = body->pos;
    mallick->Update(nullptr);
    EXPECT_EQ(mallick->state, kMallickOff);
    EXPECT_EQ(body->pos.x, before.x);
    EXPECT_EQ(body->pos.z, before.z);
    // No whirlwind attack may be created while the fight is off.
    EXPECT_EQ(mallick->vortex, nullptr);
}

TEST_F(BossMallickTest, EveryFrameHoldsTheTargetingSwitchAndTheRiddenBodyIsPhysicsDriven) {
    // Cleared first, so the 1 read after Update can only have been set by that call.
    TargetingSwitchResetForTests();
    mallick->Update(nullptr);  // off, yet the fight's frame holds the switch
    EXPECT_EQ(Gizmos_TargetingSwitch(), 1);
    TargetingSwitchResetForTests();
    BossFrameTime = 0.0f;  // a paused frame does nothing
    mallick->Update(nullptr);
    EXPECT_EQ(Gizmos_TargetingSwitch(), 0);
    // Restores the normal frame time after the paused frame.
    BossFrameTime = kDt;

    // Starting from no control flags, the physics-driven bit found below must come from
    // UpdateTornado.
    body->controlFlags = 0;
    mallick->bossCharacter = body;
    mallick->target1 = player;
    // Setting both to the same state makes the update treat the chase as already running, not as
    // just entered.
    mallick->state = mallick->prevState = kMallickChase;
    mallick->UpdateTornado(kDt);
    EXPECT_NE(body->controlFlags & kCharControlPhysicsDriven, 0u);
    TargetingSwitchResetForTests();
}

// A hit is seen as the skeleton's health lying below hitsLeft. The first one lowers hitsLeft from
// 5 to 4; one inside the cool-down isn't counted, and the health is written back to 4 so the two
// agree again.
TEST_F(BossMallickTest, TwoHitsWithinTheCooldownCountOnceAndTheHeartsFollowTheBoss) {
    mallick->skeleton = skeleton;
    mallick->bossCharacter = body;
    skeleton->health = 4;  // hit
    mallick->CheckHits(kDt);
    EXPECT_EQ(mallick->hitsLeft, 4);
    EXPECT_EQ(mallick->state, kMallickRecoil);
    EXPECT_FLOAT_EQ(body->flickerTime, 0.7f);
    skeleton->health = 3;  // again 1/30 s later: undone
    mallick->CheckHits(kDt);
    EXPECT_EQ(mallick->hitsLeft, 4);
    EXPECT_EQ(skeleton->health, 4);
    // Quiet for the cooldown, then a hit counts again.
    for (int32_t i = 0; i < 7; ++i)
        mallick->CheckHits(kDt);
    // Seven quiet frames, about 0.23 s, have let the cool-down run out, so the same drop to 3 now
    // counts.
    skeleton->health = 3;
    mallick->CheckHits(kDt);
    EXPECT_EQ(mallick->hitsLeft, 3);
    EXPECT_EQ(skeleton->health, 3);
    // Three drops in health were made, but the one inside the cool-down isn't recorded.
    EXPECT_EQ(BossMallick_Record.hits, 2);
    // Spent hits stay spent: a skeleton at 0 hearts with none left.
    mallick->hitsLeft = 0;
    // With no cool-down running, the correction below must come from the spent hits: the health of
    // 2 is pulled down to 0, never hitsLeft up to 2.
    mallick->hitCooldown = 0.0f;
    skeleton->health = 2;
    mallick->CheckHits(kDt);
    EXPECT_EQ(mallick->hitsLeft, 0);
    EXPECT_EQ(skeleton->health, 0);
}

// The distance between player and tornado decides: near the centre (0.9) or far out (2.5) it
// powers up, and in the ring between (1.1 and 2.3) it powers down. The cases sit close to both
// edges of that ring.
TEST_F(BossMallickTest, AfterTheWaitTheRingAroundTheTornadoChoosesTheNextState) {
    mallick->bossCharacter = body;
    mallick->target1 = player;
    struct Case {
        float distance;
        int32_t state;
    };
    const Case cases[] = {{0.9f, kMallickPowerUp},
                          {1.1f, kMallickPowerDown},
                          {2.3f, kMallickPowerDown},
                          {2.5f, kMallickPowerUp}};
    for (const Case& c : cases) {
        mallick->state = mallick->prevState = kMallickChase;
        // No duration left and 3 s already spent in the state: the wait is over, so the very next
        // update has to choose.
        mallick->stateDuration = 0.0f;
        mallick->stateTime = 3.0f;
        mallick->tornadoPos = {0.0f, 0.0f, 0.0f, 1.0f};
        player->pos = {c.distance, 0.0f, 0.0f};
        mallick->UpdateTornado(kDt);
        EXPECT_EQ(mallick->state, c.state) << c.distance;
        // A change of state takes two updates: the first only sets the new state, and the second
        // sees that it differs from prevState and starts the animation.
        mallick->UpdateTornado(kDt);  // the entry actions
        EXPECT_EQ(mallick->anim, c.state == kMallickPowerUp ? 252 : 253) << c.distance;
    }
}

TEST_F(BossMallickTest, TheTornadoDriftsTowardThePlayerAndHomeWhileThePlayerIsAPuppet) {
    // Home lies at negative x and the player at positive x, so the sign of the tornado's x tells
    // which of them it follows. The boss keeps a pointer to this local, which has to live as long
    // as the updates run.
    const QoVec home = {-4.0f, 0.0f, 0.0f};
    mallick->spawnLoc = &home;
    mallick->bossCharacter = body;
    mallick->target1 = player;
    for (const bool puppet : {false, true}) {
        mallick->state = mallick->prevState = kMallickChase;
        mallick->stateTime = 0.0f;
        mallick->tornadoPos = {0.0f, 0.0f, 0.0f, 1.0f};
        // Position and velocity are cleared for each round, so the drift of the first doesn't
        // carry into the second.
        mallick->tornadoVel = {0.0f, 0.0f, 0.0f, 1.0f};
        player->ctx.contextId = puppet ? CharContextId_Puppet : -1;
        for (int32_t i = 0; i < 60; ++i)
            mallick->UpdateTornado(kDt);
        const float speed = std::hypot(mallick->tornadoVel.x, mallick->tornadoVel.z);
        // Velocity is in units per frame, so even 60 frames at the cap move the tornado by no more
        // than 0.24.
        EXPECT_NEAR(speed, 0.004f, 1e-6f) << puppet;  // capped a frame
        if (puppet)
            EXPECT_LT(mallick->tornadoPos.x, 0.0f);
        else
            EXPECT_GT(mallick->tornadoPos.x, 0.0f);
        // The boss's body rides along: its x has to equal the tornado's after every update.
        EXPECT_FLOAT_EQ(body->pos.x, mallick->tornadoPos.x) << puppet;
    }
}

// The message value drives the bridge at 0.125 a second, or 1/240 a frame. From 1.1 the missing
// 0.15 takes 36 frames, then the value stays at 1.25. A value below 1 hasn't been triggered and
// doesn't move, nor does any value without the bridge in the scene.
TEST_F(BossMallickTest, PulledRunsTheBridgeFromOneUpToOneAndAQuarterAndStops) {
    std::vector<QoSceneInstance> instances(1);
    std::vector<QoSceneSpecialEntry> entries = {{nullptr, "bridge", &instances[0]}};
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    scene.specials = entries.data();
    scene.specialCount = int32_t(entries.size());
    scene.instanceInfo = &info;
    ZUBOMessage pulled;
    mallick->pulledMsg = &pulled;
    struct Case {
        float start;
        bool bridge;
        float after;  // after 60 frames of 1/30 s
    };
    const Case cases[] = {
        {1.0f, true, 1.25f},  {1.1f, true, 1.25f}, {0.5f, true, 0.5f},
        {1.25f, true, 1.25f}, {1.0f, false, 1.0f},
    };
    for (const Case& c : cases) {
        BossAttack_SceneOverride = c.bridge ? &scene : nullptr;
        pulled.value = c.start;
        float last = c.start;
        for (int32_t i = 0; i < 60; ++i) {
            mallick->StepBridge();
            // The value may pause but never fall back, not even around the end stop.
            EXPECT_GE(pulled.value, last);
            last = pulled.value;
        }
        EXPECT_FLOAT_EQ(pulled.value, c.after) << c.start << " " << c.bridge;
    }
    // It takes two seconds from 1.0: half way after one.
    BossAttack_SceneOverride = &scene;
    pulled.value = 1.0f;
    for (int32_t i = 0; i < 30; ++i)
        mallick->StepBridge();
    EXPECT_NEAR(pulled.value, 1.125f, 1e-4f);
    // The override points at a local scene, so it is cleared before that scene goes away.
    BossAttack_SceneOverride = nullptr;
}

TEST_F(BossMallickTest, TheWhirlwindLeavesTheSkeletonAndRocksThatRideTheBoss) {
    Vortex* v = manager->AddVortex(0.1f, 0.35f, 27307);  // catches within 0.7
    ASSERT_NE(v, nullptr);
    v->on = 1;
    v->position = {0.0f, 0.0f, 0.0f, 1.0f};
    player->pos = {0.3f, 0.0f, 0.0f};
    // The skeleton stands closer to the centre than the player, so only its entry in the spared
    // list can keep it from being caught.
    skeleton->pos = {0.0f, 0.0f, 0.2f};
    v->spared[0] = skeleton;
    manager->StepAttacks(kDt);  // the position becomes the catch centre
    // The catch centre is set during the first step, so it takes this second one to catch anybody.
    manager->StepAttacks(kDt);
    EXPECT_NE(v->FindDebris(player), nullptr);
    EXPECT_EQ(v->FindDebris(skeleton), nullptr);
    manager->RemoveAttack(v);
}

TEST_F(BossMallickTest, TheChestsComeBackOnceASecondAfterAllFiveAreBlownUp) {
    struct Case {
        int32_t blown;     // of the five
        uint8_t hearts;    // the skeleton's
        int32_t revealed;  // after two seconds
    };
    // Both conditions are needed: one chest still whole, or a skeleton without hearts, and nothing
    // is revealed.
    const Case cases[] = {{5, 3, 3}, {4, 3, 0}, {5, 0, 0}};
    for (const Case& c : cases) {
        BlowUp chests[5];
        for (int32_t i = 0; i < 5; ++i) {
            chests[i].state = i < c.blown ? kBlowUpStateBlown : 0;
            // All five are hidden, even the one that isn't blown up, so a chest shown later can
            // only have been revealed by UpdateChests.
            chests[i].flags &= ~uint32_t(kGizmoVisible);  // blown up: hidden
            mallick->chests[i] = &chests[i];
        }
        mallick->skeleton = skeleton;
        skeleton->health = c.hearts;
        mallick->revealCount = 0;
        mallick->revealTimer = 0.0f;
        for (int32_t f = 0; f < 29; ++f)
            mallick->UpdateChests(kDt);
        // 29 frames are about 0.97 s, just short of the first second; the 31 that follow bring the
        // total to 2 s.
        EXPECT_EQ(mallick->revealCount, 0);  // not within the first second
        for (int32_t f = 0; f < 31; ++f)
            mallick->UpdateChests(kDt);
        EXPECT_EQ(mallick->revealCount, c.revealed) << c.blown << " " << int(c.hearts);
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(chests[i].IsShown(), i < c.revealed) << i;
        // The chests are locals of this round, so the boss must not keep pointers to them.
        for (GizmoBase*& g : mallick->chests)
            g = nullptr;
    }
}

TEST(BossMallickSoundsTest, VintaroStoryRegistersTheTornadoSounds) {
    LevelSfxResetForTests();
    BossMallick_RegisterLevelSounds(nullptr);
    std::vector<std::string> names;
    for (int32_t i = 0; i < LevelSfx_Record.registeredCount; ++i)
        names.emplace_back(LevelSfx_Record.registered[i]);
    const std::vector<std::string> want = {"Tornado_lo_LP", "Tornado_LP_hi",   "Tornado_LP",
                                           "QuennaPowerUp", "QuennaPowerDown", "QuennaBreath",
                                           "QuennaPain"};
    // Compares the order of registration too, not just the set of names.
    EXPECT_EQ(names, want);
    LevelSfxResetForTests();
    int32_t rows = 0;
    // The table ends at a row with neither a level name nor a variable. Rows with only a variable
    // are passed over by the null check, which has to come before strcmp.
    for (const LevelCallbackRow* row = LevelLogic_Table(2); row->levelName || row->variable; ++row)
        if (row->levelName && std::strcmp(row->levelName, "VintaroStory") == 0) {
            ++rows;
            EXPECT_EQ(row->callbacks[kLevelCallbackInit], &BossMallick_RegisterLevelSounds);
        }
    // Exactly one row may name the level: none would leave the sounds unregistered, and the count
    // also catches a duplicate.
    EXPECT_EQ(rows, 1);
}

}  // namespace
