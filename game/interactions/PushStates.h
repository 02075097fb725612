// The characters' push states as the state table runs them: the control
// handler of "Push", "PushSpinner" and "PushObstacle", the wall test, the
// facing of the wall and the per-character push update that builds the push
// pressure against a wall and enters and leaves the plain push.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class GizmoObstacle;
struct GameObject;
struct PadInput;

// The character walks straight along its facing: its wanted velocity and
// its velocity (x and z) become (sin facing, cos facing). kCharContextMoved;
// 0 for a null character.
int32_t PushStates_Control(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                           float* rates);

// Whether the character touched a wall this frame that it pushes against:
// a player (or a character with interaction flag 0x200000 or 0x400000) with
// the stick pushed (or in "PushObstacle", "PushObstHelp" or a kind-9
// jump), a wall that is not climbable, whose surface is not marked never to
// be pushed and whose normal is nearly level. The wall counts with
// `anyAngle`, when the wanted direction is more than 110 degrees off the
// wall's normal, or more than 30 while the wall shuffle sidles. Then
// *wallYaw takes the normal's yaw and *surface the contact surface; else
// *surface is -1. *angle is the wanted direction's angle to the normal.
bool PushStates_WallContact(GameObject* character, uint16_t* wallYaw, int32_t* surface,
                            int32_t* angle, int32_t anyAngle);

// Turns the character to face into the wall it touches (any angle off):
// wall yaw + 180 degrees, four degrees either way on a spinner that asks for
// it; nothing in "BuilderPushWall" or for a character that keeps its own
// facing. The facing given, or 0.
int32_t PushStates_FaceWall(GameObject* character);

// The per-character push update of a frame: the push pressure against a
// wall, leaving a push state when it runs out, entering "Push" once it is
// high enough, and the plain push going on only while a push block takes it.
// `needsPushAnim`: the model must have the "push" anim to start.
void PushStates_Update(GameObject* character, int32_t needsPushAnim);

// Takes the character out of a push-family state ("Push", "PushSpinner",
// "PushObstacle", "WallShuffle", "WallJumpWait", "BuilderPushWall"): the
// camera blends back over 0.5 s from "PushObstacle", the state is cleared and
// the push pressure zeroed. Nothing in any other state.
void PushStates_End(GameObject* character);
// The character stops pushing (a death or a fatal hit): PushStates_End.
void Char_StopPushing(GameObject* character);

// Whether the character may move the push obstacle: the push-check hook's
// answer (when one is installed) into *flags (1 may push, 2 may pull as
// well; 0 refuses), then an obstacle whose output 0 is on and that does not
// go back (mode 0) refuses. False for nulls.
bool PushStates_ObstacleUsable(GameObject* character, GizmoObstacle* obstacle, int32_t* flags);
// The game's push check: 1 for an obstacle that is not heavy (its flag
// 0x4), 3 for a heavy one and a strong character (ability 0x800000), else 0.
int32_t PushStates_GamePushCheck(GameObject* character, GizmoObstacle* obstacle);
// The push-check hook (the game's own until replaced; null: every obstacle
// may be pushed).
using PushStatesCheckFn = int32_t (*)(GameObject* character, GizmoObstacle* obstacle);
extern PushStatesCheckFn PushStates_PushCheck;

// A strong player's help record (player slots 0 and 1): the prompt's timer,
// where the ray met the heavy obstacle's surface and its normal, whether it
// hit a body, the obstacle found there and the wall's yaw.
struct PushHelpRecord {
    float timer;
    QoVec contactPoint;
    QoVec contactNormal;
    int32_t hitObject;
    GizmoObstacle* obstacle;
    uint16_t wallYaw;
};
constexpr int32_t kPushHelpPlayers = 2;
extern PushHelpRecord PushStates_Help[kPushHelpPlayers];

// The strong player's help with a heavy push obstacle, each frame: a ray
// from its chest along its facing (0.3) that meets an obstacle surface near
// a heavy push obstacle it may move shows the action-button prompt there for
// 0.4 s (0.3 for the same obstacle again); pressing action on the ground
// while it shows starts "PushObstHelp" (1 s, the "run" anim, facing the
// wall): 1 then. "PushObstHelp" counts its time out; "PushObstacle" and the
// push family clear the prompt. 0 otherwise, and for characters without
// player slot 0 or 1.
int32_t PushStates_UpdateHelp(GameObject* character, PadInput* pad);
// The control handler of "PushObstHelp": while the prompt runs, the wanted
// velocity (x, z) steers at 5 x the way to the contact point.
// kCharContextMoved; 0 for a null character.
int32_t PushStates_HelpControl(GameObject* character, uint16_t stickYaw, PadInput* pad, float speed,
                               float* rates);

// Whether a player-controlled character of the player list is in
// "BuilderPushWall" (one player pushes a build-area wall at a time).
bool BuilderWall_AnyPlayerPushing();

// The build area's boundary walls (game/builder/BuildArea.h): moves wall
// 0, 1 (the side walls) or 2 (the back wall) from the old to the new
// position with its 18 segments. With `cellsChanged` the builder
// re-evaluates the grid line the wall reached and the terrain under the
// cells it crossed is filled (the area grew) or cleared (it shrank). The
// terrain's extent and the bounds record follow the wall, the area's centre
// is the middle of the bounds, the segments are fitted and the builder's
// refresh flag is set. Nothing for a null area or another wall index.
struct BuildArea;
void BuilderWall_Move(BuildArea* area, const QoVec* oldPosition, const QoVec* newPosition,
                      int32_t wall, int32_t cellsChanged);
// Shows the segments that lie inside the three walls, in steps of 16
// pegs: segment i of the side walls while i is below the back wall's depth
// cell / 16, of the back wall and the front row while it lies between the
// side walls' cells. Nothing unless all three walls are there.
void BuilderWall_UpdateSegments(BuildArea* area);
