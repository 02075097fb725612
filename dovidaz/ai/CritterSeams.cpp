#include "dovidaz/ai/CritterSeams.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/ai/AICritter.h"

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

AIScriptState* AIScript_FindState(AIScript*, const char*) {
    QoSeamCall("AIScript_FindState");
    return AICritterSeams_Record.foundState;
}

void AIScriptInst_SetCurrentState(AIScriptInst* instance, AIScriptState* state) {
    QoSeamCall("AIScriptInst_SetCurrentState");
    AICritterSeams_Record.stateSets++;
    AICritterSeams_Record.lastStateSet = state;
    if (instance)
        instance->state = state;
}

void AICreature_UpdateMovement(AISys*, AICreature*, AIBody*, void*) {}

void AICritterSeamsResetForTests() { AICritterSeams_Record = AICritterSeamRecord{}; }
