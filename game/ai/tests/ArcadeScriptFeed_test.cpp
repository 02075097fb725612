// The arcade AI fed by the game's script actions: a character's script names
// goals for its team member and sends it to an area, a level script sends a
// whole team, adds avoided and triggered areas and defence points, and a
// capture-the-flag goal. The rows run from the game's action table on a
// live pair of teams.
#include "game/ai/ArcadeAI.h"
#include "game/ai/ArcadeGoals.h"
#include "game/ai/ArcadeKnowledge.h"
#include "game/ai/ArcadeTeam.h"

#include "davade/pc/qoframetime.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "game/aiactions/AIActionTable.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/gameplay/ArcadeSeams.h"
#include "game/progress/ArcadeManager.h"
#include "platform/os.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Characters 0 to 2 get types[0] and join team 1. Character 3 gets types[1] and is team 0's one
// member, and the tests rely on that split by index.
constexpr int32_t kFeedChars = 4;
// Area i and locator i share the name "place" plus i, so the key word in an argument decides which
// one is meant: area=place1 is areas[1], locator=place1 is locators[1].
constexpr int32_t kFeedPlaces = 3;

// Each test gets a fresh pair of teams on its own arena pool. SetUp points the game's globals at
// the fixture's members, so TearDown has to clear them before those members go away.
class ArcadeScriptFeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set ahead of ArcadeAI_Create, so that what the AI allocates comes from this arena and
        // the check in TearDown can account for it.
        g_frameworkPool = &arena.pool;
        plat::os::setTestClock(true, 5'000'000'000ull);
        QoTimerInit();
        ArcadeSeamsResetForTests();
        Arcade_AIFlags.arcadeAI = 1;
        g_arcadeManager.Build();
        types[1].kindFlags = 0x4;  // the villains' side, team 0
        chars.reset(new GameObject[kFeedChars]());
        GameObjects = chars.get();
        NumGameObjects = kFeedChars;
        for (int32_t i = 0; i < kFeedChars; ++i) {
            GameObject& c = chars[size_t(i)];
            c.index = i;
            // Run hands a row only the ai part of a character, and this back pointer leads from
            // there to the GameObject.
            c.ai.character = &c;
            c.type = &types[i == 3 ? 1 : 0];
            c.charFlags = kCharFlagInUse | kCharFlagActive;
            c.maxHealth = c.health = 10;
        }
        for (int32_t i = 0; i < kFeedPlaces; ++i) {
            const std::string name = "place" + std::to_string(i);
            AIRecordName_Set(areas[i].fixedName, name.c_str());
            areas[i].sys = &sys;
            AIRecordName_Set(locators[i].fixedName, name.c_str());
            locators[i].position = {10.0f * float(i), 0.0f, 0.0f};
        }
        sys.areas = areas;
        sys.areaCount = kFeedPlaces;
        sys.locators = locators;
        sys.locatorCount = kFeedPlaces;
        ArcadeAI_Create();
        ASSERT_NE(AITeams_Manager, nullptr);
        // The avoid, trigger and defence rows add to lists in each team's knowledge, so it has to
        // exist before a test runs them.
        AITeams_Manager->BuildKnowledge();
        // Joining reads the type's flags to choose the side, so the types are assigned before this
        // loop.
        for (int32_t i = 0; i < kFeedChars; ++i)
            ArcadeAI_AddCharacter(&chars[size_t(i)]);
    }
    void TearDown() override {
        // Destroy comes before the AllReturned check, since blocks still held by the teams would
        // count as not returned, and before the pool pointer is cleared.
        ArcadeAI_Destroy();
        EXPECT_TRUE(arena.AllReturned());
        g_frameworkPool = nullptr;
        ArcadeAI_Pool = nullptr;
        g_arcadeManager.Destroy();
        ArcadeSeamsResetForTests();
        GameObjects = nullptr;
        NumGameObjects = 0;
        plat::os::setTestClock(false);
    }

    // One first call of the table's row of that name, in character i's
    // script (-1: the level script's).
    int32_t Run(const char* action, std::initializer_list<const char*> words, int32_t own) {
        const AIScriptActionDef* row = AIGame_Actions.data();
        // A null name ends the table. An unknown action stops on that end row, whose null fn then
        // fails the expectation by name and makes Run return -1.
        while (row->name && QoStrCmp(row->name, action) != 0)
            ++row;
        EXPECT_NE(row->fn, nullptr) << action;
        if (!row->fn)
            return -1;
        // The row takes writable char pointers, so the literals are copied first. The pointers are
        // collected only once the vector is complete, because growing it could move the strings.
        std::vector<std::string> text(words.begin(), words.end());
        std::vector<char*> pointers;
        for (std::string& w : text)
            pointers.push_back(w.data());
        return row->fn(&sys, nullptr, own >= 0 ? &chars[size_t(own)].ai : nullptr, pointers.data(),
                       int32_t(pointers.size()), 1, 1.0f / 30.0f);
    }
    AITeamMember* Member(int32_t i) { return ArcadeAI_FindMember(&chars[size_t(i)]); }
    // Null when the id has no team, when the team is not an AI team, or when its knowledge was not
    // made.
    AIKnowledge* KnowledgeOf(int32_t id) {
        Team* t = AITeams_Manager->GetTeam(id);
        return t && t->AsAITeam() ? t->AsAITeam()->knowledge : nullptr;
    }

    TestArenaPool arena{"ArcadeScriptFeed"};
    CharTypeInfo types[2] = {};
    std::unique_ptr<GameObject[]> chars;
    AISys sys{};
    AIAREA areas[kFeedPlaces] = {};
    AILOCATOR locators[kFeedPlaces] = {};
};

TEST_F(ArcadeScriptFeedTest, ACharactersScriptGivesItsMemberGoalsAndAnArea) {
    MainGoal* main = Member(0)->mainGoal;
    ASSERT_NE(main, nullptr);
    // Positions are counted from here, so the test does not depend on how many candidates a new
    // member starts with.
    const int32_t before = main->candidateCount;
    // "Charge" is the unlisted name, so three words add two candidates, in argument order. The
    // lower-case "defend" still matches, and the row returns 1 despite the unknown name.
    EXPECT_EQ(Run("AddArcadeAIGoal", {"goal=Wander", "goal=Charge", "goal=defend"}, 0), 1);
    ASSERT_EQ(main->candidateCount, before + 2) << "an unlisted name makes no goal";
    EXPECT_TRUE(typeid(*main->candidates[before]) == typeid(WanderGoal));
    EXPECT_TRUE(typeid(*main->candidates[before + 1]) == typeid(DefendGoal));
    EXPECT_EQ(Member(1)->mainGoal->candidateCount, before) << "only the script's own";

    // The character's own member, whatever team id it names.
    EXPECT_EQ(Run("SetGotoArea", {"teamID=0", "area=place1", "locator=place2", "critical"}, 0), 1);
    EXPECT_EQ(Member(0)->gotoArea, &areas[1]);
    EXPECT_EQ(Member(0)->gotoLocator, &locators[2]);
    EXPECT_TRUE(Member(0)->critical);
    EXPECT_EQ(Member(1)->gotoArea, nullptr);
    EXPECT_EQ(Member(3)->gotoArea, nullptr);
    Run("DisableGotoArea", {}, 0);
    EXPECT_EQ(Member(0)->gotoArea, nullptr);
    EXPECT_EQ(Member(0)->gotoLocator, nullptr);
    EXPECT_FALSE(Member(0)->critical);
}

TEST_F(ArcadeScriptFeedTest, ALevelScriptSendsAWholeTeamOnlyWithATeamId) {
    // With neither a character nor a team id there is nobody to send, and every member keeps a
    // null area.
    Run("SetGotoArea", {"area=place1"}, -1);
    for (int32_t i = 0; i < kFeedChars; ++i)
        EXPECT_EQ(Member(i)->gotoArea, nullptr) << i;
    // An unknown locator does not cancel the order: members 0 to 2 still get the area, with a null
    // locator.
    Run("SetGotoArea", {"teamID=1", "area=place1", "locator=missing"}, -1);
    for (int32_t i = 0; i < kFeedChars; ++i) {
        EXPECT_EQ(Member(i)->gotoArea, i == 3 ? nullptr : &areas[1]) << i;
        EXPECT_EQ(Member(i)->gotoLocator, nullptr) << i;
    }
    Run("DisableGotoArea", {"teamID=1"}, -1);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Member(i)->gotoArea, nullptr) << i;
}

TEST_F(ArcadeScriptFeedTest, AvoidAreasComeFromLevelScriptsOnly) {
    Run("AddAvoidArea", {"area=place0", "fatal"}, 0);
    EXPECT_EQ(KnowledgeOf(0)->avoidAreas.Count(), 0) << "a character's script changes nothing";

    // A locator before the area word goes with no area; after it, to it.
    Run("AddAvoidArea", {"locator=place2", "area=place1", "locator=place0", "fatal"}, -1);
    for (int32_t t : {0, 1}) {
        SCOPED_TRACE(t);
        AvoidArea* avoided = KnowledgeOf(t)->FindAvoidArea(&areas[1]);
        ASSERT_NE(avoided, nullptr);
        EXPECT_TRUE(avoided->enabled);
        EXPECT_TRUE(avoided->fatal);
        ASSERT_EQ(avoided->safePositions.Count(), 1);
        EXPECT_EQ(avoided->safePositions.Head()->locator, &locators[0]);
    }
    Run("DisableAvoidArea", {"area=place1"}, 0);
    EXPECT_TRUE(KnowledgeOf(0)->FindAvoidArea(&areas[1])->enabled);
    // Disabling clears the flag but keeps the entry, so FindAvoidArea still returns it and the
    // checks can dereference the result.
    Run("DisableAvoidArea", {"area=place1"}, -1);
    EXPECT_FALSE(KnowledgeOf(0)->FindAvoidArea(&areas[1])->enabled);
    EXPECT_FALSE(KnowledgeOf(1)->FindAvoidArea(&areas[1])->enabled);
}

TEST_F(ArcadeScriptFeedTest, TriggeredAreasDefencePointsAndTheFlagGoal) {
    Run("AddTriggeredArea", {"area=place2", "area=nowhere"}, -1);
    Run("AddDefendPos", {"teamID=1", "locator=place1"}, -1);
    Run("AddDefendPos", {"teamID=1", "locator=nowhere"}, -1);
    // Of the three AddDefendPos calls only the first adds a point: the second names an unknown
    // locator and this one names no team.
    Run("AddDefendPos", {"locator=place1"}, -1);
    for (int32_t t : {0, 1}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(KnowledgeOf(t)->triggerAreas.Count(), 1);
        EXPECT_NE(KnowledgeOf(t)->FindTriggerArea(&areas[2]), nullptr);
        // The team id doubles as the expected count: 0 points for team 0, 1 for team 1.
        EXPECT_EQ(KnowledgeOf(t)->defencePoints.Count(), t);
    }
    EXPECT_EQ(KnowledgeOf(1)->defencePoints.Head()->locator, &locators[1]);

    // Both ids and both locators, or no goal.
    Run("SetCTFlagGoal", {"teamID=1", "base=place0", "flag=nowhere", "enemyID=0"}, -1);
    AITeam* team = AITeams_Manager->GetTeam(1)->AsAITeam();
    EXPECT_EQ(team->teamGoal, nullptr);
    Run("SetCTFlagGoal", {"teamID=1", "base=place0", "flag=place2", "enemyID=0"}, -1);
    // The cast gives null both for a missing goal and for one of another class, so the assertion
    // covers the two cases.
    auto* goal = dynamic_cast<CTFlagTeamGoal*>(team->teamGoal);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->baseLocator, &locators[0]);
    EXPECT_EQ(goal->flagLocator, &locators[2]);
    EXPECT_EQ(goal->enemyTeam, AITeams_Manager->GetTeam(0)->AsAITeam());
}

}  // namespace
