// The script actions that feed the arcade AI's teams (ArcadeAI.h): a goal
// for the script's character by name, a capture-the-flag goal, go-to areas
// for a character or a whole team, avoid, triggered and defended areas, and
// the actions that switch a gizmo's avoidance and block a group of graph
// edges. Every one finishes in its first call and does nothing in a later
// one. Areas and locators are the AI system's, by name; a team id is a
// script number, truncated (below 0: none).
//
//   "AddArcadeAIGoal"   each "goal=": a goal of that name for the
//                       character's team member.
//   "SetCTFlagGoal"     "teamID=", "enemyID=", "base=", "flag=".
//   "SetGotoArea"       "teamID=", "area=", "locator=", "critical": for the
//                       script's character, else for the team.
//   "DisableGotoArea"   "teamID=": clears the go-to area the same way.
//   "AddAvoidArea"      level scripts only: "area=", "fatal", "locator="
//                       (a safe position of the area named so far).
//   "DisableAvoidArea"  level scripts only: each "area=".
//   "AddTriggeredArea"  "area=", "switch=" (a gizmo of any kind, bound to
//                       the area named so far).
//   "AddDefendPos"      "teamID=", "locator=".
//   "SetGizmoAvoid"     "name=", whole word "FALSE": the gizmo's animation
//                       updating on or off.
//   "BlockEdgeGroup"    "name", "permanent" (accepted, no effect), whole
//                       word "FALSE": sets or clears the blocked flag of
//                       every edge of the AI manager's edge group.
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

#define TEAM_GOAL_ACTION(name)                                                        \
    int32_t AIAction_##name(AISys* sys, AIScriptInst* instance, AICreature* creature, \
                            char** words, int32_t count, int32_t firstCall, float dt)
TEAM_GOAL_ACTION(AddArcadeAIGoal);
TEAM_GOAL_ACTION(SetCTFlagGoal);
TEAM_GOAL_ACTION(SetGotoArea);
TEAM_GOAL_ACTION(DisableGotoArea);
TEAM_GOAL_ACTION(AddAvoidArea);
TEAM_GOAL_ACTION(DisableAvoidArea);
TEAM_GOAL_ACTION(AddTriggeredArea);
TEAM_GOAL_ACTION(AddDefendPos);
TEAM_GOAL_ACTION(SetGizmoAvoid);
TEAM_GOAL_ACTION(BlockEdgeGroup);
#undef TEAM_GOAL_ACTION

struct TeamGoalActionRow {
    const char* name;
    AIActionFn fn;
};
inline constexpr TeamGoalActionRow kTeamGoalActionRows[] = {
    {"AddArcadeAIGoal", AIAction_AddArcadeAIGoal},
    {"SetCTFlagGoal", AIAction_SetCTFlagGoal},
    {"SetGotoArea", AIAction_SetGotoArea},
    {"DisableGotoArea", AIAction_DisableGotoArea},
    {"AddAvoidArea", AIAction_AddAvoidArea},
    {"DisableAvoidArea", AIAction_DisableAvoidArea},
    {"AddTriggeredArea", AIAction_AddTriggeredArea},
    {"AddDefendPos", AIAction_AddDefendPos},
    {"SetGizmoAvoid", AIAction_SetGizmoAvoid},
    {"BlockEdgeGroup", AIAction_BlockEdgeGroup},
};

constexpr int32_t TeamGoalActions_Index(const char* name) {
    for (int32_t i = 0; i < int32_t(sizeof kTeamGoalActionRows / sizeof kTeamGoalActionRows[0]);
         ++i)
        if (AIActionArgs_SameName(kTeamGoalActionRows[i].name, name))
            return i;
    return -1;
}
