#include "game/ai/FlowActions.h"

#include "game/ai/LevelScriptActions2.h"

#include "davade/qocore/qostr.h"

namespace {

// The action words in table order ("PaintingShootBolt" twice).
constexpr const char* kFlowActionsNames[kFlowActionCount] = {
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
constexpr int32_t kFlowActionsPlaySfx = 30;

// The recorder: a ring of the last kFlowActionCallsKept calls (the next
// slot to write and how many are kept) and the number noted since the last
// reset.
FlowActionCall FlowActions_calls[kFlowActionCallsKept] = {};
int32_t FlowActions_next = 0;
int32_t FlowActions_kept = 0;
int32_t FlowActions_noted = 0;

void FlowActions_note(int32_t action, GIZFLOW* graph, FLOWBOX* box, uint8_t parse, char** args,
                      int32_t count) {
    FlowActionCall& call = FlowActions_calls[FlowActions_next];
    FlowActions_next = (FlowActions_next + 1) % kFlowActionCallsKept;
    if (FlowActions_kept < kFlowActionCallsKept)
        ++FlowActions_kept;
    call.name = kFlowActionsNames[action];
    call.graph = graph;
    call.box = box;
    call.parse = parse;
    call.argCount = count;
    QoStrNCpy(call.firstArg, args && count > 0 && args[0] ? args[0] : "",
              int(sizeof call.firstArg));
    if (FlowActions_noted < INT32_MAX)
        ++FlowActions_noted;
}

template <int32_t Action>
void FlowActions_run(GIZFLOW* graph, FLOWBOX* box, char** args, int32_t count) {
    FlowActions_note(Action, graph, box, 0, args, count);
}

}  // namespace

#define FLOWACTIONS_ROW(i) \
    { kFlowActionsNames[i], FlowActions_run<i>, nullptr }
const FlowActionEntry FlowActionTable[kFlowActionCount + 1] = {
    FLOWACTIONS_ROW(0),
    FLOWACTIONS_ROW(1),
    FLOWACTIONS_ROW(2),
    FLOWACTIONS_ROW(3),
    FLOWACTIONS_ROW(4),
    FLOWACTIONS_ROW(5),
    FLOWACTIONS_ROW(6),
    FLOWACTIONS_ROW(7),
    FLOWACTIONS_ROW(8),
    FLOWACTIONS_ROW(9),
    FLOWACTIONS_ROW(10),
    FLOWACTIONS_ROW(11),
    FLOWACTIONS_ROW(12),
    FLOWACTIONS_ROW(13),
    FLOWACTIONS_ROW(14),
    FLOWACTIONS_ROW(15),
    FLOWACTIONS_ROW(16),
    FLOWACTIONS_ROW(17),
    FLOWACTIONS_ROW(18),
    FLOWACTIONS_ROW(19),
    FLOWACTIONS_ROW(20),
    FLOWACTIONS_ROW(21),
    FLOWACTIONS_ROW(22),
    FLOWACTIONS_ROW(23),
    FLOWACTIONS_ROW(24),
    FLOWACTIONS_ROW(25),
    FLOWACTIONS_ROW(26),
    {kFlowActionsNames[27], LevelScript_CanTakeOver, nullptr},
    {kFlowActionsNames[28], LevelScript_CanReleaseTakeOver, nullptr},
    {kFlowActionsNames[29], LevelScript_SetRailSpecial, nullptr},
    {kFlowActionsNames[kFlowActionsPlaySfx], LevelScript_PlaySfx, LevelScript_LoadSfx},
    {kFlowActionsNames[31], LevelScript_SetObstacleLooping, nullptr},
    {kFlowActionsNames[32], LevelScript_PlayOverlay, nullptr},
    {kFlowActionsNames[33], LevelScript_SetSuperCounter, nullptr},
    {kFlowActionsNames[34], LevelScript_GetNextSignalSuit, nullptr},
    {kFlowActionsNames[35], LevelScript_ActivateEpisodeLevelSelect, nullptr},
    {kFlowActionsNames[36], LevelScript_SetRTL, nullptr},
    {kFlowActionsNames[37], LevelScript_ForceBoxReProcess, nullptr},
    {kFlowActionsNames[38], LevelScript_SetArcadeSpawnArea, nullptr},
    {kFlowActionsNames[39], LevelScript_SetArcadeFlagArea, nullptr},
    {kFlowActionsNames[40], LevelScript_GizCutSetNextClip, nullptr},
    {kFlowActionsNames[41], LevelScript_SetGizmoDynamic, nullptr},
    {kFlowActionsNames[42], LevelScript_SetLEDObjectVisible, nullptr},
    {kFlowActionsNames[43], LevelScript_PlayLEDAnimation, nullptr},
    {kFlowActionsNames[44], LevelScript_PlayUVTexAnimation, nullptr},
    {kFlowActionsNames[45], LevelScript_GiveItem, nullptr},
    {kFlowActionsNames[46], LevelScript_PaintingShootBolt, nullptr},
    {kFlowActionsNames[47], LevelScript_PaintingShootBolt, nullptr},
    {kFlowActionsNames[48], LevelScript_CharModNoTimeLimit, nullptr},
    {kFlowActionsNames[49], LevelScript_BlockEdgeGroup, nullptr},
    {kFlowActionsNames[50], LevelScript_TriggerAutoSave, nullptr},
    {kFlowActionsNames[51], LevelScript_SetAreaAchievement, nullptr},
    {kFlowActionsNames[52], LevelScript_ResetGizmoTimer, nullptr},
    {kFlowActionsNames[53], LevelScript_SetGizHintComplete, nullptr},
    {nullptr, nullptr, nullptr},
};
#undef FLOWACTIONS_ROW

void FlowActions_Install() { GizFlow_SetActionTable(FlowActionTable); }

int32_t FlowActions_CallCount() { return FlowActions_noted; }

const FlowActionCall* FlowActions_GetCall(int32_t i) {
    if (i < 0 || i >= FlowActions_kept)
        return nullptr;
    return &FlowActions_calls[(FlowActions_next - FlowActions_kept + i + kFlowActionCallsKept) %
                              kFlowActionCallsKept];
}

void FlowActionsResetForTests() {
    for (FlowActionCall& call : FlowActions_calls)
        call = FlowActionCall{};
    FlowActions_next = 0;
    FlowActions_kept = 0;
    FlowActions_noted = 0;
}
