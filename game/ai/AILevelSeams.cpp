/*
 * Ignores the world and only logs the call by name.
 */
#include "game/ai/AILevelSeams.h"

#include "davade/qocore/qoseams.h"

void AITeams_Release(WorldInfo*) { QoSeamCall("AITeams_Release"); }
