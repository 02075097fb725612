// The ant boss on a small fixture: the giant and the companion are plain
// records found by name, the giant's skeleton is a table of joint names
// (some of the body's joints missing), the ground swarm and the skin are the
// swarm operations' least forms in a critter pit of the test's own, and the
// five holes are plugs of the test's own. The framework's timers run with
// the test's frame time.
#include "game/bosses/BossAntman.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "game/ai/AIGameHooks.h"
#include "game/bosses/BigBossManager.h"
#include "game/bosses/BossJoints.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/namedchars.h"
#include "game/creatures/SwarmOps.h"
#include "game/creatures/crittersystem.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/MessageBoard.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr float kAntDt = 1.0f / 30.0f;

// The giant's joints; "Spine1" and "RightUpLeg" are missing, so two of the
// body's nine pairs cannot be laid.
const char* const kAntJointNames[] = {
    "Hips",         "Spine",         "Neck",
    "Head",         "RightShoulder", "RightArm",
    "RightArmRoll", "RightForeArm",  "RightForeArmRoll",
    "RightHand",    "RightWeapon",   "LeftShoulder",
    "LeftArm",
};
constexpr int32_t kAntJointCount = int32_t(sizeof kAntJointNames / sizeof kAntJointNames[0]);

// Handing back the character itself gives a model pointer that is not null and differs from one
// character to the next.
const void* AntTestModel(GameObject* ch) { return ch; }
// The pose lives in the boss, entry 1 for its shark and entry 0 for any other character. Just the
// joint count is filled in; the rest stays as the boss has it.
const QoAnimPose* AntTestPose(BossAntman* boss, GameObject* ch) {
    QoAnimPose& p = boss->poses[ch == boss->shark ? 1 : 0];
    p.jointCount = kAntJointCount;
    return &p;
}
// The index in the name table is the joint number, and -1 reports a joint that the skeleton lacks.
// The skin test depends on that answer to see pairs dropped.
int32_t AntTestJoint(GameObject*, const char* name) {
    for (int32_t j = 0; j < kAntJointCount; ++j)
        if (QoStrICmp(kAntJointNames[j], name) == 0)
            return j;
    return -1;
}

// SetUp builds outwards in: pools, world and messages, then characters, swarm and plugs, and the
// boss last. TearDown takes the boss away first, since it holds plain pointers to much of the
// rest.
struct BossAntmanTest : ::testing::Test {
    void SetUp() override {
        // The framework first: it points the framework pool at its own.
        framework = std::make_unique<GameFramework>();
        framework->frameState.scaledFrameTime = kAntDt;
        g_frameworkPool = &arena.pool;
        Game_Pool = &arena.pool;
        // Both clocks get the same step as the framework's own, so timers driven by any of the
        // three advance together.
        GameFrameTime = BossFrameTime = kAntDt;
        savedWorld = WorldInfo_Current;
        WorldInfo_Current = &world;
        savedMessages = Game_MessageSys;
        // The pool for list nodes is set before the message system is made, so that its nodes come
        // from the arena too and are covered by the check in TearDown.
        ZUBOMessageSys::List::SetNodePool(&arena.pool);
        messages = std::make_unique<ZUBOMessageSys>();
        Game_MessageSys = messages.get();
        world.aiSys = &ai;
        BossJoints_Init();
        BossAntmanResetForTests();
        SwarmOpsResetForTests();
        Players_ClearSlots();
        chars.reset(new GameObject[3]());
        // The records start zeroed, and a zero matrix would collapse every point it transforms.
        // Ones on the diagonal make each world matrix the identity.
        for (int32_t i = 0; i < 3; ++i)
            chars[size_t(i)].world.m[0][0] = chars[size_t(i)].world.m[1][1] =
                chars[size_t(i)].world.m[2][2] = chars[size_t(i)].world.m[3][3] = 1.0f;
        giant = &chars[0];
        TestNamedChars::Install();
        TestNamedChars::rows[0] = {kAntmanGiantName, giant};
        BossAntman_CharOps = {AntTestModel, AntTestPose, AntTestJoint};
        ASSERT_TRUE(SwarmGround_Setup(groundGrid.get(), -16.0f, -16.0f, 1.0f, 32, 32, 0.0f, 7));
        Swarm_Setup(groundSwarm.get(), kAntmanGroundName, nullptr, groundGrid.get());
        kind->id = 3;
        pit.swarms = groundSwarm.get();
        pit.swarmCount = 1;
        pit.critterKind = kind.get();
        world.critterPit = &pit;
        savedPlugKind = GizKind_Plug;
        // The plugs below carry this same number as their kindIndex; the two have to agree for
        // them to be of the plug kind.
        GizKind_Plug = 9;
        for (auto& p : plugs) {
            p = std::make_unique<GizmoPlug>();
            p->kindIndex = 9;
            p->options = kPlugKeepsItem;
        }
        manager = std::make_unique<BigBossManager>();
        // The constructor already works on the current world: the first test finds antBossFlag set
        // before any update. World, message system and character operations must therefore be in
        // place by now.
        boss.reset(new BossAntman(manager.get()));
        // The boss borrows these pointers and the fixture keeps the ownership, so the plugs have
        // to outlive the boss.
        for (int32_t i = 0; i < kAntHoles; ++i)
            boss->holePlugs[i] = plugs[size_t(i)].get();
    }
    void TearDown() override {
        // The boss was built with the manager's raw pointer and must go before it.
        boss.reset();
        manager.reset();
        for (auto& p : plugs)
            p.reset();
        GizKind_Plug = savedPlugKind;
        chars.reset();
        Players_ClearSlots();
        AIGameHooksResetForTests();
        BossAntmanCharOpsReset();
        SwarmOpsResetForTests();
        BossAntmanResetForTests();
        framework.reset();
        WorldInfo_Current = savedWorld;
        Game_MessageSys = savedMessages;
        messages.reset();
        ZUBOMessageSys::List::SetNodePool(nullptr);
        // By now everything that took arena memory has been released: boss, framework and
        // messages. The check would report a leak if it came any earlier. The two pool globals are
        // cleared after it because the arena dies with the fixture.
        EXPECT_TRUE(arena.AllReturned());
        g_frameworkPool = nullptr;
        Game_Pool = nullptr;
    }
    // One frame is Update followed by LateUpdate. The second half matters: it is where a flinch
    // raised by the first is taken up.
    void Update(int32_t frames = 1) {
        for (int32_t i = 0; i < frames; ++i) {
            boss->Update(nullptr);
            boss->LateUpdate(false);
        }
    }
    // Jumps straight to the phase on the next update.
    void GoTo(int32_t phase) {
        // The request is carried out by the next update, so one whole frame of the new phase has
        // run when this returns. A failed assertion leaves just this helper, and the calling test
        // goes on.
        boss->nextPhase = phase;
        Update();
        ASSERT_EQ(boss->phase, phase);
    }
    void Plug(int32_t hole, bool on) { plugs[size_t(hole)]->pluggedMask = on ? 1 : 0; }
    // Ants are added to those already on the skin, so a test that needs an exact count has to
    // clear it first. The skin must exist, which takes at least one update.
    void FillSkin(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            SwarmSkinSpawn s{0, 0.5f, 0.5f, 0};
            ASSERT_TRUE(Swarm_AddSkinAnt(boss->skin, &s));
        }
    }

    // Declared first and so destroyed last, after the members that may hold memory from it.
    TestArenaPool arena{"ant boss tests", 1 << 20};
    std::unique_ptr<GameFramework> framework;
    WorldInfo world{};
    WorldInfo* savedWorld = nullptr;
    AISys ai;
    std::unique_ptr<ZUBOMessageSys> messages;
    ZUBOMessageSys* savedMessages = nullptr;
    std::unique_ptr<GameObject[]> chars;
    GameObject* giant = nullptr;
    std::unique_ptr<SwarmGround> groundGrid = std::make_unique<SwarmGround>();
    std::unique_ptr<Swarm> groundSwarm = std::make_unique<Swarm>();
    std::unique_ptr<CritterKind> kind = std::make_unique<CritterKind>();
    CritterPit pit{};
    std::unique_ptr<GizmoPlug> plugs[kAntHoles];
    int32_t savedPlugKind = -1;
    std::unique_ptr<BigBossManager> manager;
    std::unique_ptr<BossAntman> boss;
};

TEST_F(BossAntmanTest, TheFirstUpdateAppliesPhaseZeroAndTheRiderMessageEndsIt) {
    EXPECT_EQ(boss->phase, -1);
    EXPECT_EQ(world.antBossFlag, 1);
    Update();
    EXPECT_EQ(boss->phase, 0);
    EXPECT_TRUE(boss->fight.waitForRiderMessage);
    EXPECT_EQ(boss->fight.maxItems, 4);
    ASSERT_NE(boss->riderBeatenMsg, nullptr);
    EXPECT_EQ(boss->riderBeatenMsg->value, 0.0f);
    // Time alone must not end phase 0; ten more frames with the message at 0 change nothing.
    Update(10);
    EXPECT_EQ(boss->phase, 0);
    // The message need not reach 1: a half is enough to end the wait.
    boss->riderBeatenMsg->value = 0.5f;
    Update();
    EXPECT_EQ(boss->phase, 1);
    EXPECT_EQ(boss->riderBeatenMsg->value, 1.0f);  // no wait in phase 1
    EXPECT_TRUE(boss->fight.antFightActive);
    EXPECT_EQ(boss->arm.stage, 1);
    EXPECT_EQ(boss->fight.riderState, 1);
    EXPECT_EQ(BossAntman_Record.lastPhase, 1);
}

// Phases 1, 3 and 5 are the fights, with 2, 3 and 5 holes and doubled feed rates; 0, 2 and 4 wait
// for the rider's message, and 7 is the end. Phase 6 has a test of its own. One boss goes through
// all the rows, so each phase must also undo the one before: after phase 3 the grenade and the
// three holes have to be off again in phase 4.
TEST_F(BossAntmanTest, EachPhaseSwitchesItsMechanisms) {
    const struct {
        int32_t phase;
        uint8_t active, wait, holes;
        float full, empty;
        int32_t items;
        uint8_t slam, grenade, dive, byAnts;
    } cases[] = {
        {0, 0, 1, 0, 3.0f, 6.0f, 4, 0, 0, 0, 0}, {1, 1, 0, 2, 6.0f, 12.0f, 4, 1, 0, 0, 0},
        {2, 0, 1, 0, 3.0f, 6.0f, 0, 0, 0, 0, 0}, {3, 1, 0, 3, 6.0f, 12.0f, 5, 1, 1, 0, 1},
        {4, 0, 1, 0, 3.0f, 6.0f, 0, 0, 0, 0, 0}, {5, 1, 0, 5, 6.0f, 12.0f, 5, 1, 1, 1, 1},
        {7, 0, 0, 0, 3.0f, 6.0f, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        GoTo(c.phase);
        const AntFightState& f = boss->fight;
        EXPECT_EQ(f.antFightActive, c.active) << c.phase;
        EXPECT_EQ(f.waitForRiderMessage, c.wait) << c.phase;
        int32_t holes = 0;
        // The flags are 0 or 1, so their sum is the number of holes in use.
        for (uint8_t h : f.holeEnabled)
            holes += h;
        EXPECT_EQ(holes, c.holes) << c.phase;
        EXPECT_EQ(f.feedRateFull, c.full) << c.phase;
        EXPECT_EQ(f.feedRateEmpty, c.empty) << c.phase;
        EXPECT_EQ(f.maxItems, c.items) << c.phase;
        EXPECT_EQ(f.slamEnabled, c.slam) << c.phase;
        EXPECT_EQ(f.grenadeEnabled, c.grenade) << c.phase;
        EXPECT_EQ(f.diveEnabled, c.dive) << c.phase;
        EXPECT_EQ(f.itemsByAnts, c.byAnts) << c.phase;
        EXPECT_EQ(f.killDelay, c.active ? 0.01f : 0.0f) << c.phase;
        EXPECT_EQ(f.finalPhase, c.phase == 7) << c.phase;
    }
}

TEST_F(BossAntmanTest, PhaseSixLastsFiveSecondsWithAntsAndOneAndAHalfWithout) {
    const struct {
        bool ants;
        float seconds;
    } cases[] = {{true, 5.0f}, {false, 1.5f}};
    for (const auto& c : cases) {
        GoTo(6);
        boss->skinActive = c.ants;
        int32_t frames = 0;
        // The frame limit, over 33 seconds of game time, turns a phase that never ends into a
        // failed check instead of a hang.
        while (boss->phase == 6 && frames < 1000) {
            boss->skinActive = c.ants;  // no skin in this fixture's phase 6
            // Stepping the phase by itself leaves out the rest of the update, so the flag set just
            // above is what the step sees.
            boss->StepPhase();
            ++frames;
        }
        EXPECT_EQ(boss->phase, 7) << c.ants;
        EXPECT_NEAR(float(frames) * kAntDt, c.seconds, 2.0f * kAntDt) << c.ants;
    }
    // Phase 7 never ends.
    Update(600);
    EXPECT_EQ(boss->phase, 7);
    EXPECT_EQ(boss->jungleCompleteMsg->value, 1.0f);
}

// Until the locator exists the spawn point stays at the origin with w = 1. The search is not given
// up after a failure: the update following the locator's arrival finds it and copies its position.
TEST_F(BossAntmanTest, TheSpawnPositionWaitsForItsLocator) {
    Update();
    EXPECT_EQ(boss->spawnLocator, nullptr);
    EXPECT_EQ(boss->spawnPos.x, 0.0f);
    EXPECT_EQ(boss->spawnPos.w, 1.0f);
    AILOCATOR locator{};
    AIRecordName_Set(locator.fixedName, kAntmanSpawnName);
    locator.position = {3.0f, 0.5f, -2.0f};
    ai.locators = &locator;
    ai.locatorCount = 1;
    Update();
    EXPECT_EQ(boss->spawnLocator, &locator);
    EXPECT_EQ(boss->spawnPos.x, 3.0f);
    EXPECT_EQ(boss->spawnPos.z, -2.0f);
    // The locator is a local of this test, so the AI system must let go of it before it
    // disappears.
    ai.locators = nullptr;
    ai.locatorCount = 0;
}

TEST_F(BossAntmanTest, TheSkinLeavesOutPairsAndGroupEntriesWithAMissingJoint) {
    Update();
    ASSERT_NE(boss->skin, nullptr);
    // Pairs are stored flat, two joint numbers each, so this is the first entry of the eighth
    // pair. The -1 ends the list: the pairs that could be laid are packed to the front with no gap
    // for those left out.
    EXPECT_EQ(boss->giantPairs[2 * 7], -1);  // seven of the nine pairs laid
    const SwarmSkinLayout& l = boss->skin->skin->layouts[boss->skinLayout[0]];
    EXPECT_EQ(l.segmentCount, 7);
    for (int32_t s = 0; s < l.segmentCount; ++s) {
        EXPECT_GE(l.joints[s], 0);
        EXPECT_GE(l.ends[s], 0);
    }
    // The left arm lacks five of its joints, the right arm none.
    EXPECT_EQ(boss->leftArmJointCount, 2);
    EXPECT_EQ(boss->rightArmJointCount, 7);
    EXPECT_EQ(boss->headJointCount, 2);
    // The test adds no ants, yet the arm with missing joints answers 1000 and is marked as filled.
    EXPECT_EQ(boss->CountLeftArm(), 1000);
    EXPECT_TRUE(boss->leftFilled);
}

TEST_F(BossAntmanTest, FeedingTurnsTheAbsorbedGroundAntsIntoAntsToAdd) {
    GoTo(1);
    ASSERT_NE(boss->skin, nullptr);
    // While nothing is laid, the whole amount stays in bugsToAdd, where the cases can read it.
    boss->fight.riderState = 1;  // no ants are laid until the rider is up
    const struct {
        int32_t stage;
        int32_t absorbed;
        float bugs;
    } cases[] = {
        // An empty body: 12 x 3 x 0.5 x 0.5 (switch C on) per ant.
        {1, 10, 90.0f},
        {26, 10, 0.0f},    // the collapse stages absorb nothing
        {1, 100, 512.0f},  // capped while the giant holds the skin
        {22, 100, 900.0f},
    };
    // The skin is empty, so the empty-body rate of 12 applies and each absorbed ant is worth 9.
    // Ten give 90; a hundred give 900, cut to 512 at stage 1 but left whole at stage 22. The
    // absorbed count returns to 0 even at stage 26, where it adds nothing, so those ants are not
    // saved for later.
    for (const auto& c : cases) {
        boss->bugsToAdd = 0.0f;
        boss->arm.stage = c.stage;
        groundSwarm->stateCounts[17] = c.absorbed;
        boss->FeedSkin();
        EXPECT_FLOAT_EQ(boss->bugsToAdd, c.bugs) << c.stage << " " << c.absorbed;
        EXPECT_EQ(groundSwarm->stateCounts[17], 0);
    }
    // With the rider up the ants are laid, one for each whole ant waiting.
    boss->arm.stage = 1;
    // One absorbed ant adds 9 to the waiting 0.5. Nine whole ants are laid and the half stays for
    // a later frame, so no fraction is lost to rounding. The fill is measured against 768 ants.
    boss->bugsToAdd = 0.5f;
    boss->fight.riderState = 4;
    groundSwarm->stateCounts[17] = 1;
    boss->FeedSkin();
    EXPECT_EQ(boss->skin->skin->count, 9);
    EXPECT_FLOAT_EQ(boss->bugsToAdd, 0.5f);
    EXPECT_FLOAT_EQ(boss->fillScale, 9.0f / 768.0f);
}

TEST_F(BossAntmanTest, TheSkinShedsBetween450And768Ants) {
    GoTo(1);
    ASSERT_NE(boss->skin, nullptr);
    const struct {
        int32_t count, stage;
        // Shedding rises in a straight line from 0 at 450 ants to 0.1 at 768 and is held there. At
        // 609 it is (609 - 450) / (768 - 450) = 0.5 of the way, giving 0.05. Stage 22 turns it off
        // whatever the count.
        float shedding;
    } cases[] = {{450, 1, 0.0f}, {609, 1, 0.05f}, {768, 1, 0.1f}, {900, 1, 0.1f}, {900, 22, 0.0f}};
    for (const auto& c : cases) {
        Swarm_ClearSkin(boss->skin);
        FillSkin(c.count);
        boss->arm.stage = c.stage;
        boss->FeedSkin();
        EXPECT_NEAR(boss->skin->shedding, c.shedding, 1e-6f) << c.count << " " << c.stage;
    }
}

TEST_F(BossAntmanTest, AShakenPlugCountsHalfOpenAndKeepsTheKillTimerRunning) {
    GoTo(1);
    FillSkin(20);
    Plug(0, true);
    Plug(1, true);
    // An item sits on the first plug with a value of 0.5, while the second plug is left alone;
    // that is the sole difference between the two holes.
    boss->items[0] = {plugs[0].get(), 7, plugs[0].get(), 0.5f};
    Update();
    // A hole's state is 0 when plugged, 1 when its plug is shaken and 2 when open. State 1 does
    // not count as open for anyHoleOpen, so shaking a plug does not stop the closed time.
    EXPECT_EQ(boss->holeState[0], 1);
    EXPECT_EQ(boss->holeState[1], 0);
    EXPECT_FALSE(boss->anyHoleOpen);
    EXPECT_NE(boss->holeEmitters[0], 0u);  // a half-open hole keeps its emitter
    EXPECT_EQ(boss->holeEmitters[1], 0u);
    EXPECT_GT(boss->holesClosedTime, 0.0f);
}

TEST_F(BossAntmanTest, PluggingTheLastOpenHoleFlinchesThenCollapses) {
    GoTo(1);
    FillSkin(20);
    Plug(0, true);
    Update();
    EXPECT_EQ(boss->holeState[1], 2);
    EXPECT_TRUE(boss->anyHoleOpen);
    EXPECT_FALSE(boss->fight.killRequested);
    Plug(1, true);
    // The frame is split in two here because the flinch lasts only from Update to LateUpdate; the
    // fixture's helper would run past it.
    boss->Update(nullptr);
    EXPECT_TRUE(boss->arm.flinch);
    EXPECT_FALSE(boss->anyHoleOpen);
    EXPECT_FALSE(boss->fight.killRequested);  // closed for less than a frame before
    boss->LateUpdate(false);
    EXPECT_FALSE(boss->arm.flinch);  // the roar took it
    // The frame before has left about 0.033 seconds of closed time, more than the 0.01 of
    // killDelay in the fights, so the kill is now asked for.
    Update();
    EXPECT_TRUE(boss->fight.killRequested);
    EXPECT_EQ(BossAntman_Record.collapses, 1);
}

TEST_F(BossAntmanTest, ThePhaseChangeBurstsThePluggedHolesItUses) {
    Update();
    // All five holes are plugged although phase 1 uses two, so the check on the third shows that
    // unused holes are left alone.
    for (int32_t i = 0; i < kAntHoles; ++i)
        Plug(i, true);
    GoTo(1);
    EXPECT_GT(boss->fight.holeBurstTime[0], 0.0f);
    EXPECT_GT(boss->fight.holeBurstTime[1], 0.0f);
    EXPECT_EQ(boss->fight.holeBurstTime[2], 0.0f);  // not used in phase 1
    EXPECT_EQ(boss->fight.holeBurstDelay[0], 0.0f);
    // The smallest delay less one frame is 0.5 - 0.033, about 0.467, so the bound holds whatever
    // delay was drawn.
    EXPECT_GT(boss->fight.holeBurstDelay[1], 0.45f);  // 0.5 to 0.75, one frame gone
}

TEST_F(BossAntmanTest, TheScriptsJumpAndLandAnims) {
    GameObject* c = &chars[2];
    // A -1 leaves its override as it was, here the 0 of a zeroed record. The first animation also
    // becomes the current jumpAnim. The character is handed back, and null gives null.
    EXPECT_EQ(BossAntman_SetJumpAnims(c, 862, -1, 863), c);
    EXPECT_EQ(c->jumpAnimOverrides[0], 862);
    EXPECT_EQ(c->jumpAnimOverrides[1], 0);
    EXPECT_EQ(c->jumpAnimOverrides[2], 863);
    EXPECT_EQ(c->jumpAnimOverrideMode, 2);
    EXPECT_EQ(c->jumpAnim, 862);
    EXPECT_EQ(BossAntman_SetJumpAnims(nullptr, 1, 2, 3), nullptr);
    // Here too -1 changes nothing; a real animation sets both the entry and its kind.
    BossAntman_SetLandAnim(c, -1);
    EXPECT_EQ(c->animOverrideKind[3], 0);
    BossAntman_SetLandAnim(c, 864);
    EXPECT_EQ(c->animOverrideKind[3], 2);
    EXPECT_EQ(c->animOverride[3], 864);
}

TEST_F(BossAntmanTest, AntRingShakePushesTheAntOutOfTheBand) {
    GoTo(1);
    // The band: x -1 to 1, z strictly between 10 and 13, k 0.5.
    const struct {
        float x, z;
        float wantX;
    } cases[] = {
        {0.1f, 12.0f, 1.0f},   // min((12 - 10) x 0.5, 1) = 1 from the middle 0
        {0.0f, 11.0f, -0.5f},  // on the middle: to the lower side
        {-0.9f, 12.0f, -1.0f}, {0.8f, 11.0f, 0.8f},  // already farther out
        {0.5f, 13.0f, 0.5f},                         // outside the band's z
        {1.5f, 11.0f, 1.5f},                         // outside its x
    };
    // The push grows with z: at z = 11 it is 0.5, at z = 12 it is 1. So -0.9 at z = 12 goes to -1,
    // while 0.8 at z = 11 stays, because 0.5 would bring it closer to the middle.
    for (const auto& c : cases) {
        // Emptying the ring first leaves the new ant as its one member, so the read below cannot
        // return an ant from the case before.
        AntRing_Release(&boss->riderRing);
        const QoVec at = {c.x, 0.0f, c.z};
        AntRing_AddMember(&boss->riderRing, &at, 0, 0, 0);
        AntRing_Shake(&boss->riderRing, -1.0f, 1.0f, 10.0f, 13.0f, 0.5f);
        QoVec now{};
        ASSERT_TRUE(AntRing_GetMember(&boss->riderRing, &now, nullptr));
        EXPECT_FLOAT_EQ(now.x, c.wantX) << c.x << " " << c.z;
    }
    AntRing_Release(&boss->riderRing);
}

TEST_F(BossAntmanTest, TheDestructorPutsTheDefinitionScalesBack) {
    float scale = 1.5f;
    boss->antmanDef = &scale;
    boss->antmanDefScale = 2.0f;
    // The scale is a local variable, so the boss has to go while it is still in scope. The reset
    // in TearDown then finds an empty pointer and does nothing.
    boss.reset();
    EXPECT_EQ(scale, 2.0f);
}

}  // namespace
