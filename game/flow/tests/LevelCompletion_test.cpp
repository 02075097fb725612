// Completing a level, the titles and credits screens and the states that
// wait for a load or a world-map choice behind a fade.
#include "game/flow/LevelCompletion.h"
#include "davade/pc/qolanguage.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiText.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneStart.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/ScreenCallbacks.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/gizmokinds/doors/Doors.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/tests/msgboard_fixture.h"
#include "game/hud/HudSeams.h"
#include "game/levels/LevelChange.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Level completion reads its world through global pointers. The fixture owns the levels, the
// progress, the area and the door they point to, and detaches the lists again when a test ends.
class LevelCompletionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        board = std::make_unique<MessageBoardScope>();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the messages are deleted while the board still exists, and only
        // then is the board released.
        Reset();
        board.reset();
        // The title test changes the language, and Reset does not put it back.
        QoSetLanguage(ENGLISH);
    }
    // Also called between the cases of a table test, so that flags, messages and the door's use do
    // not carry over from one case to the next.
    void Reset() {
        GameFlowSeamsResetForTests();  // the level completion's state too
        GameFlagsResetForTests();
        DoorSystemResetForTests();
        door.wasUsed = 0;
        CutsceneStartResetForTests();
        ScreenCallbacksResetForTests();
        LevelProgressResetForTests();
        HudSeamsResetForTests();
        ApiTextResetForTests();
        QoSeamsResetForTests();
        Players_ClearSlots();
        ZUBOMessageSys::DeleteAll(Game_MessageSys);
        GameFrameTime = 1.0f / 60.0f;
        // Leaves the screen uncovered, with no fade running and no transition chosen.
        Fade_SetLevel(0.0f);
        Fade_Begin(0);
        Fade_SetCurrent(nullptr);
        Area_DataReady.store(1);
        // These pointers lead into the fixture's own vectors and world, which end with the test.
        Levels_List = nullptr;
        Levels_Count = 0;
        WorldInfo_Current = nullptr;
    }
    // A level list of `names`, a progress table over it and a world playing
    // the first level in the area `area`.
    void Levels(std::vector<const char*> names, const char* areaName) {
        // Assigning may move the vector's storage, so the global pointers are taken only after the
        // vector is filled. A second call replaces the earlier levels.
        levels.assign(names.size(), LevelData{});
        for (size_t i = 0; i < names.size(); ++i) {
            // The copy is unbounded, so a name must fit the record's file field.
            std::strcpy(levels[i].file, names[i]);
            levels[i].index = int32_t(i);
        }
        Levels_List = levels.data();
        Levels_Count = int32_t(levels.size());
        progress.assign(names.size(), LevelProgressEntry{});
        LevelProgress_Table = progress.data();
        LevelProgress_Count = int32_t(progress.size());
        // The area name is copied too, so it must not be null.
        std::strcpy(area.file, areaName);
        world.level = &levels[0];
        world.area = &area;
        WorldInfo_Current = &world;
        // The selected index has to name the same level as world.level; a test that changes one
        // changes both.
        g_gameFlow.selectedLevel = 0;
    }
    std::vector<LevelData> levels;
    std::vector<LevelProgressEntry> progress;
    AreaData area{};
    WorldInfo world{};
    // The door the level completes through: its use marks it used.
    GizmoDoor door;
    std::unique_ptr<MessageBoardScope> board;
};

// Area names match whatever their case, but in full: "Tirrel" without its digit belongs to no hub
// story and gives 0.
TEST_F(LevelCompletionTest, HubStoryStatesByAreaName) {
    const struct {
        const char* area;
        int32_t state;
        const char* message;
    } cases[] = {
        {"Quorrels", 1, "OpenArchCompleteState"},
        {"MORVANE", 2, "BridgeCompleteState"},
        {"varnesse", 3, "PellowCompleteState"},
        {"Tirrel1", 4, "CraneTrainCompleteState"},
        {"Tirrel2", 5, "JungleCompleteState"},
        {"Tirrel3", 6, "MorvaneBCompleteState"},
        {"Tirrel", 0, nullptr},
        {nullptr, 0, nullptr},
    };
    for (const auto& c : cases) {
        // Starts as a non-null pointer, so the rows without a story prove that the function writes
        // null and does not just leave the argument alone.
        const char* message = "x";
        EXPECT_EQ(HubStory_ForArea(c.area, &message), c.state);
        if (c.message)
            EXPECT_STREQ(message, c.message);
        else
            EXPECT_EQ(message, nullptr);
    }
}

TEST_F(LevelCompletionTest, ADoorCompletionMarksProgressAndChoosesTheHubState) {
    // Level flags and progress before the call, the two game modes, then what the call must leave
    // behind.
    struct Case {
        const char* areaName;
        uint64_t levelFlags;
        uint8_t before;
        int32_t free, mode;
        uint8_t after;
        int32_t doorEntered, completing, hubState;
    };
    const uint64_t boss = 1ull << 56;
    // In the progress byte 0x1 is the completed bit, 0x2 the free play bit, and 0x9 is 0x1 with
    // the story bit 0x8. Game_Completing stays 0 on a first story completion and is 1 for a repeat
    // or free play. A hub state needs three things at once: the boss flag, a first completion and
    // an area with a hub story. Quorrels has a story but no boss flag here, so it gives 0.
    const Case cases[] = {
        {"Quorrels", 0, 0, 0, 0, 0x1, 1, 0, 0},      // first completion
        {"Quorrels", 0, 0x1, 0, 0, 0x1, 1, 1, 0},    // again: the flag stays set
        {"Morvane", boss, 0, 0, 0, 0x1, 1, 0, 2},    // first big-boss completion
        {"Nowhere", boss, 0, 0, 0, 0x1, 0, 0, 0},    // no hub: no door
        {"Morvane", boss, 0x1, 0, 0, 0x1, 1, 1, 0},  // a boss completed again
        {"Quorrels", 0, 0, 1, 0, 0x2, 1, 1, 0},      // free play: its bit only
        {"Quorrels", 0, 0, 0, 1, 0x9, 1, 0, 0},      // play mode: story counted
    };
    for (const Case& c : cases) {
        // Without this the door would still count as used from the case before.
        Reset();
        Levels({"Played"}, c.areaName);
        LevelData_SetFlags(&levels[0], c.levelFlags);
        progress[0].flags = c.before;
        freePlay = c.free;
        playMode = c.mode;
        // The arguments are a cutscene name, a next level and a door. Here only the door is given.
        Game_CompleteLevel(nullptr, nullptr, &door);
        EXPECT_EQ(progress[0].flags, c.after) << c.areaName << " " << int(c.before);
        EXPECT_EQ(door.wasUsed, c.doorEntered) << c.areaName << " " << int(c.before);
        EXPECT_EQ(Game_Completing, c.completing) << c.areaName << " " << int(c.before);
        EXPECT_EQ(Game_HubStoryIndex, c.hubState) << c.areaName;
        EXPECT_EQ(Game_PlayModeComplete, c.mode ? 1 : 0);
        // The only row with a hub state is Morvane's, so the message name can be fixed.
        if (c.hubState) {
            ZUBOMessage* m = ZUBOMessageSys::Find(Game_MessageSys, "BridgeCompleteState", 0);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->value, 1.0f);
        }
    }
}

TEST_F(LevelCompletionTest, CompletionsRecordThePlayersAndThePairedStories) {
    // The order matters: the progress entries below are numbered by these positions.
    Levels({"ControlRoomStory", "DrossmoorStory", "AlienChamberStory", "AlienChamberStory_b"},
           "Tirrel1");
    GameObject p1{}, p2{}, base{};
    p1.typeIndex = 12;
    base.typeIndex = 3;
    p2.typeIndex = 40;
    p2.linked = &base;  // a linked form records its base form
    // The slots hold addresses of local objects, which are valid only inside this test.
    PlayerCharacters[0] = &p1;
    PlayerCharacters[1] = &p2;
    Game_CompleteLevel(nullptr, nullptr, &door);
    EXPECT_EQ(progress[0].charTypes[0], 12);
    // The second player's own type is 40, but its linked base has type 3, and that is what is
    // stored.
    EXPECT_EQ(progress[0].charTypes[1], 3);
    // Outside play mode the paired story is left alone.
    EXPECT_EQ(progress[1].flags, 0);

    playMode = 1;
    Game_CompleteLevel(nullptr, nullptr, &door);
    // Playing ControlRoomStory in play mode also counts DrossmoorStory, but does not mark it
    // completed, as that level was not played.
    EXPECT_EQ(progress[1].flags, kLevelProgressStoryCounted);
    EXPECT_EQ(progress[0].flags & kLevelProgressStoryCounted, kLevelProgressStoryCounted);
    // Moves the play to the last level, whose pair is entry 2, AlienChamberStory.
    world.level = &levels[3];
    g_gameFlow.selectedLevel = 3;
    Game_CompleteLevel(nullptr, nullptr, &door);
    EXPECT_EQ(progress[2].flags, kLevelProgressStoryCounted);
    // A replay finalises instead of counting the story.
    Replay_Active = 1;
    // The call before has already set bits here, so they are cleared to show what the replay alone
    // writes.
    progress[3].flags = 0;
    Game_CompleteLevel(nullptr, nullptr, &door);
    // Play mode is still on, yet only the completed bit appears.
    EXPECT_EQ(progress[3].flags, kLevelProgressCompleted);
    EXPECT_EQ(QoSeamCalls("Replay_Finalise"), 1);
}

TEST_F(LevelCompletionTest, WithoutADoorACutsceneOrTheLevelEndFollows) {
    Levels({"Played", "Next"}, "Quorrels");
    // The set holds "Outro" and the call asks for "outro": the case does not matter, and the name
    // is recorded as the caller wrote it.
    CutsceneSet_Names[0] = "Outro";
    Game_CompleteLevel("outro", nullptr, nullptr);
    EXPECT_STREQ(Cutscene_LastStarted, "outro");
    // A cutscene that starts takes the place of the level end.
    EXPECT_EQ(Levels_LevelCompleted, 0);
    freePlay = 1;  // nothing starts in free play
    // Cleared by hand, so a start in free play would be seen.
    Cutscene_LastStarted = nullptr;
    Game_CompleteLevel("Outro", nullptr, nullptr);
    EXPECT_EQ(Cutscene_LastStarted, nullptr);
    freePlay = 0;
    // The named cutscene does not exist, so the completion falls back to the next level it was
    // given.
    Game_CompleteLevel("Missing", &levels[1], nullptr);
    EXPECT_EQ(Levels_LevelCompleted, 0);  // the next level was set instead
    // With no cutscene, next level or door, the level end is all that remains.
    Game_CompleteLevel(nullptr, nullptr, nullptr);
    EXPECT_EQ(Levels_LevelCompleted, 1);
    EXPECT_EQ(Game_Completing, 1);
    EXPECT_EQ(door.wasUsed, 0);
}

TEST_F(LevelCompletionTest, APlayerMadeAdventureStepsThroughItsStagesFirst) {
    Levels({"Played", "Stage1", "Stage2", "QFRG_Outro"}, "Quorrels");
    // The values match the positions of Stage1 and Stage2 in the level list above.
    const int16_t stages[] = {1, 2};
    // Keeps a pointer to the local stage array, so it must not be read after this test.
    Adventure_Current = {1, 0, 2, stages, 0, 1, -1};
    Game_CompleteLevel(nullptr, nullptr, &door);
    // While stages remain, a completion only steps to the next one: the door stays unused and the
    // level's progress stays 0.
    EXPECT_EQ(Adventure_Current.stage, 1);
    EXPECT_EQ(Adventure_Current.restartByte, 0);
    EXPECT_EQ(door.wasUsed, 0);
    EXPECT_EQ(progress[0].flags, 0);
    // With the reset flag the stage stays and the restart byte is set.
    Adventure_Current.resetFlag = 1;
    Game_CompleteLevel(nullptr, nullptr, &door);
    EXPECT_EQ(Adventure_Current.stage, 1);
    EXPECT_EQ(Adventure_Current.restartByte, 1);
    // The flag has to be cleared for the stage to move again.
    Adventure_Current.resetFlag = 0;
    Game_CompleteLevel(nullptr, nullptr, &door);
    EXPECT_EQ(Adventure_Current.stage, 2);
    // After the last stage the completion goes on to the door; the outro is
    // already the next level, so the door, asked with a level change
    // pending, does nothing.
    Game_CompleteLevel(nullptr, nullptr, &door);
    EXPECT_EQ(door.wasUsed, 0);
    // Progress is recorded before the door is tried, so it is written even though the door does
    // nothing.
    EXPECT_EQ(progress[0].flags, kLevelProgressCompleted);
}

// Dutch has no titles of its own here and gets the British ones, like English.
TEST_F(LevelCompletionTest, TitleNamesFollowTheTextLanguage) {
    const struct {
        int32_t language;
        const char* first;
        const char* second;
    } cases[] = {
        {AMERICAN, "titles_us", "titles2_us"},
        {GERMAN, "titles_german", "titles2_german"},
        {FRENCH, "titles_french", "titles2_french"},
        {SPANISH, "titles_spanish", "titles2_spanish"},
        {ITALIAN, "titles_italian", "titles2_italian"},
        {DANISH, "titles_danish", "titles2_danish"},
        {ENGLISH, "titles_uk", "titles2_uk"},
        {DUTCH, "titles_uk", "titles2_uk"},
    };
    for (const auto& c : cases) {
        QoSetLanguage(c.language);
        char first[kTitleNameSize], second[kTitleNameSize], path[64];
        Titles_GetSpecialNames(first, second);
        EXPECT_STREQ(first, c.first);
        EXPECT_STREQ(second, c.second);
        // The second name may be left out by passing null.
        Titles_GetSpecialNames(first, nullptr);
        Titles_GetScenePath(path);
        // The path uses the first name only, with backslashes, for example
        // levels\titles\titles_us.
        EXPECT_EQ(std::string(path), std::string("levels\\titles\\") + c.first);
    }
}

TEST_F(LevelCompletionTest, CreditsTracksFollowTheFinishedHub) {
    // Each of hubs 0 to 2 has its own track, while 3 and 5 share Credits4. Hub -1 has none.
    const struct {
        int32_t hub;
        const char* track;
        float length;
    } cases[] = {
        {-1, nullptr, 0.0f},       {0, "Credits1", 318.157f}, {1, "Credits2", 377.353f},
        {2, "Credits3", 636.288f}, {3, "Credits4", 558.924f}, {5, "Credits4", 558.924f},
    };
    for (const auto& c : cases) {
        WorldInfo w{};
        w.creditsHub = c.hub;
        float length = 0.0f;
        const char* track = Credits_GetTrack(&w, &length);
        if (!c.track) {
            EXPECT_EQ(track, nullptr);
            // Without a track the length is not checked.
            continue;
        }
        EXPECT_STREQ(track, c.track);
        EXPECT_FLOAT_EQ(length, c.length);
    }
    // A null world gives no track, and the length pointer may be null as well.
    EXPECT_EQ(Credits_GetTrack(nullptr, nullptr), nullptr);
    // The hub comes from the played level's area; none outside hubs 0 to 5.
    WorldInfo w{};
    LevelData played{};
    playedLevel = &played;
    for (const auto& [areaIndex, hub] : {std::pair{3, 3}, std::pair{6, -1}, std::pair{-1, -1}}) {
        // The index is a signed byte in the level record, so -1 for no area survives the cast.
        played.areaIndex = int8_t(areaIndex);
        Credits_LoadImages(&w);
        EXPECT_EQ(w.creditsHub, hub) << areaIndex;
    }
}

TEST_F(LevelCompletionTest, CreditsPicturesFadeThroughTheirWindows) {
    // Two pictures over a 12 s roll: windows of 5 s from 1 s and 6 s.
    const struct {
        int32_t i;
        float t, weight;
    } cases[] = {
        {0, 0.5f, 0.0f}, {0, 1.5f, 0.5f}, {0, 3.0f, 1.0f}, {0, 5.0f, 1.0f},  {0, 6.0f, 0.5f},
        {0, 7.0f, 0.0f}, {1, 6.5f, 0.5f}, {1, 8.0f, 1.0f}, {1, 11.0f, 0.5f}, {2, 3.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Credits_PictureWeight(c.i, 2, c.t, 12.0f, nullptr), c.weight, 1e-5f)
            << c.i << " " << c.t;
    float u = -1.0f;
    // 4 s is halfway between 1 s, where the first picture's window opens, and 7 s, where its
    // weight is back at 0, so the position is 0.5.
    Credits_PictureWeight(0, 2, 4.0f, 12.0f, &u);
    EXPECT_NEAR(u, 0.5f, 1e-5f);
}

TEST_F(LevelCompletionTest, TheLoadWaitHoldsUntilTheLoadsAreDoneAndFadesBeforeTheLevel) {
    // Busy: the area data are not ready.
    Fade_Select(6);
    Area_DataReady.store(0);
    // The argument is the state to go to when the wait is over; -1 means stay here for another
    // frame.
    EXPECT_EQ(Game_UpdateLoadWait(9), -1);
    EXPECT_EQ(Game_LoadWait.subState, 1);
    EXPECT_EQ(Game_UpdateLoadWait(9), -1);
    Area_DataReady.store(1);
    EXPECT_EQ(Game_UpdateLoadWait(9), 9);  // no icon: at once
    EXPECT_EQ(Game_LoadWait.subState, 0);
    // The wait leaves the screen fully covered, and its sub-state is back at 0 for the next use.
    EXPECT_EQ(Fade_GetLevel(), 1.0f);

    // With the icon and the next level loading, it fades out first.
    LoadingIcon_State.present = 1;
    LoadingIcon_State.timer = 5.0f;
    // Drops the transition and the fade of the first half, so the kind and mode checked below come
    // from the wait itself.
    Fade_SetCurrent(nullptr);
    Fade_Begin(0);
    EXPECT_EQ(Game_UpdateLoadWait(16), 16);  // not ready: hands over at once
    LevelData next{};
    WorldInfo loading{};
    loading.level = &next;
    nextLevel = &next;
    WorldInfo* saved = WorldInfo_Loading;
    // The fade-out needs the loading world's level to be the next level. The old pointer is put
    // back at the end, because this world is local.
    WorldInfo_Loading = &loading;
    Fade_Begin(0);
    EXPECT_EQ(Game_UpdateLoadWait(16), -1);
    EXPECT_EQ(Fade_GetMode(), 2);
    EXPECT_EQ(Fade_CurrentKind(), 6);
    // The level is set by hand in place of running frames. Half covered is not enough; only 1
    // hands over.
    Fade_SetLevel(0.5f);
    EXPECT_EQ(Game_UpdateLoadWait(16), -1);
    Fade_SetLevel(1.0f);
    EXPECT_EQ(Game_UpdateLoadWait(16), 16);
    WorldInfo_Loading = saved;
}

TEST_F(LevelCompletionTest, TheWorldMapPromptsThenFadesOutIntoTheLevelLoad) {
    // No level was played: the fades use the transition already current.
    ASSERT_EQ(Fade_Select(0), 1);
    WorldMap_State = {1, 1, 1, 1, 3, 0, 0};
    Game_AreaLoadScreen = 1;
    // Data that are not ready do not hold back the fade-in.
    Area_DataReady.store(0);
    EXPECT_EQ(Game_UpdateWorldMap(), -1);
    EXPECT_EQ(Game_WorldMapFlag, 1);
    EXPECT_EQ(Game_WorldMapFlow.fadeInStarted, 1);
    EXPECT_EQ(Fade_GetMode(), 1);
    EXPECT_EQ(Fade_GetLevel(), 1.0f);  // the reveal starts covered
    Fade_SetLevel(0.0f);               // and has run
    Area_DataReady.store(1);
    // The prompt's alpha rises over frames, so a few updates are run before it is checked and
    // drawn.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Game_UpdateWorldMap(), -1);
    EXPECT_GT(Game_WorldMapFlow.promptAlpha, 0);
    Game_DrawWorldMapState(7);
    EXPECT_NE(std::string(ApiText_LastCall.text).find(" [[accept]]"), std::string::npos);
    // The choice is confirmed: the map blocks, the screen fades out.
    WorldMap_State.blocked = 1;
    // Confirming drops the prompt to 0 in a single update and starts the fade-out (mode 2).
    EXPECT_EQ(Game_UpdateWorldMap(), -1);
    EXPECT_EQ(Game_WorldMapFlow.promptAlpha, 0);
    EXPECT_EQ(Fade_GetMode(), 2);
    EXPECT_EQ(Game_UpdateWorldMap(), -1);  // the fade has not covered the screen
    Fade_SetLevel(1.0f);
    // Only a covered screen lets the state go to 9, and the same update clears the map, the area
    // load screen and the sub-state.
    EXPECT_EQ(Game_UpdateWorldMap(), 9);
    EXPECT_EQ(WorldMap_State.showing, 0);
    EXPECT_EQ(Game_AreaLoadScreen, 0);
    EXPECT_EQ(Game_WorldMapFlow.subState, 0);
    // Without a world map the handler goes to the level load at once.
    WorldMap_State = {};
    // No fade is waited for here: the first update already returns 9.
    EXPECT_EQ(Game_UpdateWorldMap(), 9);
}

TEST_F(LevelCompletionTest, TheLoadWaitShowsTheAreaNameOutsideVariantTwo) {
    AreaData areas[1] = {};
    std::strcpy(areas[0].file, "Marsh");
    Areas_List = areas;
    Areas_Count = 1;
    currentAreaIndex = 0;
    LevelData status{};
    LevelData_SetFlags(&status, kLevelFlagStatus);
    // The first row meets every condition and is drawn. Each other row breaks exactly one: the
    // variant, the phase, the sub-state, the timer (0.9 is too early, 1.6 is enough) or the kind
    // of next level.
    const struct {
        int32_t variant, phase, subState;
        float timer;
        LevelData* next;
        bool drawn;
    } cases[] = {
        {1, 7, 1, 1.6f, nullptr, true},  {2, 7, 1, 1.6f, nullptr, false},
        {1, 6, 1, 1.6f, nullptr, false}, {1, 7, 0, 1.6f, nullptr, false},
        {1, 7, 1, 0.9f, nullptr, false}, {1, 7, 1, 1.6f, &status, false},
    };
    for (const auto& c : cases) {
        // Clears the call count, so 1 or 0 belongs to this case alone.
        ApiTextResetForTests();
        GameVariant = c.variant;
        Game_LoadWait = {c.subState, c.timer};
        nextLevel = c.next;
        Game_DrawLoadWait(c.phase);
        EXPECT_EQ(ApiText_LastCall.calls, c.drawn ? 1 : 0) << c.variant << " " << c.phase;
        if (c.drawn) {
            EXPECT_STREQ(ApiText_LastCall.text, "Marsh");
        }
    }
    GameVariant = 2;
    // The list points to a local array and must be detached before the test returns.
    Areas_List = nullptr;
    Areas_Count = 0;
}

}  // namespace
