// The creature's script step and the path-mode movement a creature's update
// calls before they exist: recorders that note each call in the seam log
// (davade/qocore/qoseams.h) and in AICritterSeams_Record. The movement
// dispatch that calls the path-mode steps lives in PathWalk.cpp.
#pragma once

#include <cstdint>

struct AIBody;
struct AICreature;
struct AISys;

// The creature's script step. Recorded, and nothing more until the AI
// frame pass gives it its work: a creature without a leader is its own
// leader, and AICreature_Update already runs the leader's script for it
// (AICreature_RunScript), so running a script here would run it twice in
// one update.
void AICreature_ScriptStep(AISys* sys, AIBody* body, AICreature* creature, void* argument,
                           float dt);
// The path-mode circling step (mode 3). Recorded (pathSteps[3]).
void AICreature_PathCircleStep(AISys* sys, AICreature* creature, AIBody* body, void* argument);
// The creature's movement dispatch, every update. The host's dispatch hook
// may take the creature over. On the convex graph (a system with a
// manager): modes 1 to 4 give the creature behaviour kinds 2, 6, 5 and 4,
// mode 7 leaves it none (it follows its goal), and the graph-mode step runs
// for those five modes; other modes, or no manager: nothing. In path mode a
// creature without path or connection steers without one; otherwise the
// mode's step runs (1 AICreature_PlanStep, 2 AICreature_SteerAway, 3
// circle, 4 wander, 6 AICreature_PlanStepKeepGoal, 7 go straight at the
// goal) and the mode bits are cleared.
void AICreature_UpdateMovement(AISys* sys, AICreature* creature, AIBody* body, void* argument);

struct AICritterSeamRecord {
    int32_t scriptSteps = 0;
    int32_t pathSteps[8] = {};  // path-mode steps by movement mode
    AICreature* lastPathStep = nullptr;
};
extern AICritterSeamRecord AICritterSeams_Record;

void AICritterSeamsResetForTests();
