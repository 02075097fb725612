// Fight groups: the keyword words, the finish rules, the event texts (owned
// copies, nesting), the kill counting and its events, the opponents and the
// cue, and the slots across areas and level resets. Characters are records
// of a small level; nothing is spawned (the level has no AI system).
#include "game/interactions/FightGroups.h"

#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "game/characters/tests/spawnkit.h"
#include "game/flow/GameFlags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace fight_groups_test {
namespace {

// Places a manager in a byte buffer and builds groups from the same keyword words a level text
// would use.
class FightGroupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The extra 64 bytes leave room for aligning the manager inside the buffer.
        arena.assign(sizeof(FightGroupManager) + 64, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
        uintptr_t end = cursor + arena.size();
        m = FightGroupManager::InitializePerm(&cursor, &end);
        ASSERT_NE(m, nullptr);
        // The area and the frame time are globals of the game, so they are saved here and put back
        // in TearDown. A frame of 0.1 s makes ten updates one second.
        savedArea = currentAreaIndex;
        currentAreaIndex = 0;
        savedDt = GameFrameTime;
        GameFrameTime = 0.1f;
    }
    void TearDown() override {
        currentAreaIndex = savedArea;
        GameFrameTime = savedDt;
        FightGroupsResetForTests();
    }
    // Applies the words as CreateFightGroup does (mode 3), then finishes.
    FightGroup* Make(std::initializer_list<const char*> words) {
        // No group at first: the GroupName word finds or creates one, and each later word goes to
        // the group the call before returned. That is why GroupName has to come first.
        FightGroup* g = nullptr;
        for (const char* w : words)
            g = m->ApplyKeyword(g, w, kFightGroupCreate | kFightGroupEventTexts);
        // Reached with null too, once all slots are taken, and the slot test counts on getting
        // that null back.
        FightGroup::Finish(g);
        return g;
    }
    // A group whose counter texts record runs: each run of "GroupName=Log
    // DecEventCounter" lowers its counter from 100.
    FightGroup* Log() {
        // The counter starts far above the number of runs in a test, so it never reaches 0 here.
        FightGroup* log = Make({"GroupName=Log", "EventCounter=100"});
        return log;
    }
    static int Runs(const FightGroup* log) { return 100 - log->eventCounter; }

    std::vector<uint8_t> arena;
    FightGroupManager* m = nullptr;
    int32_t savedArea = 0;
    float savedDt = 0.0f;
};

TEST_F(FightGroupsTest, WordsSetTheGroupAndFinishResolvesItsLimits) {
    // Keys match in any case. A switch is on when it stands alone or has a value such as "yes",
    // and off with FALSE. The unknown key is passed over without disturbing the words after it.
    FightGroup* g =
        Make({"GroupName=Wave", "creaturename=Imp", "ScriptName=Charge", "EnterLocSet=Gate",
              "MaxActive=5", "MaxSpawn=3", "KillTarget=7", "KillEventCount=2", "MinTime=4",
              "MaxTime=1", "DrawIcon", "DrawTakeOverIcon", "HUB=yes", "InstantSpawn=FALSE",
              "CheckLocatorRadius", "AllowManagerPause=1", "Unknown=3", "Set"});
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->name, "Wave");
    EXPECT_STREQ(g->creatureName, "Imp");
    EXPECT_STREQ(g->scriptName, "Charge");
    EXPECT_STREQ(g->enterSetName, "Gate");
    EXPECT_EQ(g->maxActive, 5);
    EXPECT_EQ(g->maxSpawn, 3);
    EXPECT_EQ(g->killTarget, 3) << "lowered to the max spawn";
    EXPECT_EQ(g->killEventCount, 2);
    EXPECT_FLOAT_EQ(g->minTime, 4.0f);
    EXPECT_FLOAT_EQ(g->maxTime, 4.0f) << "raised to the min time";
    EXPECT_EQ(g->flags & kFightGroupDrawIcon, 0) << "the take-over icon wins";
    EXPECT_NE(g->flags & kFightGroupDrawTakeOverIcon, 0);
    EXPECT_NE(g->flags & kFightGroupHub, 0);
    EXPECT_EQ(g->flags & kFightGroupInstantSpawn, 0);
    EXPECT_NE(g->flags & kFightGroupReady, 0);
    EXPECT_EQ(g->options, kFightGroupCheckLocatorRadius | kFightGroupAllowManagerPause)
        << "the icons-switched-on bit is spent by the finish";
    EXPECT_FLOAT_EQ(g->iconFadeTimer, 1.0f) << "the icon fade restarts";
    EXPECT_EQ(g->creatureType, -1) << "no such character";

    // A group that spawns the player holds one character, so 4 becomes 1. A negative min time is
    // raised to 0, and the max time, not given here, keeps its default of 10.
    FightGroup* p = Make({"GroupName=Hero", "SpawnPlayer", "MaxActive=4", "MinTime=-2"});
    EXPECT_EQ(p->maxActive, 1);
    EXPECT_FLOAT_EQ(p->minTime, 0.0f);
    EXPECT_FLOAT_EQ(p->maxTime, 10.0f);
}

TEST_F(FightGroupsTest, KeysBeforeAnyGroupAndOnAReadyHubGroupAreIgnored) {
    // Mode 3 may create a group, but MaxActive names none, so there is nothing to create or
    // change.
    EXPECT_EQ(m->ApplyKeyword(nullptr, "MaxActive=3", 3), nullptr);
    EXPECT_EQ(m->ApplyKeyword(nullptr, "GroupName=Nobody", 0), nullptr) << "not created";
    FightGroup* hub = Make({"GroupName=Hub", "HUB", "MaxActive=2"});
    // The name leads back to the ready group instead of making a second one. MaxActive is refused
    // in create mode, while the event text, whose key is allowed, is stored.
    FightGroup* again = Make({"GroupName=Hub", "MaxActive=6", "OnActivate=GroupName=Hub"});
    EXPECT_EQ(again, hub);
    EXPECT_EQ(hub->maxActive, 2) << "a ready hub group takes only event keys";
    EXPECT_STREQ(hub->texts[kFightGroupOnActivate], "GroupName=Hub");
    // Without create mode the words change it.
    EXPECT_EQ(m->ApplyKeyword(m->ApplyKeyword(nullptr, "GroupName=hub", 0), "MaxActive=6", 0), hub);
    EXPECT_EQ(hub->maxActive, 6);
}

TEST_F(FightGroupsTest, EventTextsAreOwnedBoundedCopiesTakenOnlyWhenAllowed) {
    FightGroup* g = Make({"GroupName=A"});
    // Only the first equals sign parts key from value; the rest, spaces and further equals signs
    // included, is the text.
    std::string word = "OnKillEvent=GroupName=Log DecEventCounter";
    m->ApplyKeyword(g, word.c_str(), kFightGroupEventTexts);
    // Overwrites the source in place: had the group kept a pointer instead of a copy, the text
    // would now read as a row of x.
    word.assign(word.size(), 'x');
    EXPECT_STREQ(g->texts[kFightGroupOnKillEvent], "GroupName=Log DecEventCounter");
    m->ApplyKeyword(g, "OnActivate=GroupName=B", 0);
    EXPECT_STREQ(g->texts[kFightGroupOnActivate], "") << "mode bit 1 is needed";
    // Longer than the text's room, so it is cut to one character less than the size, which leaves
    // the last byte for the terminator.
    const std::string longText = "OnDeactivate=" + std::string(1000, 'k');
    m->ApplyKeyword(g, longText.c_str(), kFightGroupEventTexts);
    EXPECT_EQ(std::strlen(g->texts[kFightGroupOnDeactivate]), size_t(kFightGroupTextSize - 1));
    // A stored text runs again and again: RunText splits a copy.
    FightGroup* log = Log();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m->RunText(g->texts[kFightGroupOnKillEvent]), 1);
    EXPECT_EQ(Runs(log), 3);
    EXPECT_STREQ(g->texts[kFightGroupOnKillEvent], "GroupName=Log DecEventCounter");
    EXPECT_EQ(m->RunText(""), 0);
    EXPECT_EQ(m->RunText(nullptr), 0);
}

TEST_F(FightGroupsTest, ATextThatRunsItselfStopsAtTheNestingCap) {
    // Each counter event sets the counter to 1 and lowers it again.
    FightGroup* loop = Make({"GroupName=Loop", "EventCounter=1",
                             "OnCounterEvent=GroupName=Loop\tEventCounter=1\nDecEventCounter"});
    ASSERT_NE(loop, nullptr);
    // Lowering 1 to 0 fires the event, whose text sets 1 and lowers it again, which fires the
    // event again inside the first run. Without a cap on the nesting this would recurse until the
    // stack ran out.
    m->ApplyKeyword(loop, "DecEventCounter", 0);
    // Each level takes back its own step of the depth on the way out; a depth that stayed up would
    // use up the cap for later texts.
    EXPECT_EQ(m->textDepth, 0);
    EXPECT_EQ(loop->eventCounter, 0) << "the deepest run left it spent";
}

TEST_F(FightGroupsTest, SwitchingOffWithFalseRunsTheDeactivateTextOnce) {
    FightGroup* log = Log();
    // Both event texts lower the same counter, so the log reads 1 after switching on and 2 after
    // switching off.
    FightGroup* g = Make({"GroupName=A", "Activate", "OnDeactivate=GroupName=Log DecEventCounter",
                          "OnActivate=GroupName=Log DecEventCounter"});
    m->Update();
    EXPECT_EQ(Runs(log), 1) << "switched on";
    m->ApplyKeyword(g, "Activate=FALSE", 0);
    EXPECT_EQ(g->flags & kFightGroupActive, 0);
    m->Update();
    // A second update with the group still off: the text must not run again for as long as the
    // flag stays down.
    m->Update();
    EXPECT_EQ(Runs(log), 2) << "switched off once";
}

TEST_F(FightGroupsTest, KillsCountFromTheLivingAndTheKillEventRunsOnce) {
    SpawnKit kit(6);
    FightGroup* log = Log();
    FightGroup* g = Make({"GroupName=A", "Activate", "MaxActive=3", "KillTarget=3",
                          "KillEventCount=1", "OnKillEvent=GroupName=Log DecEventCounter"});
    for (int32_t i = 0; i < 3; ++i) {
        GameObject& c = kit.objects[i];
        c.charFlags = kCharFlagInUse | kCharFlagActive;
        // Characters carry the group's id plus one, so that 0 can mean no group. FindById takes
        // the same number.
        c.fightGroup = uint8_t(g->groupId + 1);
    }
    m->Update();  // waiting -> starting
    m->Update();  // starting: spawned = living + kills
    EXPECT_EQ(g->state, kFightGroupRunning);
    EXPECT_EQ(g->spawned, 3);
    EXPECT_EQ(FightGroup_Living[g->groupId], 3);
    // Kills are what was spawned less what still lives: after the first death 3 - 2 = 1. The row
    // with -1 is an update without a death and must not count the same body twice. The event fires
    // at its count of 1 and stays at one run, and the group is complete when the kills reach the
    // target of 3.
    const struct {
        int32_t dies;
        uint16_t kills;
        int runs;
        bool complete;
    } steps[] = {{0, 1, 1, false}, {-1, 1, 1, false}, {1, 2, 1, false}, {2, 3, 1, true}};
    for (const auto& s : steps) {
        if (s.dies >= 0)
            kit.objects[s.dies].deadKind = 2;
        m->Update();
        EXPECT_EQ(g->kills, s.kills) << s.dies;
        EXPECT_EQ(Runs(log), s.runs) << s.dies;
        EXPECT_EQ((g->options & kFightGroupComplete) != 0, s.complete) << s.dies;
    }
    // Dormant once switched off; waiting when none is left.
    g->SetActive(false);
    m->Update();
    EXPECT_EQ(g->state, kFightGroupDormant);
    m->Update();
    EXPECT_EQ(g->state, kFightGroupWaiting);
}

TEST_F(FightGroupsTest, SchedulingStopsAtTheMaxSpawn) {
    // The smaller limit decides: 3 out of 5 active, but 5 when the max spawn is 9. A max spawn of
    // 0 means no limit, not no spawns.
    const struct {
        const char* maxSpawn;
        int pending;
    } cases[] = {{"MaxSpawn=3", 3}, {"MaxSpawn=0", 5}, {"MaxSpawn=9", 5}};
    for (const auto& k : cases) {
        FightGroup* g =
            Make({"GroupName=A", "Activate", "InstantSpawn", "MaxActive=5", k.maxSpawn});
        m->Update();
        m->Update();
        EXPECT_EQ(g->pendingSpawns, k.pending) << k.maxSpawn;
        // Each row uses the same name, so the group has to go first or the next Make would find it
        // with its old pending spawns.
        m->Destroy("A", 0);
    }
}

TEST_F(FightGroupsTest, TheCueHoldsEightAndOpponentsPairAcrossTheTeams) {
    SpawnKit kit(12);
    for (int32_t i = 0; i < 12; ++i)
        kit.objects[i].charFlags = kCharFlagInUse | kCharFlagActive;
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(m->AddToCue(&kit.objects[i]), i + 1);
    EXPECT_EQ(m->AddToCue(&kit.objects[8]), 0) << "a ninth";
    EXPECT_EQ(m->AddToCue(&kit.objects[3]), 4) << "already in";
    m->RemoveFromCue(&kit.objects[0]);
    EXPECT_EQ(m->cueCount, 7);
    // Removing the first closed the gap, so the newcomer gets the last place and not the one that
    // was vacated.
    EXPECT_EQ(m->AddToCue(&kit.objects[8]), 8);

    FightGroup* a = Make({"GroupName=A"});
    FightGroup* b = Make({"GroupName=B"});
    FightGroup* c = Make({"GroupName=C"});
    // Pairing works only between the two teams named here, and both groups are marked as such.
    m->SetTeams(a, b);
    EXPECT_NE(a->flags & kFightGroupOpponentTeam, 0);
    GameObject* x = &kit.objects[9];
    GameObject* y = &kit.objects[10];
    GameObject* z = &kit.objects[11];
    m->AddOpponent(a, x);
    EXPECT_EQ(x->fightOpponent, nullptr) << "no one on the other side yet";
    m->AddOpponent(b, y);
    EXPECT_EQ(x->fightOpponent, y);
    EXPECT_EQ(y->fightOpponent, x);
    m->AddOpponent(c, z);
    EXPECT_EQ(z->fightOpponent, nullptr) << "not a team";
    // Taking y out also clears the link that x holds to it, so x is not left pointing at a
    // character that has gone.
    m->RemoveOpponent(y);
    EXPECT_EQ(x->fightOpponent, nullptr);
    m->SetTeams(a, nullptr);
    EXPECT_EQ(a->flags & kFightGroupOpponentTeam, 0) << "both or none";
    EXPECT_EQ(m->teams[0], nullptr);
}

TEST_F(FightGroupsTest, GroupsBelongToTheirAreaAndLevelResetsKeepOnlyHubGroups) {
    FightGroup* a0 = Make({"GroupName=Same", "MaxActive=4"});
    const uint8_t id0 = a0->groupId;
    FightGroup* hub = Make({"GroupName=Hub", "HUB"});
    // Names are looked up within the current area, so changing the index is enough to hide the
    // groups of area 0.
    currentAreaIndex = 1;
    EXPECT_EQ(m->FindByName("Same"), nullptr);
    EXPECT_EQ(m->FindByName("Hub"), nullptr) << "hub groups belong to their area too";
    FightGroup* a1 = Make({"GroupName=Same"});
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(a1->areaId, 1);
    EXPECT_NE(a1->groupId, id0);
    EXPECT_EQ(a1->maxActive, 0) << "a fresh group";
    EXPECT_EQ(m->FindById(a1->groupId + 1), a1);
    currentAreaIndex = 0;
    EXPECT_EQ(m->FindByName("hub"), hub);
    m->LevelReset();
    EXPECT_EQ(m->FindByName("Hub"), hub);
    currentAreaIndex = 1;
    EXPECT_EQ(m->FindByName("Same"), nullptr) << "cleared by the level reset";
    EXPECT_NE(m->flags & 1, 0) << "not started";
    m->ApplyKeyword(nullptr, "Set", 0);
    EXPECT_EQ(m->flags & 1, 0);
    // Slots run out at 32; a new area may take a plain group's slot.
    int made = 1;
    for (int i = 0; i < 40; ++i)
        made += Make({("GroupName=G" + std::to_string(i)).c_str()}) != nullptr;
    EXPECT_EQ(made, kFightGroups);
    currentAreaIndex = 2;
    EXPECT_NE(Make({"GroupName=Elsewhere"}), nullptr);
    // Takes the one-based number and stores the zero-based id, so 7 becomes 6; 0 stays 0 instead
    // of going to -1.
    m->SetNextId(7);
    EXPECT_EQ(m->nextId, 6);
    m->SetNextId(0);
    EXPECT_EQ(m->nextId, 0);
}

TEST_F(FightGroupsTest, TheManagerNeedsRoomInTheArena) {
    // Half the size the manager needs. The failed call has to leave the cursor alone and keep the
    // manager already in place.
    std::vector<uint8_t> small(sizeof(FightGroupManager) / 2);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(small.data());
    uintptr_t end = cursor + small.size();
    const uintptr_t start = cursor;
    EXPECT_EQ(FightGroupManager::InitializePerm(&cursor, &end), nullptr);
    EXPECT_EQ(cursor, start);
    EXPECT_EQ(FightGroupManager_Global, m);
}

// A level with an AI system whose locator set "Gate" holds `gates`
// locators 5 m apart.
class FightGroupSpawnTest : public FightGroupsTest {
protected:
    void SetUp() override {
        FightGroupsTest::SetUp();
        // The pools are set before the AI manager and its locators are built, so that their list
        // nodes come from the test's own pool.
        savedListPool = CMListBase::GetDefaultNodePool();
        CMListBase::SetDefaultNodePool(&nav.pool);
        g_aiNavPool = &nav.pool;
        manager.emplace();
        auto* set = new AIConvexLocatorSet();
        AIRecordName_Set(set->fixedName, "Gate");
        manager->locatorSets.InsertAfter(set, manager->locatorSets.Tail());
        for (int32_t i = 0; i < 3; ++i) {
            gates[i] = new AIConvexLocator();
            gates[i]->position = {float(i) * 5.0f, 0.0f, 0.0f};
            set->AddLocator(gates[i]);
        }
        sys.manager = &*manager;
        kit.world.aiSys = &sys;
    }
    void TearDown() override {
        for (int32_t i = 0; i < kit.count; ++i)
            kit.objects[i].fightGroup = 0;
        // The level lets go of the AI system before the manager behind it is taken down. The
        // manager in turn goes before the pools are put back, while the pool it was built with is
        // still the current one.
        kit.world.aiSys = nullptr;
        sys.manager = nullptr;
        for (AIConvexLocator*& l : gates)
            delete l;
        manager.reset();
        g_aiNavPool = nullptr;
        CMListBase::SetDefaultNodePool(savedListPool);
        FightGroupsTest::TearDown();
    }
    // Counts by tag alone, so dead characters that still carry the group's tag are included.
    int Tagged(const FightGroup* g) const {
        int n = 0;
        for (int32_t i = 0; i < kit.count; ++i)
            n += kit.objects[i].fightGroup == g->groupId + 1;
        return n;
    }

    SpawnKit kit{12};
    AISys sys;
    TestArenaPool nav{"AI navigation", 1 << 20};
    // The manager below is optional so that it can be built after the pools are set and destroyed
    // before they are restored, whatever the order of the members.
    MemoryManager* savedListPool = nullptr;
    std::optional<AIManager> manager;
    AIConvexLocator* gates[3] = {};
};

TEST_F(FightGroupSpawnTest, MaxSpawnThreeWithMaxActiveFiveSpawnsThreeOverTheGroupsLife) {
    FightGroup* g = Make({"GroupName=Wave", "CreatureName=kit", "EnterLocSet=Gate", "MaxActive=5",
                          "MaxSpawn=3", "KillTarget=5", "InstantSpawn", "Activate"});
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->creatureType, 0);
    EXPECT_NE(g->enterSet, nullptr);
    // The finish lowers the target of 5 to the max spawn; with only three characters ever to kill,
    // the group could not complete otherwise.
    EXPECT_EQ(g->killTarget, 3);
    for (int i = 0; i < 4; ++i)
        m->Update();
    EXPECT_EQ(Tagged(g), 3);
    EXPECT_EQ(g->spawned, 3);
    // Each stands on a gate of its own.
    for (int32_t i = 0; i < kit.count; ++i)
        if (kit.objects[i].fightGroup) {
            // The gates stand at x = 0, 5 and 10, so a spawn on a gate leaves no remainder when
            // divided by the spacing.
            EXPECT_FLOAT_EQ(std::fmod(kit.objects[i].pos.x, 5.0f), 0.0f) << i;
        }
    // Kill them one by one: none replaces them, and the group completes.
    for (int32_t i = 0; i < kit.count; ++i) {
        if (kit.objects[i].fightGroup != g->groupId + 1)
            continue;
        kit.objects[i].deadKind = 2;
        // Thirty updates are 3 s, time enough for a replacement to turn up if one were still
        // scheduled.
        for (int f = 0; f < 30; ++f)
            m->Update();
    }
    // The dead keep their tag, so a fourth spawn would show here as 4.
    EXPECT_EQ(Tagged(g), 3);
    EXPECT_EQ(g->kills, 3);
    EXPECT_NE(g->options & kFightGroupComplete, 0);
}

TEST_F(FightGroupSpawnTest, TakenGatesMakeTheSpawnWaitAndTryAgain) {
    // Three characters stand on the gates: the first spawn fails and waits
    // half a second; once a gate is free it spawns there.
    for (int32_t i = 0; i < 3; ++i) {
        // The blockers take the last three records and carry no tag, so they don't count as the
        // group's own.
        GameObject& c = kit.objects[9 + i];
        c.charFlags = kCharFlagInUse | kCharFlagActive;
        c.pos = gates[i]->position;
        c.radius = 0.4f;
        c.height = 1.6f;
    }
    FightGroup* g =
        Make({"GroupName=Wave", "CreatureName=kit", "EnterLocSet=Gate", "MaxActive=1", "Activate"});
    m->Update();
    m->Update();
    // Two updates bring the group to running with a spawn pending; by the third the attempt has
    // been made and has failed, which leaves the spawn pending and sets the delay.
    m->Update();
    EXPECT_EQ(Tagged(g), 0);
    EXPECT_EQ(g->pendingSpawns, 1);
    EXPECT_FLOAT_EQ(g->spawnDelay, 0.5f);
    // Record 10 stands on the middle gate, so moving it away frees x = 5 and nothing else.
    kit.objects[10].pos.x = 40.0f;
    // Eight updates are 0.8 s, which outlasts the half second of waiting and leaves time for the
    // second attempt.
    for (int f = 0; f < 8; ++f)
        m->Update();
    ASSERT_EQ(Tagged(g), 1);
    for (int32_t i = 0; i < kit.count; ++i)
        if (kit.objects[i].fightGroup) {
            EXPECT_FLOAT_EQ(kit.objects[i].pos.x, 5.0f);
        }
}

}  // namespace
}  // namespace fight_groups_test
