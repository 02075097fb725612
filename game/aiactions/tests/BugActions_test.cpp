// The bug swarm and hub guide actions on a level of characters built in
// code, with a critter pit of two bug pits ("north", "south") and the
// AI locators "nest" and "den".
#include "game/aiactions/BugActions.h"

#include "game/aiactions/tests/AIActionKit.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/ai/Locators.h"
#include "game/ai/TaskSeams.h"
#include "game/characters/gameobject.h"
#include "game/creatures/BugPits.h"
#include "game/creatures/crittersystem.h"
#include "game/flow/gameflow.h"

#include <cstring>
#include <vector>

namespace {

// Runs the bug swarm and guide actions by name through the kit and then reads what they left in
// the global records BugPits_Record and HubGuide_LastSpawn. SetUp hands the AI system two locators
// and points WorldInfo_Current at a local world whose critter pit holds two named bug pits, so
// names in the action words resolve against this data. The counts in the records run on within a
// test, so later expectations build on the calls before them. TearDown puts the former world back,
// because the local one ends with the fixture.
class BugActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        BugPitsResetForTests();
        for (const char* name : {"nest", "den"}) {
            AILOCATOR l{};
            AIRecordName_Set(l.fixedName, name);
            // The six coordinates all differ, so a single one tells which locator an action used:
            // y 2 can only be "nest", z 6 only "den".
            l.position = name[0] == 'n' ? QoVec{1, 2, 3} : QoVec{4, 5, 6};
            locators.push_back(l);
        }
        // The array's address is taken only after the last push_back, since growing the vector may
        // move its elements.
        sys.locators = locators.data();
        sys.locatorCount = int32_t(locators.size());
        std::strcpy(pits[0].name, "north");
        std::strcpy(pits[1].name, "south");
        critters.pits = pits;
        critters.pitCount = 2;
        world.critterPit = &critters;
        savedWorld = WorldInfo_Current;
        WorldInfo_Current = &world;
        GameObject* c = Char(0, 0, {7, 0, 9});
        // The object and its AI part get the same point, so the expected x 7 and z 9 hold
        // whichever of the two an action reads.
        c->ai.position = VuVecMake(7, 0, 9);
    }
    void TearDown() override {
        WorldInfo_Current = savedWorld;
        BugPitsResetForTests();
        AIActionKit::TearDown();
    }
    GameObject* C0() { return &chars[0]; }
    const BugSpawnRequest& Last() { return BugPits_Record.lastRequest; }

    std::vector<AILOCATOR> locators;
    BugPit pits[2] = {};
    CritterPit critters{};
    WorldInfo world{};
    WorldInfo* savedWorld = nullptr;
};

TEST_F(BugActionsTest, TheRowsRunTheActions) {
    for (const BugActionRow& row : kBugActionRows) {
        const AIScriptActionDef* def = AIScript_FindAction(row.name);
        // This has to be an ASSERT, because the next line reads through def.
        ASSERT_NE(def, nullptr) << row.name;
        EXPECT_EQ(def->fn, row.fn) << row.name;
    }
}

TEST_F(BugActionsTest, BugSetAttribSetsTheKillOutsideSplineByteOfTheNamedPit) {
    const struct {
        const char* value;
        uint8_t byte;
    } cases[] = {{"KillOutsideSpline=true", 1},
                 {"killoutsidespline=TRUE", 1},
                 {"KillOutsideSpline=yes", 0},
                 {"KillOutsideSpline=", 0}};
    for (const auto& k : cases) {
        // The byte starts at the opposite of the expected value, so an action that leaves it alone
        // fails. For "yes" it starts at 1 and must be written to 0, not merely stay unset.
        pits[1].attribs.killOutsideSpline = 1 - k.byte;
        EXPECT_EQ(Call("BugSetAttrib", {"Name=south", k.value}, nullptr), 1) << k.value;
        EXPECT_EQ(pits[1].attribs.killOutsideSpline, k.byte) << k.value;
        EXPECT_EQ(pits[0].attribs.killOutsideSpline, 0) << k.value;
    }
    // No "Name=", a name in the middle of a word, an unknown pit: nothing.
    pits[0].attribs.killOutsideSpline = 0;
    // "north" is watched because it is both the first pit and the one the malformed word spells.
    // The action still returns 1, so a bad name does not hold up the script.
    for (const char* name : {"", "xName=north", "Name=east"}) {
        EXPECT_EQ(Call("BugSetAttrib", {name, "KillOutsideSpline=True"}, nullptr), 1) << name;
        EXPECT_EQ(pits[0].attribs.killOutsideSpline, 0) << name;
    }
    // The last lookup counts.
    EXPECT_EQ(Call("BugSetAttrib", {"Name=south", "Name=north", "KillOutsideSpline=True"}, nullptr),
              1);
    EXPECT_EQ(pits[0].attribs.killOutsideSpline, 1);
}

TEST_F(BugActionsTest, SuckBugsSucksEveryUpdateAndNeverFinishes) {
    // Run gives the number of the update in which the action finished, or 0 if it was still
    // running after the last one.
    EXPECT_EQ(Run("SuckBugs", {}, C0(), 5), 0);
    EXPECT_EQ(BugPits_Record.sucks, 5);
    EXPECT_FLOAT_EQ(BugPits_Record.suckRange, 0.5f);
    EXPECT_FLOAT_EQ(BugPits_Record.suckStrength, 0.1f);
    EXPECT_FLOAT_EQ(BugPits_Record.suckPoint.z, 9.0f);
    EXPECT_FLOAT_EQ(BugPits_Record.suckPoint.w, 1.0f);
    EXPECT_EQ(Run("SuckBugs", {"Range=2.5"}, C0(), 2), 0);
    EXPECT_FLOAT_EQ(BugPits_Record.suckRange, 2.5f);
    // Without bug pits nothing is drawn in.
    critters.pitCount = 0;
    EXPECT_EQ(Run("SuckBugs", {}, C0(), 2), 0);
    // Five updates and then two make 7; the two without pits add none.
    EXPECT_EQ(BugPits_Record.sucks, 7);
}

TEST_F(BugActionsTest, SpawnBugsWithoutWordsReleasesAtTheCharacterAndFinishesNextUpdate) {
    EXPECT_EQ(Run("SpawnBugs", {}, C0(), 5), 2);
    EXPECT_EQ(BugPits_Record.spawns, 1);
    EXPECT_EQ(BugPits_Record.lastPit, &pits[0]);  // the first pit takes it
    EXPECT_EQ(BugPits_Record.lastFlag, 1);
    EXPECT_FLOAT_EQ(Last().source.x, 7.0f);
    EXPECT_FLOAT_EQ(Last().source.w, 1.0f);
    EXPECT_EQ(Last().hasDestination, 0);
    EXPECT_EQ(Last().immortal, 1);
    EXPECT_FLOAT_EQ(Last().flowRate, 1000.0f);
    EXPECT_FLOAT_EQ(Last().life, 1.0f);
    EXPECT_FLOAT_EQ(Last().drop, 0.0f);
    EXPECT_NE(C0()->ai.script.work[0], 0u);  // the handle the pit wrote
    // A level script's come from the origin.
    EXPECT_EQ(Run("SpawnBugs", {}, nullptr, 5), 2);
    EXPECT_FLOAT_EQ(Last().source.x, 0.0f);
}

TEST_F(BugActionsTest, SpawnBugsReadsItsWordsAtTheirStart) {
    // "Life=" lets the very first call finish with 1, whereas the call without words above needs a
    // second update.
    EXPECT_EQ(Call("SpawnBugs",
                   {"Life=4", "FlowRate=20", "MaintainIdeal", "SpecialDest=3", "TeamId=2",
                    "GroupId=5", "FastDrop", "From=nest", "To=den", "BugPit=south"},
                   C0()),
              1);
    EXPECT_EQ(BugPits_Record.lastPit, &pits[1]);
    EXPECT_EQ(BugPits_Record.lastFlag, 0);
    EXPECT_FLOAT_EQ(Last().life, 4.0f);
    EXPECT_FLOAT_EQ(Last().flowRate, 20.0f);
    EXPECT_EQ(Last().maintainIdeal, 1);
    EXPECT_EQ(Last().specialDestination, 3);
    EXPECT_EQ(Last().teamId, 2);
    EXPECT_EQ(Last().groupId, 5);
    // "FastDrop" carries no value of its own: it sets the drop to 1.5, which is 0 without the
    // word.
    EXPECT_FLOAT_EQ(Last().drop, 1.5f);
    EXPECT_FLOAT_EQ(Last().source.y, 2.0f);
    EXPECT_FLOAT_EQ(Last().destination.z, 6.0f);
    EXPECT_EQ(Last().hasDestination, 1);
    // A key in the middle of a word is no key: no "Life=", so the line
    // runs on.
    EXPECT_EQ(Call("SpawnBugs", {"xLife=4"}, C0()), 0);
    EXPECT_FLOAT_EQ(Last().life, 1.0f);
    // An unknown pit name: offered to the pits in order.
    EXPECT_EQ(Call("SpawnBugs", {"Life=1", "BugPit=east"}, C0()), 1);
    EXPECT_EQ(BugPits_Record.lastPit, &pits[0]);
}

TEST_F(BugActionsTest, SpawnBugsWithAMissingLocatorReleasesNothing) {
    // Any one locator that is not found cancels the whole release, even the destination's, and the
    // line finishes at once instead of retrying.
    for (const char* word : {"From=nowhere", "Where=nowhere", "To=nowhere"}) {
        EXPECT_EQ(Call("SpawnBugs", {word}, C0()), 1) << word;
        EXPECT_EQ(BugPits_Record.spawns, 0) << word;
    }
    // Without bug pits nothing is released either.
    critters.pitCount = 0;
    EXPECT_EQ(Call("SpawnBugs", {"Life=2"}, C0()), 1);
    // A critter pit with no bug pits and no critter pit at all are separate cases, and both must
    // finish without a release.
    world.critterPit = nullptr;
    EXPECT_EQ(Call("SpawnBugs", {"Life=2"}, C0()), 1);
    EXPECT_EQ(BugPits_Record.spawns, 0);
}

TEST_F(BugActionsTest, SpawnBugCharSpawnsAtTheCharacter) {
    EXPECT_EQ(Call("SpawnBugChar", {}, C0()), 1);
    EXPECT_EQ(BugPits_Record.bugChars, 1);
    EXPECT_FLOAT_EQ(BugPits_Record.bugCharAt.x, 7.0f);
    EXPECT_FLOAT_EQ(BugPits_Record.bugCharAt.z, 9.0f);
    // Without a character there is no place to spawn at: the action finishes, and the count stays
    // at 1 from the call before.
    EXPECT_EQ(Call("SpawnBugChar", {}, nullptr), 1);
    EXPECT_EQ(BugPits_Record.bugChars, 1);
}

TEST_F(BugActionsTest, SpawnGuideCallsUpTheHubGuide) {
    EXPECT_EQ(Call("SpawnGuide", {"task=find_key", "locator=den"}, nullptr), 1);
    EXPECT_EQ(HubGuide_LastSpawn.calls, 1);
    // Seam counts the calls made to the named function, so the same 1 after the second SpawnGuide
    // shows that no lookup was made there.
    EXPECT_EQ(Seam("Tasks_FindByName"), 1);
    EXPECT_TRUE(HubGuide_LastSpawn.hasPosition);
    EXPECT_FLOAT_EQ(HubGuide_LastSpawn.position.x, 4.0f);
    // Without "task=" no task is asked for; an unknown locator gives no
    // position.
    EXPECT_EQ(Call("SpawnGuide", {"locator=gone"}, nullptr), 1);
    EXPECT_EQ(HubGuide_LastSpawn.calls, 2);
    EXPECT_EQ(Seam("Tasks_FindByName"), 1);
    EXPECT_EQ(HubGuide_LastSpawn.task, nullptr);
    EXPECT_FALSE(HubGuide_LastSpawn.hasPosition);
    // A later call finishes; without a level it waits.
    EXPECT_EQ(Call("SpawnGuide", {}, nullptr, 0), 1);
    // The local world comes off only for this last call; TearDown sets the global again whatever
    // its value here.
    WorldInfo_Current = nullptr;
    EXPECT_EQ(Call("SpawnGuide", {}, nullptr), 0);
    EXPECT_EQ(HubGuide_LastSpawn.calls, 2);
}

}  // namespace
