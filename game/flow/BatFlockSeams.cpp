/*
 * Notes the bat flocks' level start in the seam log, ignoring the world.
 */
#include "game/flow/BatFlockSeams.h"

#include "davade/qocore/qoseams.h"

void ScreamBats_LevelStart(WorldInfo*) { QoSeamCall("ScreamBats_LevelStart"); }
