// Gate races: renumbered names, the "gateraces" section (gates built at
// "gate_end", missing objects, ignored words and blocks), a race run from
// the start trigger through passed and failed gates, the reset, the bob of
// sea races and the timer draw.
#include "game/levels/TimedCourse.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qoscene.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/SfxIdList.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/namedchars.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/CourseObstacles.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/gizmos/GizmoFlowSeams.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/gizmos/tests/msgboard_fixture.h"
#include "game/hud/GameMessages.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/LevelList.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The number after the last underscore is replaced by its sum with the added value. A sum of 0
// writes no digits, so "gate_1" with -1 becomes "gate_". A name without a number counts as 0:
// "gate_" with 4 gives "gate_4", and "ring" with 2 gives "ring2". Text after the underscore that
// does not start with a digit is dropped, so "up_x9" with 1 gives "up_1".
TEST(GateRaceNames, TrailingNumbersAreRaised) {
    const struct {
        const char* name;
        int32_t add;
        const char* out;
    } kCases[] = {
        {"gateup_1", 2, "gateup_3"}, {"prox_0", 1, "prox_1"}, {"a_b_7", 1, "a_b_8"},
        {"gate_1", -1, "gate_"},     {"gate_", 4, "gate_4"},  {"ring", 2, "ring2"},
        {"ring", 0, "ring"},         {"up_x9", 1, "up_1"},
    };
    for (const auto& c : kCases) {
        char out[64];
        EXPECT_TRUE(GateRace_Renumber(c.name, c.add, out, sizeof out)) << c.name;
        EXPECT_STREQ(out, c.out) << c.name;
    }
    const char* suffix = nullptr;
    int32_t prefix = 0;
    // Reads digits up to the first other character, so "12x" gives 12. The suffix points behind
    // the separator, and the prefix length of 4 includes the separator itself.
    EXPECT_EQ(GateRace_NameWithNumber("fin_12x", &suffix, &prefix, '_'), 12);
    EXPECT_STREQ(suffix, "12x");
    EXPECT_EQ(prefix, 4);
    EXPECT_EQ(GateRace_NameWithNumber("plain", &suffix, &prefix, '_'), 0);
    EXPECT_EQ(prefix, 5) << "no separator: the whole name is the prefix";
    EXPECT_STREQ(suffix, "");
    // "gateup_2" needs 9 bytes with its terminator. When the result does not fit, the buffer is
    // left as an empty string, never as a cut name that could match another object.
    char tiny[6];
    EXPECT_FALSE(GateRace_Renumber("gateup_1", 1, tiny, sizeof tiny)) << "does not fit";
    EXPECT_STREQ(tiny, "");
    EXPECT_FALSE(GateRace_Renumber(nullptr, 1, tiny, sizeof tiny));
}

// Sets up a world with an arena, a level and two named characters, of whom just the first is a
// player's current character. The helpers build a level text, load it and fake touches, so a test
// reads as load, prepare, then one update per frame.
class GateRaceTest : public ::testing::Test {
protected:
    // Races are carved from this block. A test that loads more than once puts the arena cursor
    // back to the start, which reuses the memory and ends the life of the earlier races.
    static constexpr uint32_t kArenaBytes = 16 * 1024;
    std::unique_ptr<uint8_t[]> arena{new uint8_t[kArenaBytes]};
    WorldInfo world = {};
    LevelData level = {};
    std::string text;
    std::unique_ptr<GameObject[]> chars{new GameObject[2]()};
    std::unique_ptr<MessageBoardScope> board;

    void SetUp() override {
        CourseObstaclesResetForTests();
        DoorSystemResetForTests();
        GizmoFlowSeamsResetForTests();
        CharInteractionsResetForTests();
        GameMessagesResetForTests();
        TestNamedChars::Install();
        board = std::make_unique<MessageBoardScope>();
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.get());
        world.arenaEnd = world.arenaCursor + kArenaBytes;
        world.level = &level;
        // The global must point at this fixture's world, which code reached without a world
        // argument can then use.
        WorldInfo_Current = &world;
        // One update is half a second. The value is exact in binary, so the timers can be compared
        // with plain equality.
        GameFrameTime = 0.5f;
        GameTime = 0.0f;
        for (int32_t i = 0; i < 2; ++i) {
            chars[i] = GameObject{};
            // Both characters carry the player-controlled flag, yet only the first is put in a
            // player slot. This lets a test tell the flag apart from being a player's current
            // character.
            chars[i].charFlags = kCharFlagPlayerControlled;
        }
        CurrentPlayerChar[0] = &chars[0];
        CurrentPlayerChar[1] = nullptr;
        TestNamedChars::Install();
        // The names used by the racechar lines that Race writes, so that they can be found as
        // characters.
        TestNamedChars::rows[0] = {"Wren", &chars[0]};
        TestNamedChars::rows[1] = {"Rival", &chars[1]};
    }
    void TearDown() override {
        AIPlugsResetForTests();
        CourseObstaclesResetForTests();
        DoorSystemResetForTests();
        board.reset();
        CurrentPlayerChar[0] = CurrentPlayerChar[1] = nullptr;
        GameFlowResetForTests();
    }

    // The obstacles of a race of `gates` gates numbered from 1 (prox_1 ...).
    void Obstacles(int32_t gates, bool trigger = false) {
        // "prox_0" is the start trigger, and the gates' own triggers are numbered on from it,
        // which is why the loop below begins at 1.
        for (const char* n : {"icon", "start", "first", "prox_0"})
            Obstacles_Add(n, nullptr);
        if (trigger)
            Obstacles_Add("trig", nullptr);
        for (int32_t g = 1; g <= gates; ++g)
            for (const char* stem : {"up_", "fast_", "green_", "red_", "prox_"})
                Obstacles_Add((stem + std::to_string(g)).c_str(), nullptr);
    }
    // Wraps the lines in the section's tags, loads them and returns the first race, or null if
    // none came out. The text is a member, so it outlives the call.
    GateRace* Load(const std::string& lines) {
        text = "<gateraces>\n" + lines + "\n</gateraces>\n";
        world.levelTextLength = int32_t(text.size());
        GateRaces_Load(&world, text.c_str());
        return world.gateRaces && world.gateRaces->count > 0 ? world.gateRaces->races[0] : nullptr;
    }
    // The extra lines go in after the stage count and before the gate block. That order counts,
    // since the gates are built at "gate_end" from what has been read by then. The flash times of
    // 2 and 1 give a gate 3 seconds in total.
    static std::string Race(int32_t gates, const std::string& extra = "") {
        return "gaterace_start\n"
               "icon_name icon\nstart_obst start\nfirstgate first\nprox prox_0\n"
               "racechar1 Wren\nracechar2 Rival\naimsg won\n"
               "flashtime 2\nfastflashtime 1\nstage_count " +
               std::to_string(gates) + "\n" + extra +
               "gate_start\ngateup up_1\nfastflash fast_1\ngategreendown green_1\n"
               "gatereddown red_1\ngate_end\n"
               "gaterace_end\n";
    }
    // The number of gates is packed into the race's flags and has to be masked and shifted out.
    static int32_t Count(const GateRace* r) {
        return int32_t((r->flags & kGateRaceCountMask) >> kGateRaceCountShift);
    }
    CourseObstacle* O(const char* name) { return Obstacles_FindByName(&world, name); }
    // Fakes a touch through output 2 and the character who caused it; null takes the touch away.
    // The touch stays until a test changes it, so a trigger can be held over several updates.
    void Touch(const char* prox, GameObject* by) {
        CourseObstacle* p = O(prox);
        p->outputs = by ? 1u << 2 : 0;
        p->setOffBy = by;
    }
};

TEST_F(GateRaceTest, GatesAreBuiltFromTheFirstGatesNames) {
    Obstacles(3);
    GizTestSet gizmos({{"GizBlowup", ""}}, &world);
    GizmoBase* booms[3] = {gizmos.Add(0, "boom_1"), gizmos.Add(0, "BOOM_2"),
                           gizmos.Add(0, "boom_3")};
    // The text gives one blow-up name, "boom_0", and the gates get "boom_1" to "boom_3" by raising
    // its number, while "BOOM_2" shows that case is ignored. "lava" is no known race type, so the
    // race stays plain.
    GateRace* r = Load("stage_count 9\n"  // outside a race: ignored
                       + Race(3, "blowup boom_0\nracetype lava\n"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(world.gateRaces->count, 1);
    EXPECT_FALSE(r->flags & kGateRaceInvalid);
    EXPECT_EQ(Count(r), 3);
    EXPECT_EQ((r->flags & kGateRaceTypeMask) >> kGateRaceTypeShift, uint32_t(kGateRacePlain));
    // -1 stands for no gate in play, as before a start and after an end.
    EXPECT_EQ(r->currentGate, -1);
    EXPECT_EQ(r->flashTime, 2.0f);
    for (int32_t g = 0; g < 3; ++g) {
        const std::string n = std::to_string(g + 1);
        // The first gate keeps the names as written, and a later gate g gets them raised by g:
        // gate index 2 looks for "up_3".
        EXPECT_EQ(r->gates[g].objects[kGateUp], O(("up_" + n).c_str())) << g;
        EXPECT_EQ(r->gates[g].objects[kGateRedDown], O(("red_" + n).c_str())) << g;
        EXPECT_EQ(r->gates[g].prox, O(("prox_" + n).c_str())) << g;
        EXPECT_EQ(r->gates[g].blowup, booms[g]) << g;
        // Bits 5 to 7 of the gate's word read 4, in line with the four object words in the gate
        // block.
        EXPECT_EQ((r->gates[g].word >> 5) & 7, 4) << g;
    }
    EXPECT_STREQ(r->racerNames[1], "Rival");
    ASSERT_NE(r->aiMessage, nullptr);
    EXPECT_STREQ(r->aiMessage->name, "won");
}

TEST_F(GateRaceTest, MissingObjectsAndIgnoredWords) {
    Obstacles(2);
    // Gate 3 has no objects: the race is invalid and never updated.
    GateRace* r = Load(Race(3));
    // A race with missing objects is still returned and listed; only its invalid flag sets it
    // apart.
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->flags & kGateRaceInvalid);
    // Forces the running flag on, so that the unchanged call count below can be put down to the
    // invalid flag alone.
    r->flags |= kGateRaceRunning;
    const int32_t forward = O("up_1")->forwardCalls;
    GateRaces_Update(&world);
    EXPECT_EQ(O("up_1")->forwardCalls, forward);

    // A stage count after the gate block leaves gates 1 onwards empty; a
    // fifth gate-object word is ignored.
    world.arenaCursor = reinterpret_cast<uintptr_t>(arena.get());
    r = Load(
        "gaterace_start\nprox prox_0\n"
        "gate_start\ngateup up_1\nfastflash fast_1\ngategreendown green_1\n"
        "gatereddown red_1\ngateup up_2\ngate_end\nstage_count 2\ngaterace_end\n");
    ASSERT_NE(r, nullptr);
    // The late stage count is still stored, but the gates had been built before it was read, so
    // the second gate has no objects.
    EXPECT_EQ(Count(r), 2);
    EXPECT_EQ(r->gates[0].objects[kGateUp], O("up_1")) << "the fifth word took no slot";
    EXPECT_EQ(r->gates[1].objects[kGateUp], nullptr);

    // Four races at most; a name of 64 characters is not a name.
    world.arenaCursor = reinterpret_cast<uintptr_t>(arena.get());
    // The names are "aaa", "bbb", "ccc", then 64 times "d", then "eee". The fourth tests the name
    // length, the fifth the limit on races.
    std::string five;
    for (int32_t i = 0; i < 5; ++i)
        five += "gaterace_start\nracechar1 " + std::string(i == 3 ? 64 : 3, 'a' + char(i)) +
                "\ngaterace_end\n";
    ASSERT_NE(Load(five), nullptr);
    EXPECT_EQ(world.gateRaces->count, kGateRacesMax);
    EXPECT_STREQ(world.gateRaces->races[2]->racerNames[0], "ccc");
    EXPECT_STREQ(world.gateRaces->races[3]->racerNames[0], "") << "64 characters: not a name";

    // A level without the section has no list.
    world.arenaCursor = reinterpret_cast<uintptr_t>(arena.get());
    text = "nothing\n";
    world.levelTextLength = int32_t(text.size());
    EXPECT_EQ(GateRaces_Load(&world, text.c_str()), 0);
    // The pointer still named the list from the load before, so null here shows that loading
    // clears it first.
    EXPECT_EQ(world.gateRaces, nullptr);
}

// A finish line holds a name whose end is a digit and an underscore, followed by a count. A line
// that breaks this form is dropped by itself.
TEST_F(GateRaceTest, FinishSpecialNamesAreCheckedBeforeUse) {
    Obstacles(1);
    // Too short, no digit before "_", a count of 0: nothing is looked up
    // (and no special list exists to add to).
    for (const char* line : {"final_obj 1_ 4\n", "final_obj ab 2\n", "final_obj end_x_ 2\n",
                             "final_obj fin1_ 0\n", "final_obj fin1_ 99\n"}) {
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.get());
        GateRace* r = Load(Race(1, line));
        // The bad line does not spoil the race: it still loads, with every finish entry null.
        ASSERT_NE(r, nullptr) << line;
        for (ZuboSpecial* f : r->finish)
            EXPECT_EQ(f, nullptr) << line;
    }
}

TEST_F(GateRaceTest, ARaceRunsFromTheStartThroughEveryGate) {
    Obstacles(2);
    GateRace* r = Load(Race(2));
    ASSERT_NE(r, nullptr);
    // Brings the objects into their waiting state after a load; the race cannot begin before the
    // start is shown.
    GateRaces_Prepare(&world);
    EXPECT_TRUE(r->flags & kGateRaceStartShown) << "no trigger: the start shows at once";
    EXPECT_TRUE(O("start")->visible);
    EXPECT_EQ(O("up_1")->stateByte, 3);

    // A racer who is not a player's current character cannot start it.
    Touch("prox_0", &chars[1]);
    // The second character is flagged as player controlled but sits in no player slot, so his
    // touch must not begin the race. This first update also looks up the racers by name.
    GateRaces_Update(&world);
    EXPECT_EQ(r->currentGate, -1);
    EXPECT_TRUE(r->flags & kGateRaceRacersKnown);
    EXPECT_FALSE(O("up_1")->visible) << "waiting: gate objects snapped and hidden";

    Touch("prox_0", &chars[0]);
    GateRaces_Update(&world);
    EXPECT_TRUE(r->flags & kGateRaceRunning);
    EXPECT_TRUE(world.gateRaces->flags & kGateRacesRunning);
    EXPECT_EQ(r->currentGate, 0);
    EXPECT_FALSE(O("icon")->visible);
    EXPECT_TRUE(O("up_1")->visible);
    // The gate's time is the flash time plus the fast-flash time, 2 + 1 = 3. The update that
    // starts the race takes nothing off yet.
    EXPECT_EQ(r->gateTimer, 3.0f);
    EXPECT_EQ(Sfx_PlayRecord.sound, kGateRaceSfxStart);

    // Ticking, then the fast phase below the fast-flash time.
    GateRaces_Update(&world);
    // One update takes off a frame of 0.5, from 3.0 to 2.5. The start trigger is still touched
    // here and must not start the race again.
    EXPECT_EQ(r->gateTimer, 2.5f);
    EXPECT_EQ(Sfx_PlayRecord.sound, kGateRaceSfxTick);
    GateRaces_Update(&world);
    GateRaces_Update(&world);
    EXPECT_EQ(r->gateTimer, 1.5f);
    GateRaces_Update(&world);
    EXPECT_EQ(r->gateTimer, 1.0f) << "not yet below the fast-flash time";
    // The timer drops to 0.5, and the comparison with the fast-flash time of 1 is strict: at
    // exactly 1.0 the slow phase was still on.
    GateRaces_Update(&world);
    EXPECT_TRUE(O("fast_1")->visible);
    EXPECT_EQ(Sfx_PlayRecord.sound, kGateRaceSfxFastTick);

    // Passing gate 1: green down shown, then the next gate opens.
    Touch("prox_1", &chars[0]);
    // Passing takes two updates: this one marks the gate passed and shows its green-down object,
    // and the next one marks it done and opens the gate after it.
    GateRaces_Update(&world);
    // The lowest two bits of the word hold the gate's state, the rest of it other values, so they
    // have to be masked before comparing.
    EXPECT_EQ(r->gates[0].word & 3, kGatePassed);
    EXPECT_TRUE(O("green_1")->visible);
    EXPECT_FALSE(O("up_1")->visible);
    EXPECT_EQ(Sfx_PlayRecord.sound, kGateRaceSfxPass);
    GateRaces_Update(&world);
    EXPECT_EQ(r->gates[0].word & 3, kGateDone);
    EXPECT_EQ(r->currentGate, 1);
    EXPECT_TRUE(O("up_2")->visible);
    EXPECT_TRUE(O("green_1")->visible) << "the first gate's objects stay";

    Touch("prox_2", &chars[0]);
    GateRaces_Update(&world);
    GateRaces_Update(&world);
    // After the last gate the race returns to waiting: no current gate, the running flag cleared
    // on the race and on the list, and the icon back for another try.
    EXPECT_EQ(r->currentGate, -1);
    EXPECT_FALSE(r->flags & kGateRaceRunning);
    EXPECT_FALSE(world.gateRaces->flags & kGateRacesRunning);
    EXPECT_FALSE(O("up_2")->visible) << "later gates' objects are hidden";
    EXPECT_TRUE(O("icon")->visible);
    // The message named by the "aimsg" line is set to 1 on a win, which lets AI scripts react to
    // it.
    EXPECT_EQ(r->aiMessage->value, 1.0f);
    EXPECT_EQ(Sfx_PlayRecord.sound, kGateRaceSfxWin);
}

TEST_F(GateRaceTest, ATimerRunningOutFailsTheRace) {
    Obstacles(1);
    GateRace* r = Load(Race(1));
    GateRaces_Prepare(&world);
    Touch("prox_0", &chars[0]);
    GateRaces_Update(&world);
    ASSERT_EQ(r->currentGate, 0);
    // Takes the start touch away, so nothing but the clock acts on the race from here.
    Touch("prox_0", nullptr);
    // Six updates of 0.5 use up the 3 seconds exactly and leave the timer at 0.0.
    for (int32_t i = 0; i < 6; ++i)
        GateRaces_Update(&world);
    EXPECT_EQ(r->gateTimer, 0.0f);
    EXPECT_TRUE(O("red_1")->visible);
    EXPECT_FALSE(O("fast_1")->visible);
    // The failed gate's trigger is switched off while the red-down object plays.
    EXPECT_FALSE(O("prox_1")->active);
    EXPECT_TRUE(r->flags & kGateRaceRunning) << "until the red-down animation ends";
    // A touch now does not pass the failed gate.
    Touch("prox_1", &chars[0]);
    GateRaces_Update(&world);
    EXPECT_FALSE(r->flags & kGateRaceRunning);
    EXPECT_EQ(r->currentGate, -1);
    // A failed gate goes back to idle, not to done, so the next run starts with it fresh.
    EXPECT_EQ(r->gates[0].word & 3, kGateIdle);
    // The fail sound, with a player touching the gate, confirms that a late touch does not turn
    // the loss into a win.
    EXPECT_EQ(Sfx_PlayRecord.sound, kGateRaceSfxFail);
}

TEST_F(GateRaceTest, ATriggerHoldsTheStartBackAndTheIconFades) {
    Obstacles(1, true);
    GateRace* r = Load(Race(1, "trigger_obst trig\nraceicon nobody\n"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->icon, -1) << "not a character";
    // Set by hand, because "nobody" left -1 and the icon message needs a character index. The
    // value comes back as the message's user word below.
    r->icon = 5;
    // With a trigger named, preparing hides the start and its touch area instead of showing them.
    GateRaces_Prepare(&world);
    EXPECT_FALSE(r->flags & kGateRaceStartShown);
    EXPECT_FALSE(O("start")->visible);
    EXPECT_FALSE(O("prox_0")->visible);
    GateRaces_Update(&world);
    EXPECT_FALSE(O("icon")->visible);

    O("trig")->outputs = 1;  // output 0
    // Output 2 is the touch output, the same one that Touch sets; the trigger above reports
    // through output 0 instead.
    O("icon")->outputs = 1u << 2;
    GateRaces_Update(&world);
    EXPECT_TRUE(r->flags & kGateRaceStartShown);
    EXPECT_TRUE(O("start")->visible);
    EXPECT_TRUE(O("icon")->visible);
    EXPECT_EQ(O("icon")->animState, 2) << "played forward while touched";
    EXPECT_EQ(r->iconFade, 0.5f);
    EXPECT_EQ(r->iconPulse, 1.0f) << "turned at the top";
    ASSERT_EQ(GameMessagesActiveForTests(), 1);
    // With the pulse at 1 the cubic part of the alpha is 0, and the fade of 0.5 cancels the factor
    // of 2. What remains is 255 * 0.2 = 51.
    const GameMessage& shown = GameMessages_Table[GameMessages_Cursor];
    EXPECT_EQ(shown.userWord1, 5u) << "the icon's character";
    // alpha 255 * 2 * 0.5 * (0.2 + 0.8 (1 - 1^3)^3)
    EXPECT_EQ(shown.baseAlpha, 51);

    // A reset hides the start again and clears its shown flag, so the trigger is needed once more.
    GateRaces_Reset(&world);
    EXPECT_EQ(r->iconFade, 0.0f);
    EXPECT_FALSE(O("start")->visible);
    EXPECT_FALSE(r->flags & kGateRaceStartShown);
}

TEST_F(GateRaceTest, SeaRacesBob) {
    Obstacles(1);
    // The race type is matched without regard to case, as the other names are.
    GateRace* r = Load(Race(1, "racetype SEA\n"));
    ASSERT_NE(r, nullptr);
    GateRaces_Prepare(&world);
    // The height depends on the game time, which stays at 1.5 through all the updates here, so the
    // expected heights do not change between them.
    GameTime = 1.5f;  // half the period: the top of the bob
    GateRaces_Update(&world);
    EXPECT_FLOAT_EQ(O("start")->matrix.m[3][1], 0.1f);
    EXPECT_FLOAT_EQ(O("up_1")->matrix.m[3][1], 0.0f) << "gates bob only while running";
    Touch("prox_0", &chars[0]);
    // The first update starts the race; the second runs with it already under way, when the gate's
    // objects bob as well.
    GateRaces_Update(&world);
    GateRaces_Update(&world);
    EXPECT_FLOAT_EQ(O("up_1")->matrix.m[3][1], 0.1f);
    // Uses a tolerance, since a wave computed at its zero point need not come out as exactly 0.
    EXPECT_NEAR(O("fast_1")->matrix.m[3][1], 0.0f, 1e-6f) << "odd objects in the other phase";
}

std::vector<std::string> g_courseTexts;
// Stores the text as a string of its own, so it can be checked after the print call has returned.
void CoursePrintHook(const QoFontPrintRecord* p) { g_courseTexts.push_back(p->text); }

TEST_F(GateRaceTest, TheTimerIsDrawnOnlyInGateRaceLevels) {
    Obstacles(1);
    GateRace* r = Load(Race(1));
    GateRaces_Prepare(&world);
    Touch("prox_0", &chars[0]);
    GateRaces_Update(&world);
    ASSERT_EQ(r->currentGate, 0);
    g_courseTexts.clear();
    QoFontSetPrintHook(CoursePrintHook);
    // A race is running, but the level lacks the gate-race bit, so nothing may be printed.
    GateRaces_Draw(&world, 0);
    EXPECT_TRUE(g_courseTexts.empty());
    // The shift is done in 64 bits, because the level flags are a 64-bit word.
    LevelData_SetFlags(&level, uint64_t(1) << kLevelBitGateRace);
    GateRaces_Draw(&world, 0);
    QoFontSetPrintHook(nullptr);
    ASSERT_EQ(g_courseTexts.size(), 1u);
    // The 3.0 seconds left are printed as a whole number, padded with a space to two characters.
    EXPECT_EQ(g_courseTexts[0], " 3");

    SfxIdList list{};
    // Win and fail share the engine sound 40 while pass has 41. Collecting twice still gives two
    // entries, so sounds are listed once per engine id, and those without an id set here are left
    // out.
    GameSfx_SetEngineId(kGateRaceSfxWin, 40);
    GameSfx_SetEngineId(kGateRaceSfxFail, 40);
    GameSfx_SetEngineId(kGateRaceSfxPass, 41);
    GateRaces_CollectSounds(&list);
    GateRaces_CollectSounds(&list);
    EXPECT_EQ(list.count, 2);
    GameSfxResetForTests();
}

}  // namespace

namespace {

// Until the gizmo file supplies obstacles, a special of the level scene
// stands in for one of its name: it follows the obstacle's visibility and
// matrix, and goes with the level.
TEST(GateRaceObstacles, SceneSpecialsStandInForObstacles) {
    CourseObstaclesResetForTests();
    QoSceneInstance instance = {};
    // Builds an identity matrix; the z offset of 6 set below lets the test see that the obstacle
    // took over the instance's matrix.
    for (int32_t k = 0; k < 4; ++k)
        instance.matrix.m[k][k] = instance.baseMatrix.m[k][k] = 1.0f;
    instance.matrix.m[3][2] = instance.baseMatrix.m[3][2] = 6.0f;
    instance.flags = kQoInstanceVisible;
    QoSceneSpecialEntry entry = {nullptr, "buoy_1", &instance};
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    scene.specials = &entry;
    scene.specialCount = 1;
    scene.instanceInfo = &info;
    WorldInfo world = {};
    EXPECT_EQ(Obstacles_FindByName(&world, "buoy_1"), nullptr) << "no scene";
    world.levelScene = &scene;
    EXPECT_EQ(Obstacles_FindByName(&world, "buoy_2"), nullptr);
    // The first successful lookup adds an obstacle for the scene special, matching its name
    // without regard to case. Later lookups must find that same one, or two obstacles would steer
    // one instance.
    CourseObstacle* o = Obstacles_FindByName(&world, "BUOY_1");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(Obstacles_FindByName(&world, "buoy_1"), o) << "added once";
    EXPECT_EQ(o->base.m[3][2], 6.0f);
    CourseObstacle_SetVisible(o, 0);
    EXPECT_FALSE(instance.flags & kQoInstanceVisible);
    EXPECT_FALSE(o->active) << "hiding switches it off";
    QoMtx m = o->base;
    m.m[3][1] = 0.1f;
    // Moves the scene instance and leaves the obstacle's base matrix alone. A bob computed from
    // the base therefore starts from the rest position each time and does not add up over frames.
    CourseObstacle_SetMatrix(o, &m);
    EXPECT_EQ(instance.matrix.m[3][1], 0.1f);
    EXPECT_EQ(o->base.m[3][1], 0.0f);
    // The obstacles point at instances of the level's scene, so they must not outlive it.
    Obstacles_LevelRelease();
    EXPECT_EQ(Obstacles_Count, 0);
}

// A global, because the warning hook is a lambda without captures.
int32_t g_timedCourseWarnings = 0;

// Four races of 16 gates of five objects, their names as long as the level
// text allows; a full table says so.
TEST(GateRaceObstacles, FourFullRacesWithLongNamesFit) {
    // Cleans up in its destructor, so the warning hook and the table are reset even when a failed
    // ASSERT leaves the test early.
    struct Restore {
        Restore() { CourseObstaclesResetForTests(); }
        ~Restore() {
            QoReportResetForTests();
            CourseObstaclesResetForTests();
        }
    } restore;
    g_timedCourseWarnings = 0;
    QoSetWarningHook([](const char*) { ++g_timedCourseWarnings; });
    // 56 letters, an underscore and up to three digits make names of at most 60 characters, under
    // the 64 that are refused below.
    const std::string stem(56, 'g');
    // 4 races of 16 gates with 5 objects are 320, plus 4 further objects per race makes 336.
    for (int32_t i = 0; i < 4 * 16 * 5 + 4 * 4; ++i)
        ASSERT_NE(Obstacles_Add((stem + "_" + std::to_string(i)).c_str(), nullptr), nullptr) << i;
    EXPECT_EQ(Obstacles_Add(std::string(64, 'x').c_str(), nullptr), nullptr) << "too long";
    EXPECT_EQ(g_timedCourseWarnings, 0);
    // Fills the rest of the table with one repeated name: adding does not merge equal names, so
    // the count rises each time.
    while (Obstacles_Count < kGizmoObstacles)
        Obstacles_Add("more", nullptr);
    EXPECT_EQ(Obstacles_Add("one_more", nullptr), nullptr);
    // A full table gives a warning, whereas the overlong name above was refused without one.
    EXPECT_EQ(g_timedCourseWarnings, 1);
}

}  // namespace
