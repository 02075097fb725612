// The level-script actions of the first table rows and their argument
// conventions, run through flow boxes built in code.
#include <gtest/gtest.h>

#include "davade/qocore/qoseams.h"
#include "game/ai/FlowActions.h"
#include "game/ai/LevelScriptActions.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/characters/LACharSeams.h"
#include "game/flow/GameFlowHelpers.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/LAGizmoKindSeams.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/tests/gizset_support.h"

#include <string>
#include <vector>

namespace {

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
        const char* got = LevelScriptArgs_Value(c.word, c.key);
        if (!c.value)
            EXPECT_EQ(got, nullptr) << c.word;
        else
            EXPECT_STREQ(got, c.value) << c.word;
    }
    char a[] = "name=xFALSEy", b[] = "true";
    char* args[] = {a, b};
    EXPECT_TRUE(LevelScriptArgs_HasSubstring(args, 2, "FALSE"));
    EXPECT_FALSE(LevelScriptArgs_HasWord(args, 2, "FALSE"));
    EXPECT_TRUE(LevelScriptArgs_HasWord(args, 2, "TRUE"));
    char out[4];
    LevelScriptArgs_Copy(out, sizeof out, "abcdef");
    EXPECT_STREQ(out, "abc");
}

class LevelScriptActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QoSeamsResetForTests();
        LAGizmoKindSeamsResetForTests();
        LACharSeamsResetForTests();
        saved_ = WorldInfo_Current;
        WorldInfo_Current = &world_;
    }
    void TearDown() override {
        WorldInfo_Current = saved_;
        LAGizmoKindSeamsResetForTests();
        LACharSeamsResetForTests();
        GizFlow_SetActionTable(nullptr);
    }
    // Runs one action line of the named row with the words.
    void Run(const char* action, std::vector<std::string> words, GIZFLOW* graph = nullptr) {
        std::vector<char*> args;
        for (std::string& w : words)
            args.push_back(w.data());
        for (int32_t i = 0; i < kFlowActionCount; ++i)
            if (std::string(FlowActionTable[i].name) == action) {
                FlowActionTable[i].run(graph, nullptr, args.data(), int32_t(args.size()));
                return;
            }
        ADD_FAILURE() << action;
    }
    WorldInfo world_ = {};
    WorldInfo* saved_ = nullptr;
};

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
        for (uint8_t& b : Game_EffectTable)
            b = 7;
        world_.effectSwitches[0] = world_.effectSwitches[3] = 0x12345678u;
        Run(c.action, c.words);
        for (int32_t i = 0; i < kWorldEffects; ++i) {
            const uint32_t bit = (world_.effectSwitches[i / 32] >> (i % 32)) & 1u;
            const uint32_t before = i / 32 == 0 || i / 32 == 3 ? (0x12345678u >> (i % 32)) & 1u : 0;
            if (i == c.id) {
                EXPECT_EQ(Game_EffectTable[i], c.table) << c.words[0];
                EXPECT_EQ(bit, c.table ? 0u : 1u) << c.words[0];
            } else {
                EXPECT_EQ(Game_EffectTable[i], 7) << c.words[0] << " " << i;
                EXPECT_EQ(bit, before) << c.words[0] << " " << i;
            }
        }
    }
}

TEST_F(LevelScriptActionsTest, ObstacleRows) {
    GizTestSet kinds({{"GizObstacle", "obs_"}, {"Blowup", "blw_"}, {"GizTurret", "tur_"}}, &world_);
    GizmoBase* door = kinds.Add(0, "Door");
    GizmoBase* barrel = kinds.Add(1, "Barrel");
    GizmoBase* gun = kinds.Add(2, "Barrel");
    const struct {
        const char* action;
        std::vector<std::string> words;
        std::vector<std::string> calls;  // the seam calls, in order
        const void* target;
        int32_t a;
        float value;  // of the last call
    } cases[] = {
        {"PlayObstacle",
         {"Name=door"},
         {"ObstacleGizmo_PlayForward", "ObstacleGizmo_SetStayBits"},
         door,
         0,
         0.0f},
        {"PlayObstacle",
         {"Name=door", "BACKWARD", "SNAP", "STAYOPEN"},
         {"ObstacleGizmo_ResetAnim", "ObstacleGizmo_SetStayBits"},
         door,
         1,
         0.0f},
        {"PlayObstacle", {"Name=nothing"}, {}, nullptr, 0, 0.0f},
        {"SetObstacleSpeed",
         {"Name=door", "Speed=25", "FORWARD"},
         {"ObstacleGizmo_SetSpeed"},
         door,
         1,
         10.0f},
        {"SetObstacleSpeed",
         {"Name=door", "Speed=2"},
         {"ObstacleGizmo_SetSpeed", "ObstacleGizmo_SetSpeed"},
         door,
         2,
         2.0f},
        {"SetObstacleSpeed", {"Name=door"}, {}, nullptr, 0, 0.0f},
        {"StopObstacle", {"Name=Door"}, {"ObstacleGizmo_PauseAnim"}, door, 0, 0.0f},
        {"ResetObstacle", {"Name=Door"}, {"ObstacleGizmo_ResetAnim"}, door, 0, 0.0f},
        {"ChangeObstTriggerType",
         {"name=door", "INBOX"},
         {"ObstacleGizmo_SetTriggerType"},
         door,
         5,
         0.0f},
        {"ChangeObstTriggerType", {"name=door"}, {}, nullptr, 0, 0.0f},
        {"HitBlowup", {"name=Barrel", "BLOWUP"}, {}, nullptr, 0, 0.0f},
        {"HitBlowup", {"name=Barrel", "damage=3"}, {"BlowUpGizmo_Hit"}, barrel, 0, 0.0f},
        {"HitBlowup",
         {"name=Barrel", "TURRET", "damage=3"},
         {"GizTurret_TakeDamage"},
         gun,
         3,
         0.0f},
    };
    for (const auto& c : cases) {
        LAGizmoKindSeamsResetForTests();
        Run(c.action, c.words);
        ASSERT_EQ(LASeam_Count(), int32_t(c.calls.size())) << c.action << " " << c.words[0];
        for (size_t i = 0; i < c.calls.size(); ++i)
            EXPECT_STREQ(LASeam_At(int32_t(i))->call, c.calls[i].c_str()) << c.action;
        if (c.calls.empty())
            continue;
        const LASeamCall* last = LASeam_At(LASeam_Count() - 1);
        EXPECT_EQ(last->target, c.target) << c.action;
        EXPECT_EQ(last->a, c.a) << c.action;
        EXPECT_FLOAT_EQ(last->value, c.value) << c.action;
    }
    // A stopped obstacle that is playing picks the new speed up.
    LAGizmoKindSeamsResetForTests();
    LAObstacle_SetState(door, 0.0f, 3);
    Run("SetObstacleSpeed", {"Name=door", "Speed=4", "BACKWARD"});
    ASSERT_EQ(LASeam_Count(), 2);
    EXPECT_STREQ(LASeam_At(1)->call, "ObstacleGizmo_PlayBackward");
}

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
    buildIt->angleY = 0x4000;
    kinds.Add(1, "Hole", nullptr, {7.0f, 8.0f, 9.0f});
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
        EXPECT_EQ(LAChar_LastHadPosition, c.hadPosition) << c.words.back();
        EXPECT_FLOAT_EQ(LAChar_LastPosition.x, c.position.x) << c.words.back();
    }
    // A failed activation bursts the named build-it; FALSE deactivates.
    LAGizmoKindSeamsResetForTests();
    LAChar_ActivateAnswer = 0;
    Run("ActivateChar", {"name=Bob", "buildit=Kit"});
    EXPECT_EQ(LASeam_Last("BuildItGizmo_Burst")->target, buildIt);
    Run("ActivateChar", {"name=Bob", "FALSE"});
    EXPECT_STREQ(LASeam_Last("Char_DeactivateByName")->text, "Bob");
    LAGizmoKindSeamsResetForTests();
    Run("ActivateChar", {"FALSE"});
    EXPECT_EQ(LASeam_Count(), 0);
}

TEST_F(LevelScriptActionsTest, GrabberAndBelt) {
    Run("ActivateGrabber", {"TRUE"});  // no grabber: nothing
    LevelGrabber grabber = {0, 1};
    Level_Grabber = &grabber;
    Run("ActivateGrabber", {"TRUE", "GrabberInvisible"});
    EXPECT_EQ(grabber.active, 1);
    EXPECT_EQ(grabber.visible, 0);
    Run("ActivateBelt", {});
    EXPECT_EQ(world_.conveyorOn, 1);
    Run("ActivateBelt", {"TRUE", "FALSE"});
    EXPECT_EQ(world_.conveyorOn, 0);
}

TEST_F(LevelScriptActionsTest, PickupsByNameOrGroup) {
    LAPickups[0] = {"a", 2, 0, 1, 1};
    LAPickups[1] = {"b", 2, kPickupNoScript, 1, 1};
    LAPickups[2] = {"c", 3, 0, 1, 1};
    LAPickupCount = 3;
    Run("SetPickupVisibility", {"id=2", "FALSE"});
    EXPECT_EQ(LAPickups[0].visible, 0);
    EXPECT_EQ(LAPickups[1].visible, 1);
    EXPECT_EQ(LAPickups[2].visible, 1);
    Run("SetPickupVisibility", {"name=C"});
    EXPECT_EQ(LAPickups[2].flagByte & kPickupScriptShown, kPickupScriptShown);
}

TEST_F(LevelScriptActionsTest, TurnOnFlowBoxBits) {
    GizTestSet kinds({{"TestGiz", "tst_"}}, &world_);  // brings the records' pool
    GIZFLOW graph;
    FLOWBOX* boxes[2] = {new FLOWBOX(), new FLOWBOX()};
    for (FLOWBOX* b : boxes) {
        b->name = FlowStr_Dup("Gate");
        graph.boxes.InsertAfter(b, graph.boxes.Tail());
    }
    Run("TurnOnFlowBox", {"name=gate"}, &graph);
    for (FLOWBOX* b : boxes)
        EXPECT_EQ(b->flags, kFlowPending);
    Run("TurnOnFlowBox", {"name=gate", "Complete"}, &graph);
    for (FLOWBOX* b : boxes)
        EXPECT_EQ(b->flags, kFlowDone);
    boxes[0]->flags = kFlowPending | kFlowWatching | kFlowDone;
    Run("TurnOnFlowBox", {"name=gate", "FALSE"}, &graph);
    EXPECT_EQ(boxes[0]->flags, kFlowDone);
}

}  // namespace
