/*
 * Binds each action word to the function that runs it and hands the finished table to the flow-box
 * reader. Rows 0 to 26 go to the level script's own functions; rows 27 to 53 go to a recorder that
 * changes nothing in the game and only notes the call. The recorder keeps the latest calls in a
 * ring beside a running total, which the query functions at the end read back. Names, rows and
 * template arguments are tied together by index alone, so an insertion must shift all three alike.
 */
#include "game/ai/FlowActions.h"

#include "game/ai/LevelScriptActions.h"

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
// Must stay the index of "PlaySfx" in the list above: both the table row and the parse recorder
// take their name through it.
constexpr int32_t kFlowActionsPlaySfx = 30;

// The recorder: a ring of the last kFlowActionCallsKept calls (the next
// slot to write and how many are kept) and the number noted since the last
// reset.
FlowActionCall FlowActions_calls[kFlowActionCallsKept] = {};
// Wraps at the ring's size, so once the ring is full this slot holds the oldest call, the next to
// be overwritten.
int32_t FlowActions_next = 0;
int32_t FlowActions_kept = 0;
// Goes on counting after the ring is full, so it can exceed the number of calls that can still be
// read back.
int32_t FlowActions_noted = 0;

// Notes one call in the next ring slot. The action must be a valid index of the name list, as it
// isn't checked. Graph and box are kept as bare pointers and never followed here.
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
    // The first argument is copied, cut to the field's size, so the record doesn't depend on the
    // caller's argument array. A null array, a count of 0 or a null first entry gives an empty
    // string.
    QoStrNCpy(call.firstArg, args && count > 0 && args[0] ? args[0] : "",
              int(sizeof call.firstArg));
    // Stops at the largest value, since one more step would overflow a signed integer.
    if (FlowActions_noted < INT32_MAX)
        ++FlowActions_noted;
}

// One instance per action index, because the table's function type has no room to say which action
// is being run; the index is baked into the function instead.
template <int32_t Action>
void FlowActions_run(GIZFLOW* graph, FLOWBOX* box, char** args, int32_t count) {
    FlowActions_note(Action, graph, box, 0, args, count);
}

// The parse 1 marks this record as made by the row's parse function, where the run functions write
// 0.
void FlowActions_parsePlaySfx(GIZFLOW* graph, FLOWBOX* box, char** args, int32_t count) {
    FlowActions_note(kFlowActionsPlaySfx, graph, box, 1, args, count);
}

}  // namespace

// The argument must be a constant, as it becomes a template argument as well as an index.
#define FLOWACTIONS_ROW(i) \
    { kFlowActionsNames[i], FlowActions_run<i>, nullptr }
const FlowActionEntry FlowActionTable[kFlowActionCount + 1] = {
    {kFlowActionsNames[0], LevelScript_SetVisibility, nullptr},
    {kFlowActionsNames[1], LevelScript_SetGizmoVisibility, nullptr},
    {kFlowActionsNames[2], LevelScript_SetPickupVisibility, nullptr},
    {kFlowActionsNames[3], LevelScript_ActivateGizmo, nullptr},
    {kFlowActionsNames[4], LevelScript_ActivateChar, nullptr},
    {kFlowActionsNames[5], LevelScript_TurnOnFlowBox, nullptr},
    {kFlowActionsNames[6], LevelScript_ActivateEffect, nullptr},
    {kFlowActionsNames[7], LevelScript_ActivatePartEffect, nullptr},
    {kFlowActionsNames[8], LevelScript_ChangeTechnoTarget, nullptr},
    {kFlowActionsNames[9], LevelScript_SetAIMessage, nullptr},
    {kFlowActionsNames[10], LevelScript_SetAIState, nullptr},
    {kFlowActionsNames[11], LevelScript_CompleteLevel, nullptr},
    {kFlowActionsNames[12], LevelScript_GoToNewLevel, nullptr},
    {kFlowActionsNames[13], LevelScript_GoThroughDoor, nullptr},
    {kFlowActionsNames[14], LevelScript_PlayObstacle, nullptr},
    {kFlowActionsNames[15], LevelScript_SetObstacleSpeed, nullptr},
    {kFlowActionsNames[16], LevelScript_StopObstacle, nullptr},
    {kFlowActionsNames[17], LevelScript_ResetObstacle, nullptr},
    {kFlowActionsNames[18], LevelScript_PlaySpecial, nullptr},
    {kFlowActionsNames[19], LevelScript_PlayForce, nullptr},
    {kFlowActionsNames[20], LevelScript_ChangeObstTriggerType, nullptr},
    {kFlowActionsNames[21], LevelScript_PlayCutscene, nullptr},
    {kFlowActionsNames[22], LevelScript_StopCutscene, nullptr},
    {kFlowActionsNames[23], LevelScript_HitBlowup, nullptr},
    {kFlowActionsNames[24], LevelScript_ActivateBelt, nullptr},
    {kFlowActionsNames[25], LevelScript_EnableSock, nullptr},
    {kFlowActionsNames[26], LevelScript_ActivateGrabber, nullptr},
    FLOWACTIONS_ROW(27),
    FLOWACTIONS_ROW(28),
    FLOWACTIONS_ROW(29),
    {kFlowActionsNames[kFlowActionsPlaySfx], FlowActions_run<kFlowActionsPlaySfx>,
     FlowActions_parsePlaySfx},
    FLOWACTIONS_ROW(31),
    FLOWACTIONS_ROW(32),
    FLOWACTIONS_ROW(33),
    FLOWACTIONS_ROW(34),
    FLOWACTIONS_ROW(35),
    FLOWACTIONS_ROW(36),
    FLOWACTIONS_ROW(37),
    FLOWACTIONS_ROW(38),
    FLOWACTIONS_ROW(39),
    FLOWACTIONS_ROW(40),
    FLOWACTIONS_ROW(41),
    FLOWACTIONS_ROW(42),
    FLOWACTIONS_ROW(43),
    FLOWACTIONS_ROW(44),
    FLOWACTIONS_ROW(45),
    FLOWACTIONS_ROW(46),
    FLOWACTIONS_ROW(47),
    FLOWACTIONS_ROW(48),
    FLOWACTIONS_ROW(49),
    FLOWACTIONS_ROW(50),
    FLOWACTIONS_ROW(51),
    FLOWACTIONS_ROW(52),
    FLOWACTIONS_ROW(53),
    {nullptr, nullptr, nullptr},
};
#undef FLOWACTIONS_ROW

void LevelScript_RegisterActions() { GizFlow_SetActionTable(FlowActionTable); }

int32_t FlowActions_CallCount() { return FlowActions_noted; }

// Index 0 is the oldest call still kept, not the first ever noted. With 2 calls kept and the next
// slot 2, index 0 gives slot 0; in a full ring whose next slot is 3, it gives slot 3. The ring
// size is added before the remainder so that the sum can't be negative.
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
