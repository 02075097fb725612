#include "game/ai/AILevelSeams.h"

#include "davade/qocore/qoseams.h"

void AI_LevelStart(WorldInfo*) { QoSeamCall("AI_LevelStart"); }
void AITeams_Release(WorldInfo*) { QoSeamCall("AITeams_Release"); }
