#include "dovidaz/ai/CritterSeams.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/NavKeeper.h"

AICritterSeamRecord AICritterSeams_Record;

void AICreature_ScriptStep(AISys*, AIBody*, AICreature*, void*, float) {
    QoSeamCall("AICreature_ScriptStep");
    AICritterSeams_Record.scriptSteps++;
}

void AICreature_RunScript(AISys*, AIBody*, AICreature*, AICreature* runner, float, int32_t) {
    QoSeamCall("AICreature_RunScript");
    AICritterSeams_Record.scriptRuns++;
    AICritterSeams_Record.lastRunner = runner;
}

AIScriptState* AIScript_FindState(AIScript*, const char* name) {
    QoSeamCall("AIScript_FindState");
    AICritterSeams_Record.stateFinds++;
    AICritterSeams_Record.lastFindName = name;
    return AICritterSeams_Record.foundState;
}

void AIScriptInst_SetCurrentState(AIScriptInst* instance, AIScriptState* state) {
    QoSeamCall("AIScriptInst_SetCurrentState");
    AICritterSeams_Record.stateSets++;
    AICritterSeams_Record.lastStateSet = state;
    if (instance)
        instance->state = state;
}

void AICreature_UpdateMovement(AISys* sys, AICreature* creature, AIBody* body, void* argument) {
    if (!sys || !sys->manager || !creature)
        return;
    // Movement modes 1 to 4 choose a behaviour; mode 7 follows the goal
    // without one.
    static constexpr int32_t kCritterSeamsKinds[8] = {-1,
                                                      kAIBehaviourPathToTarget,
                                                      kAIBehaviourRetreat,
                                                      kAIBehaviourCircleTarget,
                                                      kAIBehaviourWander,
                                                      -1,
                                                      -1,
                                                      0};
    const int32_t kind = kCritterSeamsKinds[creature->moveFlags & kAIMoveModeMask];
    if (kind < 0)
        return;
    sys->manager->SetBehaviour(creature, kind);
    AICreature_GraphStep(sys, creature, body, argument);
}

void AICritterSeamsResetForTests() { AICritterSeams_Record = AICritterSeamRecord{}; }
