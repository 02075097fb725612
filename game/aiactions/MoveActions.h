// The script actions that walk and turn the script's character: forward in a
// heading, to a yaw, towards its opponent or a gizmo, to a gizmo, back to a
// stored position, away from the nearest vehicle, to a named AI locator,
// round a locator, after a character or a player, backwards from its
// opponent; and "ReleaseLocator", which forgets a character's locator.
//
// They do not move the character themselves: every update they write the
// creature's movement goal and its face target, and the character's control
// walks and turns it. Each word is first offered to the game's gait words
// ("RUN", "WALK", "TIPTOE"); a word no key takes is ignored unless an action
// reads it as a number (its goal range).
//
// Degrees become 16-bit angles as the scripts write them: the number
// truncated, its low 16 bits times 182.04445, truncated again.
//
// "MoveForward": "roty=original", "roty=", "plus=", "min_turn", "max_turn",
// "rand_turn_dir", "turn" (the turn values one character after the key).
// The turn (a fixed one, or a random one between the minimum and the
// maximum) is added to the heading, negated half the time with
// "rand_turn_dir".
// "FaceDirection": "roty=original", "roty=", "plus=", "time=".
// "TurnToFaceOpponent": "speed", whole "nearest_opponent", "turret", else the
// time limit (0: 1 s).
// "FaceGizmo": "name=", "my_gizmo", "indefinite".
// "GoToGizmo": "name"/"teleport" (the next word names the gizmo), "waittime",
// "mintime", "maxtime", "goalrange", whole "on_ground", "xz_rangecheck",
// "face_opponent", "ignore_path", "must_reach_destination", "jump", else
// the goal range.
// "StorePos": whole "origin". "GoToStoredPos": "waittime", "mintime",
// "maxtime", "roty=original", "roty=", "plus=", "goalrange=", whole
// "xz_rangecheck", else the goal range.
// "MoveAwayFromNearestVehicle": whole "face", else the goal range.
// "GoToLocator": "name"/"teleport" (the next word names the locator),
// "personal", "indexed", "random", "waittime", "mintime", "maxtime",
// "goalrange=locator_radius", "goalrange", whole "on_ground",
// "xz_rangecheck", "face_opponent", "face_camera", "ignore_path",
// "must_reach_destination", "jump", else the goal range.
// "CircleLocator": "name=", "teleport" (the name after "teleport="),
// "goalrange", whole "reverse", "anticlockwise", "clockwise", else the range.
// "FollowCharacter": "character=", whole "ignore_radius", "can_go_off_path",
// "Opponent", "TakeOverTarget", else the goal range.
// "FollowPlayer": whole "ignore_radius", "can_go_off_path",
// "hold_special_button", "light_up_player", "nearest", "facecamera", else
// the goal range (while it is 0).
// "WalkBackwards": else the range (1 by default).
// "ReleaseLocator": "character=".
// "RaceOpponent": "distance", "catchup_weight" (never finishes).
// "UseGrapple": "name=" (a grapple gizmo), "locator=" (never finishes).
// "ZipDown": "maxheight=", "minheight=", "height=", "fall_chance=".
#pragma once

#include "dovidaz/ai/AIScript.h"

#include <cstdint>

int32_t AIAction_MoveForward(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                             int32_t count, int32_t firstCall, float dt);
int32_t AIAction_FaceDirection(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_TurnToFaceOpponent(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                    char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_FaceGizmo(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                           int32_t count, int32_t firstCall, float dt);
int32_t AIAction_GoToGizmo(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                           int32_t count, int32_t firstCall, float dt);
int32_t AIAction_StorePos(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                          int32_t count, int32_t firstCall, float dt);
int32_t AIAction_GoToStoredPos(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_MoveAwayFromNearestVehicle(AISys* sys, AIScriptInst* instance,
                                            AICreature* creature, char** words, int32_t count,
                                            int32_t firstCall, float dt);
int32_t AIAction_GoToLocator(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                             int32_t count, int32_t firstCall, float dt);
int32_t AIAction_CircleLocator(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_FollowCharacter(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                 char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_FollowPlayer(AISys* sys, AIScriptInst* instance, AICreature* creature,
                              char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_WalkBackwards(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_ReleaseLocator(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                char** words, int32_t count, int32_t firstCall, float dt);

int32_t AIAction_RaceOpponent(AISys* sys, AIScriptInst* instance, AICreature* creature,
                              char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_UseGrapple(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                            int32_t count, int32_t firstCall, float dt);
int32_t AIAction_ZipDown(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                         int32_t count, int32_t firstCall, float dt);

// "RaceOpponent"'s factor on the racer's top speed from the two racers'
// progress along the race path: 1 - weight when it is more than half the
// distance beyond the distance ahead, 1 + weight when as far behind it,
// else 1.
float RaceOpponent_SpeedFactor(float mine, float theirs, float distance, float weight);

// The random turn direction the last "MoveForward" with "rand_turn_dir"
// chose: +1 or -1 (0 before any).
extern int32_t AIActions_LastTurnDirection;

// A number of degrees as a 16-bit angle, as the scripts write them.
int32_t MoveActions_Degrees(float degrees);
