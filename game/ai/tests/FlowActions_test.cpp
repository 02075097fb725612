// The flow action table: its words in order, its one parse function, the
// calls its stand-in actions note, and its installation.
#include <gtest/gtest.h>

#include "davade/qocore/qostr.h"
#include "game/ai/FlowActions.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/tests/gizset_support.h"

#include <string>

namespace {

class FlowActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FlowActionsResetForTests();
        GizFlow_SetActionTable(nullptr);
    }
    void TearDown() override {
        FlowActionsResetForTests();
        GizFlow_SetActionTable(nullptr);
    }
    static int32_t IndexOf(const char* name, int32_t from = 0) {
        for (int32_t i = from; i < kFlowActionCount; ++i)
            if (FlowActionTable[i].name && QoStrCmp(FlowActionTable[i].name, name) == 0)
                return i;
        return -1;
    }
};

TEST_F(FlowActionsTest, TableHoldsItsWordsInOrder) {
    // Every word, in table order.
    const char* const words[kFlowActionCount] = {
        "SetVisibility",
        "SetGizmoVisibility",
        "SetPickupVisibility",
        "ActivateGizmo",
        "ActivateChar",
        "TurnOnFlowBox",
        "ActivateEffect",
        "ActivatePartEffect",
        "ChangeTechnoTarget",
        "SetAIMessage",
        "SetAIState",
        "CompleteLevel",
        "GoToNewLevel",
        "GoThroughDoor",
        "PlayObstacle",
        "SetObstacleSpeed",
        "StopObstacle",
        "ResetObstacle",
        "PlaySpecial",
        "PlayForce",
        "ChangeObstTriggerType",
        "PlayCutscene",
        "StopCutscene",
        "HitBlowup",
        "ActivateBelt",
        "EnableSock",
        "ActivateGrabber",
        "canTakeOver",
        "canReleaseTakeOver",
        "SetRailSpecial",
        "PlaySfx",
        "SetObstacleLooping",
        "PlayOverlay",
        "SetSuperCounter",
        "GetNextSignalSuit",
        "ActivateEpisodeLevelSelect",
        "SetRTL",
        "ForceBoxReProcess",
        "SetArcadeSpawnArea",
        "SetArcadeFlagArea",
        "GizCutSetNextClip",
        "SetGizmoDynamic",
        "SetLEDObjectVisible",
        "PlayLEDAnimation",
        "PlayUVTexAnimation",
        "GiveItem",
        "PaintingShootBolt",
        "PaintingShootBolt",
        "CharModNoTimeLimit",
        "BlockEdgeGroup",
        "TriggerAutoSave",
        "SetAreaAchievement",
        "ResetGizmoTimer",
        "SetGizHintComplete",
    };
    for (int32_t i = 0; i < kFlowActionCount; ++i)
        EXPECT_STREQ(FlowActionTable[i].name, words[i]) << i;
    // Every entry has a name and a run function; the end entry has neither.
    for (int32_t i = 0; i < kFlowActionCount; ++i) {
        EXPECT_NE(FlowActionTable[i].name, nullptr) << i;
        EXPECT_NE(FlowActionTable[i].run, nullptr) << i;
    }
    EXPECT_EQ(FlowActionTable[kFlowActionCount].name, nullptr);
    EXPECT_EQ(FlowActionTable[kFlowActionCount].run, nullptr);
    EXPECT_EQ(FlowActionTable[kFlowActionCount].parse, nullptr);
    // Names are unique but for the one word that stands twice.
    for (int32_t i = 0; i < kFlowActionCount; ++i) {
        const int32_t again = IndexOf(FlowActionTable[i].name, i + 1);
        if (i == 46)
            EXPECT_EQ(again, 47);
        else
            EXPECT_EQ(again, -1) << FlowActionTable[i].name;
    }
    // Only "PlaySfx" parses.
    for (int32_t i = 0; i < kFlowActionCount; ++i)
        EXPECT_EQ(FlowActionTable[i].parse != nullptr, i == 30) << FlowActionTable[i].name;
}

TEST_F(FlowActionsTest, ActionsNoteTheirCalls) {
    GIZFLOW* graph = reinterpret_cast<GIZFLOW*>(uintptr_t(0x10));
    FLOWBOX* box = reinterpret_cast<FLOWBOX*>(uintptr_t(0x20));
    char first[] = "name=door";
    char second[] = "FALSE";
    char* args[] = {first, second};
    const std::string longWord(100, 'w');
    char* longArgs[] = {const_cast<char*>(longWord.c_str())};
    char* nullArgs[] = {nullptr};

    FlowActionTable[31].run(graph, box, args, 2);
    FlowActionTable[30].parse(graph, box, args, 1);
    FlowActionTable[47].run(nullptr, nullptr, longArgs, 1);
    FlowActionTable[53].run(graph, box, nullptr, 0);
    FlowActionTable[27].run(graph, box, nullArgs, 1);
    // A count of 0 reads no argument even when the array has some.
    FlowActionTable[30].run(graph, box, args, 0);

    const struct {
        const char* name;
        GIZFLOW* graph;
        FLOWBOX* box;
        uint8_t parse;
        int32_t count;
        std::string first;
    } want[] = {
        {"SetObstacleLooping", graph, box, 0, 2, "name=door"},
        {"PlaySfx", graph, box, 1, 1, "name=door"},
        {"PaintingShootBolt", nullptr, nullptr, 0, 1, longWord.substr(0, 63)},
        {"SetGizHintComplete", graph, box, 0, 0, ""},
        {"canTakeOver", graph, box, 0, 1, ""},
        {"PlaySfx", graph, box, 0, 0, ""},
    };
    ASSERT_EQ(FlowActions_CallCount(), 6);
    for (int32_t i = 0; i < 6; ++i) {
        const FlowActionCall* call = FlowActions_GetCall(i);
        ASSERT_NE(call, nullptr) << i;
        EXPECT_STREQ(call->name, want[i].name) << i;
        EXPECT_EQ(call->graph, want[i].graph) << i;
        EXPECT_EQ(call->box, want[i].box) << i;
        EXPECT_EQ(call->parse, want[i].parse) << i;
        EXPECT_EQ(call->argCount, want[i].count) << i;
        EXPECT_EQ(std::string(call->firstArg), want[i].first) << i;
    }
    EXPECT_EQ(FlowActions_GetCall(6), nullptr);
    EXPECT_EQ(FlowActions_GetCall(-1), nullptr);
}

// The recorder keeps the latest calls, oldest first, and counts them all.
TEST_F(FlowActionsTest, RecorderKeepsTheLatestCalls) {
    const int32_t total = kFlowActionCallsKept + 5;
    // The rows from 27 on note their calls.
    constexpr int32_t kFirst = 27, kRows = kFlowActionCount - kFirst;
    for (int32_t i = 0; i < total; ++i)
        FlowActionTable[kFirst + i % kRows].run(nullptr, nullptr, nullptr, i);
    EXPECT_EQ(FlowActions_CallCount(), total);
    for (int32_t i = 0; i < kFlowActionCallsKept; ++i) {
        const FlowActionCall* call = FlowActions_GetCall(i);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->argCount, 5 + i);
        EXPECT_STREQ(call->name, FlowActionTable[kFirst + (5 + i) % kRows].name);
    }
    EXPECT_EQ(FlowActions_GetCall(kFlowActionCallsKept), nullptr);
    FlowActionsResetForTests();
    EXPECT_EQ(FlowActions_CallCount(), 0);
    EXPECT_EQ(FlowActions_GetCall(0), nullptr);
}

TEST_F(FlowActionsTest, InstallHandsTheTableToTheFlowReader) {
    EXPECT_EQ(GizFlow_GetActionTable(), nullptr);
    LevelScript_RegisterActions();
    EXPECT_EQ(GizFlow_GetActionTable(), FlowActionTable);
}

// Flow text read with the installed table: "PlaySfx" parses its arguments
// once at load, the doubled word takes its first row and an unknown word is
// skipped.
TEST_F(FlowActionsTest, FlowTextUsesTheInstalledTable) {
    GizTestSet kinds({{"TestGiz", "tst_"}});
    LevelScript_RegisterActions();
    const std::string text =
        "FlowBox {\nAction {\nPlaySfx name=x \\\n y\nJumpAbout 3\nPaintingShootBolt 2\n}\n}\n";
    GIZFLOW* graph = LoadGizFlow(nullptr, &kinds.set, nullptr, text.data(), int32_t(text.size()));
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->boxes.GetCount(), 1);
    FLOWBOX* box = graph->boxes.Head();
    GIZACTION* sfx = box->Actions();
    ASSERT_NE(sfx, nullptr);
    EXPECT_EQ(sfx->entry, &FlowActionTable[30]);
    ASSERT_EQ(sfx->argCount, 2);
    EXPECT_STREQ(sfx->args[1], "y");
    GIZACTION* bolt = sfx->next;
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->entry, &FlowActionTable[46]);
    EXPECT_EQ(bolt->next, nullptr);

    ASSERT_EQ(FlowActions_CallCount(), 1);
    const FlowActionCall* call = FlowActions_GetCall(0);
    EXPECT_STREQ(call->name, "PlaySfx");
    EXPECT_EQ(call->parse, 1);
    EXPECT_EQ(call->graph, graph);
    EXPECT_EQ(call->box, box);
    EXPECT_EQ(call->argCount, 2);
    EXPECT_STREQ(call->firstArg, "name=x");
    delete graph;
}

}  // namespace
