// The start of play (its order, the restart flags, the players' placement,
// colours and marks, the lighting) and the per-frame hazard check with its
// protections, over recording seams.
#include "game/flow/LevelStart.h"

#include "davade/qocore/qoseams.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/Effects/LevelStartEffectSeams.h"
#include "dovidaz/Framework/LevelController.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/ai/AIScript.h"
#include "game/characters/Boomerang.h"
#include "game/characters/CharActionSeams.h"
#include "game/characters/CharActivate.h"
#include "game/characters/CharPick.h"
#include "game/characters/CharRecords.h"
#include "game/characters/CharResetSeams.h"
#include "game/characters/CharStartSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/IceShells.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneStart.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameHooks.h"
#include "game/flow/LevelCompletion.h"
#include "game/flow/gameflow.h"
#include "game/flow/levelstate.h"
#include "game/flow/savegamedata.h"
#include "game/framework/GameSeams.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/LevelStartSeams.h"
#include "game/levels/leveldata.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/gamemaths.h"
#include "game/progress/ProgressStartSeams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

int32_t g_startCallbackAt = -1;
// The restart flags as the start callback saw them. Level_StartPlay clears them before it returns,
// so they can only be read from inside the callback.
uint8_t g_flagsInCallback = 0;

// Put in as a level's start callback. Its own seam call goes into the same record as the real
// steps, which lets a test check its place among them.
void StartCallback(WorldInfo*) {
    g_startCallbackAt = QoSeamCallCount();
    g_flagsInCallback = Level_GetRestartFlags();
    QoSeamCall("TestStartCallback");
}

class LevelStartTest : public ::testing::Test {
protected:
    // Several tests call this again for each case to get fresh records and characters, so it must
    // also work on a used fixture. It does not itself clear level, area or the player table; a
    // case that changes those has to set them.
    void SetUp() override {
        GameSeams_ResetForTests();
        GameHooksResetForTests();
        GameMathsResetForTests();
        LevelProgressResetForTests();
        LevelCompletionResetForTests();
        CharActionSeamsResetForTests();
        CharStartSeamsResetForTests();
        CharResetSeamsResetForTests();
        ProgressStartSeamsResetForTests();
        LevelStartEffectSeamsResetForTests();
        LevelStartSeamsResetForTests();
        LevelStartResetForTests();
        g_startCallbackAt = -1;
        g_flagsInCallback = 0;
        level.area = &area;
        world.level = &level;
        WorldInfo_Current = &world;
        for (int32_t i = 0; i < kChars; ++i) {
            chars[i] = GameObject{};
            // Index 0 is the first player, so a character outside the player table needs -1.
            chars[i].playerIndex = -1;
            chars[i].index = i;
        }
        GameObjects = chars;
        NumGameObjects = kChars;
    }
    // The globals point into the fixture, which is destroyed after each test, so they are cleared
    // here together with the player slots.
    void TearDown() override {
        WorldInfo_Current = nullptr;
        GameObjects = nullptr;
        NumGameObjects = 0;
        Players_ClearSlots();
        CharPickResetForTests();
        BoomerangResetForTests();  // the records lay in the test's buffer
    }
    // Characters 0 to n - 1 become players in the player table.
    void MakePlayers(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            // Both directions are needed: the character carries its index, and the table entry
            // leads back to the character. The count n may not exceed kChars.
            chars[i].playerIndex = i;
            PlayerCharacters[i] = &chars[i];
        }
    }

    // One more than the most players a test makes, which is five, so a character that is no player
    // remains.
    static constexpr int32_t kChars = 6;
    GameObject chars[kChars] = {};
    AreaData area{};
    LevelData level{};
    WorldInfo world{};
};

TEST_F(LevelStartTest, RestartFlagsChooseWhoIsPlaced) {
    struct Case {
        uint8_t flags;
        // Respawns summed over the players, so one placed at two steps counts twice: two players
        // placed twice give 4.
        int32_t placed;
        bool moved;  // the first two players stand at their starts after
        // Asking for a new placement also puts the clock back to 0; the other cases leave it at 7.
        float levelTime;
    };
    // Three players, the third flagged to stay; the level clock stands at 7.
    const Case cases[] = {
        {0, 2, true, 7.0f},
        {kRestartKeepPlayers, 0, false, 7.0f},  // everyone stays where they stand
        {kRestartReplace, 4, true, 0.0f},       // placed at step 4 and again at step 11
        {kRestartKeepPlayers | kRestartReplace, 2, true, 0.0f},
    };
    for (const Case& c : cases) {
        SetUp();
        CharActivateResetForTests();
        MakePlayers(3);
        chars[2].charFlags |= kCharFlagStay;
        for (GameObject& ch : chars) {
            // No start has these values, so a character that was not moved is recognised by them.
            ch.pos = {1.0f, 2.0f, 3.0f};
            ch.vel = {0.0f, -4.0f, 2.0f};
            ch.heading = 0x1000;
        }
        // Each player's slot has its own start.
        for (int32_t slot = 0; slot < 3; ++slot)
            PlayerStarts[slot] = {{-5.0f - float(slot), 0.0f, 9.0f}, {}, 0, 0x4000};
        Levels_GameWords.levelTime = 7.0f;
        Level_RaiseRestartFlags(c.flags);
        Level_StartPlay();
        // Each placement is a respawn at the start.
        EXPECT_EQ(CharActivate_Record.postRespawnSteps, c.placed) << int(c.flags);
        EXPECT_EQ(Levels_GameWords.levelTime, c.levelTime) << int(c.flags);
        // Keeping the players skips the refresh even in the last case, where they are placed later
        // after all.
        EXPECT_EQ(QoSeamCalls("Chars_RefreshStates"), c.flags & kRestartKeepPlayers ? 0 : 1);
        for (int32_t i = 0; i < kChars; ++i) {
            // Player 2 has the stay flag and characters 3 to 5 are no players, so only the first
            // two can move.
            const bool moved = c.moved && i < 2;
            const GameObject& ch = chars[i];
            // Slot i starts at x = -5 - i. Player 1 must therefore stand at -6, and a start taken
            // from the wrong slot would show.
            EXPECT_EQ(ch.pos.x, moved ? -5.0f - float(i) : 1.0f) << int(c.flags) << " " << i;
            EXPECT_EQ(ch.vel.y, moved ? 0.0f : -4.0f) << int(c.flags) << " " << i;
            EXPECT_EQ(ch.heading, moved ? 0x4000 : 0x1000) << int(c.flags) << " " << i;
        }
    }
    // TearDown itself clears only the slots, so the test makes these two resets on its own.
    PlayerSlotsResetForTests();
    CharActivateResetForTests();
}

// A level that gives its players one start and no ground under it: the
// players stand on the start, side by side, each with its feet on it, and
// those the game steers stay where they stand.
TEST_F(LevelStartTest, PlayersOfOneStartStandBesideEachOtherOnIt) {
    CharActivateResetForTests();
    MakePlayers(3);
    // Unequal radii show that the spacing follows the size of both neighbours and not one fixed
    // width.
    const float radii[3] = {0.35f, 0.25f, 0.35f};
    for (int32_t i = 0; i < 3; ++i) {
        GameObject& c = chars[i];
        c.scale = 1.0f;
        c.radius = radii[i];
        // The feet lie half a unit below the origin, so a start at y = 1 puts the character's
        // position at 1.5.
        c.bottomOffset = -0.5f;
        c.groundY = kGameObjectNoGround;
        c.ai.steerTarget = {0.0f, 0.0f, 0.0f};
        PlayerStarts[i] = {{2.0f, 1.0f, 3.0f}, {}, 0, 0};
    }
    Level_StartPlay();
    // This gives x = 2.0, 2.7 and 3.4. Neighbours stand 0.7 apart, which is their radii 0.35 and
    // 0.25 plus a gap of 0.1.
    const float xs[3] = {2.0f, 2.0f + 0.35f + 0.25f + 0.1f, 2.0f + 0.7f + 0.25f + 0.35f + 0.1f};
    for (int32_t i = 0; i < 3; ++i) {
        const GameObject& c = chars[i];
        EXPECT_FLOAT_EQ(c.pos.x, xs[i]) << i;
        EXPECT_FLOAT_EQ(c.pos.y, 1.5f) << i << ": the feet on the start";
        EXPECT_FLOAT_EQ(c.pos.z, 3.0f) << i;
        // The steer target stood at the origin before the start, so the match shows that placing a
        // player writes the target along with the position.
        EXPECT_EQ(c.ai.steerTarget.x, c.pos.x) << i;
        EXPECT_EQ(c.ai.steerTarget.z, c.pos.z) << i;
    }
    PlayerSlotsResetForTests();
    CharActivateResetForTests();
}

// Flags of surface row 1 as the start callback finds them. This is a global because the callback
// is a plain function pointer and its lambda cannot capture a local.
uint32_t g_killFlagsInCallback = 0;

TEST_F(LevelStartTest, TheLevelsOwnSurfaceRowsHoldFromItsStartHookOn) {
    alignas(16) unsigned char boot[2048];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(boot);
    uintptr_t end = cursor + sizeof boot;
    // Done while the table still holds its defaults, since the second start has to bring exactly
    // those back.
    Surfaces_SaveOriginals(&cursor, &end);
    SurfaceType rows[kSurfaceTypeCount];
    // The level's rows begin as a copy of the table, so row 1 is the only one that differs.
    std::memcpy(rows, SurfaceTypeTable, sizeof rows);
    rows[1].flags = kSurfaceFlagUnsafe;  // "kill" turned off
    world.surfaceCopy = rows;
    g_killFlagsInCallback = 0;
    level.callbacks[kLevelCallbackStart] = [](WorldInfo*) {
        g_killFlagsInCallback = SurfaceTypeTable[1].flags;
    };
    Level_StartPlay();
    // Checked inside the callback and again after the start: the level's rows must be in place
    // before the callback runs, and no later step may undo them.
    EXPECT_EQ(g_killFlagsInCallback, kSurfaceFlagUnsafe);
    EXPECT_EQ(SurfaceTypeTable[1].flags, kSurfaceFlagUnsafe);
    // The next level has no rows of its own: the defaults are back.
    world.surfaceCopy = nullptr;
    Level_StartPlay();
    // The callback is still installed and notes the flags again, so this value comes from the
    // second start.
    EXPECT_EQ(g_killFlagsInCallback, kSurfaceFlagKill | kSurfaceFlagUnsafe);
    SurfaceTypesResetForTests();
}

TEST_F(LevelStartTest, StepsRunInTheirOrder) {
    level.callbacks[kLevelCallbackStart] = StartCallback;
    MakePlayers(1);
    chars[0].charFlags |= kCharFlagInUse;  // the item restore's character pass sees it
    // A start without flags does not call Detonators_Reset, so that anchor would be missing below
    // without the full reset.
    Level_RaiseRestartFlags(kRestartFullReset);
    GameCam_Main.mode = CAM_FOLLOW;
    Level_StartPlay();
    EXPECT_EQ(GameCam_Main.mode, CAM_NONE) << "the camera is reset";
    // (The item restore's own steps are real code; the take-over check
    // follows it.)
    const char* const anchors[] = {
        "Builder_LevelStart",     "Cutscenes_ResetLevel",
        "Chars_RefreshStates",    "TerrainStates_Reset",
        "Detonators_Reset",       "Level_ResetFurther",
        "SpellGizmos_ResetLists", "Grabbers_Reset",
        "LevelAnimSets_Reset",    "DoorWeb_Reset",
        "Specials_FindItem",      "HudPanelList_Reset",
        "CharAction_TypeReset",   "CharLinks_Refresh",
        "TestStartCallback",      "SuperCounters_RefreshFromSave",
        "Lighting_SetMode",       "Builder_LevelStart2",
        "TerrainGrid_Start",      "CharLinks_Start",
    };
    // Call positions count from 0, so -1 lets the first anchor pass even if it is the very first
    // call. Only the first call of each name is compared, and steps between the anchors may change
    // without breaking the test.
    int32_t last = -1;
    for (const char* name : anchors) {
        const int32_t at = QoSeamFirstCall(name);
        EXPECT_GT(at, last) << name;
        last = at;
    }
    // Shows which item the Specials_FindItem step asked for, not only that the step ran.
    EXPECT_STREQ(ProgressStart_Record.specialName, "red_slab");
    // The effect sections are reset in their order, each once.
    const LevelStartSeamsRecord& fx = LevelStartSeams_Record;
    // A wrong count stops the test here, because the loop below reads that many sections.
    ASSERT_EQ(fx.sectionCount, kLevelFxStartSections);
    for (int32_t i = 0; i < kLevelFxStartSections; ++i)
        EXPECT_EQ(fx.sections[i], i);
    // The level's start callback still sees the flags; they are cleared after it.
    EXPECT_EQ(g_flagsInCallback, kRestartFullReset);
    EXPECT_EQ(Level_GetRestartFlags(), 0);
}

TEST_F(LevelStartTest, EveryStartClearsTheBoomerangRecords) {
    std::vector<uint8_t> pool(kBoomerangBlockBytes + sizeof(BoomerangRecord) * kBoomerangRecords +
                              64);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(pool.data());
    uintptr_t end = cursor + pool.size();
    BoomerangSys_Init(Boomerang_GameTypes, &cursor, &end);
    ASSERT_NE(Boomerang_Records, nullptr);
    // The records are filled again before the second start, so clearing them only once per level
    // load would not pass.
    for (int32_t start = 0; start < 2; ++start) {
        // The first and the last record stand for the table and catch a loop that begins or ends
        // one off.
        for (int32_t i : {0, kBoomerangRecords - 1}) {
            Boomerang_Records[i].thrower = &chars[0];
            Boomerang_Records[i].type = Boomerang_GameTypes;
            Boomerang_Records[i].flying = 1;
            Boomerang_Records[i].trailCount = 3;
        }
        Level_StartPlay();
        for (int32_t i : {0, kBoomerangRecords - 1}) {
            EXPECT_EQ(Boomerang_Records[i].thrower, nullptr) << start;
            EXPECT_EQ(Boomerang_Records[i].type, nullptr);
            EXPECT_EQ(Boomerang_Records[i].flying, 0);
            EXPECT_EQ(Boomerang_Records[i].trailCount, 0);
        }
    }
}

TEST_F(LevelStartTest, EveryStartFreesTheIceShells) {
    alignas(16) uint8_t block[2048] = {};
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block);
    uintptr_t end = cursor + sizeof block;
    IceShellPool* shells = IceShells_Alloc(&world, &cursor, &end, kIceShellCount);
    ASSERT_NE(shells, nullptr);
    QoMtx m = {};
    // A shell has to be in use first, or the check after the start would pass without anything
    // having been freed.
    ASSERT_EQ(IceShell_Start(shells, &m), 1);
    Level_StartPlay();
    EXPECT_EQ(shells->records[0].flags & kIceShellActive, 0);
}

TEST_F(LevelStartTest, FlagsAndWordsAreSetAtTheEnd) {
    // The words below are first given values that a start has to change, so an expected value
    // cannot simply be left over from the reset.
    LevelStartWords& w = LevelStart_Words;
    w.graceFlag = 1;
    w.graceValues[0] = w.graceValues[1] = 4.0f;
    w.worldMapWords[0] = w.worldMapWords[1] = 9;
    w.buildRecordFlags = 0x3;
    w.stateEffects.handles[2] = 40;
    w.stateEffects.handles[11] = 41;
    GameCam_IncludeInactive = 1;
    // The last entry, to show that the table is cleared right to its end.
    Game_LevelFlagTable[kLevelFlagTableSize - 1] = 1;
    Level_RaiseRestartFlags(kRestartFullReset | kRestartGrace);
    Level_RaiseRestartFlags(kRestartFromProgress);
    // Raised flags add up over several calls; the second call does not replace what the first one
    // asked for.
    EXPECT_EQ(Level_GetRestartFlags(), kRestartFullReset | kRestartGrace | kRestartFromProgress);
    Level_StartPlay();

    EXPECT_EQ(Level_GetRestartFlags(), 0);
    EXPECT_EQ(w.graceFlag, 0);
    EXPECT_EQ(w.graceValues[0], 0.0f);
    EXPECT_EQ(w.worldMapWords[0], 0);
    EXPECT_EQ(w.worldMapWords[1], 0);
    // Only the lowest bit goes: 0x3 becomes 0x2, and the other bit outlives the start.
    EXPECT_EQ(w.buildRecordFlags, 0x2u);
    EXPECT_EQ(w.started, 1);
    EXPECT_FLOAT_EQ(w.levelValue, 0.1f);
    EXPECT_EQ(w.gameWord, 3);
    EXPECT_EQ(w.resetWords[2], -1);
    EXPECT_EQ(w.countdowns[1], 1.0f);
    EXPECT_EQ(GameCam_IncludeInactive, 0);
    EXPECT_EQ(Game_LevelFlagTable[kLevelFlagTableSize - 1], 0);
    // With 0x20 the level comes from its progress record (the record's own
    // restore is AreaProgress_test's), its pending messages are posted again
    // and its relic timer resets.
    EXPECT_EQ(QoSeamCalls("Messages_RepostPending"), 1);
    EXPECT_EQ(QoSeamCalls("Relics_ResetTimer"), 1);
    // The state record's two effects in use are released once.
    EXPECT_EQ(LevelStartEffects_Record.released, 2);
    for (int32_t handle : w.stateEffects.handles)
        EXPECT_EQ(handle, -1);

    // A second start without flags: no progress record, no relic timer; a
    // restart hold keeps the pending message.
    QoSeamsResetForTests();
    // The call record has just been emptied, so the counts below belong to this start alone.
    Level_StartPlay();
    EXPECT_EQ(QoSeamCalls("Messages_RepostPending"), 0);
    EXPECT_EQ(QoSeamCalls("Relics_ResetTimer"), 0);
    EXPECT_EQ(QoSeamCalls("Detonators_Reset"), 0);
    // The start writes this word each time: 0 here without a full reset, while the full reset test
    // expects 1.
    EXPECT_EQ(CharStart_Record.taggingValue, 0);
    w.restartHold = 1;
    QoSeamsResetForTests();
    Level_RaiseRestartFlags(kRestartFromProgress);
    Level_StartPlay();
    // The hold stops only the messages. The rest of a start from the progress record still
    // happens, as the relic timer shows.
    EXPECT_EQ(QoSeamCalls("Relics_ResetTimer"), 1);
    EXPECT_EQ(QoSeamCalls("Messages_RepostPending"), 0);
}

TEST_F(LevelStartTest, ARegisteredLevelControllerIsStartedAndDropsTheRestartHold) {
    LevelStartWords& w = LevelStart_Words;
    w.restartHold = 1;
    // With no controller registered, the hold survives the start, so the 0 expected at the end of
    // the test is the controller's doing.
    Level_StartPlay();
    EXPECT_EQ(QoSeamCalls("LevelController_Start"), 0);
    EXPECT_EQ(w.restartHold, 1);

    struct : LevelControllerObject {
        void Camera(int32_t*, int32_t*, int32_t*, QoVec*, QoMtx*) override {}
    } controller;
    // Registering the object is all it takes; the start looks at this pointer and calls the
    // controller's start itself.
    Level_ControllerObject = &controller;
    QoSeamsResetForTests();
    Level_StartPlay();
    // The controller is a local object, so its registration is taken back right after the start.
    // The recorded calls remain for the checks below.
    LevelControllerResetForTests();
    EXPECT_EQ(QoSeamCalls("LevelController_Start"), 1);
    // CharLinks_Start is the last anchor of the order test, so the controller starts after all of
    // those steps.
    EXPECT_GT(QoSeamFirstCall("LevelController_Start"), QoSeamFirstCall("CharLinks_Start"));
    EXPECT_EQ(w.restartHold, 0);
}

TEST_F(LevelStartTest, RestartFlagsArmAndGraceThePlayers) {
    MakePlayers(5);
    // One active and one inactive player, because grace is handed out by that word.
    chars[0].active = 1;
    chars[1].active = 0;
    chars[1].graceTime = 9.0f;
    // Keeping the players leaves out their placement, so the changes checked below come from the
    // other two flags.
    Level_RaiseRestartFlags(kRestartRearmPlayers | kRestartGrace | kRestartKeepPlayers);
    Level_StartPlay();
    EXPECT_EQ(chars[0].graceTime, kLevelStartGraceTime);
    // An inactive player gets no grace and also loses what it had: the 9 set above is cleared, not
    // kept.
    EXPECT_EQ(chars[1].graceTime, 0.0f);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(chars[i].firstStateWord, 4) << i;
    EXPECT_EQ(chars[4].firstStateWord, 0);  // only the four players
}

// A script of the states "Base" and, with `inactive`, "InActive".
AIScript* LevelStartTest_Script(bool inactive) {
    // Static, so the script outlives the call. Each call begins at the front again and overwrites
    // the script made before, so only the newest one may be in use.
    alignas(16) static uint8_t arena[16 * 1024];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena);
    const uintptr_t end = cursor + sizeof arena;
    const char* text = inactive ? "STATE Base\n{\n}\nSTATE InActive\n{\n}\n" : "STATE Base\n{\n}\n";
    // The script, its name and its compiled body are taken from the same buffer one after another
    // by moving the cursor. A null result means that the buffer was too small or that the parser
    // could not be opened.
    auto* script = static_cast<AIScript*>(AIScript_ArenaTake(&cursor, end, sizeof(AIScript)));
    if (!script)
        return nullptr;
    script->name = AIScript_ArenaText(&cursor, end, "Player");
    QoFPar* parser = QoFParOpenText("Player", text, int32_t(std::strlen(text)));
    if (!parser)
        return nullptr;
    AIScript_CompileBody(&cursor, end, parser, script);
    QoFParClose(parser);
    // Comes after the whole body is compiled, when all states of the script exist and can be found
    // as targets.
    AIScript_ResolveTargets(script);
    return script;
}

TEST_F(LevelStartTest, FullResetActivatesOrDeactivatesEachPlayer) {
    struct Case {
        bool aiStateSet;  // the AI record could be put into "InActive"
        bool partner;
        int32_t freePlayWord;
        int32_t adventure;
        // The expected result. The player is given the opposite before the start, so a start that
        // does nothing fails in each row.
        uint8_t active;
    };
    GameObject partner{};
    // Each later row changes one condition of the first. A script without "InActive", a partner,
    // free play or a running adventure is each enough to keep the player active.
    const Case cases[] = {
        {true, false, 0, 0, 0},  // the only case that deactivates
        {false, false, 0, 0, 1}, {true, true, 0, 0, 1},
        {true, false, 1, 0, 1},  {true, false, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        MakePlayers(1);
        chars[0].partyFlags = 0x20;  // a player slot bit: its control script starts
        chars[0].active = 1 - c.active;
        // Bit 0x2000 also begins opposite to the result: set in the case that deactivates and
        // clear in those that activate.
        chars[0].charFlags = c.active ? 0x1 : 0x2001;
        chars[0].partner = c.partner ? &partner : nullptr;
        // Its script has the state "InActive", or not.
        AIScript* script = LevelStartTest_Script(c.aiStateSet);
        ASSERT_NE(script, nullptr);
        // Attaches the script before the start, because the start can only move a player into
        // "InActive" if its script is already there to be searched.
        AIScriptInst_Start(nullptr, &chars[0].ai, &chars[0].ai.script, nullptr, nullptr, nullptr,
                           false, script, nullptr);
        freePlay = c.freePlayWord;
        Adventure_Current.running = c.adventure;
        // Without the keep flag the players would also be placed, and this test is only about what
        // the full reset does to them.
        Level_RaiseRestartFlags(kRestartFullReset | kRestartKeepPlayers);
        Level_StartPlay();
        EXPECT_EQ(chars[0].active, c.active);
        EXPECT_EQ((chars[0].charFlags & 0x2000) != 0, c.active != 0);
        const AIScriptState* state = chars[0].ai.script.state;
        ASSERT_NE(state, nullptr);
        // Only the row that deactivates ends in "InActive". Where the state exists but the player
        // stays active, the script must be left in "Base".
        EXPECT_STREQ(state->name, c.aiStateSet && !c.active ? "InActive" : "Base");
        EXPECT_EQ(CharResetSeams_Record.typeResets, 1);  // the type reset ran
        EXPECT_EQ(CharStart_Record.taggingValue, 1);
        EXPECT_EQ(ControlScript_Last.character, &chars[0]);
    }
    // Neither SetUp nor TearDown writes these two words directly, so the test sets them back for
    // the tests after it.
    freePlay = 0;
    Adventure_Current = {};
}

TEST_F(LevelStartTest, PlacementGivesColoursAndVisibleMarks) {
    MakePlayers(3);
    CharColour colours[3] = {};
    chars[0].colour = &colours[0];
    chars[1].colour = &colours[1];
    chars[2].colour = nullptr;  // no colour record: nothing to give
    Level_ColourTable[0] = {100, 0};
    // A base colour and a spread: 15 allows 200 to 215, while the spread of 0 in the row above
    // gives exactly 100.
    Level_ColourTable[1] = {200, 15};
    Level_ColourTable[2] = {300, 0};
    chars[3].charFlags = kCharFlagVisible | kCharFlagMarkVisible;
    chars[4].charFlags = kCharFlagMarkVisible;  // not visible
    chars[5].charFlags = kCharFlagVisible;      // not flagged
    Levels_GameWords.levelTime = 2.0f;
    LevelStart_Words.abilityClock = 5.0f;
    GameCam_CutRequest.active = 1;
    Level_StartPlay();
    EXPECT_EQ(colours[0].colour, 100);
    EXPECT_GE(colours[1].colour, 200);
    EXPECT_LE(colours[1].colour, 215);
    // Entry 2 of the colour table is filled, but player 2 has no record to put it in, so this
    // colour stays untouched.
    EXPECT_EQ(colours[2].colour, 0);
    EXPECT_EQ(chars[3].renderFlags & kRenderFlagVisible, kRenderFlagVisible);
    EXPECT_EQ(chars[4].renderFlags, 0u);
    EXPECT_EQ(chars[5].renderFlags, 0u);
    EXPECT_EQ(Levels_GameWords.levelTime, 5.0f);  // raised to the ability clock
    EXPECT_EQ(GameCam_CutRequest.active, 0);

    // The spread draws from the game's random numbers, which the start
    // resets: the same colours at every start.
    const int32_t first = colours[1].colour;
    Level_StartPlay();
    EXPECT_EQ(colours[1].colour, first);
}

TEST_F(LevelStartTest, CounterLimitsFollowTheAreaRecord) {
    LevelAreaRecord record = {0, 14};
    LevelStartWords& w = LevelStart_Words;
    // Differs from both the area count of 14 and the cap of 10, so each check below can tell which
    // of the three was used.
    w.levelCounterLimit = 3;
    Level_StartPlay();
    EXPECT_EQ(w.counterLimit, 3);
    EXPECT_EQ(w.counterCount, 0);  // no area record: the count is not copied

    // The area is entered through its door: the arrival cutscene the door
    // system chose starts.
    CutsceneStartResetForTests();
    DoorSystemResetForTests();
    CutsceneSet_Names[0] = "arrive";
    // Makes the door system's request: the cutscene's name and the word that asks for it. A start
    // that plays the cutscene clears the word, so the request is made again before the next start.
    const auto askArrival = [] {
        std::snprintf(theDoorSystem.arrivalCutsceneName, sizeof theDoorSystem.arrivalCutsceneName,
                      "arrive");
        Doors_PlayArrivalCutscene = 1;
    };
    askArrival();
    Level_AreaRecord = &record;
    Level_StartPlay();
    EXPECT_EQ(w.counterCount, 14);
    // The start itself marks the area as visited; the record began with no flags.
    EXPECT_EQ(record.flags & kLevelAreaVisited, kLevelAreaVisited);
    ASSERT_NE(Cutscene_LastStarted, nullptr);
    EXPECT_STREQ(Cutscene_LastStarted, "arrive");
    EXPECT_EQ(Doors_PlayArrivalCutscene, 0);
    // The area count of 14 does not touch the limit as long as the area lacks the challenge flag.
    EXPECT_EQ(w.counterLimit, 3);

    // Area flag 0x10 raises the limit to the count, at most 10.
    area.flags = kAreaFlagChallenge;
    record.flags |= kLevelAreaReplay;  // a replay enters by no door
    CutsceneStartResetForTests();
    CutsceneSet_Names[0] = "arrive";
    askArrival();
    Level_StartPlay();
    EXPECT_EQ(w.counterLimit, 10);
    EXPECT_EQ(Cutscene_LastStarted, nullptr);
    // No cutscene was started on the replay, so the request is left standing and not used up.
    EXPECT_EQ(Doors_PlayArrivalCutscene, 1);
    CutsceneStartResetForTests();
    DoorSystemResetForTests();
}

TEST_F(LevelStartTest, LightingModeTable) {
    struct Case {
        uint32_t areaFlags;
        uint32_t levelFlags;
        bool drift;
        LevelLighting want;
    };
    // A hub area decides first, and neither level flag 0x40 nor the drift changes its values.
    // Elsewhere the drift wins over the flag, and the flag alone lowers the strength from 7.5 to 1
    // while the value stays at 14.
    const Case cases[] = {
        {0, 0, false, {2, 7.5f, 14.0f}},
        {0, 0x40, false, {2, 1.0f, 14.0f}},
        {0, 0, true, {2, 0.0f, 12.0f}},
        {0, 0x40, true, {2, 0.0f, 12.0f}},
        {kAreaFlagHub, 0, false, {3, 1.75f, 30.0f}},
        {kAreaFlagHub, 0x40, true, {3, 1.75f, 30.0f}},
    };
    for (const Case& c : cases) {
        area.flags = c.areaFlags;
        level.flags = c.levelFlags;
        const LevelLighting got = Level_ChooseLighting(&level, c.drift);
        EXPECT_EQ(got.mode, c.want.mode);
        EXPECT_EQ(got.strength, c.want.strength);
        EXPECT_EQ(got.value, c.want.value);
    }
    // Without a level the choice falls back to the values of a plain one.
    const LevelLighting none = Level_ChooseLighting(nullptr, false);
    EXPECT_EQ(none.mode, 2);
    EXPECT_EQ(none.strength, 7.5f);

    // The start applies the drift switch.
    area.flags = 0;
    level.flags = 0;
    // The table above passes the drift as an argument; here the start has to read the switch
    // itself and hand the result to the lighting seam.
    GameHook_Inputs.driftSwitch = 1;
    Level_StartPlay();
    EXPECT_EQ(LevelStartEffects_Record.lightingMode, 2);
    EXPECT_EQ(LevelStartEffects_Record.lightingStrength, 0.0f);
    EXPECT_EQ(LevelStartEffects_Record.lightingValue, 12.0f);
}

TEST_F(LevelStartTest, TargetingIsBackOnAndNoSlotHostileAfterAStart) {
    Char_TargetingOff = 1;
    Char_HostilityMasks[3] = 0x10;
    Level_StartPlay();
    EXPECT_EQ(Char_TargetingOff, 0);
    EXPECT_EQ(Char_HostilityMasks[3], 0u);
}

TEST_F(LevelStartTest, NoWorldStillRunsTheStart) {
    WorldInfo_Current = nullptr;
    GameObjects = nullptr;
    NumGameObjects = 0;
    // The flags open up the steps that would use players, items and the progress record, so those
    // are also run with no world, no level and no characters.
    Level_RaiseRestartFlags(kRestartFullReset | kRestartReplace | kRestartFromProgress);
    Level_StartPlay();
    // The per-frame check has to cope with the missing world as well, not only the start.
    Level_KillInHazards();
    EXPECT_EQ(Level_GetRestartFlags(), 0);
    EXPECT_EQ(QoSeamCalls("Lighting_SetMode"), 1);
}

TEST_F(LevelStartTest, HazardsKillOnlyUnprotectedCharacters) {
    CharTypeInfo immuneType{};
    CharTypeData immuneData{};
    immuneData.flagWords[0] = 0x8000;  // one of the immune bits is enough
    immuneType.gameData = &immuneData;
    GameObject rider{};

    struct Case {
        const char* name;
        // Changes one thing on a character that would otherwise be killed. It is a plain function
        // pointer, so the immune type and the vehicle are passed in and not captured.
        void (*set)(GameObject& c, const CharTypeInfo* immune, GameObject* rider);
        // Copied to Hazard_ProtectionOverride. With 1 the protected flag no longer saves a
        // character, as the "protected, overridden" row shows.
        int32_t override;
        bool killed;
    };
    const Case cases[] = {
        {"plain player", [](GameObject&, const CharTypeInfo*, GameObject*) {}, 0, true},
        {"invulnerable",
         [](GameObject& c, const CharTypeInfo*, GameObject*) { c.invulnerableTime = 0.1f; }, 0,
         false},
        {"in grace", [](GameObject& c, const CharTypeInfo*, GameObject*) { c.graceTime = 2.5f; }, 0,
         false},
        {"protected",
         [](GameObject& c, const CharTypeInfo*, GameObject*) {
             c.charFlags |= kCharFlagHazardProtected;
         },
         0, false},
        {"protected, overridden",
         [](GameObject& c, const CharTypeInfo*, GameObject*) {
             c.charFlags |= kCharFlagHazardProtected;
         },
         1, true},
        {"dying", [](GameObject& c, const CharTypeInfo*, GameObject*) { c.dying = 1; }, 0, false},
        {"active and shielded",
         [](GameObject& c, const CharTypeInfo*, GameObject*) {
             c.active = 1;
             // The shield counts only together with active: the next row keeps the shield, leaves
             // active at 0 and expects the character to die.
             c.shielded = 1;
         },
         0, false},
        {"shielded, inactive",
         [](GameObject& c, const CharTypeInfo*, GameObject*) { c.shielded = 1; }, 0, true},
        {"immune type", [](GameObject& c, const CharTypeInfo* t, GameObject*) { c.type = t; }, 0,
         false},
        {"in a vehicle", [](GameObject& c, const CharTypeInfo*, GameObject* r) { c.vehicle = r; },
         0, false},
        {"not visible",
         [](GameObject& c, const CharTypeInfo*, GameObject*) { c.charFlags &= ~kCharFlagVisible; },
         0, false},
        {"not a player",
         [](GameObject& c, const CharTypeInfo*, GameObject*) { c.playerIndex = -1; }, 0, false},
        {"not a player, flagged",
         [](GameObject& c, const CharTypeInfo*, GameObject*) {
             c.playerIndex = -1;
             // This flag brings a character into the check although it is no player; the row
             // before has the same index without the flag and survives.
             c.charFlags3 = kCharFlag3HazardCheck;
         },
         0, true},
    };
    for (const Case& c : cases) {
        SetUp();
        // Set again for each case, since SetUp has just reset the effect record. The first kind
        // keeps its answer of no region, so the kill depends on the second kind being asked too.
        LevelStartEffects_Record.hazardAnswer[1] = 4;  // inside a region of the second kind
        GameObject& ch = chars[0];
        ch.playerIndex = 0;
        ch.charFlags = kCharFlagVisible;
        ch.hazardKilled = 1;  // last frame's bit
        c.set(ch, &immuneType, &rider);
        Hazard_ProtectionOverride = c.override;
        Level_KillInHazards();
        // The mark was 1 before the call. A surviving character must come out with 0, so the old
        // mark is cleared even for those that the check then passes over.
        EXPECT_EQ(ch.hazardKilled, c.killed ? 1 : 0) << c.name;
        // The hazard death (kind 1) is the dying fade.
        EXPECT_EQ(ch.deadKind, c.killed ? 1 : 0) << c.name;
    }
}

TEST_F(LevelStartTest, HazardRegionsAreUpdatedAroundTheCameraAndTested) {
    // Far from the character, so the point recorded below shows that the regions are updated
    // around the camera and not around a player.
    GameCam_Main.eye = {4.0f, 5.0f, 6.0f};
    chars[0].playerIndex = 0;
    chars[0].charFlags = kCharFlagVisible;
    chars[0].pos = {1.0f, 0.0f, 1.0f};
    Level_KillInHazards();  // outside every region
    // The very first seam call: the regions are brought up to date before a character is tested
    // against them.
    EXPECT_EQ(QoSeamFirstCall("HazardRegions_Update"), 0);
    EXPECT_EQ(LevelStartEffects_Record.hazardPoint.z, 6.0f);
    EXPECT_EQ(LevelStartEffects_Record.hazardRange, kHazardUpdateRange);
    // The other five characters are neither players nor flagged, so they cause no tests.
    EXPECT_EQ(LevelStartEffects_Record.hazardTests, 2);  // both kinds, one character
    EXPECT_EQ(chars[0].deadKind, 0);
    EXPECT_EQ(chars[0].hazardKilled, 0);
    // Inside the first kind: killed once, the second kind is not asked.
    LevelStartEffects_Record.hazardAnswer[0] = 0;
    // An answer of 0 is a region like any other and counts as inside, so a check for a non-zero
    // answer would miss it.
    Level_KillInHazards();
    EXPECT_EQ(chars[0].deadKind, 1);
    // The number runs on over both calls: two tests from the first and one from the second.
    EXPECT_EQ(LevelStartEffects_Record.hazardTests, 3);
}

TEST_F(LevelStartTest, StateEffectsReleaseOnlySlotsInUse) {
    LevelStateEffects record;
    // An empty slot is -1, because 0 is a handle in use.
    for (int32_t& h : record.handles)
        h = -1;
    record.handles[0] = 7;
    record.handles[5] = 0;  // handle 0 is a slot in use
    World_ReleaseStateEffects(&record);
    EXPECT_EQ(LevelStartEffects_Record.released, 2);
    for (int32_t h : record.handles)
        EXPECT_EQ(h, -1);
    // After the first release each slot holds -1, so releasing again frees nothing, and a null
    // record is accepted. The count must stay at 2.
    World_ReleaseStateEffects(&record);
    World_ReleaseStateEffects(nullptr);
    EXPECT_EQ(LevelStartEffects_Record.released, 2);
}

}  // namespace

namespace {

TEST_F(LevelStartTest, SecondHoldValueByLevelKind) {
    struct Case {
        uint32_t flags, flags2;
        // The hub switch works only on a hub level, and the replay switch only together with an
        // unfinished replay.
        int32_t hubSwitch, replaySwitch, replayUnfinished;
        float want;  // the hold value starts at 5
    };
    // A level made by the builder ends at 0 whatever the switches say. Otherwise either switch
    // with its condition met gives 3, and if neither applies the 5 set before the start is kept.
    const Case cases[] = {
        {0, 0, 1, 1, 1, 3.0f},  // a replay that has not finished
        {0, 0, 1, 0, 0, 5.0f},  // the hub switch alone needs a hub level
        {kLevelFlagHub, 0, 1, 0, 0, 3.0f},
        {kLevelFlagHub, 0, 0, 1, 0, 5.0f},
        {kLevelFlagHub, kLevelFlag2BuiltByBuilder, 1, 1, 1, 0.0f},
        {0, kLevelFlag2BuiltByBuilder, 0, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SetUp();
        level.flags = c.flags;
        level.flags2 = c.flags2;
        LevelStart_Words.hubHoldSwitch = c.hubSwitch;
        LevelStart_Words.replaySwitch = c.replaySwitch;
        LevelStart_Words.replayUnfinished = c.replayUnfinished;
        GameHook_Inputs.levelHoldValue = 5.0f;
        GameHook_Inputs.hintTimer = 2.0f;
        Level_StartPlay();
        EXPECT_EQ(GameHook_Inputs.levelHoldValue, c.want) << c.flags << " " << c.flags2;
        // The hint timer is cleared in each row, also where the hold value is left alone.
        EXPECT_EQ(GameHook_Inputs.hintTimer, 0.0f);
    }
}

}  // namespace

namespace {

// A level's saved state: written as a pattern, read back into `read`.
struct SavedState : LevelStateObject {
    // One function serves both directions: the stream decides whether Transfer writes the bytes
    // out or fills them in. Both ways must move the same eight bytes, or the read would not match
    // what was saved.
    void Serialise(EdStream* stream) override {
        uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        if (stream->IsReading())
            ++reads;
        stream->Transfer(bytes, 1, int32_t(sizeof bytes));
    }
    // Counts restores only; saving goes through the same function without raising it.
    int32_t reads = 0;
};

TEST_F(LevelStartTest, KeptLevelStateIsRestoredUnlessProgressRecordIsAsked) {
    auto buffer = std::make_unique<SaveGameData>();
    SavedState state;
    // The state's slot is found under this name, so it has to be set before the state is saved.
    std::snprintf(level.file, sizeof level.file, "%s", "Temple");
    level.flags = kLevelFlag19;  // the level's state is kept
    world.stateObject = &state;
    g_saveGameData = buffer.get();
    LevelState_SaveForLevel(&world, buffer.get());
    // Makes sure that there is a saved state to restore, or the unchanged counts below would prove
    // nothing.
    ASSERT_NE(LevelStateSlot_Find(buffer.get(), "Temple"), nullptr);

    Level_StartPlay();
    EXPECT_EQ(state.reads, 1);
    Level_RaiseRestartFlags(kRestartFromProgress);  // the progress record instead
    Level_StartPlay();
    // The count runs on over all starts, so a 1 here and further down means that this start read
    // nothing.
    EXPECT_EQ(state.reads, 1);
    level.flags = 0;  // a level whose state is not kept
    // The start before has cleared the progress flag, so only the missing level flag keeps the
    // state from being read.
    Level_StartPlay();
    EXPECT_EQ(state.reads, 1);
    g_saveGameData = nullptr;  // no save buffer: nothing to restore
    level.flags = kLevelFlag19;
    // The level flag is back and the buffer still holds the slot; the missing global alone
    // prevents the restore.
    Level_StartPlay();
    EXPECT_EQ(state.reads, 1);
    LevelStateResetForTests();
    SaveGameDataResetForTests();
}

}  // namespace
