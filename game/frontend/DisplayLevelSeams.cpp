/*
 * Neither call touches the world; the log entry is its whole effect.
 */
#include "game/frontend/DisplayLevelSeams.h"

#include "davade/qocore/qoseams.h"

void InteractiveDisplays_LevelStart(WorldInfo*) { QoSeamCall("InteractiveDisplays_LevelStart"); }
void InteractiveDisplays_LevelEnd(WorldInfo*) { QoSeamCall("InteractiveDisplays_LevelEnd"); }
