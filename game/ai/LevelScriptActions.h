// The level-script actions of the first rows of the flow action table
// (game/ai/FlowActions.h): showing specials and gizmos, activating gizmos and
// characters, flow boxes, effect switches, remote-control targets, AI
// messages and states, level completion and changes, doors, obstacles,
// specials' and magic objects' animations, cutscenes, blow-ups and turrets,
// the conveyor belts, camera zones and the grabber.
//
// Each takes the flow graph, the box, the argument words and their count,
// reads its words again on every run (game/ai/LevelScriptArgs.h), looks its
// objects up by name in the current level and does nothing when a required
// word is missing, a name finds nothing or a value is out of range.
#pragma once

#include <cstdint>

struct GIZFLOW;
struct FLOWBOX;

#define LEVELSCRIPT_ACTION(name) \
    void LevelScript_##name(GIZFLOW* graph, FLOWBOX* box, char** args, int32_t count)

LEVELSCRIPT_ACTION(SetVisibility);
LEVELSCRIPT_ACTION(SetGizmoVisibility);
LEVELSCRIPT_ACTION(SetPickupVisibility);
LEVELSCRIPT_ACTION(ActivateGizmo);
LEVELSCRIPT_ACTION(ActivateChar);
LEVELSCRIPT_ACTION(TurnOnFlowBox);
LEVELSCRIPT_ACTION(ActivateEffect);
LEVELSCRIPT_ACTION(ActivatePartEffect);
LEVELSCRIPT_ACTION(ChangeTechnoTarget);
LEVELSCRIPT_ACTION(SetAIMessage);
LEVELSCRIPT_ACTION(SetAIState);
LEVELSCRIPT_ACTION(CompleteLevel);
LEVELSCRIPT_ACTION(GoToNewLevel);
LEVELSCRIPT_ACTION(GoThroughDoor);
LEVELSCRIPT_ACTION(PlayObstacle);
LEVELSCRIPT_ACTION(SetObstacleSpeed);
LEVELSCRIPT_ACTION(StopObstacle);
LEVELSCRIPT_ACTION(ResetObstacle);
LEVELSCRIPT_ACTION(PlaySpecial);
LEVELSCRIPT_ACTION(PlayForce);
LEVELSCRIPT_ACTION(ChangeObstTriggerType);
LEVELSCRIPT_ACTION(PlayCutscene);
LEVELSCRIPT_ACTION(StopCutscene);
LEVELSCRIPT_ACTION(HitBlowup);
LEVELSCRIPT_ACTION(ActivateBelt);
LEVELSCRIPT_ACTION(EnableSock);
LEVELSCRIPT_ACTION(ActivateGrabber);

// "SetObstacleSpeed" keeps speeds at most this.
constexpr float kLevelScriptObstacleSpeedMax = 10.0f;
// "SetAIState" and "CompleteLevel" keep at most this many types / levels.
constexpr int32_t kLevelScriptListMax = 16;
// "ChangeTechnoTarget" keeps this many characters of a target name.
constexpr int32_t kLevelScriptTargetNameKept = 16;
