// The flow action table: its words in order, its one parse function and its
// installation.
#include <gtest/gtest.h>

#include "davade/qocore/qostr.h"
#include "game/ai/FlowActions.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/levels/LevelSfx.h"

#include <string>

namespace {

// Checks the flow action table row by row, then its installation, then its use by the flow text
// reader. LevelScript_RegisterActions hands the table to the reader, and LoadGizFlow resolves each
// action word against it. The installed table and the level's sound record are global, so both are
// reset before and after each test. Positions matter: the tests name rows 30, 46 and 47 directly,
// so inserting a word means changing those numbers too.
class FlowActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        LevelSfxResetForTests();
        GizFlow_SetActionTable(nullptr);
    }
    void TearDown() override {
        LevelSfxResetForTests();
        GizFlow_SetActionTable(nullptr);
    }
    // Searches from the given row and returns the first match, or -1. Starting one past a row
    // therefore asks whether its name occurs again further down.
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
    // A list with too few words still compiles and leaves null pointers at its end, which then
    // fail here against the table's names.
    for (int32_t i = 0; i < kFlowActionCount; ++i)
        EXPECT_STREQ(FlowActionTable[i].name, words[i]) << i;
    // Every entry has a name and a run function; the end entry has neither.
    for (int32_t i = 0; i < kFlowActionCount; ++i) {
        // EXPECT_STREQ accepts two nulls as equal, so the name needs this check of its own.
        EXPECT_NE(FlowActionTable[i].name, nullptr) << i;
        EXPECT_NE(FlowActionTable[i].run, nullptr) << i;
    }
    // The table holds one more row than kFlowActionCount, and its null name marks the end for a
    // reader that has no count.
    EXPECT_EQ(FlowActionTable[kFlowActionCount].name, nullptr);
    EXPECT_EQ(FlowActionTable[kFlowActionCount].run, nullptr);
    EXPECT_EQ(FlowActionTable[kFlowActionCount].parse, nullptr);
    // Names are unique but for the one word that stands twice.
    for (int32_t i = 0; i < kFlowActionCount; ++i) {
        // Row 46 finds its twin at 47, while row 47 starts looking at 48 and finds nothing, so the
        // pair is reported once.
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

TEST_F(FlowActionsTest, InstallHandsTheTableToTheFlowReader) {
    // Null here because SetUp cleared it; otherwise the check after the install could pass on a
    // table left by an earlier test.
    EXPECT_EQ(GizFlow_GetActionTable(), nullptr);
    LevelScript_RegisterActions();
    EXPECT_EQ(GizFlow_GetActionTable(), FlowActionTable);
}

// Flow text read with the installed table: "PlaySfx" registers its sample
// with the level once at load, the doubled word takes its first row and an
// unknown word is skipped.
TEST_F(FlowActionsTest, FlowTextUsesTheInstalledTable) {
    GizTestSet kinds({{"TestGiz", "tst_"}});
    LevelScript_RegisterActions();
    // The backslash joins two lines, so "y" becomes a second argument of PlaySfx and not an action
    // word. "JumpAbout" is in no row of the table.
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
    // The word stands in rows 46 and 47, and the lookup stops at the first.
    EXPECT_EQ(bolt->entry, &FlowActionTable[46]);
    // Two actions from three words: the unknown one left no node in the chain, not even an empty
    // one.
    EXPECT_EQ(bolt->next, nullptr);

    // No action has been run, so this entry comes from parsing alone. The name is kept without its
    // "name=" part.
    ASSERT_EQ(LevelSfx_Record.registeredCount, 1);
    EXPECT_STREQ(LevelSfx_Record.registered[0], "x");
    // The loaded graph belongs to the caller.
    delete graph;
}

}  // namespace
