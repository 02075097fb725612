// The script actions that tune how a character moves: its current velocity,
// its run and walk speed overrides, its turning cap, whether it keeps to the
// speed of its route, how far it may stray, its gravity height, its size and
// the spline it follows. 1e9 (kCharNoValue) means "no override" in every
// field they write.
//
// "SetCurrentSpeed": "character=", whole "speed=TIPTOE"/"speed=WALK"/
// "speed=RUN" (the type's speed; RUN also sets runMarker), else a number; the
// velocity becomes (0, 0, speed) turned by the heading.
// "SetRunSpeed": "multiply=", "character=", whole "max=default", "default",
// "clear", then "max=", "min=", "seek=", "player_run_speed", else a number.
// Without "seek=" it finishes at once; with it the override seeks its target
// (LerpFrameScaled) and the action finishes within 0.01 of it, or at once
// when no override is set.
// "SetWalkSpeed": the first word, a number or "default".
// "SetMaxYRotSeek": the last word that is not "clear" caps the turn rate
// (turnRateCap; negative gives 0, none 1e9).
// "UseCurrentSpeed": whole "FALSE", "multiplier" (its value one character
// after the key), whole "snaptospeed".
// "SetMaxMovementRange": whole "Default", "All_Non_Party", "Locator", else a
// number; the range is the AI record's reachDistance, measured from the
// origin (kCharAIFlagReach) or the locator (kCharAIFlagReachLocator).
// "SetDefaultMovementRange": every word sets the game's default range.
// "SetGravityHeight": whole "reset", "min=", "max=", else a number.
// "SetScaleOverride": whole "reset", "min=", "max=", "time" (its value one
// character after the key), else a number; with a time the override grows
// linearly and the action finishes in the update in which the time runs out.
// "SetSpline": "spline=", whole "looping".
// "SelectRandomSpline": "splines=" (a name prefix), "spline=", "unused".
#pragma once

#include "dovidaz/ai/AIScript.h"

#include <cstdint>

int32_t AIAction_SetCurrentSpeed(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                 char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SetRunSpeed(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                             int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SetWalkSpeed(AISys* sys, AIScriptInst* instance, AICreature* creature,
                              char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SetMaxYRotSeek(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_UseCurrentSpeed(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                 char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SetMaxMovementRange(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                     char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SetDefaultMovementRange(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                         char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SetGravityHeight(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SetScaleOverride(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SetSpline(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                           int32_t count, int32_t firstCall, float dt);
int32_t AIAction_SelectRandomSpline(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                    char** words, int32_t count, int32_t firstCall, float dt);
