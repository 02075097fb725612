// The built-in movement commands of the AI scripts (follow, circle, move
// away, go to a node, locator or origin, follow the path), the route
// commands, the sense and parameter settings, and the per-frame steps that
// only they need: the AI system's frame update, the creature's route frame,
// circle steering and the locator-set pickers.
//
// Every movement action reads its words on its first call (each word first
// offered to the game's move-mode filter, AIHost_MoveModeWord) and writes the
// creature's movement goal on every call: the goal point, target radius,
// goal range, target's route position (AIPathState::goalProgress), target
// body and the mode in the low three bits of the movement flags (1 go to,
// 2 move away, 3 circle, 4 follow the path, 5 formation slot, 7 straight).
// A missing creature finishes an action at once.
#pragma once

#include "dovidaz/Maths/vuvec.h"

#include <cstdint>

class AIConvexLocator;
class AIConvexLocatorSet;
class ConvexNode;
struct AIBody;
struct AICreature;
struct AIScriptInst;
struct AISys;
struct GameObject;

// The action function type (AIActionFn without the pointer).
using AIMoveOrder = int32_t(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                            int32_t count, int32_t firstCall, float dt);

// Following and circling characters, moving away from them.
AIMoveOrder AIRuntime_FollowOpponent;
AIMoveOrder AIRuntime_FollowPlayer;
AIMoveOrder AIRuntime_Circle;
AIMoveOrder AIRuntime_CirclePlayer;
AIMoveOrder AIRuntime_CircleOpponent;
AIMoveOrder AIRuntime_MoveAwayFromOpponent;
AIMoveOrder AIRuntime_RetreatFromOpponent;
AIMoveOrder AIRuntime_RetreatFromNearestOpponent;
AIMoveOrder AIRuntime_MoveAwayFromPlayer;
AIMoveOrder AIRuntime_MoveAwayFromPlayer2;
// Nodes of the creature's route.
AIMoveOrder AIRuntime_GoToNode;
AIMoveOrder AIRuntime_GoToNodeRandom;
AIMoveOrder AIRuntime_MoveAwayFromNode;
// Locators and the origin.
AIMoveOrder AIRuntime_FaceLocator;
AIMoveOrder AIRuntime_GoToOrigin;
AIMoveOrder AIRuntime_GoToLocator;
AIMoveOrder AIRuntime_SetLocator;
AIMoveOrder AIRuntime_SetRespawnLocator;
AIMoveOrder AIRuntime_ResetToOrigin;
AIMoveOrder AIRuntime_FollowPath;
// Senses and parameters.
AIMoveOrder AIRuntime_SetViewDistance;
AIMoveOrder AIRuntime_SetMaxViewHeight;
AIMoveOrder AIRuntime_SetMinViewHeight;
AIMoveOrder AIRuntime_SetHearDistance;
AIMoveOrder AIRuntime_SetParam;
// The current route's links.
AIMoveOrder AIRuntime_BlockPath;
AIMoveOrder AIRuntime_PathConnectionObstacle;
AIMoveOrder AIRuntime_PathConnectionMaxLength;

// The follow actions' goal: the target's route point (its position outside
// route mode) with the target's radius, route position and body, mode 1, at
// the creature's goal range. No follow flags are taken.
void AICreature_Follow(AISys* sys, AICreature* creature, AIBody* target);

// The creature's origin: the host's origin hook, else its spawn locator's
// position; null without either.
const QoVec* AICreature_Origin(AISys* sys, AICreature* creature);

// Once per frame: the players' bodies (null when absent) become the AI
// system's first and second player.
void AISys_UpdateFrame(AISys* sys, AIBody* player1, AIBody* player2);

// Once per frame per creature: a parked creature refreshes the obstacles of
// its link's nodes and keeps no time off its path; any other follows its
// route (AICreature_FollowRoute; without a route its route point is its
// position) and counts the time it spends off the route network in route
// mode. The parked mark is cleared at the end.
void AICreature_UpdateRouteFrame(AISys* sys, GameObject* character, AICreature* creature,
                                 int32_t steps, float dt);

// The floor below the point: the AI manager's node hit within 100 units
// down, else (with a positive reach) one within reach above the point; null
// without an AI manager or a floor.
ConvexNode* AISys_FindFloor(AISys* sys, const VuVec& point, float reach);

// The steering point of circling (mode 3): around the goal point at the
// larger of the target radius and the goal range, 0.5 along the tangent in
// the circling direction. Without route mode, a steering point with no
// floor of the AI manager under it (probed from 0.5 above, 1 down) turns the
// circling direction round. Marks the creature as circling.
void AICreature_SteerCircle(AISys* sys, AICreature* creature, GameObject* character);

// Locator sets: each entry's claim is the claiming character's index, -1
// free, -2 never claimable. The claimant of an index is asked of `claimant`
// (null: claims are never released).
using AILocatorClaimantFn = AICreature* (*)(int32_t index);
void AILocatorSet_ReleaseClaims(AIConvexLocatorSet* set, AILocatorClaimantFn claimant);

// What a pick considers: free entries (after releasing claims when asked)
// within `range` (0: any distance) of the nearer of two points.
struct AILocatorPick {
    VuVec a;
    VuVec b;
    float range;
    bool release;
    AILocatorClaimantFn claimant;
};
// The chosen locator becomes the instance's locator and its entry is claimed
// with the character's index; null (nothing changed) when no entry fits.
AIConvexLocator* AILocatorSet_PickNearest(AIConvexLocatorSet* set, AIScriptInst* instance,
                                          int32_t index, const AILocatorPick& pick);
AIConvexLocator* AILocatorSet_PickFarthest(AIConvexLocatorSet* set, AIScriptInst* instance,
                                           int32_t index, const AILocatorPick& pick);
AIConvexLocator* AILocatorSet_PickRandom(AIConvexLocatorSet* set, AIScriptInst* instance,
                                         int32_t index, const AILocatorPick& pick);
