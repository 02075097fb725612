// The built-in AI script actions whose bodies belong to the AI runtime
// (movement orders, locators, path commands, senses, script parameters), in
// their least forms until that runtime exists: each notes its call in the
// seam log (davade/qocore/qoseams.h) under the action's own name and returns
// 1 (the action is finished). "SetParam" also does its work on the script
// instance.
//
// All have the action function signature of AIActionFn
// (dovidaz/ai/AIScript.h) and sit in the built-in action table
// (ScriptVerbs.cpp).
#pragma once

#include <cstdint>

struct AICreature;
struct AIScriptInst;
struct AISys;

// The action function type (AIActionFn without the pointer), for the
// declarations below.
using AIRuntimeAction = int32_t(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                char** words, int32_t count, int32_t firstCall, float dt);

// Moving away from a character.
AIRuntimeAction AIRuntime_RetreatFromNearestOpponent;
AIRuntimeAction AIRuntime_RetreatFromOpponent;
AIRuntimeAction AIRuntime_MoveAwayFromPlayer;
AIRuntimeAction AIRuntime_MoveAwayFromPlayer2;
AIRuntimeAction AIRuntime_MoveAwayFromOpponent;
// Circling a point, a locator or a character.
AIRuntimeAction AIRuntime_Circle;
AIRuntimeAction AIRuntime_CircleOpponent;
AIRuntimeAction AIRuntime_CirclePlayer;
// Following a character.
AIRuntimeAction AIRuntime_FollowPlayer;
AIRuntimeAction AIRuntime_FollowOpponent;
AIRuntimeAction AIRuntime_FaceLocator;
// The creature's senses.
AIRuntimeAction AIRuntime_SetViewDistance;
AIRuntimeAction AIRuntime_SetMaxViewHeight;
AIRuntimeAction AIRuntime_SetMinViewHeight;
AIRuntimeAction AIRuntime_SetHearDistance;
// Nodes of the creature's AI path.
AIRuntimeAction AIRuntime_GoToNode;
AIRuntimeAction AIRuntime_GoToNodeRandom;
AIRuntimeAction AIRuntime_MoveAwayFromNode;
// Locators and the origin.
AIRuntimeAction AIRuntime_GoToOrigin;
AIRuntimeAction AIRuntime_GoToLocator;
AIRuntimeAction AIRuntime_SetLocator;
AIRuntimeAction AIRuntime_SetRespawnLocator;
AIRuntimeAction AIRuntime_ResetToOrigin;
AIRuntimeAction AIRuntime_FollowPath;
// AI path connections.
AIRuntimeAction AIRuntime_BlockPath;
AIRuntimeAction AIRuntime_PathConnectionObstacle;
AIRuntimeAction AIRuntime_PathConnectionMaxLength;
// A parameter of the instance: the first word names it ("param" and a digit
// 0-3, or a parameter name of the instance's script, ignoring case); the
// second word is "default" (the script's default value), "inc=" or "dec="
// and a value (added or taken away), or the new value. Nothing happens for
// a name that is no parameter or without a second word.
AIRuntimeAction AIRuntime_SetParam;
