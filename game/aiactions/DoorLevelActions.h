// The script actions that reach into the level round the script: doors and
// their markers, explosions, gizmos bound to characters, the split co-op
// view and a character's script.
//
//   "GoThroughDoor"       the last "Name=": that door of the level is entered.
//   "CreateDoorMarker"    "Door=", "StoryLoc=", "FreePlayLoc=", "ReplayLoc=",
//                         "StoryMSG=", "FreePlayMSG=", "ReplayMSG=",
//                         "StoryXRot=", "FreePlayXRot=", "ReplayXRot=" and
//                         the whole words "AlwaysShowStory",
//                         "AlwaysShowFreePlay", "AlwaysShowExit": a door
//                         marker (with a door and a story locator).
//   "ControlTexAnim"      "AnimId=" and one of the whole words "Start",
//                         "Stop", "Pause", "UnPause" (the last counts): the
//                         level scene's texture animations of that id.
//   "Explode"             an explosion of radius 1 at the plug the last
//                         "plug" word names, else at the own character; the
//                         word "nonlethal" makes it the harmless kind.
//   "AssignMyGizmo"       "character" (ten characters on), "gizmo" (six on):
//                         the character's own gizmo (none without a gizmo
//                         word); waits while no character is found.
//   "SetDeathSpawnGizmo"  the last "name" (five characters on): the gizmo
//                         shown where the own character dies (none without).
//   "SnapGizmoToCharacterPOI" "GizmoName=", "character=", "POIIndex=" (1 to
//                         49): the gizmo takes the place and turn of that
//                         point of the character (its own matrix where its
//                         model lacks the point).
//   "SplitCoOpActivate", "SplitCoOpDeActivate": the split view of two
//                         player views, or back to one view.
//   "ChangeScript"        "character=" (the own character to start with),
//                         "script=": the target starts that script afresh.
//   "OverrideAnimation"   "from=All" (every animation), "from_action=",
//                         "from=", "to_action=", "to=" (animations by name;
//                         the action forms only when the model has them),
//                         "character=rideobject", "character=" (the target;
//                         the own character to start with): the target's
//                         override pair; a line without "to" clears it.
//   "SpawnUnder"          "creature=" (the character moved), "player=player1"
//                         or "player=player2": the character stands at the
//                         player's position lowered by its height offset.
// All but "AssignMyGizmo" act on their first call and finish.
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

// The explosion kinds "Explode" sets off: bit 5 tells the blast's damage
// apart.
constexpr uint32_t kDoorLevelExplosion = 39;
constexpr uint32_t kDoorLevelExplosionNonLethal = 7;
constexpr float kDoorLevelExplosionRadius = 1.0f;
// The points of interest a gizmo can be snapped to.
constexpr int32_t kDoorLevelFirstPoint = 1;
constexpr int32_t kDoorLevelLastPoint = 49;
// The game camera's view modes of the two split actions.
constexpr int32_t kDoorLevelSplitOn = 2;
constexpr int32_t kDoorLevelSplitOff = 3;

int32_t AIAction_GoThroughDoor(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_CreateDoorMarker(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_ControlTexAnim(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_Explode(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                         int32_t count, int32_t firstCall, float dt);
int32_t AIAction_AssignMyGizmo(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SetDeathSpawnGizmo(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                    char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SnapGizmoToCharacterPOI(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                         char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SplitCoOpActivate(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                   char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SplitCoOpDeActivate(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                     char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_ChangeScript(AISys* sys, AIScriptInst* instance, AICreature* creature,
                              char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_OverrideAnimation(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                   char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SpawnUnder(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                            int32_t count, int32_t firstCall, float dt);

struct DoorLevelActionRow {
    const char* name;
    AIActionFn fn;
};
inline constexpr DoorLevelActionRow kDoorLevelActionRows[] = {
    {"GoThroughDoor", AIAction_GoThroughDoor},
    {"CreateDoorMarker", AIAction_CreateDoorMarker},
    {"ControlTexAnim", AIAction_ControlTexAnim},
    {"Explode", AIAction_Explode},
    {"AssignMyGizmo", AIAction_AssignMyGizmo},
    {"SetDeathSpawnGizmo", AIAction_SetDeathSpawnGizmo},
    {"SnapGizmoToCharacterPOI", AIAction_SnapGizmoToCharacterPOI},
    {"SplitCoOpActivate", AIAction_SplitCoOpActivate},
    {"SplitCoOpDeActivate", AIAction_SplitCoOpDeActivate},
    {"ChangeScript", AIAction_ChangeScript},
    {"SpawnUnder", AIAction_SpawnUnder},
    {"OverrideAnimation", AIAction_OverrideAnimation},
};

constexpr int32_t DoorLevelActions_Index(const char* name) {
    for (int32_t i = 0; i < int32_t(sizeof kDoorLevelActionRows / sizeof kDoorLevelActionRows[0]);
         ++i)
        if (AIActionArgs_SameName(kDoorLevelActionRows[i].name, name))
            return i;
    return -1;
}
