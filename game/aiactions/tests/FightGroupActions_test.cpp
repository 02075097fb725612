// The fight-group actions and conditions over a manager made in the test's
// arena, on characters of the action kit's level.
#include "game/aiactions/FightGroupActions.h"
#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/gameobject.h"
#include "game/interactions/FightGroups.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

// Runs the fight-group actions and conditions by name against one FightGroupManager placed in a
// block of memory that the fixture owns. Actions go through Call with the words of a script line,
// while Cond finds a condition's row, parses its text and tests it for own, the character whose
// script SetUp starts. Both work on the manager and its groups, so a test changes state through
// one and reads it back through the other or from the fields. The manager has to exist before
// groups are made, and TearDown resets the fight-group state while the block is still allocated.
class FightGroupActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        // The 64 spare bytes let the cursor move forward a little before placement and still leave
        // room for the whole manager.
        arena.reset(new uint8_t[sizeof(FightGroupManager) + 64]);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.get());
        uintptr_t end = cursor + sizeof(FightGroupManager) + 64;
        manager = FightGroupManager::InitializePerm(&cursor, &end);
        // A fatal failure leaves SetUp here with own still null; GoogleTest then skips the test
        // body but still runs TearDown.
        ASSERT_NE(manager, nullptr);
        own = Char(0, 0);
        Start(own, Compile("group", "STATE Base { }"));
    }
    void TearDown() override {
        FightGroupsResetForTests();
        AIActionKit::TearDown();
    }
    // Groups made here have a kill target of 3, which the completion checks count on. The result
    // comes from a lookup by name, so it is null when no group was made.
    FightGroup* Make(const char* name) {
        const std::string word = std::string("GroupName=") + name;
        EXPECT_EQ(Call("CreateFightGroup", {word.c_str(), "KillTarget=3"}, own), 1);
        return manager->FindByName(name);
    }
    // Returns -1 when the row or its test is missing, a value no check here expects. A row without
    // a parse step gets a zeroed argument.
    float Cond(const char* name, const char* text) {
        const AIScriptConditionDef* row = AIScript_FindCondition(name);
        EXPECT_TRUE(row && row->test) << name;
        if (!row || !row->test)
            return -1.0f;
        AIScriptArg arg{};
        if (row->parse)
            arg = row->parse(&sys, text, nullptr);
        return row->test(&sys, Instance(own), &own->ai, text, arg);
    }

    std::unique_ptr<uint8_t[]> arena;
    FightGroupManager* manager = nullptr;
    GameObject* own = nullptr;
};

TEST_F(FightGroupActionsTest, CreateReadsTheGroupsWordsAndActivateSwitchesIt) {
    FightGroup* g = Make("east");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->killTarget, 3);
    EXPECT_NE(g->flags & kFightGroupReady, 0u);
    // A first word that builds no group ends the line at once.
    EXPECT_EQ(Call("CreateFightGroup", {"KillTarget=5", "GroupName=west"}, own), 1);
    EXPECT_EQ(manager->FindByName("west"), nullptr);

    struct Case {
        const char* word;
        bool active;
    } cases[] = {{"FALSE", false}, {"TRUE", true}, {"false", false}, {"FALSE2", true}};
    // From the second row on, each row expects the opposite of the one before, so a call that did
    // nothing would show. FALSE is matched as a whole word in any case: "false" switches off,
    // "FALSE2" counts as on.
    for (const Case& c : cases) {
        EXPECT_EQ(Call("ActivateFightGroup", {"GroupName=east", c.word}, own), 1);
        EXPECT_EQ((g->flags & kFightGroupActive) != 0, c.active) << c.word;
        EXPECT_EQ(Cond("FightGroupActive", "east"), c.active ? 1.0f : 0.0f) << c.word;
    }
}

TEST_F(FightGroupActionsTest, TheConditionsFindTheGroupByNumberNameOrOwnGroup) {
    FightGroup* g = Make("east");
    ASSERT_NE(g, nullptr);
    g->kills = 2;
    g->state = kFightGroupRunning;
    const std::string number = std::to_string(g->groupId + 1);
    EXPECT_EQ(Cond("FightGroupKilled", number.c_str()), 2.0f);
    EXPECT_EQ(Cond("FightGroupKilled", "east"), 2.0f);
    EXPECT_EQ(Cond("FightGroupKilled", "nowhere"), 0.0f);
    EXPECT_EQ(Cond("FightGroupKilled", nullptr), 0.0f);  // not a member
    // The field holds the group id plus one, the same number the condition text uses.
    own->fightGroup = uint8_t(g->groupId + 1);
    EXPECT_EQ(Cond("FightGroupKilled", nullptr), 2.0f);
    EXPECT_EQ(Cond("FightGroupInActiveState", nullptr), 1.0f);
    EXPECT_EQ(Cond("FightGroupComplete", nullptr), 0.0f);
    g->kills = 3;
    EXPECT_EQ(Cond("FightGroupComplete", nullptr), 1.0f);
    // Without a kill target a group is never complete.
    g->killTarget = 0;
    EXPECT_EQ(Cond("FightGroupComplete", nullptr), 0.0f);

    g->triggerArea = 5;
    EXPECT_EQ(Cond("InFightGroupArea", nullptr), 0.0f);
    // Bit n of the mask stands for area n, so area 5 needs the value 32.
    own->ai.triggerAreaMask = 1ull << 5;
    EXPECT_EQ(Cond("InFightGroupArea", nullptr), 1.0f);

    // Without the manager every condition gives 0.
    FightGroupManager_Global = nullptr;
    EXPECT_EQ(Cond("FightGroupKilled", "east"), 0.0f);
    EXPECT_EQ(Call("CreateFightGroup", {"GroupName=north"}, own), 1);
}

TEST_F(FightGroupActionsTest, TeamsNeedExactlyTwoGroups) {
    FightGroup* a = Make("east");
    FightGroup* b = Make("west");
    EXPECT_EQ(Call("SetFightGroupOpponentTeams", {"GroupName=east", "GroupName=west"}, own), 1);
    EXPECT_EQ(manager->teams[0], a);
    EXPECT_EQ(manager->teams[1], b);
    EXPECT_EQ(Call("SetFightGroupOpponentTeams", {"GroupName=east", "GroupName=none"}, own), 1);
    // One unknown name empties both places, although "east" was found and had been set before.
    EXPECT_EQ(manager->teams[0], nullptr);
    EXPECT_EQ(manager->teams[1], nullptr);
}

TEST_F(FightGroupActionsTest, TheCueHoldsEightWithoutDuplicates) {
    for (int32_t i = 1; i <= 9; ++i)
        Char(i, 1);
    EXPECT_EQ(Call("AddToFightGroupCue", {}, own), 1);
    EXPECT_EQ(Call("AddToFightGroupCue", {}, own), 1);
    EXPECT_EQ(manager->cueCount, 1);
    EXPECT_EQ(Cond("FrontOfFightGroupCue", nullptr), 1.0f);
    for (int32_t i = 1; i <= 8; ++i) {
        const std::string word = "character=Player" + std::to_string(i);
        // The word names a player, so the character is made one before the call.
        MakePlayer(&chars[size_t(i)], i);
        EXPECT_EQ(Call("AddToFightGroupCue", {word.c_str()}, own), 1);
    }
    EXPECT_EQ(manager->cueCount, 8);
    EXPECT_EQ(Call("RemoveFromFightGroupCue", {}, own), 1);
    EXPECT_EQ(manager->cueCount, 7);
    // Taking own out of the front moves the others up: 8 become 7 and chars[1] is first.
    EXPECT_EQ(manager->cue[0], &chars[1]);
    EXPECT_EQ(Cond("FrontOfFightGroupCue", nullptr), 0.0f);
}

TEST_F(FightGroupActionsTest, ThePauseTimerTakesTheLastNumberAndIgnoresNegatives) {
    EXPECT_EQ(Call("SetFightGroupPauseTimer", {"1", "4.5"}, own), 1);
    EXPECT_FLOAT_EQ(manager->pauseTimer, 4.5f);
    EXPECT_EQ(Call("SetFightGroupPauseTimer", {"-2"}, own), 1);
    EXPECT_FLOAT_EQ(manager->pauseTimer, 4.5f);
    // No number at all sets 0, unlike a negative one, which leaves the 4.5 standing.
    EXPECT_EQ(Call("SetFightGroupPauseTimer", {}, own), 1);
    EXPECT_FLOAT_EQ(manager->pauseTimer, 0.0f);
}

TEST_F(FightGroupActionsTest, StartSetMergeAndDestroy) {
    EXPECT_EQ(Call("SetFightGroupStartSet", {"7"}, own), 1);
    FightGroup* a = Make("east");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->groupId + 1, 7);
    FightGroup* b = Make("west");
    ASSERT_NE(b, nullptr);
    Char(2, 1)->fightGroup = uint8_t(b->groupId + 1);
    EXPECT_EQ(Call("MergeFightGroup", {"Into=east", "GroupName=west"}, own), 1);
    // Merging rewrites the member's number from west's to east's 7 before west disappears.
    EXPECT_EQ(chars[2].fightGroup, 7);
    EXPECT_EQ(manager->FindByName("west"), nullptr);
    EXPECT_EQ(Call("DestroyFightGroup", {"GroupName=east"}, own), 1);
    EXPECT_EQ(manager->FindByName("east"), nullptr);
}

}  // namespace
