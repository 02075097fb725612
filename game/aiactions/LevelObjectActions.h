// The script actions that change the level's objects: debris parts, the
// special objects' flags and on switches, physics entities as boundaries,
// plug sockets and the music player's overlay track.
//
//   "AddPartDebris"        "name" (the part definition, five characters on),
//                          "dx=" "dy=" "dz=" (the offset), "x=" "y=" "z=",
//                          "character=", "locator=", "special=" (the
//                          position; the own character's centre to start
//                          with): spawns the part at the position plus the
//                          offset; nothing while a component is unset.
//   "SetZuboSpecialFlag"   "special" (eight characters on), "super_heavy",
//                          "NOT": sets (or with "NOT" clears) the special's
//                          super-heavy bit.
//   "TurnOffZuboSpecial"   "special", "ignore_visiblity", "NOT": switches the
//                          special off (or on) and its body with it.
//   "SetEntityAsBoundrary" "name" (the physics entity, five characters on),
//                          "true"/"ON" on, "false"/"OFF" off (off to start
//                          with): the entity's collision group 5 (a
//                          boundary) or 4.
//   "PlugPlug"             "name" (the plug), "itemtype", "plugid" (socket n,
//                          1 or more): fills the socket with the item type.
//   "PlayOverlay"          the last "name": the overlay slot's track of that
//                          name becomes its current track and plays.
//   "SetTechnoComplete"    "techno" (the station, seven characters on), "FALSE",
//                          "controlling" (a character, twelve characters on;
//                          the own one to start with): marks the station the
//                          character uses, else the named one, complete (or
//                          not with "FALSE").
//   "AttachNodeToPlatform" "node", "path", "platform" (each value one
//                          character after its key): the node of the path
//                          (the level path without one) rides the platform
//                          special from now on; a name that is no special
//                          detaches it.
//   "SetObstacleAvoid"     "name=" (the gizmo, case counts), "FALSE", "ALL"
//   "SetBlowUpAvoid"       (every gizmo of the kind): the obstacle (or
//                          blow-up) gizmo's avoid switch, the operation that
//                          follows its model centre (GizmoBase::
//                          SetAnimUpdating), gets 1 (or 0 with "FALSE").
// Every one finishes on its first call (1); "AddPartDebris", "PlugPlug",
// "PlayOverlay", "SetTechnoComplete", "AttachNodeToPlatform" and the avoid
// twins act only then, the others on every call.
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

// The collision groups "SetEntityAsBoundrary" gives.
constexpr int32_t kLevelObjectBoundaryGroup = 5;
constexpr int32_t kLevelObjectPlainGroup = 4;

int32_t AIAction_AddPartDebris(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SetZuboSpecialFlag(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                    char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_TurnOffZuboSpecial(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                    char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SetEntityAsBoundrary(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                      char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_PlugPlug(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                          int32_t count, int32_t firstCall, float dt);
int32_t AIAction_PlayOverlay(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                             int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SetTechnoComplete(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                   char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_AttachNodeToPlatform(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                      char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SetObstacleAvoid(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SetBlowUpAvoid(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                char** words, int32_t count, int32_t firstCall, float dt);

struct LevelObjectActionRow {
    const char* name;
    AIActionFn fn;
};
inline constexpr LevelObjectActionRow kLevelObjectActionRows[] = {
    {"AddPartDebris", AIAction_AddPartDebris},
    {"SetZuboSpecialFlag", AIAction_SetZuboSpecialFlag},
    {"TurnOffZuboSpecial", AIAction_TurnOffZuboSpecial},
    {"SetEntityAsBoundrary", AIAction_SetEntityAsBoundrary},
    {"PlugPlug", AIAction_PlugPlug},
    {"PlayOverlay", AIAction_PlayOverlay},
    {"SetTechnoComplete", AIAction_SetTechnoComplete},
    {"AttachNodeToPlatform", AIAction_AttachNodeToPlatform},
    {"SetObstacleAvoid", AIAction_SetObstacleAvoid},
    {"SetBlowUpAvoid", AIAction_SetBlowUpAvoid},
};

constexpr int32_t LevelObjectActions_Index(const char* name) {
    for (int32_t i = 0;
         i < int32_t(sizeof kLevelObjectActionRows / sizeof kLevelObjectActionRows[0]); ++i)
        if (AIActionArgs_SameName(kLevelObjectActionRows[i].name, name))
            return i;
    return -1;
}
