// The script actions around goals other systems own: walking to the hub
// guide's current task waypoint, the guide's navigation icon and task
// completion, flying off out of view, sweeping a held light beam, and
// starting a landing (the parachute drop is ParachuteActions.h).
//
// "GoToCurrentTaskWaypoint": gait words, "waittime", "mintime", "maxtime",
// "goalrange" (values one character after the key), whole "on_ground",
// "xz_rangecheck", "face_opponent", "ignore_path", "jump", "walk",
// "backwards", "standnear", else the goal range.
// "ShowNavigationIcon": whole "FALSE", "ATTRACT", "EXPLAIN", "BLINK".
// "CompleteTask": "task=". "FlyOffScreen": "OffScreenTime=" (none: for
// ever). "UseLightBeam": a word holding "left" (never finishes).
// "StartLanding": "character=".
#pragma once

#include "dovidaz/ai/AIScript.h"

#include <cstdint>

int32_t AIAction_GoToCurrentTaskWaypoint(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                         char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_ShowNavigationIcon(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                    char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_CompleteTask(AISys* sys, AIScriptInst* instance, AICreature* creature,
                              char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_FlyOffScreen(AISys* sys, AIScriptInst* instance, AICreature* creature,
                              char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_UseLightBeam(AISys* sys, AIScriptInst* instance, AICreature* creature,
                              char** words, int32_t count, int32_t firstCall, float dt);
int32_t AIAction_StartLanding(AISys* sys, AIScriptInst* instance, AICreature* creature,
                              char** words, int32_t count, int32_t firstCall, float dt);

// The anim-control state of a character flying off.
constexpr int32_t kCharStateFlyOff = 143;
// The sweep's step per call and the angle at which a right sweep turns.
constexpr int32_t kLightBeamSweepStep = 100;
constexpr int32_t kLightBeamSweepTurn = 29999;
