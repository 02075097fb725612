// The level's AI start and upkeep on a level AI system built in code: level
// scripts named Level, Level2 and Level31, trigger areas, a route and a few
// characters.
#include "game/ai/AIGameLevel.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/ScriptList.h"
#include "game/aiactions/GenericGoons.h"
#include "game/characters/CharSight.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/hud/LevelPaths.h"
#include "game/levels/LevelScriptParams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace aigamelevel_test {

constexpr int32_t kChars = 4;
constexpr int32_t kAreas = 3;
// Both flags are needed for a character to count in an area; the "not active" case below drops one
// of them.
constexpr uint32_t kInPlay = kCharFlagInUse | kCharFlagActive;

// A script of that name with a Base state and parameter defaults 1 to 4.
struct KitScript {
    // The script points at this object's own name and state, and the lists keep the script's
    // address. A KitScript must therefore stay in place, uncopied, for as long as the AI uses it.
    explicit KitScript(const char* text) : name(text) {
        // Cleared before anything is linked, so that the state list starts out empty and unset
        // fields are zero.
        std::memset(&script, 0, sizeof script);
        std::memset(&base, 0, sizeof base);
        base.name = baseName;
        script.name = name.data();
        AIScriptList_Append(&script.states, &base);
        // Four different defaults, so that a parameter read back shows where it came from.
        for (int32_t i = 0; i < 4; ++i)
            script.params[i].value = float(i + 1);
    }
    std::string name;
    char baseName[5] = "Base";
    AIScript script;
    AIScriptState base;
};

struct AIGameLevelTest : ::testing::Test {
    void SetUp() override {
        // Clears the recorded calls, so the counts and call order checked later belong to this
        // test alone.
        QoSeamsResetForTests();
        AIGameLevelResetForTests();
        LevelScriptParamsResetForTests();
        CharSightResetForTests();
        GameObjects = chars;
        NumGameObjects = kChars;
        for (int32_t i = 0; i < kChars; ++i) {
            chars[i] = GameObject{};
            chars[i].index = i;
        }
        for (int32_t i = 0; i < kAreas; ++i) {
            areas[i] = AIAREA{};
            // The areas stand at x = 0, 10 and 20 and reach 1 to each side, so they do not overlap
            // and a character at the origin can be in area 0 only.
            areas[i].position = {float(i) * 10.0f, 0.0f, 0.0f};
            areas[i].size = {1.0f, 2.0f, 1.0f};  // half-width, height, half-depth
            areas[i].sys = &sys;
        }
        sys.areas = areas;
        sys.areaCount = kAreas;
        // A quarter is exact in floating point, so two frames add up to exactly 0.5.
        GameFrameTime = 0.25f;
        WorldInfo_Current = nullptr;
    }
    void TearDown() override {
        GameObjects = nullptr;
        NumGameObjects = 0;
        AIGameLevelResetForTests();
        LevelScriptParamsResetForTests();
    }
    void AddLevelScript(KitScript& s) { AIScriptList_Append(&sys.levelScripts, &s.script); }
    // Puts a character in play at a point; mode 0 makes it a goody. The area mask, death kind and
    // respawn time are left as they were.
    GameObject* Put(int32_t i, QoVec at, uint32_t mode = 0) {
        GameObject* c = &chars[i];
        c->charFlags = kInPlay;
        c->modeFlags = mode;
        c->pos = at;
        return c;
    }

    AISys sys;
    AIAREA areas[kAreas];
    GameObject chars[kChars];
};

TEST_F(AIGameLevelTest, StartFindsTheLevelsOwnLevelScriptsInOrder) {
    KitScript level31("level31"), level("Level"), level2("LEVEL2"), other("Level32"),
        named("Levels");
    // Added out of order and in mixed case to show that the slots follow the level numbering, not
    // the list. "Level32" lies past the last accepted number and "Levels" has no number, so both
    // are passed over.
    for (KitScript* s : {&level31, &other, &level2, &named, &level})
        AddLevelScript(*s);
    std::strncpy(Level_ScriptParams[0].name, "Level2", kLevelScriptParamNameSize);
    const float values[4] = {9.0f, 8.0f, 7.0f, 6.0f};
    std::memcpy(Level_ScriptParams[0].values, values, sizeof values);
    // Set to something other than -1, so that the reset at level start can be seen.
    GenericGoon_GunType = 5;
    GenericGoon_PlainType = 6;

    AIGame_StartLevel(&sys);

    const AIGameLevelScripts& s = AIGame_LevelScripts;
    // Stops the test on a wrong count, before the loop reads slots that were not filled.
    ASSERT_EQ(s.count, 3);
    // The slots hold these spellings even though the scripts were named "level31" and "LEVEL2".
    const char* names[3] = {"Level", "Level2", "Level31"};
    const AIScript* scripts[3] = {&level.script, &level2.script, &level31.script};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(s.slots[i].name, names[i]) << i;
        EXPECT_EQ(s.slots[i].instance.script, scripts[i]) << i;
        EXPECT_EQ(s.slots[i].instance.state, &scripts[i]->states.head[0]) << i;
    }
    // Level2 takes the table's values; the others keep their scripts'.
    EXPECT_FLOAT_EQ(s.slots[1].instance.params[0], 9.0f);
    EXPECT_FLOAT_EQ(s.slots[1].instance.params[3], 6.0f);
    EXPECT_FLOAT_EQ(s.slots[0].instance.params[0], 1.0f);
    EXPECT_FLOAT_EQ(s.slots[2].instance.params[3], 4.0f);
    EXPECT_EQ(GenericGoon_GunType, -1);
    EXPECT_EQ(GenericGoon_PlainType, -1);
    // Once per level, not once for each of the three scripts.
    EXPECT_EQ(QoSeamCalls("GizmoKinds_LevelStart"), 1);
    // The steps that are not this system's own run in their order.
    const char* order[] = {"MessageSys_LevelStart", "AIGame_LevelSetUpStep",
                           "AIPathController_Reset", "CharacterActionList_Clear",
                           "GizmoKinds_LevelStart"};
    // Compares each step with the one before it, which fixes the order of all five.
    for (int32_t i = 1; i < 5; ++i)
        EXPECT_LT(QoSeamFirstCall(order[i - 1]), QoSeamFirstCall(order[i])) << order[i];
}

TEST_F(AIGameLevelTest, WithoutLevelScriptsTheGizmoKindsDoNotStart) {
    // The script exists but is not added to the system's list, so the start finds nothing to fill
    // a slot with.
    KitScript global("Level");
    AIGame_StartLevel(&sys);  // "Level" is not in the level's own list
    EXPECT_EQ(AIGame_LevelScripts.count, 0);
    EXPECT_EQ(QoSeamCalls("GizmoKinds_LevelStart"), 0);
}

TEST_F(AIGameLevelTest, ParameterTableEndsAtItsFirstEmptyNameAndComparesSixteenCharacters) {
    std::strncpy(Level_ScriptParams[0].name, "Level", kLevelScriptParamNameSize);
    // Fills all sixteen characters and leaves no terminator, so the search must not treat the
    // entry as an ordinary string. Entry 2 stays empty and ends the table before entry 3.
    std::memcpy(Level_ScriptParams[1].name, "ABCDEFGHIJKLMNOP", kLevelScriptParamNameSize);
    std::strncpy(Level_ScriptParams[3].name, "Level2", kLevelScriptParamNameSize);  // past the end
    EXPECT_EQ(LevelScriptParams_Find("level"), &Level_ScriptParams[0]);
    EXPECT_EQ(LevelScriptParams_Find("abcdefghijklmnop"), &Level_ScriptParams[1]);
    // One character too many and one too few both fail: sixteen equal characters do not match a
    // longer name, and a shorter name is no match for a full entry.
    EXPECT_EQ(LevelScriptParams_Find("ABCDEFGHIJKLMNOPQ"), nullptr);
    EXPECT_EQ(LevelScriptParams_Find("ABCDEFGHIJKLMNO"), nullptr);
    EXPECT_EQ(LevelScriptParams_Find("Level2"), nullptr);
    EXPECT_EQ(LevelScriptParams_Find(nullptr), nullptr);
    // A full table of unterminated names ends after its 32nd entry.
    for (LevelScriptParam& e : Level_ScriptParams)
        std::memset(e.name, 'x', kLevelScriptParamNameSize);
    // With no empty name left to end it, the search has to stop by count or it would read past the
    // table.
    EXPECT_EQ(LevelScriptParams_Find("y"), nullptr);
}

TEST_F(AIGameLevelTest, StartRecountsTheSetsEvenWithoutASystem) {
    // Three characters are in set 3, but the one with a death kind is not counted, so the recount
    // gives 2.
    Put(0, {})->setNumber = 3;
    Put(1, {})->setNumber = 3;
    Put(2, {})->setNumber = 0;
    GameObject* dead = Put(3, {});
    dead->setNumber = 3;
    dead->deadKind = 1;
    // A leftover count for a set nobody is in; the recount must bring it back to zero.
    CharSight.setCounts[5] = 9;
    AIGame_LevelScripts.count = 2;  // a level before, with two slots
    // The AI reported the state changes of one of them.
    AIScript_SetStateChangeInstance(&AIGame_LevelScripts.slots[1].instance);
    // Without a system the slots are still emptied and the sets recounted, but the message step is
    // not run.
    AIGame_StartLevel(nullptr);
    EXPECT_EQ(AIGame_LevelScripts.count, 0);
    EXPECT_EQ(AIScript_StateChangeInstance(), nullptr);  // it went with its level
    EXPECT_EQ(CharSight.setCounts[3], 2);
    EXPECT_EQ(CharSight.setCounts[5], 0);
    EXPECT_EQ(QoSeamCalls("MessageSys_LevelStart"), 0);
}

TEST_F(AIGameLevelTest, FrameRunsTheSlotsThatAreNotStopped) {
    KitScript level("Level"), level2("Level2");
    AddLevelScript(level);
    AddLevelScript(level2);
    AIGame_StartLevel(&sys);
    ASSERT_EQ(AIGame_LevelScripts.count, 2);
    AIGame_LevelScripts.slots[1].flags |= kAIGameLevelSlotStopped;
    AIGame_UpdateFrame(&sys);
    AIGame_UpdateFrame(&sys);
    // Two frames of 0.25 s reach the running slot; the stopped one's timer does not move.
    EXPECT_FLOAT_EQ(AIGame_LevelScripts.slots[0].instance.stateTimer, 0.5f);
    EXPECT_FLOAT_EQ(AIGame_LevelScripts.slots[1].instance.stateTimer, 0.0f);
    AIGame_UpdateFrame(nullptr);  // nothing
    EXPECT_FLOAT_EQ(AIGame_LevelScripts.slots[0].instance.stateTimer, 0.5f);
}

TEST_F(AIGameLevelTest, FrameMovesTheRoutesCurrentMarksToPrevious) {
    AIPath route = {};
    AIPath* list[1] = {&route};
    sys.paths.paths = list;
    sys.paths.count = 1;
    route.nodeMarks[0] = 0xF0;
    route.occupied[2] = 0x11;
    // An old mark where the current one is empty: it must be replaced by zero, not merged. The
    // mark 0x11 moves across at index 2 and its source is cleared.
    route.occupiedBefore[0] = 0x22;
    AIGame_UpdateFrame(&sys);
    EXPECT_EQ(route.nodeMarks[0], 0u);
    EXPECT_EQ(route.occupiedBefore[2], 0x11u);
    EXPECT_EQ(route.occupiedBefore[0], 0u);
    EXPECT_EQ(route.occupied[2], 0u);
}

// Marks every area stale (all occupancy bits); an area refreshed with nobody
// inside loses them.
std::vector<int32_t> Refreshed(AIAREA* areas, int32_t n) {
    // No character is in play in the test that uses this, so a refreshed area ends with its flags
    // at zero while the others keep 0x7.
    std::vector<int32_t> out;
    for (int32_t i = 0; i < n; ++i)
        if (areas[i].typeFlags == 0)
            out.push_back(i);
    return out;
}

TEST_F(AIGameLevelTest, OneAreaIsRefreshedPerFrameWrapping) {
    // One area per frame in list order, starting over after the third: frame 3 returns to area 0.
    const std::vector<std::vector<int32_t>> expected = {{0}, {1}, {2}, {0}, {1}};
    for (size_t frame = 0; frame < expected.size(); ++frame) {
        // All areas are marked again before each frame; otherwise one refreshed earlier would
        // still read as zero and be reported twice.
        for (AIAREA& a : areas)
            a.typeFlags = 0x7;
        AIGame_UpdateFrame(&sys);
        EXPECT_EQ(Refreshed(areas, kAreas), expected[frame]) << frame;
    }
    // Without areas the cursor stays at 0 and nothing is refreshed.
    AISys empty;
    AIGame_UpdateFrame(&empty);
    AIGame_UpdateFrame(&empty);
    EXPECT_EQ(empty.areaCursor, 0);
}

TEST_F(AIGameLevelTest, OccupancyOfOneArea) {
    struct Case {
        const char* what;
        // Area 0 is centred on the origin, so these positions are also offsets within it. The
        // limits are 1 to each side, 2 upward and 0.1 below the floor.
        QoVec at;
        uint32_t mode;
        uint32_t charFlags;
        uint8_t deadKind;
        float respawnTime;
        bool inside;      // the area's bit in the mask after the refresh
        uint8_t bits;     // the area's occupancy bits
        bool keepsStale;  // the mask is left as it was (stale bit kept)
    };
    const uint32_t player = kInPlay | kCharFlagPlayerControlled;
    // A neutral character gets its mask bit but sets no occupancy bit. A dying one is skipped when
    // its respawn time is 0 and counted when it is 2; a dying player counts even at 0. Skipped
    // characters keep their old mask, while those tested and found outside lose the bit.
    const Case cases[] = {
        {"goody at the centre", {0, 0, 0}, 0, kInPlay, 0, 0, true, kAIGameAreaGoodyInside, false},
        {"baddy",
         {0.5f, 1, 0.5f},
         kModeFlagBaddie,
         kInPlay,
         0,
         0,
         true,
         kAIGameAreaBaddyInside,
         false},
        {"neutral", {0, 0, 0}, kModeFlagNeutral, kInPlay, 0, 0, true, 0, false},
        {"player",
         {0, 0, 0},
         0,
         player,
         0,
         0,
         true,
         kAIGameAreaPlayerInside | kAIGameAreaGoodyInside,
         false},
        {"0.1 below the floor",
         {0, -0.1f, 0},
         0,
         kInPlay,
         0,
         0,
         true,
         kAIGameAreaGoodyInside,
         false},
        {"0.11 below the floor", {0, -0.11f, 0}, 0, kInPlay, 0, 0, false, 0, false},
        {"above the height", {0, 2.01f, 0}, 0, kInPlay, 0, 0, false, 0, false},
        {"past the half-width", {1.01f, 0, 0}, 0, kInPlay, 0, 0, false, 0, false},
        {"not active", {0, 0, 0}, 0, kCharFlagInUse, 0, 0, false, 0, true},
        {"dying, respawn at 0", {0, 0, 0}, 0, kInPlay, 1, 0.0f, false, 0, true},
        {"dying, waiting to respawn",
         {0, 0, 0},
         0,
         kInPlay,
         1,
         2.0f,
         true,
         kAIGameAreaGoodyInside,
         false},
        {"dying player",
         {0, 0, 0},
         0,
         player,
         1,
         0.0f,
         true,
         kAIGameAreaPlayerInside | kAIGameAreaGoodyInside,
         false},
    };
    for (const Case& k : cases) {
        GameObject* c = Put(0, k.at, k.mode);
        c->charFlags = k.charFlags;
        c->deadKind = k.deadKind;
        c->respawnTime = k.respawnTime;
        // Stale marks: area 0's bit set or clear opposite to the answer.
        const uint64_t stale = k.inside ? 0x4 : 0x5;
        // Going from 0x4 to 0x5, or from 0x5 to 0x4, shows bit 0 change while bit 2, which belongs
        // to area 2, is left alone.
        c->ai.triggerAreaMask = stale;
        // The low three bits are the occupancy marks and are rebuilt; 0x40 stands for an unrelated
        // flag that the refresh must keep.
        areas[0].typeFlags = 0x7 | 0x40;
        AIGame_UpdateAreaOccupancy(&areas[0]);
        EXPECT_EQ(areas[0].typeFlags, k.bits | 0x40) << k.what;
        if (k.keepsStale)
            EXPECT_EQ(c->ai.triggerAreaMask, stale) << k.what;
        else
            EXPECT_EQ(c->ai.triggerAreaMask, k.inside ? 0x5u : 0x4u) << k.what;
    }
    AIGame_UpdateAreaOccupancy(nullptr);  // nothing
}

TEST_F(AIGameLevelTest, TurnedAreaTestsInItsOwnAxes) {
    areas[1].size = {3.0f, 2.0f, 0.5f};  // long along its own x
    areas[1].yaw = 0x4000;               // turned a quarter: long along world z
    // An offset of 2.5 along world z falls on the area's own x axis, within its half-width of 3,
    // so it is inside. Ignoring the turn would compare 2.5 with the half-depth of 0.5 and put it
    // outside.
    GameObject* c = Put(0, {10.0f, 0.0f, 2.5f});
    AIGame_UpdateAreaOccupancy(&areas[1]);
    EXPECT_EQ(c->ai.triggerAreaMask, 0x2u);
    // The opposite case: 2.5 along world x falls on the area's own z axis, beyond 0.5. Without the
    // turn it would count as inside, so the two checks together catch a missing rotation.
    c->pos = {12.5f, 0.0f, 0.0f};
    AIGame_UpdateAreaOccupancy(&areas[1]);
    EXPECT_EQ(c->ai.triggerAreaMask, 0u);
}

// The spline a script selected belongs to the level it was chosen in.
TEST_F(AIGameLevelTest, StartClearsTheSelectedSpline) {
    const LevelPath spline{nullptr, "rail", 0, nullptr};
    // Stands for a choice made in an earlier level; the start has to drop the pointer, as the
    // record belongs to that level.
    LevelPaths_Selected = &spline;
    AIGame_StartLevel(&sys);
    EXPECT_EQ(LevelPaths_Selected, nullptr);
}

}  // namespace aigamelevel_test
