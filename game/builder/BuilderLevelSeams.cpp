/*
 * Notes each release or door call in the seam log and touches none of its arguments.
 */
#include "game/builder/BuilderLevelSeams.h"

#include "davade/qocore/qoseams.h"

void Builder_FreePieces(WorldInfo*) { QoSeamCall("Builder_FreePieces"); }
void BuilderTerrain_Release(WorldInfo*) { QoSeamCall("BuilderTerrain_Release"); }
void Builder_HandleDoor(WorldInfo*, void*, void*) { QoSeamCall("Builder_HandleDoor"); }
