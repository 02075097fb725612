// The script actions that play the character's animations and drive the
// level's obstacle and special gizmos.
//
//   "ContextSetAnimation"  "action=" (an anim by its action name), "anim="
//                      (by name in the character's set), "ncycles=",
//                      "infinite", "character=rideobject" (the character it
//                      rides or controls), "wait_until_finished",
//                      "allow_blend": the character in the state
//                      "AIScriptAnimation" with the anim, for one length, the
//                      cycles' lengths or for good (1e9 s); with the wait it
//                      finishes once the character has left that state or anim.
//   "AIScriptAnimContextReset"  the character's state block afresh, in
//                      "AIScriptAnimation".
//   "AnimTimeRandom"   the character's anim at a random frame.
//   "ResetContext"     "character=", "allPlayers": let go of every gizmo and
//                      the transient action state reset.
//   "AlwaysTriggerObstacle", "CanTriggerObstacle", "StopObstacleLooping"
//                      "name=", whole word "FALSE": the obstacle's stay-open,
//                      stay-shut (cleared by the action, set with "FALSE")
//                      and stop-looping flags.
//   "StopObstacle", "SetObstacleToEnd"  "name=": paused, or snapped to its end.
//   "PlayGizObstacle", "PlayObstacle"  "name=", "my_gizmo", whole words
//                      "backwards", "stayopen", "stayshut", "SNAP", "RESET":
//                      plays (or snaps) forwards or backwards.
//   "PlayGizmoSpecial" "name=", whole words "backwards", "SNAP", "Restart".
//
// The obstacle and special actions do nothing without words. All but a
// waiting "ContextSetAnimation" finish in one update.
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

#define ANIM_OBSTACLE_ACTION(name)                                                    \
    int32_t AIAction_##name(AISys* sys, AIScriptInst* instance, AICreature* creature, \
                            char** words, int32_t count, int32_t firstCall, float dt)
ANIM_OBSTACLE_ACTION(ContextSetAnimation);
ANIM_OBSTACLE_ACTION(AIScriptAnimContextReset);
ANIM_OBSTACLE_ACTION(AnimTimeRandom);
ANIM_OBSTACLE_ACTION(ResetContext);
ANIM_OBSTACLE_ACTION(AlwaysTriggerObstacle);
ANIM_OBSTACLE_ACTION(CanTriggerObstacle);
ANIM_OBSTACLE_ACTION(StopObstacleLooping);
ANIM_OBSTACLE_ACTION(StopObstacle);
ANIM_OBSTACLE_ACTION(PlayGizObstacle);
ANIM_OBSTACLE_ACTION(SetObstacleToEnd);
ANIM_OBSTACLE_ACTION(PlayGizmoSpecial);
#undef ANIM_OBSTACLE_ACTION

// The obstacle's flag bits the actions set (GizmoObstacle::scriptFlags).
constexpr uint8_t kObstacleStayOpen = 0x04;
constexpr uint8_t kObstacleStayShut = 0x08;
constexpr uint8_t kObstacleStopLooping = 0x40;
// The duration of an endless scripted animation, in seconds.
constexpr float kContextAnimForever = 1e9f;

struct AnimObstacleActionRow {
    const char* name;
    AIActionFn fn;
};
inline constexpr AnimObstacleActionRow kAnimObstacleActionRows[] = {
    {"ContextSetAnimation", AIAction_ContextSetAnimation},
    {"AIScriptAnimContextReset", AIAction_AIScriptAnimContextReset},
    {"AnimTimeRandom", AIAction_AnimTimeRandom},
    {"ResetContext", AIAction_ResetContext},
    {"AlwaysTriggerObstacle", AIAction_AlwaysTriggerObstacle},
    {"CanTriggerObstacle", AIAction_CanTriggerObstacle},
    {"StopObstacleLooping", AIAction_StopObstacleLooping},
    {"StopObstacle", AIAction_StopObstacle},
    {"PlayGizObstacle", AIAction_PlayGizObstacle},
    {"PlayObstacle", AIAction_PlayGizObstacle},
    {"SetObstacleToEnd", AIAction_SetObstacleToEnd},
    {"PlayGizmoSpecial", AIAction_PlayGizmoSpecial},
};

constexpr int32_t AnimObstacleActions_Index(const char* name) {
    for (int32_t i = 0;
         i < int32_t(sizeof kAnimObstacleActionRows / sizeof kAnimObstacleActionRows[0]); ++i)
        if (AIActionArgs_SameName(kAnimObstacleActionRows[i].name, name))
            return i;
    return -1;
}
