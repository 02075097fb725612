#include "dovidaz/ai/CritterSeams.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AISys.h"

AICritterSeamRecord AICritterSeams_Record;

void AICreature_ScriptStep(AISys*, AIBody*, AICreature*, void*, float) {
    QoSeamCall("AICreature_ScriptStep");
    AICritterSeams_Record.scriptSteps++;
}

void AICreature_PathGoStep(AISys*, AICreature* creature, AIBody*, void*) {
    QoSeamCall("AICreature_PathGoStep");
    AICritterSeams_Record.pathSteps[1]++;
    AICritterSeams_Record.lastPathStep = creature;
}

// The move-away step walks with AICreature_MoveAwayOnPath.
void AICreature_PathAwayStep(AISys* sys, AICreature* creature, AIBody* body, void* argument) {
    QoSeamCall("AICreature_PathAwayStep");
    AICritterSeams_Record.pathSteps[2]++;
    AICritterSeams_Record.lastPathStep = creature;
    AICreature_MoveAwayOnPath(sys, creature, body, argument);
}

void AICreature_PathCircleStep(AISys*, AICreature* creature, AIBody*, void*) {
    QoSeamCall("AICreature_PathCircleStep");
    AICritterSeams_Record.pathSteps[3]++;
    AICritterSeams_Record.lastPathStep = creature;
}

void AICreature_PathDirectStep(AISys*, AICreature* creature, AIBody*, void*) {
    QoSeamCall("AICreature_PathDirectStep");
    AICritterSeams_Record.pathSteps[6]++;
    AICritterSeams_Record.lastPathStep = creature;
}

void AICritterSeamsResetForTests() { AICritterSeams_Record = AICritterSeamRecord{}; }
