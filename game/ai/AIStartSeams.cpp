/*
 * The reset makes one QoSeamCall and touches no script state.
 */
#include "game/ai/AIStartSeams.h"

#include "davade/qocore/qoseams.h"

void AIScripts_ResetLevel() { QoSeamCall("AIScripts_ResetLevel"); }
