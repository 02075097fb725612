// The script runtime and path-mode movement a creature's update calls
// before they exist: recorders that note each call in the seam log
// (davade/qocore/qoseams.h) and in AICritterSeams_Record. The movement
// dispatch that calls the path-mode steps lives in PathWalk.cpp.
#pragma once

#include <cstdint>

struct AIBody;
struct AICreature;
struct AIScript;
struct AIScriptInst;
struct AIScriptState;
struct AISys;

// The creature's script step. Recorded.
void AICreature_ScriptStep(AISys* sys, AIBody* body, AICreature* creature, void* argument,
                           float dt);
// Runs the script of `runner` for the creature. Recorded.
void AICreature_RunScript(AISys* sys, AIBody* body, AICreature* creature, AICreature* runner,
                          float dt, int32_t flag);
// The script's state of that name: the record's answer (null at start).
// Recorded.
AIScriptState* AIScript_FindState(AIScript* script, const char* name);
// Makes the state the instance's current state. Recorded.
void AIScriptInst_SetCurrentState(AIScriptInst* instance, AIScriptState* state);
// The path-mode movement steps of the script runtime: go to the goal along
// the route (mode 1), move away (mode 2), circle (mode 3) and the direct
// mode (6). Recorded (pathSteps[mode]); the move-away step then walks with
// AICreature_MoveAwayOnPath.
void AICreature_PathGoStep(AISys* sys, AICreature* creature, AIBody* body, void* argument);
void AICreature_PathAwayStep(AISys* sys, AICreature* creature, AIBody* body, void* argument);
void AICreature_PathCircleStep(AISys* sys, AICreature* creature, AIBody* body, void* argument);
void AICreature_PathDirectStep(AISys* sys, AICreature* creature, AIBody* body, void* argument);
// The creature's movement dispatch, every update. The host's dispatch hook
// may take the creature over. On the convex graph (a system with a
// manager): modes 1 to 4 give the creature behaviour kinds 2, 6, 5 and 4,
// mode 7 leaves it none (it follows its goal), and the graph-mode step runs
// for those five modes; other modes, or no manager: nothing. In path mode a
// creature without path or connection steers without one; otherwise the
// mode's step runs (1 go, 2 move away, 3 circle, 4 wander, 6 direct, 7 go
// straight at the goal) and the mode bits are cleared.
void AICreature_UpdateMovement(AISys* sys, AICreature* creature, AIBody* body, void* argument);

struct AICritterSeamRecord {
    int32_t scriptSteps = 0;
    int32_t scriptRuns = 0;
    AICreature* lastRunner = nullptr;
    AIScriptState* foundState = nullptr;  // the answer of AIScript_FindState
    int32_t stateFinds = 0;
    const char* lastFindName = nullptr;
    int32_t stateSets = 0;
    AIScriptState* lastStateSet = nullptr;
    int32_t pathSteps[8] = {};  // path-mode steps by movement mode
    AICreature* lastPathStep = nullptr;
};
extern AICritterSeamRecord AICritterSeams_Record;

void AICritterSeamsResetForTests();
