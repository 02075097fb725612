// The level-script actions from "canTakeOver" to "SetGizHintComplete": each
// line is built in a flow graph in code, from the installed table's row,
// and run through the graph's box runner as a fired action box would.
#include "game/ai/LevelScriptActions2.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Effects/RtlLights.h"
#include "game/ai/FlowActions.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharResetSeams.h"
#include "game/characters/LBCharSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/Suits.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/namedchars.h"
#include "game/cutscenes/CutsceneClips.h"
#include "game/flow/gameflow.h"
#include "game/frontend/EpisodeNames.h"
#include "game/frontend/LBFrontEndSeams.h"
#include "game/gameplay/CharMods.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/LAGizmoKindSeams.h"
#include "game/gizmokinds/LBGizmoKindSeams.h"
#include "game/gizmokinds/flow/GizmoTimer.h"
#include "game/gizmokinds/scenes/GizmoCutscene.h"
#include "game/gizmokinds/scenes/GizmoHint.h"
#include "game/gizmokinds/scenes/GizmoPainting.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/interactions/TakeOverSeams.h"
#include "game/levels/CharLists.h"
#include "game/levels/LBLevelSeams.h"
#include "game/levels/LevelSfx.h"
#include "game/progress/Darts.h"
#include "game/progress/GameplayLookups.h"
#include "game/progress/LBProgressSeams.h"

#include "dovidaz/ai/AISys.h"

#include "game/gizmokinds/variant1/Signal.h"
#include "game/gizmos/GizTypes.h"

#include <gtest/gtest.h>

#include <utility>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// The values index the test set's kinds, as in gizmos->set.kinds[kLbTimer], so their order must
// match the kind list handed to GizTestSet in SetUp. Adding a kind means adding it at the same
// place in both.
enum LBKind : int32_t { kLbObstacle, kLbPainting, kLbTimer, kLbHint, kLbTeleport, kLbSignal };

using LBWords = std::vector<const char*>;

// The actions work through globals (the current world, the seams' records, the players' slots), so
// the fixture builds a small level around them, and a test compares those globals before and after
// Run. Most tests are a table of word lists with the expected outcome, looped over with the
// records put back to their idle values between cases.
class LevelScriptActions2Test : public ::testing::Test {
protected:
    // ResetAll has to come first, since it clears the action table that the last line here
    // installs. The world is made current before the gizmo set is built on it, and the graph comes
    // after the set because it keeps a pointer to it.
    void SetUp() override {
        ResetAll();
        world = std::make_unique<WorldInfo>();
        world->aiSys = &aiSys;
        // Level 7 and area 3 are values the tests look for later: SetSuperCounter must record
        // level 7 and SetAreaAchievement area 3. Changing them here means changing those
        // expectations too.
        world->levelIndex = 7;
        world->areaIndex = 3;
        savedWorld = WorldInfo_Current;
        WorldInfo_Current = world.get();
        gizmos =
            std::make_unique<GizTestSet>(std::initializer_list<GizTestKind>{{"GizObstacle", ""},
                                                                            {"Painting", ""},
                                                                            {"GizTimer", ""},
                                                                            {"GizHint", ""},
                                                                            {"Teleport", ""},
                                                                            {"Signal", ""}},
                                         world.get());
        graph = new GIZFLOW();
        graph->gizmoSet = &gizmos->set;
        TestNamedChars::Install();
        // The places differ in x and y so that a target can be told from its coordinates: chars[1]
        // stands at (1, 10, 1) and chars[2] at (2, 20, 1), which the bolt test relies on.
        for (int32_t i = 0; i < 3; ++i) {
            chars[i] = new GameObject();
            chars[i]->pos = {float(i), 10.0f * float(i), 1.0f};
        }
        // Two of the three characters get names. chars[2] stays unnamed and serves as Bob's
        // take-over partner and as the current player's character, so a line that finds it cannot
        // have done so by name.
        TestNamedChars::rows[0] = {"Bob", chars[0]};
        TestNamedChars::rows[1] = {"Ann", chars[1]};
        GizFlow_SetActionTable(FlowActionTable);
    }
    // Takes things down against the order of SetUp: the graph goes before the gizmo set it points
    // at, and the set while the test world is still the current one. The final ResetAll drops
    // globals that may still point at objects of the test that just ended.
    void TearDown() override {
        delete graph;
        gizmos.reset();
        for (GameObject* c : chars)
            delete c;
        WorldInfo_Current = savedWorld;
        TestNamedChars::Install();
        ResetAll();
    }
    // Runs before and after a test, so that a test neither inherits global state nor leaves any
    // behind. A new seam or global that a test changes should be reset here, unless the test puts
    // it back itself.
    static void ResetAll() {
        QoSeamsResetForTests();
        GizFlow_SetActionTable(nullptr);
        LBGizmoKindSeamsResetForTests();
        GizDescribeResetForTests();
        LBProgressSeamsResetForTests();
        LBLevelSeamsResetForTests();
        LBCharSeamsResetForTests();
        LBFrontEndSeamsResetForTests();
        LevelSfxResetForTests();
        BlastApplySeamsResetForTests();
        CharResetSeamsResetForTests();
        TakeOverSeamsResetForTests();
        PlayerSlotsResetForTests();
        EpisodeNamesResetForTests();
        // The bolt tests point this at an array on their own stack and do not clear it themselves,
        // so it is cleared here, before another test could read it.
        BoltType_Names = nullptr;
        BoltType_NameCount = 0;
    }

    // Builds one action box holding a line of the first row named action
    // with the words, and runs its lines.
    FLOWBOX* Run(const char* action, const LBWords& words, const char* boxName = "fire") {
        const FlowActionEntry* row = nullptr;
        // The search stops at the first match, which matters for a word that stands in the table
        // twice, such as PaintingShootBolt. The table ends at the row with a null name.
        for (const FlowActionEntry* e = FlowActionTable; e->name && !row; ++e)
            if (QoStrCmp(e->name, action) == 0)
                row = e;
        EXPECT_NE(row, nullptr) << action;
        // The box stays in the graph for the rest of the test, so a looped test piles up one box
        // per case. The default name "fire" keeps these boxes apart from the ones that
        // ForceBoxReProcess looks up by name.
        FLOWBOX* box = FlowBox_Append(graph, kFlowBoxAction, 0, boxName);
        box->data = GizAction_Make(row, words.data(), int32_t(words.size()));
        GizFlow_RunActions(graph, box);
        return box;
    }
    // Joins the words into the text of a failure message, so that a failing row of a case table
    // can be recognised. A null word is shown as "(null)", because building a std::string from a
    // null pointer is undefined.
    static std::string Show(const LBWords& words) {
        std::string s;
        for (const char* w : words)
            s += std::string(w ? w : "(null)") + " ";
        return s;
    }

    // Declared before world, and so destroyed after it: world->aiSys points here.
    AISys aiSys;
    std::unique_ptr<WorldInfo> world;
    // The world that was current before the test, put back by TearDown.
    WorldInfo* savedWorld = nullptr;
    std::unique_ptr<GizTestSet> gizmos;
    // Owned by the fixture through a plain pointer and deleted in TearDown ahead of the gizmo set.
    GIZFLOW* graph = nullptr;
    GameObject* chars[3] = {};
};

// Two independent effects are checked. The grabber's active value becomes 1 unless FALSE is given,
// and the word Disable releases the character if it has a take-over partner. With "Disable" and
// "FALSE" together both happen: active 0 and one release.
TEST_F(LevelScriptActions2Test, CanTakeOverReleasesAndSwitchesTheGrabber) {
    LevelGrabber grabber = {};
    Level_Grabber = &grabber;
    // Bob gets a partner and Ann none, which is what separates the two Disable cases.
    chars[0]->ai.takeOver = chars[2];
    struct Case {
        LBWords words;
        int32_t active;  // 9: left as it was
        int32_t releases;
    } cases[] = {
        {{"name=Bob"}, 1, 0},
        {{"NAME=bob", "FALSE"}, 0, 0},
        {{"name=Bob", "FALSE", "TRUE"}, 1, 0},
        {{"name=Bob", "Disable", "FALSE"}, 0, 1},
        {{"name=Ann", "Disable"}, 1, 0},  // no partner: nothing to release
        {{"name=Nobody", "FALSE"}, 9, 0},
        {{"FALSE"}, 9, 0},
        {{"name=Bob", "NOTFALSE"}, 1, 0},  // flags are whole words
    };
    for (const Case& c : cases) {
        // 9 is neither of the values the action writes, so a case that finds no character shows as
        // an untouched 9 and not as a 0 or 1 left by the case before.
        grabber.active = 9;
        TakeOverSeams_Record.releases = 0;
        Run("canTakeOver", c.words);
        EXPECT_EQ(grabber.active, c.active) << Show(c.words);
        EXPECT_EQ(TakeOverSeams_Record.releases, c.releases) << Show(c.words);
    }
    // Without a grabber only the release happens.
    Level_Grabber = nullptr;
    // Run with no grabber to switch: the line must get past the null pointer and still reach the
    // release.
    Run("canTakeOver", {"name=Bob", "Disable"});
    EXPECT_EQ(TakeOverSeams_Record.released, chars[0]);
}

// Mind the turned sense: the script word says whether releasing is allowed, the global says
// whether it is blocked. "FALSE" therefore gives 1, and a line without words gives 0. "FALSE"
// followed by "TRUE" ends at 0, and "xFALSE" does not count, as the words are compared whole but
// without regard to case.
TEST_F(LevelScriptActions2Test, CanReleaseTakeOverSetsTheBlockedFlag) {
    struct Case {
        LBWords words;
        uint8_t blocked;
    } cases[] = {
        {{}, 0},       {{"FALSE"}, 1},         {{"false"}, 1},
        {{"TRUE"}, 0}, {{"FALSE", "TRUE"}, 0}, {{"xFALSE"}, 0},
    };
    for (const Case& c : cases) {
        // 7 is a value the action does not write, so the cases expecting 0 prove that the action
        // stored it.
        TakeOver_ReleaseBlocked = 7;
        Run("canReleaseTakeOver", c.words);
        EXPECT_EQ(TakeOver_ReleaseBlocked, c.blocked) << Show(c.words);
    }
}

TEST_F(LevelScriptActions2Test, SetRailSpecialHandsTheSpecialAndJumpFlag) {
    // A scene with a single special named "rail", just enough for the special= word to be looked
    // up by name.
    QoSceneInstance instance = {};
    QoSceneSpecialEntry entry = {nullptr, "rail", &instance};
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    scene.specials = &entry;
    scene.specialCount = 1;
    scene.instanceInfo = &info;
    world->levelScene = &scene;
    struct Case {
        LBWords words;
        // given has three outcomes: -1 when the line has no special= word, 0 when the name is not
        // in the scene, and 1 when it is found. The jump flag is recorded as 0 or 1 as soon as
        // there is a player id, with or without a special; "jumpy" is not the flag.
        int32_t player, given, jump;  // -1: not called
        float time;
    } cases[] = {
        {{"special=rail", "jump"}, -1, -1, -1, -1.0f},  // no player id
        {{"playerid=2"}, 2, -1, 0, -1.0f},
        {{"playerid=2", "special=RAIL", "jump"}, 2, 1, 1, 1.0f},
        {{"PlayerId=1", "special=none"}, 1, 0, 0, -1.0f},
        {{"playerid=3", "jumpy"}, 3, -1, 0, -1.0f},
    };
    for (const Case& c : cases) {
        LBLevelSeamsResetForTests();
        Run("SetRailSpecial", c.words);
        EXPECT_EQ(LBLevel_Record.railPlayer, c.player) << Show(c.words);
        EXPECT_EQ(LBLevel_Record.railSpecialGiven, c.given) << Show(c.words);
        EXPECT_EQ(LBLevel_Record.railJump, c.jump) << Show(c.words);
        EXPECT_EQ(LBLevel_Record.specialTime, c.time) << Show(c.words);
    }
    // The scene lives on this function's stack while the world lasts until TearDown, so the
    // pointer is taken out before the scene goes.
    world->levelScene = nullptr;
}

// Looping is off unless TRUE is given, so a bare name turns it off. With "TRUE" and then "FALSE"
// the result is 0. An unknown name, or one belonging to another kind, leaves the record at null
// and -1.
TEST_F(LevelScriptActions2Test, SetObstacleLoopingTakesTrueOnly) {
    GizmoBase* door = gizmos->Add(kLbObstacle, "door");
    gizmos->Add(kLbTimer, "tick");
    struct Case {
        LBWords words;
        GizmoBase* looped;
        int32_t on;
    } cases[] = {
        {{"Name=door", "TRUE"}, door, 1},          {{"Name=door"}, door, 0},
        {{"name=DOOR", "TRUE", "FALSE"}, door, 0}, {{"Name=gate", "TRUE"}, nullptr, -1},
        {{"Name=tick", "TRUE"}, nullptr, -1},  // a timer is no obstacle
    };
    for (const Case& c : cases) {
        LBGizmoKindSeamsResetForTests();
        Run("SetObstacleLooping", c.words);
        EXPECT_EQ(LBGizmoKind_Record.looped, c.looped) << Show(c.words);
        EXPECT_EQ(LBGizmoKind_Record.loopOn, c.on) << Show(c.words);
    }
}

// The place is sought in an order: the obstacle if it is found, otherwise a teleport pad.
// "obstacle=none teleport0=pad" thus falls through to the pad at (4, 5, 6), while "obstacle=crate
// teleport0=pad" stays with the crate at (1, 2, 3) and never asks for a pad, which leaves padAsked
// at -1.
TEST_F(LevelScriptActions2Test, SetSuperCounterCountsAtTheFirstPlaceNamed) {
    CharTypeInfo types[2] = {};
    // The position in this list is the type expected in the record: Kid is 0 and Dog is 1. "dog"
    // must find 1 whatever its case, and "Cat" is in neither place, so nothing is counted.
    types[0].fileName = "Kid";
    types[1].fileName = "Dog";
    CharList_Set(types, 2);
    gizmos->Add(kLbObstacle, "crate", nullptr, {1, 2, 3});
    gizmos->Add(kLbTeleport, "pad", nullptr, {4, 5, 6});
    struct Case {
        LBWords words;
        // pad is the end number in the teleport word, so teleport0 expects 0 and teleport1 expects
        // 1 for the same gizmo.
        int32_t counted, type, pad;
        QoVec at;
    } cases[] = {
        {{"char_name=dog", "obstacle=crate", "teleport0=pad"}, 1, 1, -1, {1, 2, 3}},
        {{"char_name=Kid", "obstacle=none", "teleport0=pad"}, 1, 0, 0, {4, 5, 6}},
        {{"char_name=Kid", "teleport1=pad"}, 1, 0, 1, {4, 5, 6}},
        {{"char_name=Kid"}, 0, -1, -1, {}},
        {{"char_name=Cat", "obstacle=crate"}, 0, -1, -1, {}},
        {{"obstacle=crate"}, 0, -1, -1, {}},
    };
    for (const Case& c : cases) {
        LBLevelSeamsResetForTests();
        LBGizmoKindSeamsResetForTests();
        Run("SetSuperCounter", c.words);
        EXPECT_EQ(LBLevel_Record.counted, c.counted) << Show(c.words);
        EXPECT_EQ(LBLevel_Record.countType, c.type) << Show(c.words);
        EXPECT_EQ(LBGizmoKind_Record.padAsked, c.pad) << Show(c.words);
        // A case that counts nothing has no place to compare, so level and position are checked
        // for the counting ones alone. The 7 is the level index from SetUp.
        if (c.counted) {
            EXPECT_EQ(LBLevel_Record.countLevel, 7);
            EXPECT_EQ(LBLevel_Record.countAt.x, c.at.x) << Show(c.words);
            EXPECT_EQ(LBLevel_Record.countAt.z, c.at.z) << Show(c.words);
        }
    }
    // The list still refers to the local types array, so it is emptied before the array goes out
    // of scope.
    CharList_Set(nullptr, 0);
}

// The signal takes the next owned suit of its character: with no suits none.
// The test signal has no suit and no character, and the table's names are not
// in the character list, so every suit is the signal's.
TEST_F(LevelScriptActions2Test, GetNextSignalSuitNeedsTheSignal) {
    GizmoTypeDesc desc = {};
    GizmoSignal_Describe(kLbSignal, &desc);  // the test set's kind is the pads'
    auto* sig = static_cast<GizmoSignal*>(gizmos->Add(kLbSignal, "sig", new GizmoSignal));
    gizmos->Add(kLbObstacle, "door");
    // A gizmo of another kind under the given name must leave the signal alone; the next line
    // names the signal itself, but with no suits set up there is nothing to take.
    Run("GetNextSignalSuit", {"name=door"});
    EXPECT_EQ(sig->suit, nullptr);
    Run("GetNextSignalSuit", {"name=sig"});
    EXPECT_EQ(sig->suit, nullptr);
    EXPECT_EQ(SignalGizmo_Suit(sig), -1);

    struct Case {
        // Bit i stands for suit i. With 0x4, suits 0 and 1 are missed and suit 2 is taken. With
        // 0x0 the same two misses use up the count - 1 allowed for three suits, so suit 2 stays
        // although it is not owned.
        uint32_t owned;
        int32_t expected;
    };
    // From the first suit on; after count - 1 misses the last suit looked at stays.
    const Case cases[] = {{0x1, 0}, {0x2, 1}, {0x4, 2}, {0x0, 2}};
    for (const Case& c : cases) {
        SuitRecord table[3] = {};
        Suits_Init(table, 3);
        Suits_OwnedMask = c.owned;
        // Clearing the suit makes the search start from the first one; otherwise a case would go
        // on from the suit that the case before it had found.
        sig->suit = nullptr;
        Run("GetNextSignalSuit", {"name=sig"});
        EXPECT_EQ(SignalGizmo_Suit(sig), c.expected) << c.owned;
        sig->suit = nullptr;  // the table goes
        SuitsResetForTests();
    }
    GizmoSignalResetForTests();
}

// An id must be inside the list of names and have its bit set in the mask. Id 1 fails on the mask
// alone, ids 3 and -1 on the range, and a line without an id does nothing. The hint is dismissed
// exactly when an episode is selected.
TEST_F(LevelScriptActions2Test, EpisodeLevelSelectNeedsAnUnlockedEpisode) {
    const char* const names[] = {"one", "two", "three"};
    Episodes_Names = names;
    Episodes_NameCount = 3;
    Episode_UnlockedMask = 0x5;  // 0 and 2
    struct Case {
        LBWords words;
        int32_t episode;  // -1: nothing happened
    } cases[] = {
        {{"episodeId=2"}, 2},  {{"EPISODEID=0"}, 0},   {{"episodeId=1"}, -1},
        {{"episodeId=3"}, -1}, {{"episodeId=-1"}, -1}, {{}, -1},
    };
    for (const Case& c : cases) {
        // Clears the seam call counts, so that Hint_Dismiss is counted per case and not over the
        // whole loop.
        QoSeamsResetForTests();
        EpisodeSelect_Episode = -1;
        Run("ActivateEpisodeLevelSelect", c.words);
        EXPECT_EQ(EpisodeSelect_Episode, c.episode) << Show(c.words);
        EXPECT_EQ(QoSeamCalls("Hint_Dismiss"), c.episode >= 0 ? 1 : 0) << Show(c.words);
    }
}

// Giving any one of r, g and b sets the whole colour, and the parts left out become 0: "r=0.5 b=2"
// gives (0.5, 0, 2) in both the high and the low colour. With none of them given the colours keep
// their 9s. The flag is handled apart from that: 1 when a word contains FALSE, otherwise 0.
TEST_F(LevelScriptActions2Test, SetRTLColoursAndSwitchesTheLight) {
    // The level's light table: the light with user id 3 in slot 1.
    std::vector<uint8_t> block(kRtlTableBlockSize, 0);
    // The table is laid over a zeroed byte block of the table's full size, so the slots not filled
    // in below are all zero.
    auto* table = reinterpret_cast<RTL_TABLE*>(block.data());
    table->lights[0].type = kRtlTypePoint;
    // A second light with another id sits in the slot before the wanted one, so an action that
    // took the first light, or used the id as a slot number, would be noticed.
    table->lights[0].userId = 7;
    RTL_LIGHT& light = table->lights[1];
    light.type = kRtlTypePoint;
    light.userId = 3;
    world->rtlTable = table;
    struct Case {
        LBWords words;
        float colour[3];  // both colours afterwards
        uint8_t flags;
    } cases[] = {
        {{"rtl_id=3", "r=0.5", "b=2"}, {0.5f, 0, 2}, 0},
        {{"rtl_id=3", "g=1", "LIGHT_FALSE"}, {0, 1, 0}, 1},  // substring flag
        {{"rtl_id=3"}, {9, 9, 9}, 0},                        // no colour given
        {{"rtl_id=3", "ISTRUE"}, {9, 9, 9}, 0},
        {{"rtl_id=4", "r=1"}, {9, 9, 9}, 1},  // no such light
        {{"r=1", "FALSE"}, {9, 9, 9}, 1},     // no id
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 3; ++k)
            light.hiColour[k] = light.loColour[k] = 9.0f;
        // Starting from 1, a light that was found and given no FALSE must drop to 0, while a line
        // with no id or an unknown id must leave the 1 standing.
        light.flags = 1;
        Run("SetRTL", c.words);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(light.hiColour[k], c.colour[k]) << Show(c.words);
            EXPECT_EQ(light.loColour[k], c.colour[k]) << Show(c.words);
        }
        EXPECT_EQ(light.flags, c.flags) << Show(c.words);
        EXPECT_EQ(table->lights[0].flags, 0) << "the other light stays";
    }
    world->rtlTable = nullptr;
    // Without a table nothing is found.
    light.flags = 0;
    // The flag starts at 0 here because FALSE would raise it to 1; staying at 0 shows that the
    // light was not reached.
    Run("SetRTL", {"rtl_id=3", "FALSE"});
    EXPECT_EQ(light.flags, 0);
}

// The mark of a matching box goes down by 10, and both boxes called "gate" are hit whatever their
// case. The mark is a single byte: 40 becomes 30, and 5 - 10 = -5 wraps to 256 - 5 = 251.
TEST_F(LevelScriptActions2Test, ForceBoxReProcessLowersEveryNamedBox) {
    FLOWBOX* a1 = FlowBox_Append(graph, kFlowBoxGizmo, 0, "Gate");
    FLOWBOX* a2 = FlowBox_Append(graph, kFlowBoxGizmo, 0, "gate");
    FLOWBOX* b = FlowBox_Append(graph, kFlowBoxGizmo, 0, "Other");
    a1->passMark = 40;
    a2->passMark = 5;
    b->passMark = 40;
    Run("ForceBoxReProcess", {"name=GATE"});
    EXPECT_EQ(a1->passMark, 30);
    EXPECT_EQ(a2->passMark, 251);  // wraps round: still not this pass
    EXPECT_EQ(b->passMark, 40);
    // The name is taken from the name= word and no other, so this line matches nothing and the
    // mark stays at the 30 left by the first run.
    Run("ForceBoxReProcess", {"box=Gate"});
    EXPECT_EQ(a1->passMark, 30);
}

// Naming both sides means the same as naming neither: the area serves both. A side without an area
// name sets nothing.
TEST_F(LevelScriptActions2Test, ArcadeAreasTakeTheirSide) {
    struct Case {
        LBWords words;
        const char* area;  // null: not set
        int32_t side;
    } cases[] = {
        {{"name=zone", "Goody"}, "zone", kArcadeSideGoody},
        {{"Name=zone", "baddie"}, "zone", kArcadeSideBaddie},
        {{"name=zone", "Goody", "Baddie"}, "zone", kArcadeSideBoth},
        {{"name=zone"}, "zone", kArcadeSideBoth},
        {{"Goody"}, nullptr, -1},
    };
    // The two actions share their rules but record into separate fields, so the same cases run for
    // both, and spawn picks which pair of fields to read.
    for (const char* action : {"SetArcadeSpawnArea", "SetArcadeFlagArea"}) {
        const bool spawn = QoStrCmp(action, "SetArcadeSpawnArea") == 0;
        for (const Case& c : cases) {
            LBProgressSeamsResetForTests();
            Run(action, c.words);
            const char* area = spawn ? LBProgress_Record.spawnArea : LBProgress_Record.flagArea;
            const int32_t side = spawn ? LBProgress_Record.spawnSide : LBProgress_Record.flagSide;
            EXPECT_STREQ(area, c.area ? c.area : "") << action << " " << Show(c.words);
            EXPECT_EQ(side, c.side) << action << " " << Show(c.words);
            // The other area is left alone.
            EXPECT_EQ(spawn ? LBProgress_Record.flagSide : LBProgress_Record.spawnSide, -1);
        }
    }
}

TEST_F(LevelScriptActions2Test, GizCutSetNextClipStaysWithinTheClips) {
    // A cutscene gizmo "cut" of three clips, its kind's own manager in the
    // timer kind's place of the set.
    static const CutsceneTableEntry table[3] = {{"a", "a2", 1.0f, {}, 0.0f, 0},
                                                {"b", "b2", 1.0f, {}, 0.0f, 0},
                                                {"c", "c2", 1.0f, {}, 0.0f, 0}};
    CutsceneTableSetForTests(table, 3);
    // The action finds its gizmos through this kind index. It is pointed at the timer's place, as
    // the test set has no cutscene kind of its own.
    GizKind_Cutscene = kLbTimer;
    GizmoKindEntry& cuts = gizmos->set.kinds[kLbTimer];
    // The entry holds its manager by plain pointer, so the old one is deleted before the pointer
    // is overwritten.
    delete cuts.manager;
    cuts.manager = GizmoCutscene_CreateManager(world.get());
    cuts.manager->SetGizmoSet(&gizmos->set);
    auto* cut = static_cast<GizmoCutscene*>(cuts.manager->AddGizmo(nullptr, nullptr, 0, 0));
    ASSERT_NE(cut, nullptr);
    // The gizmo was added without any data to read a name from, so the name the script lines look
    // for is written by hand.
    std::strcpy(cut->name, "cut");
    for (const CutsceneTableEntry& e : table)
        GizmoCutscene_AddClip(cut, &e);
    ASSERT_EQ(cut->clipCount, 3);
    struct Case {
        LBWords words;
        // A valid transition clip is queued first and plays once (loop 0), then the main clip
        // loops (loop 1), in whichever order the words stand. A bad transition clip is just
        // dropped, but without a valid main clip nothing is queued. "transClipId=" ends in the
        // letters of "clipId=", so it must not be taken for the main clip's key.
        std::vector<std::pair<int32_t, int32_t>> queued;  // clip, loop
    } cases[] = {
        {{"name=cut", "clipId=2", "transClipId=1"}, {{1, 0}, {2, 1}}},
        {{"name=CUT", "transClipId=0", "clipid=1"}, {{0, 0}, {1, 1}}},
        {{"name=cut", "clipId=0"}, {{0, 1}}},
        {{"name=cut", "clipId=1", "transClipId=3"}, {{1, 1}}},  // no such transition clip
        {{"name=cut", "clipId=3"}, {}},
        {{"name=cut", "clipId=-1"}, {}},
        {{"name=cut", "transClipId=1"}, {}},  // the longer key alone: no clip id
        {{"name=film", "clipId=1"}, {}},
        {{"clipId=1"}, {}},
    };
    for (const Case& c : cases) {
        cut->queued = 0;
        Run("GizCutSetNextClip", c.words);
        // A fatal check, because the loop below reads as many queue entries as the case expects.
        ASSERT_EQ(cut->queued, int32_t(c.queued.size())) << Show(c.words);
        for (size_t i = 0; i < c.queued.size(); ++i) {
            EXPECT_EQ(cut->queue[i].clip, c.queued[i].first) << Show(c.words);
            EXPECT_EQ(cut->queue[i].loop, c.queued[i].second) << Show(c.words);
        }
    }
    cut->queued = 0;
    CutsceneClipsResetForTests();
}

// Without a type the kinds are searched in turn, and the obstacle wins over the painting of the
// same name. A type name that no kind has is treated as no type at all, whereas a known kind with
// no such gizmo, like GizTimer here, finds nothing and does not fall back to the others.
TEST_F(LevelScriptActions2Test, SetGizmoDynamicFindsByTypeOrAnyKind) {
    GizmoBase* obstacle = gizmos->Add(kLbObstacle, "door");
    GizmoBase* painting = gizmos->Add(kLbPainting, "door");
    GizmoBase* keep = gizmos->Add(kLbTimer, "keepFALSE");
    struct Case {
        LBWords words;
        GizmoBase* gizmo;
        int32_t on;
    } cases[] = {
        {{"name=door"}, obstacle, 1},
        {{"name=door", "type=Painting"}, painting, 1},
        {{"name=door", "type=Nonsense", "FALSE"}, obstacle, 0},  // any kind
        {{"name=keepFALSE"}, keep, 0},  // the name's FALSE counts as the flag
        {{"name=door", "type=GizTimer"}, nullptr, -1},
        {{"type=Painting"}, nullptr, -1},
    };
    for (const Case& c : cases) {
        LBGizmoKindSeamsResetForTests();
        Run("SetGizmoDynamic", c.words);
        EXPECT_EQ(LBGizmoKind_Record.dynamicGizmo, c.gizmo) << Show(c.words);
        EXPECT_EQ(LBGizmoKind_Record.dynamicOn, c.on) << Show(c.words);
    }
}

// Without an animation manager the named animation instance is switched.
TEST_F(LevelScriptActions2Test, PlayLEDAnimationStartsOrStopsTheInstance) {
    struct Case {
        LBWords words;
        const char* name;
        int32_t on;
    } cases[] = {
        {{"name=spin"}, "spin", 1},
        {{"NAME=spin", "FALSE"}, "spin", 0},
        {{"name=spinFALSE"}, "spinFALSE", 0},
        {{"FALSE"}, "", -1},
    };
    for (const Case& c : cases) {
        LBLevelSeamsResetForTests();
        Run("PlayLEDAnimation", c.words);
        EXPECT_STREQ(LBLevel_Record.animName, c.name) << Show(c.words);
        EXPECT_EQ(LBLevel_Record.animOn, c.on) << Show(c.words);
    }
}

// Both an animation id and an operation are needed; with one missing nothing is recorded. The
// operations are whole words, so "Starting" is none and "UnPause" is not read as Pause. When
// "Pause" and "Start" are both given, Start is carried out.
TEST_F(LevelScriptActions2Test, PlayUVTexAnimationNeedsIdAndOperation) {
    QoScene scene = {};
    world->levelScene = &scene;
    struct Case {
        LBWords words;
        int32_t op, anim;
    } cases[] = {
        {{"AnimId=4", "Start"}, kTexAnimStart, 4},
        {{"animid=4", "stop"}, kTexAnimStop, 4},
        {{"AnimId=2", "Pause"}, kTexAnimPause, 2},
        {{"AnimId=2", "UnPause"}, kTexAnimResume, 2},
        {{"AnimId=2", "Pause", "Start"}, kTexAnimStart, 2},
        {{"AnimId=4"}, -1, -1},
        {{"Start"}, -1, -1},
        {{"AnimId=4", "Starting"}, -1, -1},
    };
    for (const Case& c : cases) {
        LBLevelSeamsResetForTests();
        Run("PlayUVTexAnimation", c.words);
        EXPECT_EQ(LBLevel_Record.texOp, c.op) << Show(c.words);
        EXPECT_EQ(LBLevel_Record.texAnim, c.anim) << Show(c.words);
    }
    world->levelScene = nullptr;
}

// The bolt starts at the painting (here without a special: its view point
// is its own place, (0, 2, 0)) moved 0.05 toward the target and flies at it.
TEST_F(LevelScriptActions2Test, PaintingShootBoltAimsAtTheTargetNamed) {
    const char* const bolts[] = {"magic", "fire"};
    BoltType_Names = bolts;
    BoltType_NameCount = 2;
    BoltTypeRecord types[2] = {};
    types[0].speed = types[1].speed = 10.0f;
    types[0].lifeTime = types[1].lifeTime = 2.0f;
    for (BoltTypeRecord& t : types)
        t.specials[0].instance = &t;  // a bolt object to fly
    BoltType_Records = types;
    BoltType_RecordCount = 2;
    const QoVec at = {0.0f, 2.0f, 0.0f};
    gizmos->Add(kLbPainting, "pic", new GizmoPainting, at);
    gizmos->Add(kLbObstacle, "notapicture");
    gizmos->Add(kLbTimer, "clock", nullptr, {7, 8, 9});
    // Player numbers in the script count from 1, so targetplayer=2 means this slot, 1, and aims at
    // Ann's place (1, 10, 1). targetplayer=3 means slot 2, which is left empty, and no bolt is
    // fired.
    PlayerCharacters[1] = chars[1];
    // Used for targetplayer=0 and also for 33, a number beyond the slots: both aim at (2, 20, 1).
    CurrentPlayerChar[0] = chars[2];
    // A value of 200 letters, to show that one overlong word does not upset the reading of the
    // words after it.
    const std::string longSource = "sourceobject=" + std::string(200, 's');
    struct Case {
        LBWords words;
        int32_t bolts;
        int32_t type;
        QoVec target;
    } cases[] = {
        {{"painting=pic", "targetobject=Bob"}, 1, 0, {0, 0, 1}},
        {{"painting=pic", "targetplayer=2", "bolttype=FIRE"}, 1, 1, {1, 10, 1}},
        {{"painting=pic", "targetplayer=0"}, 1, 0, {2, 20, 1}},  // the current player's
        {{"painting=pic", "targetplayer=33"}, 1, 0, {2, 20, 1}},
        {{"painting=pic", "targetgizmo=clock"}, 1, 0, {7, 8, 9}},
        {{"painting=pic", longSource.c_str(), "targetobject=Bob"}, 1, 0, {0, 0, 1}},
        {{"painting=pic", "targetplayer=3"}, 0, -1, {}},  // that slot is empty
        {{"painting=pic", "targetobject=Nobody"}, 0, -1, {}},
        {{"painting=pic", "targetgizmo=nothing"}, 0, -1, {}},
        {{"painting=pic"}, 0, -1, {}},
        {{"painting=pic", "targetobject=Bob", "bolttype=ice"}, 0, -1, {}},
        {{"painting=notapicture", "targetobject=Bob"}, 0, -1, {}},
        {{"targetobject=Bob"}, 0, -1, {}},
    };
    for (const Case& c : cases) {
        // Empties the bolt pool and its counter, so that the bolt of the current case is the one
        // in Bolt_Pool[0] and fired is 0 or 1.
        DartsResetForTests();
        Run("PaintingShootBolt", c.words);
        EXPECT_EQ(Bolt_Record.fired, c.bolts) << Show(c.words);
        if (!c.bolts)
            continue;
        const Bolt& b = Bolt_Pool[0];
        EXPECT_EQ(b.type, c.type) << Show(c.words);
        // For Bob at (0, 0, 1) the way from the painting is (0, -2, 1), of length 2.236, which
        // normalises to (0, -0.894, 0.447). The bolt must then start at about (0, 1.955, 0.022).
        QoVec to = {c.target.x - at.x, c.target.y - at.y, c.target.z - at.z};
        QoVecNorm(&to, &to);
        EXPECT_NEAR(b.position.x, at.x + 0.05f * to.x, 1e-4f) << Show(c.words);
        EXPECT_NEAR(b.position.y, at.y + 0.05f * to.y, 1e-4f) << Show(c.words);
        EXPECT_NEAR(b.position.z, at.z + 0.05f * to.z, 1e-4f) << Show(c.words);
        // The dot product of two unit vectors is 1 when they point the same way, so this checks
        // the direction and its length in one go.
        EXPECT_NEAR(QoVecDot(&b.direction, &to), 1.0f, 1e-4f) << Show(c.words);
    }
    // The records are on this function's stack, so the global is cleared here; the names are
    // cleared by ResetAll.
    BoltType_Records = nullptr;
    BoltType_RecordCount = 0;
    DartsResetForTests();
}

// The word stands twice in the table; a line read from flow text takes the
// first row and fires once.
TEST_F(LevelScriptActions2Test, PaintingShootBoltLineRunsOnce) {
    const char* const bolts[] = {"magic"};
    BoltType_Names = bolts;
    BoltType_NameCount = 1;
    BoltTypeRecord type = {};
    type.speed = 10.0f;
    type.lifeTime = 2.0f;
    type.specials[0].instance = &type;  // a bolt object to fly
    BoltType_Records = &type;
    BoltType_RecordCount = 1;
    DartsResetForTests();
    gizmos->Add(kLbPainting, "pic", new GizmoPainting);
    const std::string text =
        "FlowBox {\nAction {\nPaintingShootBolt painting=pic targetobject=Ann\n}\n}\n";
    // Reads the line through the text loader instead of Run, so the row is chosen by the loader's
    // own search of the table installed in SetUp. The graph returned belongs to the test and is
    // deleted below.
    GIZFLOW* read = LoadGizFlow(nullptr, &gizmos->set, nullptr, text.data(), int32_t(text.size()));
    ASSERT_NE(read, nullptr);
    FLOWBOX* box = read->boxes.Head();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->Actions(), nullptr);
    // Row 46 is the first of the two rows with this word. The number follows the table's order, so
    // a row inserted ahead of it has to be matched here.
    EXPECT_EQ(box->Actions()->entry, &FlowActionTable[46]);
    GizFlow_RunActions(read, box);
    EXPECT_EQ(Bolt_Record.fired, 1);
    delete read;
    BoltType_Records = nullptr;
    BoltType_RecordCount = 0;
    DartsResetForTests();
}

// For CharModNoTimeLimit a word that merely contains FALSE, in any case, switches the limit back
// on: "xFALSE" gives 0, while an unrelated word such as "on" gives 1. SetAreaAchievement records
// the current area, 3 from SetUp, for the superkit word and ignores others.
TEST_F(LevelScriptActions2Test, GlobalFlagsAndAreaAchievement) {
    struct Case {
        const char* action;
        LBWords words;
        uint8_t noTimeLimit;
        int32_t superKitArea;
    } cases[] = {
        {"CharModNoTimeLimit", {}, 1, -1},
        {"CharModNoTimeLimit", {"FALSE"}, 0, -1},
        {"CharModNoTimeLimit", {"xFALSE"}, 0, -1},
        {"CharModNoTimeLimit", {"on", "False"}, 0, -1},
        {"CharModNoTimeLimit", {"on"}, 1, -1},
        {"SetAreaAchievement", {"superkit_built"}, 5, 3},
        {"SetAreaAchievement", {"SUPERKIT_BUILT"}, 5, 3},
        {"SetAreaAchievement", {"kit"}, 5, -1},
    };
    for (const Case& c : cases) {
        // 5 is a value CharModNoTimeLimit does not write, and the achievement cases expect it back
        // unchanged.
        CharMods_NoTimeLimit = 5;
        LBProgressSeamsResetForTests();
        Run(c.action, c.words);
        EXPECT_EQ(CharMods_NoTimeLimit, c.noTimeLimit) << c.action << " " << Show(c.words);
        EXPECT_EQ(LBProgress_Record.superKitArea, c.superKitArea) << c.action << Show(c.words);
    }
}

TEST_F(LevelScriptActions2Test, TimerAndHintGizmosOfTheirOwnKind) {
    // The timer kind's own manager in the set.
    GizKind_Timer = kLbTimer;
    GizmoKindEntry& timers = gizmos->set.kinds[kLbTimer];
    delete timers.manager;
    timers.manager = GizmoTimer_CreateManager(world.get());
    timers.manager->SetGizmoSet(&gizmos->set);
    // The 4.0 is the maximum time, which a reset timer must show again in the checks below.
    GizmoTimer* timer = GizmoTimer_Create(&gizmos->set, 4.0f, 1.0f, 1, "t1");
    ASSERT_NE(timer, nullptr);
    // The hint kind's own manager too.
    GizKind_Hint = kLbHint;
    GizmoKindEntry& hints = gizmos->set.kinds[kLbHint];
    delete hints.manager;
    hints.manager = GizmoHint_CreateManager(world.get());
    hints.manager->SetGizmoSet(&gizmos->set);
    auto* hint = static_cast<GizmoHint*>(hints.manager->AddGizmo(nullptr, nullptr, 0, 0));
    ASSERT_NE(hint, nullptr);
    QoStrNCpy(hint->name, "h1", kGizmoNameSize);
    gizmos->Add(kLbObstacle, "o1");
    struct Case {
        const char* action;
        LBWords words;
        bool timerReset;
        // The hint starts finished and visible, so completing it shows in the visible bit going
        // away, re-opening it in the finished bit going away, and an untouched hint in both still
        // being set.
        int32_t finished;  // the hint's finished bit after the action (-1: untouched)
    } cases[] = {
        {"ResetGizmoTimer", {"name=T1"}, true, -1},
        {"ResetGizmoTimer", {"name=h1"}, false, -1},
        {"ResetGizmoTimer", {"name=o1"}, false, -1},
        {"ResetGizmoTimer", {}, false, -1},
        {"SetGizHintComplete", {"name=h1"}, false, 1},
        {"SetGizHintComplete", {"name=h1", "FALSE"}, false, 0},
        {"SetGizHintComplete", {"FALSE", "name=h1"}, false, 0},
        {"SetGizHintComplete", {"name=t1"}, false, -1},
    };
    for (const Case& c : cases) {
        LBGizmoKindSeamsResetForTests();
        // Time left becomes the maximum, whatever the random bit. The hint
        // starts with a marker bit the action never sets: finished and
        // visible, so that each case shows what it changed.
        timer->timeLeft = -0.5f;
        hint->stateFlags = 0x100 | kGizHintFinished;
        hint->flags |= kGizmoVisible;
        Run(c.action, c.words);
        EXPECT_EQ(timer->timeLeft, c.timerReset ? 4.0f : -0.5f) << c.action << Show(c.words);
        const bool touched = c.finished >= 0;
        // Finishing hides the gizmo; re-opening clears only the finished bit.
        EXPECT_EQ((hint->stateFlags & kGizHintFinished) != 0, touched ? c.finished == 1 : true)
            << c.action << Show(c.words);
        EXPECT_EQ((hint->flags & kGizmoVisible) != 0, !(touched && c.finished == 1))
            << c.action << Show(c.words);
    }
}

// Without a loaded level the actions that need one do nothing, whatever
// their words.
TEST_F(LevelScriptActions2Test, NothingWithoutALevel) {
    LevelGrabber grabber = {9, 9};
    Level_Grabber = &grabber;
    std::vector<uint8_t> block(kRtlTableBlockSize, 0);
    auto* table = reinterpret_cast<RTL_TABLE*>(block.data());
    table->lights[0].type = kRtlTypePoint;
    table->lights[0].userId = 3;
    // The SetRTL line below carries no FALSE and would bring this to 0 if it reached the light.
    table->lights[0].flags = 1;
    world->rtlTable = table;
    const char* const bolts[] = {"magic"};
    BoltType_Names = bolts;
    BoltType_NameCount = 1;
    DartsResetForTests();
    gizmos->Add(kLbPainting, "pic", new GizmoPainting);
    // Cleared after the set-up above is done, and restored at the end so that TearDown takes the
    // gizmos down with the test world current, as in the other tests.
    WorldInfo_Current = nullptr;
    const struct {
        const char* action;
        LBWords words;
    } lines[] = {
        {"canTakeOver", {"name=Bob", "Disable"}},
        {"SetRailSpecial", {"playerid=1", "special=x", "jump"}},
        {"PlaySfx", {"name=ping"}},
        {"SetSuperCounter", {"char_name=Kid", "obstacle=crate"}},
        {"SetRTL", {"rtl_id=3", "r=1"}},
        {"PlayUVTexAnimation", {"AnimId=1", "Start"}},
        {"GiveItem", {"character=Bob", "item=Key"}},
        {"PaintingShootBolt", {"painting=pic", "targetplayer=1"}},
        {"BlockEdgeGroup", {"name=edges"}},
        {"TriggerAutoSave", {}},
        {"SetAreaAchievement", {"superkit_built"}},
    };
    for (const auto& line : lines)
        Run(line.action, line.words);
    EXPECT_EQ(grabber.active, 9);
    EXPECT_EQ(LBLevel_Record.railPlayer, -1);
    EXPECT_EQ(LBLevel_Record.counted, 0);
    EXPECT_EQ(table->lights[0].flags, 1) << "the light stays off";
    world->rtlTable = nullptr;
    EXPECT_EQ(LBLevel_Record.texOp, -1);
    EXPECT_EQ(Bolt_Record.fired, 0);
    EXPECT_EQ(LBProgress_Record.superKitArea, -1);
    EXPECT_EQ(Sfx_RawRecord.calls, 0);
    WorldInfo_Current = world.get();
}

}  // namespace
