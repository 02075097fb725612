// The script actions that reach into the level around the script: gizmos
// and doors switched or shown, a remote control ("Techno") re-aimed, flock
// anti-nodes switched, route nodes moved and route link flags set. Each
// finishes in its first call unless its row says otherwise.
//
//   "GizmoActivate", "GizmoSetVisibility"
//                      "name=" (a gizmo of any kind), "my_gizmo" (the
//                      character's own), whole word "FALSE": switches or
//                      shows (hides) the gizmo.
//   "ActivateDoor"     "name=", a word holding "FALSE": the door on or off.
//   "ChangeTechnoTgt"  "techno=", "target=", whole words "Move_Waggle",
//                      "Move_Spin", "Move_Horizontal", "Move_Vertical",
//                      "Move_Hold", "GIZMO", "HSPECIAL", "CREATURE",
//                      "NO_TARGET": the station's move mode and target; a
//                      target that resolves to nothing (of its kind or of
//                      any) leaves the old one. Waits (0) without words, a
//                      station name, a target name or the station.
//   "SetFlockAntinodeActive"  "name=", whole word "FALSE".
//   "MoveNode"         "node=", "x=", "y=", "z=": the level route's node
//                      moves to the coordinates given and its links follow.
//   "SetPathCnxFlag"   "from=", "to=", link flag names, whole words
//                      "bothways", "FALSE": sets (clears) the flags on the
//                      level route's link in that direction (and back).
//                      "JumpNow" and "DontJumpNow" clear each other.
//   "AddScriptProcessor"  "script=", "name=", "area=", "locator_set=",
//                      "locator=", "set=", "spline=", up to four
//                      "param <name>=<value>": one more level script slot
//                      runs the script (nothing when all are in use). A
//                      named slot takes the level's parameters of its name;
//                      each param sets the script parameter of its name.
//   "ChangeSpecialRoute"  "route_name=", "clear_users", "restore_users":
//                      closes the level's special route (its current words
//                      0, no character may use it) or opens it again (the
//                      stored words; every character may use it).
//   "ProbeMekkin"      changes nothing; never finishes in a character's
//                      script.
//   "ResetMonkeyBanana"  the own character's tracked pair forgets its
//                      tracking and its partner.
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

#define GIZMO_DOOR_ACTION(name)                                                       \
    int32_t AIAction_##name(AISys* sys, AIScriptInst* instance, AICreature* creature, \
                            char** words, int32_t count, int32_t firstCall, float dt)
GIZMO_DOOR_ACTION(GizmoActivate);
GIZMO_DOOR_ACTION(GizmoSetVisibility);
GIZMO_DOOR_ACTION(ActivateDoor);
GIZMO_DOOR_ACTION(ChangeTechnoTgt);
GIZMO_DOOR_ACTION(SetFlockAntinodeActive);
GIZMO_DOOR_ACTION(MoveNode);
GIZMO_DOOR_ACTION(SetPathCnxFlag);
GIZMO_DOOR_ACTION(AddScriptProcessor);
GIZMO_DOOR_ACTION(ChangeSpecialRoute);
GIZMO_DOOR_ACTION(ProbeMekkin);
GIZMO_DOOR_ACTION(ResetMonkeyBanana);
#undef GIZMO_DOOR_ACTION

// The blend of the game camera when a station is re-aimed, in seconds.
constexpr float kChangeTechnoBlend = 0.5f;
// The "param" words "AddScriptProcessor" reads, and the longest text of
// one it keeps.
constexpr int32_t kScriptProcessorParams = 4;
constexpr int32_t kScriptProcessorParamText = 31;
// A route link flag that makes "SetPathCnxFlag" change both directions.
constexpr uint32_t kPathCnxBothWaysFlag = 0x20000000u;

struct GizmoDoorActionRow {
    const char* name;
    AIActionFn fn;
};
inline constexpr GizmoDoorActionRow kGizmoDoorActionRows[] = {
    {"GizmoActivate", AIAction_GizmoActivate},
    {"GizmoSetVisibility", AIAction_GizmoSetVisibility},
    {"ActivateDoor", AIAction_ActivateDoor},
    {"ChangeTechnoTgt", AIAction_ChangeTechnoTgt},
    {"SetFlockAntinodeActive", AIAction_SetFlockAntinodeActive},
    {"MoveNode", AIAction_MoveNode},
    {"SetPathCnxFlag", AIAction_SetPathCnxFlag},
    {"AddScriptProcessor", AIAction_AddScriptProcessor},
    {"ChangeSpecialRoute", AIAction_ChangeSpecialRoute},
    {"ProbeMekkin", AIAction_ProbeMekkin},
    {"ResetMonkeyBanana", AIAction_ResetMonkeyBanana},
};

constexpr int32_t GizmoDoorActions_Index(const char* name) {
    for (int32_t i = 0; i < int32_t(sizeof kGizmoDoorActionRows / sizeof kGizmoDoorActionRows[0]);
         ++i)
        if (AIActionArgs_SameName(kGizmoDoorActionRows[i].name, name))
            return i;
    return -1;
}
