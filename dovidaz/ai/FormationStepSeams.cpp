/*
 * Stands in for the leader's step by logging each call.
 */
#include "dovidaz/ai/FormationStepSeams.h"

#include "davade/qocore/qoseams.h"

void AIFormation_GoToStep(AIFormation*) { QoSeamCall("AIFormation_GoToStep"); }
