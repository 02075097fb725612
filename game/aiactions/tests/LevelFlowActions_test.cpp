// The level flow actions: completing the level (a cutscene first, free play's
// levels, the area's level for one that is no story level), going to a new
// level, the lessons' waiting, the boss display's characters and the
// level-wide rules.
#include "game/aiactions/LevelFlowActions.h"

#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/LevelRules.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/cutscenes/LACutsceneSeams.h"
#include "game/flow/GameFlags.h"
#include "game/flow/Lessons.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/hud/Panel.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class LevelFlowActionsTest : public AIActionKit {
protected:
    // Four levels: "story", "next", "bonus" (no story level) and "hub", the
    // area's first; the world plays "story" in that area.
    void SetUp() override {
        AIActionKit::SetUp();
        const char* names[kLevels] = {"story", "next", "bonus", "hub"};
        for (int32_t i = 0; i < kLevels; ++i) {
            std::snprintf(levels[i].file, sizeof levels[i].file, "%s", names[i]);
            levels[i].index = i;
        }
        levels[2].flags |= uint32_t(kLevelFlowNotStory);
        savedList = Levels_List;
        savedCount = Levels_Count;
        Levels_List = levels;
        Levels_Count = kLevels;
        area.levels[0] = 3;
        area.levels[1] = 0;
        area.levelCount = 2;
        world.level = &levels[0];
        world.area = &area;
        savedWorld = WorldInfo_Current;
        WorldInfo_Current = &world;
    }
    void TearDown() override {
        WorldInfo_Current = savedWorld;
        Levels_List = savedList;
        Levels_Count = savedCount;
        Game_Panel = nullptr;
        Game_BookEndManager = nullptr;
        Game_ReturnMode = 0;
        Game_ReturnModeLevel = nullptr;
        GameVariant = savedVariant;
        AIActionKit::TearDown();
    }
    // The level the flow goes to next: its name, "complete" when the level
    // completed without one, "" when nothing changed.
    std::string Outcome() {
        if (nextLevel)
            return nextLevel->file;
        return Levels_LevelCompleted ? "complete" : "";
    }

    static constexpr int32_t kLevels = 4;
    LevelData levels[kLevels] = {};
    AreaData area = {};
    WorldInfo world = {};
    WorldInfo* savedWorld = nullptr;
    LevelData* savedList = nullptr;
    int32_t savedCount = 0;
    int32_t savedVariant = GameVariant;
};

TEST_F(LevelFlowActionsTest, CompleteLevelChoosesWhereTheGameGoes) {
    struct Case {
        std::initializer_list<const char*> words;
        int32_t freePlay;
        int32_t cutsceneStarts;
        const char* outcome;
        int32_t returnLevel = -1;  // the third mode's return level, -1 mode off
    } cases[] = {
        {{}, 0, 0, "complete"},
        {{"newlevel=next"}, 0, 0, "next"},
        {{"newlevel=nowhere"}, 0, 0, "complete"},
        // A cutscene that starts ends the action; one that does not, or
        // any in free play, does not.
        {{"cutscene=outro", "newlevel=next"}, 0, 1, ""},
        {{"cutscene=outro", "newlevel=next"}, 0, 0, "next"},
        {{"cutscene=outro", "newlevel=next"}, 1, 1, "next"},
        // Free play: its own level first; a level that is no story level
        // gives the area's level; none completes.
        {{"newlevel=next", "freeplay_level=bonus"}, 1, 0, "bonus"},
        {{"newlevel=bonus"}, 1, 0, "hub"},
        {{"newlevel=bonus"}, 0, 0, "bonus"},
        {{"freeplay_level=next"}, 0, 0, "complete"},
        {{}, 1, 0, "complete"},
        // The third mode goes back to its own level, before free play's and
        // the new level; a cutscene still comes first.
        {{"newlevel=next"}, 0, 0, "hub", 3},
        {{"freeplay_level=bonus"}, 1, 0, "hub", 3},
        {{"cutscene=outro"}, 0, 1, "", 3},
    };
    for (const Case& c : cases) {
        LevelProgressResetForTests();
        freePlay = c.freePlay;
        LACutscene_PlayAnswer = c.cutsceneStarts;
        Game_ReturnMode = c.returnLevel >= 0;
        Game_ReturnModeLevel = c.returnLevel >= 0 ? &levels[c.returnLevel] : nullptr;
        EXPECT_EQ(Run("CompleteLevel", c.words, nullptr), 1);
        std::string words;
        for (const char* w : c.words)
            words += std::string(w) + " ";
        EXPECT_EQ(Outcome(), c.outcome) << words << "free play " << c.freePlay;
    }
}

TEST_F(LevelFlowActionsTest, GoToNewLevelTakesTheFreePlayLevelOnlyInFreePlay) {
    struct Case {
        std::initializer_list<const char*> words;
        int32_t freePlay;
        int32_t cutsceneStarts;
        const char* outcome;
    } cases[] = {
        {{"freeplay_level=bonus", "level=next"}, 0, 0, "next"},
        {{"freeplay_level=bonus", "level=next"}, 1, 0, "bonus"},
        {{"freeplay_level=bonus"}, 0, 0, ""},
        {{"level=next", "cutscene=intro"}, 0, 1, ""},
        {{"level=next", "cutscene=intro"}, 1, 1, "next"},
        {{"level=nowhere"}, 0, 0, ""},
        {{}, 0, 0, ""},
    };
    for (const Case& c : cases) {
        LevelProgressResetForTests();
        freePlay = c.freePlay;
        LACutscene_PlayAnswer = c.cutsceneStarts;
        EXPECT_EQ(Run("GoToNewLevel", c.words, nullptr), 1);
        EXPECT_EQ(Outcome(), c.outcome) << c.freePlay << " " << c.words.size();
    }
}

TEST_F(LevelFlowActionsTest, LessonActionsWaitUntilANameIsALesson) {
    GameVariant = kGameVariantFenn;
    EXPECT_EQ(Run("LessonComplete", {}, nullptr, 5), 0);
    EXPECT_EQ(Run("LessonComplete", {"name=LESSON_NONE"}, nullptr, 5), 0);
    // The last name decides.
    EXPECT_EQ(Run("LessonComplete", {"name=LESSON_SWIM", "name=LESSON_NONE"}, nullptr, 5), 0);
    EXPECT_EQ(Run("LessonComplete", {"name=LESSON_NONE", "name=LESSON_SWIM"}, nullptr, 5), 1);
    EXPECT_EQ(Medal_State.row, Lesson_FindByName("LESSON_SWIM"));

    EXPECT_EQ(Run("LevelUnlockAbility", {"name=LESSON_NONE"}, nullptr, 5), 0);
    EXPECT_EQ(Level_UnlockedAbility, -1);
    // The first name that is a lesson decides.
    EXPECT_EQ(Run("LevelUnlockAbility",
                  {"name=LESSON_NONE", "name=LESSON_CLIMB", "name=LESSON_JUMP"}, nullptr, 5),
              1);
    EXPECT_EQ(Level_UnlockedAbility, Lesson_FindByName("LESSON_CLIMB"));
}

TEST_F(LevelFlowActionsTest, TheBossDisplayShowsTheOwnCharacterAndTheNamedOne) {
    GamePanel panel;
    Game_Panel = &panel;
    GameObject* boss = Char(0, 0);
    GameObject* other = Char(1, 1);  // "Thief"
    GameObject* third = Char(2, 2);  // "Hero"
    struct Case {
        GameObject* own;
        std::initializer_list<const char*> words;
        GameObject* first;
        GameObject* second;
    } cases[] = {
        {boss, {}, boss, nullptr},
        {boss, {"character=Thief"}, boss, other},
        {nullptr, {"character=Thief"}, other, nullptr},
        {nullptr, {"character=Thief", "character=Hero"}, other, third},
        {nullptr, {"character=nobody", "character=Hero"}, third, nullptr},
        {boss, {"reset"}, nullptr, nullptr},
        {boss, {"reset", "character=Hero"}, third, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run("DrawBossHitPoints", c.words, c.own), 1);
        EXPECT_EQ(panel.bossCharacters[0], c.first) << c.words.size();
        EXPECT_EQ(panel.bossCharacters[1], c.second) << c.words.size();
    }
    EXPECT_EQ(Run("AlwaysDrawBossHitPoints", {"FALSE"}, nullptr), 1);
    EXPECT_EQ(panel.alwaysDrawBossHitPoints, 0);
    // Later calls set it again whatever their words.
    EXPECT_EQ(Call("AlwaysDrawBossHitPoints", {"FALSE"}, nullptr, 0), 1);
    EXPECT_EQ(panel.alwaysDrawBossHitPoints, 1);
}

TEST_F(LevelFlowActionsTest, TheLevelWideRulesFollowTheirWords) {
    struct Case {
        const char* action;
        std::initializer_list<const char*> words;
        int32_t CharLevelRules::*flag;
        int32_t value;
    } cases[] = {
        {"NoFightingZone", {}, &CharLevelRules::noFightingZone, 1},
        {"NoFightingZone", {"notFALSEreally"}, &CharLevelRules::noFightingZone, 0},
        {"AllowFightingInMiniCut", {"x", "false"}, &CharLevelRules::fightInMiniCut, 0},
        {"AllowFightingInMiniCut", {"TRUE"}, &CharLevelRules::fightInMiniCut, 1},
        {"PartyCanBeUnderCover", {}, &CharLevelRules::partyCoverForbidden, 0},
        {"PartyCanBeUnderCover", {"FALSE"}, &CharLevelRules::partyCoverForbidden, 1},
        // A whole word only.
        {"PartyCanBeUnderCover", {"notFALSE"}, &CharLevelRules::partyCoverForbidden, 0},
    };
    for (const Case& c : cases) {
        CharRules_Level.*c.flag = 7;
        EXPECT_EQ(Run(c.action, c.words, nullptr), 1);
        EXPECT_EQ(CharRules_Level.*c.flag, c.value) << c.action << " " << c.words.size();
    }
    // Only the first call acts.
    CharRules_Level.noFightingZone = 7;
    EXPECT_EQ(Call("NoFightingZone", {}, nullptr, 0), 1);
    EXPECT_EQ(CharRules_Level.noFightingZone, 7);

    BookEndManager bookends;
    Game_BookEndManager = &bookends;
    EXPECT_EQ(Run("SuppressBookend", {}, nullptr), 1);
    EXPECT_EQ(bookends.suppressed, 1);
    bookends.StartIntro();
    bookends.StartOutro();
    EXPECT_EQ(Seam("BookEndManager::StartIntro"), 0);
    EXPECT_EQ(Seam("BookEndManager::StartOutro"), 0);
}

}  // namespace
