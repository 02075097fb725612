// The boss manager: its update pass (phases, wobble tables, the boss frame
// time), its events, the attack list's walk, the factory and the head
// tracking's frame count. Bosses and attacks are the test's own.
#include "game/bosses/BigBossManager.h"

#include "davade/pc/qoreport.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/bosses/BigBoss.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using BigBossManagerTestLog = std::vector<std::string>;

// An attack of the test: linked through its base, logged.
struct BigBossManagerTestAttack : CSListLinkBase {
    int32_t type = -1;
    // Far above what any test steps, so an attack finishes only where a test lowers this.
    int32_t finishAfter = 1000;  // steps
    int32_t steps = 0;
    float lastDt = -1.0f;
    bool destroyed = false;
    BigBossManagerTestLog* log = nullptr;
    BigBossManager* manager = nullptr;
    BigBossManagerTestAttack* spawn = nullptr;  // appended on its first step
};

// The test attack is not a BossAttack; the cast pointer serves as a handle and must not be used to
// call a BossAttack member. The manager reaches these objects through the table of operations
// below, which casts back first.
BigBossManagerTestAttack* BigBossManagerTest_of(BossAttack* a) {
    return reinterpret_cast<BigBossManagerTestAttack*>(a);
}
BossAttack* BigBossManagerTest_attack(BigBossManagerTestAttack* a) {
    return reinterpret_cast<BossAttack*>(a);
}

constexpr BossAttackListOps kBigBossManagerTestOps = {
    [](CSListLinkBase* link) {
        return BigBossManagerTest_attack(static_cast<BigBossManagerTestAttack*>(link));
    },
    [](BossAttack* a) { return static_cast<CSListLinkBase*>(BigBossManagerTest_of(a)); },
    [](BossAttack* a, float dt) {
        BigBossManagerTestAttack* t = BigBossManagerTest_of(a);
        ++t->steps;
        t->lastDt = dt;
        // Appends on the first step only, so the same node is not linked twice. The base class's
        // InsertAfter is named because the typed one would want a BossAttack.
        if (t->spawn && t->steps == 1)
            t->manager->attacks.CSListHeaderBase::InsertAfter(t->spawn, nullptr);
    },
    [](BossAttack* a) {
        BigBossManagerTestAttack* t = BigBossManagerTest_of(a);
        t->log->push_back("attack " + std::to_string(t->type));
    },
    [](BossAttack* a) { return BigBossManagerTest_of(a)->type; },
    [](BossAttack* a) {
        return BigBossManagerTest_of(a)->steps >= BigBossManagerTest_of(a)->finishAfter;
    },
    [](BossAttack* a) { BigBossManagerTest_of(a)->destroyed = true; },
};

class BigBossManagerTestBoss : public BigBoss {
public:
    using BigBoss::BigBoss;
    // Counted in a static, since the object is gone by the time a test asks. SetUp has to zero it
    // for each test.
    ~BigBossManagerTestBoss() override { ++deletions; }
    void Update(ThingUpdateData* frame) override {
        // The base runs first; the frame time recorded is the one in force during the boss's own
        // update.
        BigBoss::Update(frame);
        frameTimes.push_back(BossFrameTime);
    }
    void Reset() override { ++resets; }
    void Draw() override { log->push_back("boss"); }
    void PostUpdate(bool paused) override { log->push_back(paused ? "post paused" : "post"); }
    void LateUpdate(bool paused) override { log->push_back(paused ? "late paused" : "late"); }
    int32_t GetLookJoint() override { return lookJoint; }

    static inline int32_t deletions = 0;
    static inline BigBossManagerTestLog* log = nullptr;
    std::vector<float> frameTimes;
    int32_t resets = 0;
    int32_t lookJoint = -1;
};

class BigBossManagerTest : public testing::Test {
protected:
    void SetUp() override {
        // Gives each test clean boss globals, a private memory pool for bosses and the attack
        // operations above. The pool must be in place before MakeBoss, whose `new` draws from it.
        BigBossManagerResetForTests();
        // The 16 spare bytes leave room should the carve move its start up to an alignment
        // boundary.
        region.resize(kPoolBytes + 16);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region.data());
        ASSERT_TRUE(pool.CarveRegion(&cursor, nullptr, kPoolBytes));
        pool.Init();
        Game_Pool = &pool;
        BossAttack_ListOps = kBigBossManagerTestOps;
        BigBossManagerTestBoss::deletions = 0;
        BigBossManagerTestBoss::log = &log;
        savedFrameTime = GameFrameTime;
        // The phase steps expected below are worked out for 60 frames a second.
        GameFrameTime = 1.0f / 60.0f;
    }
    void TearDown() override {
        // The boss goes while its pool is still installed. The attacks are only unlinked: the
        // vector owns them and, declared after the manager, is destroyed before it, which would
        // leave the list pointing at freed nodes.
        manager.DeleteBoss();
        manager.attacks.UnlinkAll();
        BigBossManagerResetForTests();
        Game_Pool = nullptr;
        GameFrameTime = savedFrameTime;
        g_gameFlow.freezeWord = 0;
    }
    BigBossManagerTestBoss* MakeBoss() {
        // Sets the manager's boss directly, without the factory. An earlier boss is not deleted by
        // this, so call it only while there is none.
        auto* boss = new BigBossManagerTestBoss(&manager);
        manager.boss = boss;
        return boss;
    }
    // Goes to the end of the list, so list order is the order of the calls. The node outlives its
    // removal, which lets a test read its flags afterwards.
    BigBossManagerTestAttack* Add(int32_t type) {
        attacks.push_back(std::make_unique<BigBossManagerTestAttack>());
        BigBossManagerTestAttack* a = attacks.back().get();
        a->type = type;
        a->log = &log;
        a->manager = &manager;
        manager.attacks.CSListHeaderBase::InsertAfter(a, nullptr);
        return a;
    }
    // Runs update phase 0, the one the manager takes part in.
    void Step(int32_t pause) {
        ThingUpdateData data = {};
        data.pause = pause;
        manager.Update(0, &data);
    }

    static constexpr uint32_t kPoolBytes = 1 << 16;
    std::vector<unsigned char> region;
    MemoryManager pool;
    BigBossManager manager;
    std::vector<std::unique_ptr<BigBossManagerTestAttack>> attacks;
    BigBossManagerTestLog log;
    float savedFrameTime = 0.0f;
};

TEST_F(BigBossManagerTest, TheUpdateAdvancesThePhasesAndRefillsTheTables) {
    BigBossManagerTestBoss* boss = MakeBoss();
    EXPECT_STREQ(manager.GetName(), "BigBossManager");
    EXPECT_TRUE(manager.UpdatesIn(0));
    EXPECT_FALSE(manager.UpdatesIn(1));
    Step(0);
    EXPECT_EQ(manager.updateCount, 1);
    EXPECT_EQ(manager.phaseFast, 1092);  // truncated: 65536 / 60
    // The medium phase takes a quarter of the fast step, 16384 / 60, and the slow one an eighth,
    // 8192 / 60 = 136.5, also truncated. At full rate that is one turn in about 1, 4 and 8
    // seconds.
    EXPECT_EQ(manager.phaseMedium, 273);
    EXPECT_EQ(manager.phaseSlow, 136);
    for (int32_t i = 0; i < 4; ++i) {
        // The four entries lie a quarter turn apart, starting three quarters ahead: entry 0 is at
        // 1092 + 0xC000 and entry 3 at 1092 itself. The cosine table is the same angle a quarter
        // turn later.
        const int32_t a = 1092 + 0xC000 - 0x4000 * i;
        EXPECT_EQ(manager.wobbleFast[i], QoSinAng(a)) << i;
        EXPECT_EQ(manager.wobbleFastCos[i], QoSinAng(a + 0x4000)) << i;
        EXPECT_EQ(manager.wobbleMedium[i], QoSinAng(273 + 0xC000 - 0x4000 * i)) << i;
        EXPECT_EQ(manager.wobbleSlow[i], QoSinAng(136 + 0xC000 - 0x4000 * i)) << i;
    }
    // Paused: the boss still updates, with a frame time of 0; the phases stay.
    Step(1);
    EXPECT_EQ(manager.phaseFast, 1092);
    ASSERT_EQ(boss->frameTimes.size(), 2u);
    EXPECT_EQ(boss->frameTimes[0], 1.0f / 60.0f);
    EXPECT_EQ(boss->frameTimes[1], 0.0f);
    // Other phases and a disabled manager do nothing.
    manager.Update(1, nullptr);
    manager.disabled = 1;
    Step(0);
    // Two counted updates, the running one and the paused one; the wrong phase and the disabled
    // manager add nothing.
    EXPECT_EQ(manager.updateCount, 2);
    EXPECT_EQ(boss->frameTimes.size(), 2u);
    // The accumulators wrap.
    manager.disabled = 0;
    manager.phaseFast = INT32_MAX;
    Step(0);
    // The sum is made in unsigned arithmetic, where overflow is defined, and converted back: the
    // phase becomes -2147482557 and goes on from there.
    EXPECT_EQ(manager.phaseFast, int32_t(uint32_t(INT32_MAX) + 1092u));
}

TEST_F(BigBossManagerTest, EventsClearOrResetTheLevelAndAlwaysAnswerOne) {
    MakeBoss();
    // Type 3 is the puppet wrapper that a reset removes. Types 0 and 4 are there to show that
    // other attacks outlive a reset but not the leaving of a level.
    BigBossManagerTestAttack* crack = Add(0);
    BigBossManagerTestAttack* puppet = Add(3);
    BigBossManagerTestAttack* group = Add(4);
    // Play starts again: the boss resets, only the puppet wrappers go.
    EXPECT_EQ(manager.OnEvent(0x400C, nullptr), 1);
    EXPECT_EQ(static_cast<BigBossManagerTestBoss*>(manager.boss)->resets, 1);
    EXPECT_TRUE(puppet->destroyed);
    EXPECT_FALSE(crack->destroyed || group->destroyed);
    EXPECT_EQ(manager.attacks.GetCount(), 2);
    // An event the manager has no use for still answers 1 and changes nothing.
    EXPECT_EQ(manager.OnEvent(0x1234, nullptr), 1);
    EXPECT_EQ(manager.attacks.GetCount(), 2);
    // Leaving a level disables and empties the manager; entering enables it.
    EXPECT_EQ(manager.OnEvent(0x4003, nullptr), 1);
    EXPECT_EQ(manager.disabled, 1);
    EXPECT_EQ(manager.boss, nullptr);
    EXPECT_EQ(BigBossManagerTestBoss::deletions, 1);
    // Still readable after removal, because the test's destroy operation just sets a flag.
    EXPECT_TRUE(crack->destroyed && group->destroyed);
    EXPECT_EQ(manager.attacks.GetCount(), 0);
    // A boss made while the manager is disabled shows that entering a level also clears out
    // whatever is there, besides enabling the manager.
    MakeBoss();
    EXPECT_EQ(manager.OnEvent(0x4002, nullptr), 1);
    EXPECT_EQ(manager.disabled, 0);
    EXPECT_EQ(manager.boss, nullptr);
    // Without a boss a reset only drops puppets.
    Add(3);
    manager.ResetLevel();
    EXPECT_EQ(manager.attacks.GetCount(), 0);
}

TEST_F(BigBossManagerTest, TheAttackWalkStepsDrawsAndDeletesFinishedAttacks) {
    MakeBoss();
    BigBossManagerTestAttack* first = Add(1);
    BigBossManagerTestAttack* last = Add(2);
    // Finished by its first step, so it is deleted in the very walk that steps it and the walk has
    // to carry on past it.
    first->finishAfter = 1;
    // Appended by the first attack's step: stepped in the same walk, since
    // the first was not the last.
    BigBossManagerTestAttack late;
    late.type = 5;
    late.log = &log;
    first->spawn = &late;
    // Paused: the boss's late update but no steps.
    Step(1);
    manager.LateUpdate(true);
    EXPECT_EQ(first->steps, 0);
    Step(0);
    manager.LateUpdate(false);
    EXPECT_EQ(first->steps, 1);
    EXPECT_TRUE(first->destroyed);
    EXPECT_EQ(last->steps, 1);
    EXPECT_EQ(last->lastDt, 1.0f / 60.0f);
    EXPECT_EQ(late.steps, 1);
    EXPECT_EQ(manager.attacks.GetCount(), 2);
    // Drawn in list order, then the boss; only in render phase 0.
    log.clear();
    manager.Render(0, nullptr);
    manager.Render(1, nullptr);
    // The first attack is missing because it was deleted. Render phase 1 would have repeated the
    // three entries had it drawn anything.
    EXPECT_EQ(log, (BigBossManagerTestLog{"attack 2", "attack 5", "boss"}));

    // Look-ups and removals.
    EXPECT_EQ(manager.FindAttackByType(5), BigBossManagerTest_attack(&late));
    EXPECT_EQ(manager.FindAttackByType(1), nullptr);
    EXPECT_EQ(manager.boss->FindAttackByType(2), BigBossManagerTest_attack(last));
    // Never linked, so looking it up gives null and removing it must not destroy it.
    BigBossManagerTestAttack stray;
    EXPECT_EQ(manager.FindAttack(BigBossManagerTest_attack(&stray)), nullptr);
    manager.RemoveListedAttack(BigBossManagerTest_attack(&stray));
    EXPECT_FALSE(stray.destroyed);
    // The call checks the type as well as the list: this attack is listed, but with type 2, and so
    // it stays.
    manager.RemoveSpecialGroup(BigBossManagerTest_attack(last));  // not a group
    EXPECT_FALSE(last->destroyed);
    manager.RemoveListedAttack(BigBossManagerTest_attack(last));
    EXPECT_TRUE(last->destroyed);
    EXPECT_EQ(manager.attacks.GetCount(), 1);
    // `late` is a local and still linked; it must leave the list before it goes out of scope, and
    // TearDown would come too late.
    manager.attacks.UnlinkAll();
}

// The first step unlinks the node that the walk would visit next. The walk must then report one
// error and end, leaving the removed node unstepped.
TEST_F(BigBossManagerTest, AStepThatRemovesAnotherAttackStopsTheWalk) {
    BigBossManagerTestAttack* first = Add(1);
    BigBossManagerTestAttack* second = Add(2);
    BossAttack_ListOps.update = [](BossAttack* a, float) {
        BigBossManagerTestAttack* t = BigBossManagerTest_of(a);
        ++t->steps;
        if (t->type == 1)
            t->manager->attacks.CSListHeaderBase::Remove(t->next);
    };
    // Static because the hook is a lambda without captures, which cannot reach an ordinary local.
    static int32_t errors;
    errors = 0;
    QoSetErrorHook([](const char*) { ++errors; });
    manager.StepAttacks(0.1f);
    // The hook is taken off before the checks, so a failing one does not leave it counting for
    // later tests.
    QoReportResetForTests();
    EXPECT_EQ(first->steps, 1);
    EXPECT_EQ(second->steps, 0);
    EXPECT_EQ(errors, 1);
}

TEST_F(BigBossManagerTest, TheFactoryReplacesTheBossAndWithoutAMakerLeavesNone) {
    // Any address will do: it is only handed through and compared, and is not read here as a
    // WorldInfo.
    WorldInfo* world = reinterpret_cast<WorldInfo*>(&region[0]);
    EXPECT_EQ(manager.CreateBossCrane(world), nullptr);
    BigBossManager_RegisterBoss(BossClass::Crane, [](BigBossManager* m, int32_t) -> BigBoss* {
        return new BigBossManagerTestBoss(m);
    });
    BigBossManager_RegisterBoss(BossClass::Vorsha,
                                [](BigBossManager* m, int32_t phase) -> BigBoss* {
                                    auto* b = new BigBossManagerTestBoss(m);
                                    // `new` on this class can give null when the pool has no room,
                                    // so the result is tested before use. The phase is parked in
                                    // lookJoint, where the test can read it back.
                                    if (b)
                                        b->lookJoint = phase;
                                    return b;
                                });
    BigBoss* crane = manager.CreateBossCrane(world);
    ASSERT_NE(crane, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(crane) % 16, 0u);  // a game-pool block
    EXPECT_EQ(manager.boss, crane);
    EXPECT_EQ(crane->manager, &manager);
    EXPECT_EQ(crane->worldInfo, world);
    EXPECT_EQ(crane->debugText2D, 0);
    // A second start deletes the running boss; its attacks stay.
    Add(0);
    BigBoss* vorsha = manager.CreateBossVorsha(3, nullptr);
    ASSERT_NE(vorsha, nullptr);
    EXPECT_EQ(BigBossManagerTestBoss::deletions, 1);
    EXPECT_EQ(vorsha->GetLookJoint(), 3);
    EXPECT_EQ(manager.attacks.GetCount(), 1);
    // An unregistered class, and a pool without room, leave no boss.
    EXPECT_EQ(manager.CreateBossMallick(world), nullptr);
    EXPECT_EQ(manager.boss, nullptr);
    EXPECT_EQ(BigBossManagerTestBoss::deletions, 2);
    // Crane is registered by now, so the null result comes from the absent pool and not from a
    // missing maker.
    Game_Pool = nullptr;
    EXPECT_EQ(manager.CreateBossCrane(world), nullptr);
    EXPECT_EQ(manager.boss, nullptr);
}

TEST_F(BigBossManagerTest, PostUpdateCountsTheLookFramesDownUnlessFrozen) {
    BigBossManagerTestBoss* boss = MakeBoss();
    GameObject character = {};
    boss->bossCharacter = &character;
    const QoVec at = {1.0f, 2.0f, 3.0f};
    // Without a look joint the count stays.
    boss->LookAt(&at);
    // LookAt asks for two frames of tracking, and a caller that wants to keep it up has to ask
    // again before they run out.
    EXPECT_EQ(boss->lookFrames, 2);
    EXPECT_EQ(boss->lookTarget.x, 1.0f);
    manager.PostUpdate(false);
    EXPECT_EQ(boss->lookFrames, 2);
    boss->lookJoint = 0;
    manager.PostUpdate(false);
    EXPECT_EQ(boss->lookFrames, 1);
    // The freeze word stops the countdown, but the boss's own PostUpdate still runs, as its entry
    // in the log shows.
    g_gameFlow.freezeWord = 1;
    manager.PostUpdate(true);
    EXPECT_EQ(boss->lookFrames, 1);
    g_gameFlow.freezeWord = 0;
    manager.PostUpdate(false);
    // Called once more than needed: the count goes from 1 to 0 and then stays at 0 without turning
    // negative.
    manager.PostUpdate(false);
    EXPECT_EQ(boss->lookFrames, 0);
    EXPECT_EQ(log, (BigBossManagerTestLog{"post", "post", "post paused", "post", "post"}));
}

TEST_F(BigBossManagerTest, WithoutALevelSceneTheLocatorsStayAndTheBossAnswersTheEffect) {
    manager.shockWaveVfx = 4;
    WorldInfo* saved = WorldInfo_Current;
    // The global is cleared just for the one call and put back before the checks, so other tests
    // do not see it null.
    WorldInfo_Current = nullptr;
    manager.FindBossLocators();
    WorldInfo_Current = saved;
    // The value set beforehand is unchanged, so a search without a scene leaves the earlier result
    // standing and does not reset it.
    EXPECT_EQ(manager.shockWaveVfx, 4);
    EXPECT_EQ(manager.crackSets[2].bEnd[2].scene, nullptr);
    EXPECT_EQ(manager.GetShockWaveVfx(), 4);
    BigBossManagerTestBoss* boss = MakeBoss();
    EXPECT_EQ(boss->GetShockWaveVfx(), 4);
    EXPECT_EQ(manager.GetBossCharacter(), nullptr);
    boss->manager = nullptr;
    // With a boss present the manager passes the question on, and the boss answers from its own
    // manager pointer. With that null the answer is -1, although the manager's stored value is
    // still 4.
    EXPECT_EQ(manager.GetShockWaveVfx(), -1);
}

}  // namespace
