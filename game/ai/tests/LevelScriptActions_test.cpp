// The level-script actions of the first table rows and their argument
// conventions, run through flow boxes built in code.
#include <gtest/gtest.h>

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/charsys/CutsceneInst.h"
#include "game/ai/FlowActions.h"
#include "game/ai/LevelScriptActions.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/characters/CharSight.h"
#include "game/characters/GameObjects.h"
#include "game/characters/LACharSeams.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/namedchars.h"
#include "game/cutscenes/CondCutsceneSeams.h"
#include "game/cutscenes/LACutsceneSeams.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameFlowHelpers.h"
#include "game/flow/LevelCompletion.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmokinds/GizTechno.h"
#include "game/gizmokinds/LAGizmoKindSeams.h"
#include "game/gizmokinds/TechnoGizmoSeams.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/gizmokinds/doors/DoorsTestKit.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/gizmokinds/turrets/GizmoTurret.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/gizmos/tests/msgboard_fixture.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/SockTable.h"
#include "game/levels/leveldata.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// In the first table a null value means the key was not found, while an empty string means it was
// found at the very end of the word. The two are different answers, so the loop checks them with
// different macros.
TEST(LevelScriptArgsTest, KeysAndFlags) {
    const struct {
        const char* word;
        const char* key;
        const char* value;  // null: not found
    } cases[] = {
        {"name=door", "name=", "door"},
        {"xNAME=door", "name=", "door"},  // anywhere, any case
        {"Name=door", "Name", "door"},    // without "=": one character skipped
        {"Name", "Name", ""},             // never past the word
        {"freeplay_level=a", "freeplay_level=", "a"},
        {"level=b", "freeplay_level=", nullptr},
        {"speed", "Name", nullptr},
    };
    for (const auto& c : cases) {
        // A key given without its equals sign has one character skipped after it: "Name" in
        // "Name=door" ends at offset 4, offset 4 is dropped, and the value starts at "door". In
        // the bare word "Name" offset 4 is the terminator, so the result has to stay there and be
        // empty.
        const char* got = LevelScriptArgs_Value(c.word, c.key);
        if (!c.value)
            EXPECT_EQ(got, nullptr) << c.word;
        else
            EXPECT_STREQ(got, c.value) << c.word;
    }
    // A word serves the key it holds first; the longer where two start together.
    const char* const keys[] = {"Name", "Val", "level=", "freeplay_level="};
    // The place in the word decides, not the order of the key list. "Val=Name" holds Val at offset
    // 0 and Name at offset 4, so key 1 wins over key 0. "freeplay_level=a" holds "level=" at
    // offset 9, but the longer key already starts at offset 0, so key 3 wins.
    const struct {
        const char* word;
        int32_t key;
        const char* value;
    } firsts[] = {
        {"Name=Valve", 0, "Valve"}, {"Val=Name", 1, "Name"}, {"freeplay_level=a", 3, "a"},
        {"xlevel=b", 2, "b"},       {"other", -1, nullptr},
    };
    for (const auto& c : firsts) {
        // The value starts as null for each word, so the "other" row shows that a word without a
        // key yields -1 and no value.
        const char* value = nullptr;
        EXPECT_EQ(LevelScriptArgs_FirstKey(c.word, keys, 4, &value), c.key) << c.word;
        if (c.value)
            EXPECT_STREQ(value, c.value) << c.word;
        else
            EXPECT_EQ(value, nullptr) << c.word;
    }
    const char* const same[] = {"type", "typeface"};
    // Both keys start at offset 0 of "typeface=x", so the longer one at index 1 is chosen although
    // the shorter one is listed first. The null last argument shows that a caller may ask for the
    // key alone.
    EXPECT_EQ(LevelScriptArgs_FirstKey("typeface=x", same, 2, nullptr), 1);
    // The words are writable arrays because the argument list is an array of char pointers.
    // "name=xFALSEy" separates the two searches: the substring search finds FALSE inside it, the
    // whole-word search does not. The whole-word search ignores case, as TRUE matches "true".
    char a[] = "name=xFALSEy", b[] = "true";
    char* args[] = {a, b};
    EXPECT_TRUE(LevelScriptArgs_HasSubstring(args, 2, "FALSE"));
    EXPECT_FALSE(LevelScriptArgs_HasWord(args, 2, "FALSE"));
    EXPECT_TRUE(LevelScriptArgs_HasWord(args, 2, "TRUE"));
    // Four bytes hold three characters and the terminator, so "abcdef" is cut to "abc" and still
    // ends properly.
    char out[4];
    LevelScriptArgs_Copy(out, sizeof out, "abcdef");
    EXPECT_STREQ(out, "abc");
}

// Gives each test a zeroed world as the current level and freshly reset seams, so that a recorded
// call or a changed flag can only come from the actions the test runs. Tests attach what they need
// to the world and run rows of the action table by name.
class LevelScriptActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QoSeamsResetForTests();
        LAGizmoKindSeamsResetForTests();
        LACharSeamsResetForTests();
        // The previous current level is kept and put back in TearDown, because the world is a
        // member of the fixture and ends with it.
        saved_ = WorldInfo_Current;
        WorldInfo_Current = &world_;
    }
    void TearDown() override {
        WorldInfo_Current = saved_;
        LAGizmoKindSeamsResetForTests();
        LACharSeamsResetForTests();
        // One test registers the action table globally; clearing it here keeps the tests that
        // follow from depending on that.
        GizFlow_SetActionTable(nullptr);
    }
    // Runs one action line of the named row with the words.
    void Run(const char* action, std::vector<std::string> words, GIZFLOW* graph = nullptr) {
        // The pointers lead into the strings of the by-value parameter, so an action gets writable
        // words that belong to this call alone. They stay valid because the vector is not changed
        // after this loop, and they end when the call returns.
        std::vector<char*> args;
        for (std::string& w : words)
            args.push_back(w.data());
        for (int32_t i = 0; i < kFlowActionCount; ++i)
            if (std::string(FlowActionTable[i].name) == action) {
                // The row is called directly, without the flow runner. The second argument is null
                // in these calls, and the graph is null too unless the test passes one, which an
                // action that looks up boxes needs.
                FlowActionTable[i].run(graph, nullptr, args.data(), int32_t(args.size()));
                return;
            }
        // A name that matches no row fails the test, so a misspelt action cannot pass as one that
        // did nothing. The match is exact, including case.
        ADD_FAILURE() << action;
    }
    WorldInfo world_ = {};
    WorldInfo* saved_ = nullptr;
};

TEST_F(LevelScriptActionsTest, ActivateEffectSwitchesTheEmittersOnItsSwitch) {
    ParticlesStartForTests(1);
    int32_t handle = -1;
    Particles_StartEmitter(&handle, 1, 0.0f, 0.0f, 0.0f);
    // The emitter is tied to switch 12, the same number the action words below carry. Without this
    // link the action would have no emitter to reach.
    Particles_SetSwitch(handle, 1, 12, 0.0f);
    ParticleEmitter* e = Particles_GetEmitter(handle);
    ASSERT_NE(e, nullptr);
    Run("ActivateEffect", {"switch_id=12", "FALSE"});
    // The action sets only the switch. The emitter's run flag follows when the switches are next
    // carried over to the emitters, so this update has to come between the action and the check.
    Particles_UpdateSwitches();
    EXPECT_EQ(e->runFlag, 0);
    Run("ActivateEffect", {"switch_id=12"});
    Particles_UpdateSwitches();
    EXPECT_EQ(e->runFlag, 1);
    ParticleSystemResetForTests();
}

TEST_F(LevelScriptActionsTest, EffectSwitchesKeepTheirBounds) {
    const struct {
        const char* action;
        std::vector<std::string> words;
        int32_t id;     // the switch that changes, -1 none
        uint8_t table;  // its switch byte after
    } cases[] = {
        {"ActivateEffect", {"switch_id=5", "FALSE"}, 5, 0},
        {"ActivateEffect", {"switch_id=127"}, 127, 1},
        {"ActivatePartEffect", {"part_effect_id=0", "FALSE"}, 0, 0},
        {"ActivateEffect", {"switch_id=128", "FALSE"}, -1, 0},
        {"ActivateEffect", {"switch_id=-1", "FALSE"}, -1, 0},
        {"ActivateEffect", {"FALSE"}, -1, 0},
    };
    for (const auto& c : cases) {
        // The value 7 is one that neither switching on (1) nor switching off (0) leaves behind, so
        // any byte that is not 7 afterwards was written by the action.
        for (uint8_t& b : g_particleSwitches)
            b = 7;
        // The first and last words get a mixed bit pattern so that a write which replaced the
        // whole word, rather than one bit, would show. Switch 127 is bit 31 of word 3, since 127 /
        // 32 is 3 and 127 % 32 is 31.
        world_.effectSwitches[0] = world_.effectSwitches[3] = 0x12345678u;
        Run(c.action, c.words);
        for (int32_t i = 0; i < kWorldEffects; ++i) {
            const uint32_t bit = (world_.effectSwitches[i / 32] >> (i % 32)) & 1u;
            // The expected bit of an untouched switch is worked out from the same pattern. Words 1
            // and 2 were never filled and stay 0 from the fixture's zeroed world.
            const uint32_t before = i / 32 == 0 || i / 32 == 3 ? (0x12345678u >> (i % 32)) & 1u : 0;
            if (i == c.id) {
                EXPECT_EQ(g_particleSwitches[i], c.table) << c.words[0];
                // The world's bit is the inverse of the switch byte: a set bit means switched off.
                // For switch 0 with FALSE the byte becomes 0 and the bit becomes 1.
                EXPECT_EQ(bit, c.table ? 0u : 1u) << c.words[0];
            } else {
                EXPECT_EQ(g_particleSwitches[i], 7) << c.words[0] << " " << i;
                EXPECT_EQ(bit, before) << c.words[0] << " " << i;
            }
        }
    }
}

TEST_F(LevelScriptActionsTest, ObstacleRows) {
    GizTestSet kinds({{"GizObstacle", "obs_"}, {"Blowup", "blw_"}, {"GizTurret", "tur_"}}, &world_);
    GizmoObstacle* door = GizmoObstacle_From(kinds.Add(0, "Door", new GizmoObstacle));
    ASSERT_NE(door, nullptr);
    BlowUp* barrel = BlowUp_From(kinds.Add(1, "Barrel", new BlowUp));
    ASSERT_NE(barrel, nullptr);
    // The turret shares the name "Barrel" with the blow-up, so the HitBlowup rows show that the
    // word TURRET, and not the name, decides which of the two is hit.
    auto* gun = static_cast<GizmoTurret*>(kinds.Add(2, "Barrel", new GizmoTurret));
    // The turret's kind index is a global. It is taken from the gizmo just added, and it is set to
    // -1 once the table has run, because the index means nothing outside this gizmo set.
    GizKind_Turret = gun->kindIndex;
    gun->maxHitPoints = 5;
    gun->hitPoints = 5;
    // The gizmos are not rebuilt between rows, so the effects of the HitBlowup rows add up and are
    // checked after the loop. Those rows leave no seam call, which is why their call lists are
    // empty.
    const struct {
        const char* action;
        std::vector<std::string> words;
        std::vector<std::string> calls;  // the seam calls left, in order
        const void* target;
        int32_t a;
    } cases[] = {
        {"PlayObstacle", {"Name=door"}, {"ObstacleGizmo_SetStayBits"}, door, 0},
        {"PlayObstacle",
         {"Name=door", "BACKWARD", "SNAP", "STAYOPEN"},
         {"ObstacleGizmo_SetStayBits"},
         door,
         1},
        {"PlayObstacle", {"Name=nothing"}, {}, nullptr, 0},
        {"HitBlowup", {"name=Barrel", "BLOWUP"}, {}, nullptr, 0},
        {"HitBlowup", {"name=Barrel", "damage=3"}, {}, nullptr, 0},            // breaks it (below)
        {"HitBlowup", {"name=Barrel", "TURRET", "damage=3"}, {}, nullptr, 0},  // the turret
    };
    for (const auto& c : cases) {
        LAGizmoKindSeamsResetForTests();
        Run(c.action, c.words);
        // This check stops the test on a wrong count, because the loop below reads as many
        // recorded calls as the row expects.
        ASSERT_EQ(LASeam_Count(), int32_t(c.calls.size())) << c.action << " " << c.words[0];
        for (size_t i = 0; i < c.calls.size(); ++i)
            EXPECT_STREQ(LASeam_At(int32_t(i))->call, c.calls[i].c_str()) << c.action;
        if (c.calls.empty())
            continue;
        const LASeamCall* last = LASeam_At(LASeam_Count() - 1);
        EXPECT_EQ(last->target, c.target) << c.action;
        EXPECT_EQ(last->a, c.a) << c.action;
    }
    // The blow-up took one hit, whatever the damage: it had none left.
    EXPECT_TRUE(barrel->IsBlownUp());
    // The turret started with 5 and lost 3 once, leaving 2. The other damage=3 row, which has no
    // TURRET word, did not touch it.
    EXPECT_EQ(gun->hitPoints, 2) << "the turret of that name took the damage";
    GizKind_Turret = -1;
    // The speeds (capped at 10) and the trigger type are the obstacle's own.
    Run("SetObstacleSpeed", {"Name=door", "Speed=25", "FORWARD"});
    EXPECT_FLOAT_EQ(door->forwardSpeed, 10.0f);
    EXPECT_FLOAT_EQ(door->backwardSpeed, 1.0f);
    Run("SetObstacleSpeed", {"Name=door", "Speed=2"});
    EXPECT_FLOAT_EQ(door->forwardSpeed, 2.0f);
    EXPECT_FLOAT_EQ(door->backwardSpeed, 2.0f);
    Run("SetObstacleSpeed", {"Name=door"});
    EXPECT_FLOAT_EQ(door->forwardSpeed, 2.0f);
    Run("ChangeObstTriggerType", {"name=door", "INBOX"});
    EXPECT_EQ(door->kind, 5);
    // Without a type word the trigger type is left as it was, so the 5 stored by INBOX remains.
    Run("ChangeObstTriggerType", {"name=door"});
    EXPECT_EQ(door->kind, 5);
}

// FALSE is looked for inside each word, the name word included. A gizmo whose own name holds FALSE
// is therefore hidden by naming it, even when no separate FALSE word is given.
TEST_F(LevelScriptActionsTest, GizmoVisibilityTakesSubstringFalse) {
    GizTestSet kinds({{"TestGiz", "tst_"}}, &world_);
    GizmoBase* g = kinds.Add(0, "doorFALSE");
    Run("SetGizmoVisibility", {"NAME=doorFALSE"});
    EXPECT_FALSE(g->flags & kGizmoVisible);
    Run("SetGizmoVisibility", {"name=doorFALSE", "type=NoSuchKind"});
    EXPECT_FALSE(g->flags & kGizmoVisible);
    Run("ActivateGizmo", {"name=doorfalse"});
    EXPECT_FALSE(g->flags & kGizmoActive);
    Run("SetGizmoVisibility", {"name=doorFALSE", "type=TestGiz"});
    EXPECT_FALSE(g->flags & kGizmoVisible);  // the name holds FALSE
}

TEST_F(LevelScriptActionsTest, ActivateCharPositionsAndHeading) {
    GizTestSet kinds({{"GizBuildit", "bld_"}, {"GizDig", "dig_"}}, &world_);
    GizmoBase* buildIt = kinds.Add(0, "Kit", nullptr, {1.0f, 2.0f, 3.0f});
    // Angles count 65536 to the full turn, so 0x4000 is a quarter turn, or 90 degrees. This is
    // also what roty=90 gives: 90 / 360 * 65536 = 16384 = 0x4000.
    buildIt->angleY = 0x4000;
    kinds.Add(1, "Hole", nullptr, {7.0f, 8.0f, 9.0f});
    // A build-it supplies both position and heading. Only roty sets the use-heading mark, which
    // tells the third row from the second since their headings are equal. In the last row fix=
    // replaces the position with that of "Hole", while the heading still comes from "Kit".
    const struct {
        std::vector<std::string> words;
        int32_t hadPosition;
        QoVec position;
        int32_t useHeading, heading;
    } cases[] = {
        {{"name=Bob"}, 0, {}, 0, 0},
        {{"name=Bob", "buildit=Kit"}, 1, {1.0f, 2.0f, 3.0f}, 0, 0x4000},
        {{"name=Bob", "buildit=Kit", "roty=90"}, 1, {1.0f, 2.0f, 3.0f}, 1, 0x4000},
        {{"name=Bob", "buildit=Kit", "fix=Hole"}, 1, {7.0f, 8.0f, 9.0f}, 0, 0x4000},
    };
    for (const auto& c : cases) {
        LAGizmoKindSeamsResetForTests();
        Run("ActivateChar", c.words);
        const LASeamCall* call = LASeam_Last("Char_ActivateByName");
        ASSERT_NE(call, nullptr) << c.words.size();
        EXPECT_STREQ(call->text, "Bob");
        EXPECT_EQ(call->a, c.useHeading) << c.words.back();
        EXPECT_EQ(call->b, c.heading) << c.words.back();
        // Whether a position was passed is recorded apart from its value, because a zero position
        // alone could not tell "none given" from "at the origin".
        EXPECT_EQ(LAChar_LastHadPosition, c.hadPosition) << c.words.back();
        EXPECT_FLOAT_EQ(LAChar_LastPosition.x, c.position.x) << c.words.back();
    }
    // A failed activation bursts the named build-it's pieces (this test
    // kind's gizmo is no pile: it has none to burst); FALSE deactivates.
    LAGizmoKindSeamsResetForTests();
    FlyingPartsResetForTests();
    // An answer of 0 makes the next activation count as failed, which leads the action to the
    // branch that bursts the pieces.
    LAChar_ActivateAnswer = 0;
    Run("ActivateChar", {"name=Bob", "buildit=Kit"});
    EXPECT_EQ(Parts_CountLive(), 0);
    Run("ActivateChar", {"name=Bob", "FALSE"});
    EXPECT_STREQ(LASeam_Last("Char_DeactivateByName")->text, "Bob");
    LAGizmoKindSeamsResetForTests();
    // Without a name there is nobody to look up, so FALSE alone must make no call at all, not even
    // a deactivation.
    Run("ActivateChar", {"FALSE"});
    EXPECT_EQ(LASeam_Count(), 0);
}

TEST_F(LevelScriptActionsTest, GrabberAndBelt) {
    // This runs before the level has a grabber, so the action has to check the pointer before
    // writing through it.
    Run("ActivateGrabber", {"TRUE"});  // no grabber: nothing
    LevelGrabber grabber = {0, 1};
    Level_Grabber = &grabber;
    // The two words act separately: TRUE makes the grabber active and GrabberInvisible clears its
    // visible field in the same call.
    Run("ActivateGrabber", {"TRUE", "GrabberInvisible"});
    EXPECT_EQ(grabber.active, 1);
    EXPECT_EQ(grabber.visible, 0);
    // With no words the belt is switched on, so on is the default. When TRUE and FALSE are both
    // given, FALSE wins.
    Run("ActivateBelt", {});
    EXPECT_EQ(world_.conveyorOn, 1);
    Run("ActivateBelt", {"TRUE", "FALSE"});
    EXPECT_EQ(world_.conveyorOn, 0);
}

TEST_F(LevelScriptActionsTest, PickupsByNameOrGroup) {
    GizTestSet kinds({{"TestGiz", "tst_"}}, &world_);  // brings the records' pool
    GizmoPickupManager manager(&world_, 0);
    world_.pickupManager = &manager;
    // Pickups "a" and "b" share group 2 and differ only in that "b" is already collected; "c" is
    // alone in group 3 and is later reached by its name.
    const struct {
        const char* name;
        uint8_t group;
        uint16_t state;
    } made[] = {{"a", 2, 0}, {"b", 2, kPickupCollected}, {"c", 3, 0}};
    GizmoPickup* p[3] = {};
    for (int i = 0; i < 3; ++i) {
        p[i] = static_cast<GizmoPickup*>(manager.AddGizmo(&world_, nullptr, 0, 0));
        ASSERT_NE(p[i], nullptr);
        std::snprintf(p[i]->name, sizeof p[i]->name, "%s", made[i].name);
        p[i]->group = made[i].group;
        p[i]->state = made[i].state;
    }
    // Here id= means the group and not a position in the list. Group 2 selects "a" and "b", "b" is
    // passed over as collected, and "c" is in another group, so only "a" is hidden.
    Run("SetPickupVisibility", {"id=2", "FALSE"});
    EXPECT_EQ(p[0]->flags & kGizmoVisible, 0);
    EXPECT_NE(p[1]->flags & kGizmoVisible, 0) << "a collected pickup stays";
    EXPECT_NE(p[2]->flags & kGizmoVisible, 0);
    // The name is matched without regard to case, so "C" finds "c". Showing a pickup also marks it
    // as switched on in its state.
    Run("SetPickupVisibility", {"name=C"});
    EXPECT_NE(p[2]->state & kPickupSwitchedOn, 0);
    // The manager is a local object, so the world must not keep pointing at it after the test body
    // ends.
    world_.pickupManager = nullptr;
}

TEST_F(LevelScriptActionsTest, TurnOnFlowBoxBits) {
    GizTestSet kinds({{"TestGiz", "tst_"}}, &world_);  // brings the records' pool
    GIZFLOW graph;
    // Two boxes carry the same name because the action has to change every box that matches, not
    // just the first one it meets.
    FLOWBOX* boxes[2] = {new FLOWBOX(), new FLOWBOX()};
    for (FLOWBOX* b : boxes) {
        b->name = FlowStr_Dup("Gate");
        graph.boxes.InsertAfter(b, graph.boxes.Tail());
    }
    // The boxes are looked up in the graph passed to the action, so this test hands one over.
    Run("TurnOnFlowBox", {"name=gate"}, &graph);
    for (FLOWBOX* b : boxes)
        EXPECT_EQ(b->flags, kFlowPending);
    // The boxes are still pending from the call above. The exact comparison shows that Complete
    // replaces the pending bit with the done bit instead of adding to it.
    Run("TurnOnFlowBox", {"name=gate", "Complete"}, &graph);
    for (FLOWBOX* b : boxes)
        EXPECT_EQ(b->flags, kFlowDone);
    boxes[0]->flags = kFlowPending | kFlowWatching | kFlowDone;
    // FALSE takes away the pending and watching bits but leaves the done bit, so a box that has
    // already finished stays finished.
    Run("TurnOnFlowBox", {"name=gate", "FALSE"}, &graph);
    EXPECT_EQ(boxes[0]->flags, kFlowDone);
}

// The techno's target as the action leaves it.
struct TechnoAfter {
    const char* name;
    // In the rows below 3 stands with a gizmo target, 1 with a character and 0 with no target.
    uint8_t kind;
    int32_t target;  // index into the test's targets, -1 none
    // A newly found target starts with 0, and a restored or untouched one keeps 0x7. NO_TARGET
    // clears just the 0x2 bit, so 0x7 becomes 0x5.
    uint8_t linkFlags;
};

TEST_F(LevelScriptActionsTest, ChangeTechnoTargetResolvesFallsBackOrRestores) {
    TestNamedChars::Install();
    GameObject robot = {};
    TestNamedChars::rows[0] = {"Robot", &robot};
    GizTestSet kinds({{"Techno", "tch_"}, {"TestGiz", "tst_"}}, &world_);
    GizmoTechno* lever = GizmoTechno_From(kinds.Add(0, "Lever", new GizmoTechno));
    ASSERT_NE(lever, nullptr);
    GizmoBase* crate = kinds.Add(1, "Crate");
    GizmoBase* longName = kinds.Add(1, "ABCDEFGHIJKLMNOP");
    // The rows name their expected target by its index here: 0 the crate, 1 the robot, 2 the gizmo
    // with the 16-character name.
    const void* targets[] = {crate, &robot, longName};
    TechnoGizmo& techno = lever->link;
    // The first three rows lack a techno word, lack a target, or name an unknown techno, and must
    // change nothing, not even the move style. In the row where both searches fail the old target
    // returns, yet Move_Waggle is still applied as style 1.
    const struct {
        std::vector<std::string> words;
        TechnoAfter after;
        int32_t move;  // the move style stored, -1 none
    } cases[] = {
        // Each case starts from the crate as a gizmo target with flags 0x7.
        {{"target=Robot", "CREATURE"}, {"Crate", 3, 0, 0x7}, -1},
        {{"techno=Lever", "CREATURE", "Move_Spin"}, {"Crate", 3, 0, 0x7}, -1},
        {{"techno=Nowhere", "target=Robot"}, {"Crate", 3, 0, 0x7}, -1},
        {{"techno=lever", "target=Robot", "CREATURE", "Move_Spin"}, {"Robot", 1, 1, 0}, 2},
        {{"TECHNO=Lever", "target=Robot", "Move_Hold"}, {"Robot", 1, 1, 0}, 0},
        // The kind finds nothing: the search by any kind finds the gizmo.
        {{"techno=Lever", "target=Crate", "CREATURE"}, {"Crate", 3, 0, 0}, -1},
        // 16 characters are kept.
        {{"techno=Lever", "target=ABCDEFGHIJKLMNOPQRST", "GIZMO"},
         {"ABCDEFGHIJKLMNOP", 3, 2, 0},
         -1},
        // Neither search finds it: the old target comes back whole.
        {{"techno=Lever", "target=Nowhere", "GIZMO", "Move_Waggle"}, {"Crate", 3, 0, 0x7}, 1},
        {{"techno=Lever", "NO_TARGET"}, {"", 0, -1, 0x5}, -1},
    };
    for (const auto& c : cases) {
        const std::string label = c.words.back();
        LAGizmoKindSeamsResetForTests();
        // The link is rebuilt for each row, because a row that finds a new target would otherwise
        // become the starting point of the next one.
        techno = {};
        std::strcpy(techno.targetName, "Crate");
        techno.targetKind = 3;
        techno.target = crate;
        techno.linkFlags = 0x7;
        Run("ChangeTechnoTarget", c.words);
        EXPECT_STREQ(techno.targetName, c.after.name) << label;
        EXPECT_EQ(techno.targetKind, c.after.kind) << label;
        EXPECT_EQ(techno.target, c.after.target < 0 ? nullptr : targets[c.after.target]) << label;
        EXPECT_EQ(techno.linkFlags, c.after.linkFlags) << label;
        const LASeamCall* move = LASeam_Last("TechnoGizmo_SetMoveStyle");
        // A missing call is read as -1 because 0 is a real style, the one Move_Hold stores.
        EXPECT_EQ(move ? move->a : -1, c.move) << label;
    }
    // Releasing the target resets the action block of the character it
    // controlled.
    LAGizmoKindSeamsResetForTests();
    // The release seam is made to answer with the robot, as if the techno had been controlling it.
    // The action then has to reset that character's state, from 7 to -1.
    LATechno_ReleaseAnswer = &robot;
    robot.stateBlock.state = 7;
    Run("ChangeTechnoTarget", {"techno=Lever", "NO_TARGET"});
    EXPECT_EQ(LASeam_Last("TechnoTarget_Release")->target, &techno);
    EXPECT_EQ(robot.stateBlock.state, -1);
    TestNamedChars::Install();
}

TEST_F(LevelScriptActionsTest, SetAIStateChoosesByRangeAndTypes) {
    TestNamedChars::Install();
    CharTypeInfo types[3] = {};
    types[0].fileName = "Chief";
    types[1].fileName = "Grunt";
    types[2].fileName = "Brute";
    // The type words are matched against these file names, and the characters below refer to the
    // same table by index: 0 Chief, 1 Grunt, 2 Brute.
    CharList_Set(types, 3);
    AIScriptState full[2] = {}, bare[1] = {};
    AIScript scriptA = {}, scriptB = {};
    full[0].name = const_cast<char*>("Attack");
    full[1].name = const_cast<char*>("Stranger");
    bare[0].name = const_cast<char*>("Idle");
    // Script A holds both Attack and Stranger, script B neither. A character can only be given a
    // state that its own script contains, so character 5 is never chosen.
    AIScript_AddState(&scriptA, &full[0]);
    AIScript_AddState(&scriptA, &full[1]);
    AIScript_AddState(&scriptB, &bare[0]);
    // 0 the boss at x 10; 1 a grunt 3 away; 2 a brute 4 away (not strictly
    // less); 3 a grunt not AI-driven; 4 a dead grunt; 5 a grunt without the
    // state in its script.
    constexpr int32_t kChars = 6;
    auto chars = std::make_unique<GameObject[]>(kChars);
    const struct {
        float x;
        int16_t type;
        bool aiDriven, dead;
        AIScript* script;
    } made[kChars] = {{10, 0, true, false, &scriptA}, {13, 1, true, false, &scriptA},
                      {14, 2, true, false, &scriptA}, {12, 1, false, false, &scriptA},
                      {11, 1, true, true, &scriptA},  {11, 1, true, false, &scriptB}};
    for (int32_t i = 0; i < kChars; ++i) {
        GameObject& c = chars[i];
        c.charFlags = kCharFlagInUse | kCharFlagActive;
        c.modeFlags = made[i].aiDriven ? uint32_t(kCharKindAIDriven) : 0u;
        c.deadKind = made[i].dead ? 1 : 0;
        c.typeIndex = made[i].type;
        // The characters differ only in x, so the distance from the boss is the plain difference:
        // 13 - 10 = 3 lies within range=4, while 14 - 10 = 4 does not.
        c.pos = {made[i].x, 0.0f, 0.0f};
        c.ai.script.rootScript = made[i].script;
    }
    TestNamedChars::rows[0] = {"Boss", &chars[0]};
    GameObject* savedChars = GameObjects;
    const int32_t savedCount = NumGameObjects;
    GameObjects = chars.get();
    NumGameObjects = kChars;
    // Sixteen type words fill the list with Chief. If the seventeenth, Grunt, were kept, character
    // 1 would be chosen as well as the boss.
    std::vector<std::string> seventeen(16, "type=Chief");
    seventeen.push_back("type=Grunt");
    seventeen.push_back("range=100");
    seventeen.push_back("State=Attack");
    // Without a range, or with range=0, only the named character is considered, and the types
    // still filter it: the boss is a Chief, so type=Grunt chooses nobody. With a range the named
    // character is included along with those near it.
    const struct {
        std::vector<std::string> words;
        std::vector<int32_t> chosen;  // the characters that get the state
        int32_t state;                // 0 Attack, 1 Stranger
    } cases[] = {
        {{"Character=Boss", "State=Attack"}, {0}, 0},
        {{"Character=Boss", "range=0", "State=Attack"}, {0}, 0},
        {{"Character=Boss", "type=Grunt", "State=Attack"}, {}, 0},
        {{"Character=Boss", "range=4", "State=Attack"}, {0, 1}, 0},
        {{"range=100", "type=Grunt", "State=Attack"}, {1}, 0},
        {{"range=100", "type=Grunt", "type=Chief", "State=Attack"}, {0, 1}, 0},
        // A type that names nothing narrows to nobody.
        {{"range=100", "type=Nobody", "State=Attack"}, {}, 0},
        // The state's name holds "range": it is still the state.
        {{"Character=Boss", "range=100", "State=Stranger"}, {0, 1, 2}, 1},
        {{"Character=Boss", "range=100"}, {}, 0},
        // At most 16 types: the seventeenth is dropped.
        {seventeen, {0}, 0},
    };
    for (const auto& c : cases) {
        const std::string label = c.words.front() + " " + c.words.back();
        // The pending state is cleared before each row, so a null afterwards means that this row
        // passed the character over.
        for (int32_t i = 0; i < kChars; ++i)
            chars[i].ai.script.nextState = nullptr;
        Run("SetAIState", c.words);
        for (int32_t i = 0; i < kChars; ++i) {
            const bool chosen = std::find(c.chosen.begin(), c.chosen.end(), i) != c.chosen.end();
            EXPECT_EQ(chars[i].ai.script.nextState, chosen ? &full[c.state] : nullptr)
                << label << " char " << i;
        }
    }
    // The globals go back before the local character array is freed, so that nothing is left
    // pointing into it.
    GameObjects = savedChars;
    NumGameObjects = savedCount;
    CharListsResetForTests();
    TestNamedChars::Install();
}

// A level list L0..L3, its progress table and one door, "Exit".
class LevelScriptLevelsTest : public LevelScriptActionsTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it makes the fixture's world the current level, the
        // same world the door below is installed in.
        LevelScriptActionsTest::SetUp();
        LACutsceneSeamsResetForTests();
        DoorSystemResetForTests();
        for (int32_t i = 0; i < 4; ++i) {
            std::snprintf(levels_[i].file, sizeof levels_[i].file, "L%d", i);
            levels_[i].index = i;
        }
        Levels_List = levels_;
        Levels_Count = 4;
        doors_.Install(&world_);
        // The exit leads to L3 (the level playing is none).
        doors_.Add("Exit", {}, 3);
        savedSelected_ = g_gameFlow.selectedLevel;
        g_gameFlow.selectedLevel = -1;
        // The area number is what the recompute seam should be given, which is why the expected
        // value in the completion table is 5.
        world_.areaIndex = 5;
    }
    void TearDown() override {
        // The level list is a member of the fixture, so the globals that point to it are cleared
        // before the fixture goes away.
        Levels_List = nullptr;
        Levels_Count = 0;
        nextLevel = nullptr;
        LevelProgress_Table = nullptr;
        LevelProgress_Count = 0;
        world_.gizmos = nullptr;
        g_gameFlow.selectedLevel = savedSelected_;
        freePlay = 0;
        LevelCompletionResetForTests();
        LACutsceneSeamsResetForTests();
        DoorSystemResetForTests();
        // The base tear-down runs last, mirroring the set-up, and puts the earlier current level
        // back.
        LevelScriptActionsTest::TearDown();
    }
    LevelData levels_[4] = {};
    DoorsTestKit doors_;
    int32_t savedSelected_ = 0;
};

TEST_F(LevelScriptLevelsTest, CompleteLevelMarksExtraLevelsOnlyWithADoor) {
    LevelProgressEntry progress[4] = {};
    // The door word is followed by sixteen ExtraLevel words for L1 and a seventeenth for L3. Only
    // L1 ends up marked, so extra levels beyond the sixteenth are dropped.
    std::vector<std::string> seventeen(16, "ExtraLevel=L1");
    seventeen.insert(seventeen.begin(), "door=Exit");
    seventeen.push_back("ExtraLevel=L3");
    // A marked level gets flag 1 in story play and flag 2 in free play, and only the story mark
    // makes the area recompute. Nothing is marked without a door that exists, a level that exists
    // and a progress table.
    const struct {
        std::vector<std::string> words;
        int32_t freePlayOn;
        bool table;
        uint8_t flags[4];    // of each level after
        int32_t recomputed;  // the area recomputed, -1 none
    } cases[] = {
        {{"door=Exit", "ExtraLevel=L1", "ExtraLevel=l2"}, 0, true, {0, 1, 1, 0}, 5},
        {{"door=Exit", "ExtraLevel=L1", "ExtraLevel=L2"}, 1, true, {0, 2, 2, 0}, -1},
        {{"ExtraLevel=L1"}, 0, true, {0, 0, 0, 0}, -1},
        {{"door=Exit"}, 0, true, {0, 0, 0, 0}, -1},
        {{"door=Nowhere", "ExtraLevel=L1"}, 0, true, {0, 0, 0, 0}, -1},
        {{"door=Exit", "ExtraLevel=Nowhere"}, 0, true, {0, 0, 0, 0}, -1},
        {{"door=Exit", "ExtraLevel=L1"}, 0, false, {0, 0, 0, 0}, -1},
        {seventeen, 0, true, {0, 1, 0, 0}, 5},
    };
    for (const auto& c : cases) {
        const std::string label = c.words.front() + " " + c.words.back();
        LAGizmoKindSeamsResetForTests();
        DoorSystemResetForTests();
        for (LevelProgressEntry& e : progress)
            e = {};
        // With no table attached the entries must stay 0; the count is still 4, so the action has
        // to look at the pointer and not just the count.
        LevelProgress_Table = c.table ? progress : nullptr;
        LevelProgress_Count = 4;
        freePlay = c.freePlayOn;
        Run("CompleteLevel", c.words);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(progress[i].flags, c.flags[i]) << label << " level " << i;
        const LASeamCall* recompute = LASeam_Last("AreaProgress_Recompute");
        EXPECT_EQ(recompute ? recompute->a : -1, c.recomputed) << label;
    }
    // The level is completed through the door, or with the next level.
    LevelProgress_Table = nullptr;
    freePlay = 0;
    DoorSystemResetForTests();
    nextLevel = nullptr;  // the completions without a door chose one
    // The door was added with target level 3, so completing through it selects L3 and also records
    // the door's name for the arrival.
    Run("CompleteLevel", {"door=Exit"});
    EXPECT_EQ(nextLevel, &levels_[3]);
    EXPECT_STREQ(theDoorSystem.arrivalDoorName, "Exit");
    nextLevel = nullptr;
    // Without a door the level named by newlevel= becomes the next one directly.
    Run("CompleteLevel", {"newlevel=L2"});
    EXPECT_EQ(nextLevel, &levels_[2]);
}

TEST_F(LevelScriptLevelsTest, GoToNewLevelTakesTheFreePlayKeyFirst) {
    // In free play the freeplay_level word wins wherever it stands. In story play it must not pass
    // for a level= word, although its text contains "level=", so on its own it sets no level.
    const struct {
        std::vector<std::string> words;
        int32_t freePlayOn;
        int32_t playAnswer;
        int32_t next;  // the next level set, -1 none
        bool cutsceneAsked;
    } cases[] = {
        {{"freeplay_level=L1", "level=L2"}, 1, 0, 1, false},
        {{"level=L2", "freeplay_level=L1"}, 1, 0, 1, false},
        {{"freeplay_level=L1", "level=L2"}, 0, 0, 2, false},
        {{"freeplay_level=L1"}, 0, 0, -1, false},  // the free-play word names no story level
        {{"level=L3", "cutscene=Intro"}, 0, 1, -1, true},
        {{"level=L3", "cutscene=Intro"}, 0, 0, 3, true},
        {{"level=L3", "cutscene=Intro"}, 1, 1, 3, false},
        {{"level=Nowhere"}, 0, 0, -1, false},
    };
    for (const auto& c : cases) {
        const std::string label = c.words.front() + " " + std::to_string(c.freePlayOn);
        LAGizmoKindSeamsResetForTests();
        nextLevel = nullptr;
        freePlay = c.freePlayOn;
        // The answer tells the action whether the cutscene started. In story play a started
        // cutscene (1) leaves the next level unset, and a failed one (0) goes straight to L3. In
        // free play the cutscene is not even asked for.
        LACutscene_PlayAnswer = c.playAnswer;
        Run("GoToNewLevel", c.words);
        EXPECT_EQ(nextLevel, c.next < 0 ? nullptr : &levels_[c.next]) << label;
        const LASeamCall* play = LASeam_Last("Cutscene_PlayByName");
        EXPECT_EQ(play != nullptr, c.cutsceneAsked) << label;
        if (play) {
            EXPECT_STREQ(play->text, "Intro") << label;
        }
    }
}

TEST_F(LevelScriptActionsTest, SetAIMessageSetsAddsOrSubtracts) {
    MessageBoardScope board;
    // Each row starts from 5. For "increment=2" and "decrement=1" the later word gives both the
    // amount 1 and the minus sign, so 5 - 1 = 4. For "increment=2" and "Val=9" the amount becomes
    // 9 but the plus sign stays, so 5 + 9 = 14.
    const struct {
        std::vector<std::string> words;
        const char* message;
        float value;  // from 5
    } cases[] = {
        {{"Name=Gate", "Val=3"}, "Gate", 3.0f},
        {{"Name=Gate", "increment=2"}, "Gate", 7.0f},
        {{"Name=Gate", "decrement=2"}, "Gate", 3.0f},
        // The last amount word gives the amount, the last change word the sign.
        {{"Name=Gate", "increment=2", "decrement=1"}, "Gate", 4.0f},
        {{"Name=Gate", "increment=2", "Val=9"}, "Gate", 14.0f},
        {{"Name=Gate", "Val=9", "decrement=1"}, "Gate", 4.0f},
        {{"Val=3"}, "Gate", 5.0f},
        // A name holding another key still names the message.
        {{"Name=Valve", "Val=3"}, "Valve", 3.0f},
    };
    for (const auto& c : cases) {
        // Both messages are created and set to 5 before each row, since the changes are relative
        // and would otherwise carry over. The row without a name must leave "Gate" at that 5.
        for (const char* name : {"Gate", "Valve"})
            ZUBOMessageSys::FindOrAdd(Game_MessageSys, {name, 0, nullptr})->value = 5.0f;
        Run("SetAIMessage", c.words);
        EXPECT_FLOAT_EQ(ZUBOMessageSys::FindOrAdd(Game_MessageSys, {c.message, 0, nullptr})->value,
                        c.value)
            << c.words.back();
    }
}

TEST_F(LevelScriptActionsTest, EnableSockByIndexOrName) {
    auto socks = std::make_unique<SockSet>();
    world_.sockSet = socks.get();
    // Only record 3 is given a name and marked valid here. The row with ix=127 still takes effect,
    // so choosing by index does not depend on that mark.
    socks->records[3].valid = 1;
    std::strcpy(socks->records[3].name, "Cave");
    const struct {
        std::vector<std::string> words;
        int32_t index;  // the sock switched off, -1 none
    } cases[] = {
        {{"ix=3", "FALSE"}, 3},
        {{"ix=127", "notFALSE"}, 127},  // FALSE counts anywhere
        {{"name=cave", "FALSE"}, 3},
        {{"ix=128", "FALSE"}, -1},
        {{"ix=-1", "FALSE"}, -1},
        {{"name=Nowhere", "FALSE"}, -1},
        {{"FALSE"}, -1},
    };
    for (const auto& c : cases) {
        for (Sock& s : socks->records)
            s.flags = 0;
        Run("EnableSock", c.words);
        // Every record is checked, so a write to the wrong sock shows as well as a missing one.
        // Index 127 is accepted, while 128 and -1 must change nothing.
        for (int32_t i = 0; i < kSockMax; ++i)
            EXPECT_EQ((socks->records[i].flags & kSockTurnedOff) != 0, i == c.index)
                << c.words.front() << " sock " << i;
    }
    // The sock starts switched off here, so the cleared bit shows that a call without FALSE really
    // switches it on.
    socks->records[3].flags = kSockTurnedOff;
    Run("EnableSock", {"ix=3"});
    EXPECT_EQ(socks->records[3].flags & kSockTurnedOff, 0);
    world_.sockSet = nullptr;
}

TEST_F(LevelScriptActionsTest, PlayAndStopCutscenesByName) {
    LACutsceneSeamsResetForTests();
    // Only the address of this variable matters: the test compares it with the list the play call
    // was given.
    int32_t list = 0;
    world_.cutscenes = &list;
    CutsceneInst intro = {};
    std::memcpy(intro.name, "Intro", 6);
    CutsceneInst* entries[] = {&intro};
    CondCutsceneSetForTests(entries, 1, nullptr, nullptr, 0);
    // Playing hands the level's cutscene list and the name on to the seam. Stopping looks up the
    // instance itself, ignoring case, so the seam gets that instance and an unknown name makes no
    // call. A bare "Intro" without name= starts nothing.
    const struct {
        const char* action;
        std::vector<std::string> words;
        const char* call;  // null: nothing
        const void* target;
    } cases[] = {
        {"PlayCutscene", {"name=Intro"}, "Cutscene_PlayByName", &list},
        {"PlayCutscene", {"Intro"}, nullptr, nullptr},
        {"StopCutscene", {"NAME=intro"}, "Cutscene_Stop", &intro},
        {"StopCutscene", {"name=Outro"}, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        LAGizmoKindSeamsResetForTests();
        Run(c.action, c.words);
        ASSERT_EQ(LASeam_Count(), c.call ? 1 : 0) << c.action << " " << c.words[0];
        if (c.call) {
            EXPECT_STREQ(LASeam_At(0)->call, c.call);
            EXPECT_EQ(LASeam_At(0)->target, c.target);
        }
    }
    // The last row above left no recorded calls, so the count of 0 below covers both of these runs
    // without another reset.
    WorldInfo_Current = nullptr;  // no level: nothing
    Run("PlayCutscene", {"name=Intro"});
    Run("StopCutscene", {"name=Intro"});
    EXPECT_EQ(LASeam_Count(), 0);
    CondCutsceneSeamsResetForTests();
}

// A flow graph built in code whose action box runs through the flow
// runner once the table is registered.
TEST_F(LevelScriptActionsTest, RegisteredRowsRunFromAnActionBox) {
    GizTestSet kinds({{"TestGiz", "tst_"}}, &world_);
    GizmoBase* gate = kinds.Add(0, "Gate");
    LevelScript_RegisterActions();
    const FlowActionEntry* table = GizFlow_GetActionTable();
    ASSERT_NE(table, nullptr);
    // The registered table has no separate count here; the search ends at the entry whose name is
    // null.
    auto entry = [table](const char* name) -> const FlowActionEntry* {
        for (const FlowActionEntry* e = table; e->name; ++e)
            if (std::string(e->name) == name)
                return e;
        return nullptr;
    };
    auto* graph = new GIZFLOW;
    graph->gizmoSet = &kinds.set;
    FLOWBOX* box = FlowBox_Append(graph, kFlowBoxAction, 0, "Open");
    ASSERT_NE(box, nullptr);
    const char* hide[] = {"name=Gate", "FALSE"};
    const char* effect[] = {"switch_id=9", "FALSE"};
    GIZACTION* first = GizAction_Make(entry("SetGizmoVisibility"), hide, 2);
    // The second action hangs on the first through its next pointer, and the box holds only the
    // head of the chain. One run of the box must therefore carry out both.
    first->next = GizAction_Make(entry("ActivateEffect"), effect, 2);
    box->data = first;
    // The switch is set on first, so that the 0 checked below can only come from the action.
    g_particleSwitches[9] = 1;
    ASSERT_TRUE(gate->flags & kGizmoVisible);
    GizFlow_RunActions(graph, box);
    EXPECT_FALSE(gate->flags & kGizmoVisible);
    EXPECT_EQ(g_particleSwitches[9], 0);
    // The world's bit for switch 9 is set when the effect is off, the inverse of the switch byte.
    EXPECT_EQ((world_.effectSwitches[0] >> 9) & 1u, 1u);
    delete graph;
}

TEST_F(LevelScriptActionsTest, SetVisibilityShowsAndMovesSpecials) {
    SceneInstance lampObject;
    QoSceneInstance lampInstance = {};
    // The lamp gets a scene instance because its visibility is read back through it. The spot has
    // no scene object and serves only as a source of a position.
    lampObject.special.instance = &lampInstance;
    ZuboSpecialList list;
    auto* lamp = new ZuboSpecial(&lampObject);
    std::strcpy(lamp->name, "Lamp");
    list.Link(lamp);
    auto* spot = new ZuboSpecial(nullptr);
    std::strcpy(spot->name, "Spot");
    list.Link(spot);
    spot->SetPosition({4.0f, 5.0f, 6.0f});
    world_.specialList = &list;
    // An unknown position source still shows the lamp and leaves it in place, and using the lamp
    // itself as the source keeps its own position. When the name is missing or unknown, neither
    // FALSE nor the position word has any effect.
    const struct {
        std::vector<std::string> words;
        int32_t visible;
        float x;  // the lamp's position after
    } cases[] = {
        {{"name=lamp"}, 1, 0.0f},
        {{"name=Lamp", "FALSE"}, 0, 0.0f},
        {{"name=Lamp", "notFALSE"}, 0, 0.0f},  // FALSE counts anywhere
        {{"name=Lamp", "pos_from_special=Spot"}, 1, 4.0f},
        {{"name=Lamp", "pos_from_special=Lamp"}, 1, 0.0f},
        {{"name=Lamp", "pos_from_special=Nowhere"}, 1, 0.0f},
        {{"name=Nowhere", "FALSE", "pos_from_special=Spot"}, 1, 0.0f},
        {{"pos_from_special=Spot", "FALSE"}, 1, 0.0f},
    };
    for (const auto& c : cases) {
        // Each row starts with the lamp visible and at the origin, so a hidden or moved lamp from
        // the row before cannot affect the result.
        QoSpecialSetVisible(&lampObject.special, 1, 0);
        lamp->SetPosition({0.0f, 0.0f, 0.0f});
        Run("SetVisibility", c.words);
        EXPECT_EQ(QoSpecialIsVisible(&lampObject.special), c.visible) << c.words.back();
        EXPECT_FLOAT_EQ(lamp->GetPosition().x, c.x) << c.words.back();
    }
    // The list is local to the test, so the world lets go of it before the list is destroyed.
    world_.specialList = nullptr;
}

}  // namespace
