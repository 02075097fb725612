/*
 * Notes calls of two creature steps in the seam log and in one shared record, which the reset sets
 * back to zeros and null; neither step reads or changes its creature.
 */
#include "dovidaz/ai/CritterSeams.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AISys.h"

AICritterSeamRecord AICritterSeams_Record;

void AICreature_ScriptStep(AISys*, AIBody*, AICreature*, void*, float) {
    QoSeamCall("AICreature_ScriptStep");
    AICritterSeams_Record.scriptSteps++;
}

void AICreature_PathCircleStep(AISys*, AICreature* creature, AIBody*, void*) {
    QoSeamCall("AICreature_PathCircleStep");
    AICritterSeams_Record.pathSteps[3]++;
    AICritterSeams_Record.lastPathStep = creature;
}

void AICritterSeamsResetForTests() { AICritterSeams_Record = AICritterSeamRecord{}; }
