// The boss monitor and super counter actions: the bosses started on a boss
// driver of the test's own (the starts are recorded), and the game's super
// counters counted from a table the test sets up.
#include "game/aiactions/BossCounterActions.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/bosses/BossMonitors.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/gizmokinds/pickups/PickupTypes.h"
#include "game/levels/GameConfig.h"
#include "game/levels/SuperCounter.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Sets up a character with a running script, a pool for the bosses to be built in and a boss
// driver that is not yet installed as the game's. A test that needs the driver installs it itself,
// which lets the first test see the action wait without one.
class BossCounterActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        own = Char(0, 0, {1.0f, 0.0f, 2.0f});
        Start(own, Compile("boss", "STATE Base { }"));
        BossMonitorsResetForTests();
        // The bosses come from the game pool; the stand-in classes are the
        // factory's makers.
        region.resize(kBossPoolBytes + 16);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region.data());
        // The pool manages memory inside the region, so it has to be carved before Init and before
        // the game is pointed at it.
        ASSERT_TRUE(pool.CarveRegion(&cursor, nullptr, kBossPoolBytes));
        pool.Init();
        Game_Pool = &pool;
        BossMonitors_RegisterStandIns();
    }
    // The boss is ended first, while the pool that holds it is still the game's pool. The globals
    // are then taken off the test's data, and the base class cleans up last.
    void TearDown() override {
        BigBossManager_EndBoss(&driver);
        BigBossManagerResetForTests();
        Game_Pool = nullptr;
        GameRules.superCounters = nullptr;
        GameRules.superCounterCount = 0;
        std::memset(SuperCounters_GameSaved, 0, sizeof SuperCounters_GameSaved);
        currentAreaIndex = savedArea;
        BossCounterActionsResetForTests();
        BossMonitorsResetForTests();
        AIActionKit::TearDown();
    }
    const ScriptedBoss* Active() const {
        return static_cast<const ScriptedBoss*>(driver.currentBoss);
    }

    static constexpr uint32_t kBossPoolBytes = 1 << 16;
    // Declared before the pool, so it is destroyed after it and the memory outlives its manager.
    std::vector<unsigned char> region;
    MemoryManager pool;
    BigBossManager driver;
    GameObject* own = nullptr;
    // Read when the fixture is constructed, before SetUp or a test can change the area.
    const int32_t savedArea = currentAreaIndex;
};

TEST_F(BossCounterActionsTest, TheMonitorWaitsForTheDriverThenStartsOneBoss) {
    // Without a driver the action stays unfinished, so the script waits at this point.
    EXPECT_EQ(Run("CreateBigBossMonitor", {"BossMonitor=CraneBoss"}, own, 5), 0);
    Game_BossManager = &driver;
    EXPECT_EQ(Call("CreateBigBossMonitor", {"BossMonitor=CraneBoss"}, own, 0), 1);
    EXPECT_EQ(BossMonitors_Record.starts, 0);  // a later call only finishes

    struct Case {
        std::initializer_list<const char*> words;
        int32_t starts;
        BossClass last;
        int32_t phase;
    } cases[] = {
        {{"BossMonitor=AntFree", "BossMonitor=Antman"}, 2, BossClass::Antman, 0},
        {{"BossMonitor=VorshaBoss", "phase=3"}, 1, BossClass::Vorsha, 3},
        {{"BossMonitor=VorshaBoss"}, 1, BossClass::Vorsha, 1},
        {{"bossmonitor=draxelboss", "BossMonitor=CraneBoss"}, 1, BossClass::Draxel, 0},
        {{"BossMonitor=Nobody"}, 0, BossClass::QuennaStatue, 0},
    };
    // "AntFree" and "Antman" together make two starts and the second boss remains, while after
    // "draxelboss" the crane boss is not started. Vorsha begins in phase 1 unless "phase=" says
    // otherwise.
    for (const Case& c : cases) {
        BigBossManager_EndBoss(&driver);
        BossMonitorsResetForTests();
        EXPECT_EQ(Call("CreateBigBossMonitor", c.words, own), 1);
        EXPECT_EQ(BossMonitors_Record.starts, c.starts);
        // An unknown name starts nothing, so the remaining columns of that row have no meaning and
        // are skipped.
        if (!c.starts) {
            EXPECT_EQ(driver.currentBoss, nullptr);
            continue;
        }
        ASSERT_NE(Active(), nullptr);
        EXPECT_EQ(Active()->kind, c.last);
        EXPECT_EQ(Active()->phase, c.phase);
    }
    // Vorsha's arms: attached in phases 1 and 2, free in 3.
    EXPECT_EQ(Call("CreateBigBossMonitor", {"BossMonitor=VorshaBoss", "phase=3"}, own), 1);
    EXPECT_FALSE(static_cast<const BossVorsha*>(driver.currentBoss)->armsAttached);
    // Vorsha is still running in phase 3 here; the new call replaces it, so the arms are those of
    // the new boss.
    EXPECT_EQ(Call("CreateBigBossMonitor", {"BossMonitor=VorshaBoss", "phase=2"}, own), 1);
    EXPECT_TRUE(static_cast<const BossVorsha*>(driver.currentBoss)->armsAttached);
}

// The counter is found through the current area. Area 5 belongs to entry 0 of the second set, so
// the count of that set goes to 1 and bit 0 is set in the saved record with the same index.
TEST_F(BossCounterActionsTest, SetSuperCounterCountsOnceAndPaysCoinsAfter) {
    SuperCounterSet sets[2] = {};
    for (SuperCounterSet& s : sets)
        SuperCounter_Init(&s);
    sets[1].entryCount = 2;
    sets[1].entries[0].area = 5;
    sets[1].entries[1].area = 6;
    std::strcpy(sets[1].entries[0].name, "shell_a");
    // The rules point at a local array; TearDown clears the pointer and the count after the test.
    GameRules.superCounters = sets;
    GameRules.superCounterCount = 2;
    currentAreaIndex = 5;
    EXPECT_EQ(Call("SetSuperCounter", {}, own), 1);
    EXPECT_EQ(sets[1].collectedCount, 1);
    EXPECT_EQ(SuperCounters_GameSaved[1].mask, 1u);
    // Collected before: not counted again.
    EXPECT_EQ(Call("SetSuperCounter", {}, own), 1);
    EXPECT_EQ(sets[1].collectedCount, 1);
    // "episode" outside every episode: from the first counter still.
    EXPECT_EQ(Call("SetSuperCounter", {"episode"}, own), 1);
    EXPECT_EQ(sets[1].collectedCount, 1);
}

// The world's area has one counter of two gems of level 4; gem_a is placed
// here and shown at the post, gem_b is not placed.
class SuperCounterShowTest : public BossCounterActionsTest {
protected:
    void SetUp() override {
        BossCounterActionsTest::SetUp();
        SuperCounter_Init(&set);
        set.entryCount = 2;
        std::strcpy(set.entries[0].name, "gem_a");
        std::strcpy(set.entries[1].name, "gem_b");
        set.entries[0].level = set.entries[1].level = 4;
        // Matches the kindIndex given to the gems below, so that they pass as pickups.
        GizKind_Pickup = 0;
        for (GizmoPickup& g : gems) {
            g.kindIndex = 0;
            g.classFlag = 1;
            // Both gems start in the replaced state, which gives the reset test something to
            // clear.
            g.state = kPickupCurioReplaced;
        }
        gems[0].position = {1.0f, 2.0f, 3.0f};
        post.classFlag = 1;
        post.position = {7.0f, 8.0f, 9.0f};
        // Only the first entry gets a pickup; the second one's pointer stays null, which is what
        // "not placed" means to the action.
        set.entries[0].pickupGizmo = &gems[0];
        set.entries[0].drawAtGizmo = &post;
        area.superCounters = &set;
        area.superCounterCount = 1;
        world.area = &area;
        world.levelIndex = 4;
        WorldInfo_Current = &world;
        // Stands in for the display and records each call in the static members, so it needs no
        // capture. A null position is stored as -1 in each coordinate, which differs from the
        // places used here.
        SuperCounterDisplay_Show = [](SuperCounterSet* counter, const QoVec* at) {
            ++shows;
            shown = counter;
            shownAt = at ? *at : QoVec{-1.0f, -1.0f, -1.0f};
        };
    }
    void TearDown() override {
        WorldInfo_Current = nullptr;
        GizKind_Pickup = -1;
        // The static members outlive the fixture object, so the count and the counter are reset by
        // hand for the next test.
        shows = 0;
        shown = nullptr;
        BossCounterActionsTest::TearDown();
    }

    SuperCounterSet set{};
    GizmoPickup gems[2];
    GizmoBase post;
    AreaData area{};
    WorldInfo world{};
    static inline int32_t shows = 0;
    static inline SuperCounterSet* shown = nullptr;
    static inline QoVec shownAt = {};
};

TEST_F(SuperCounterShowTest, TheDisplayTakesACounterOnlyWithItsPickupPlaced) {
    EXPECT_EQ(Call("ShowSuperCounter", {"name=gem_a"}, own), 1);
    EXPECT_EQ(shown, &set);
    EXPECT_EQ(shownAt.x, 7.0f);  // where the level shows the pickup
    set.entries[0].drawAtGizmo = nullptr;
    // The first name matches no entry and the second matches in other case, so the search goes on
    // through the words.
    EXPECT_EQ(Call("ShowSuperCounter", {"name=other", "name=GEM_A"}, own), 1);
    EXPECT_EQ(shownAt.x, 1.0f);  // at the pickup itself
    struct Case {
        std::initializer_list<const char*> words;
    } cleared[] = {{{"name=gem_b"}}, {{"name=nothing"}}, {{"gem_a"}}};
    for (const Case& c : cleared) {
        // Set beforehand, so a null afterwards proves that the display was called without a
        // counter. A gem that is not placed, an unknown name and a word without "name=" all end
        // this way.
        shown = &set;
        EXPECT_EQ(Call("ShowSuperCounter", c.words, own), 1);
        EXPECT_EQ(shown, nullptr) << *c.words.begin();
    }
    const int32_t before = shows;
    EXPECT_EQ(Call("ShowSuperCounter", {"name=gem_a"}, own, 0), 1);  // later calls do nothing
    EXPECT_EQ(shows, before);
}

TEST_F(SuperCounterShowTest, ResetCountsAfreshAndShowsThePickupsUncollected) {
    set.collectedCount = 2;
    // Places the second gem too, so that the reset has two pickups to put back.
    set.entries[1].pickupGizmo = &gems[1];
    SuperCounters_GameSaved[0].mask = 3;
    // A name that is in no counter leaves the count at 2.
    EXPECT_EQ(Call("ResetSuperCounter", {"name=missing"}, own), 1);
    EXPECT_EQ(set.collectedCount, 2);
    // One gem's name is enough to reset its whole counter: the count returns to 0 and both gems
    // lose the replaced state, not just the named one.
    EXPECT_EQ(Call("ResetSuperCounter", {"name=gem_b"}, own), 1);
    EXPECT_EQ(set.collectedCount, 0);
    for (const GizmoPickup& g : gems)
        EXPECT_EQ(g.state & kPickupCurioReplaced, 0);
    EXPECT_EQ(SuperCounters_GameSaved[0].mask, 3u);  // the saved bits stay
}

}  // namespace
