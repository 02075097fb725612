/*
 * Each call ignores its world, so a null one is accepted, and logs its own name.
 */
#include "game/cutscenes/CutsceneLevelSeams.h"

#include "davade/qocore/qoseams.h"

void CritterPit_LevelStart(WorldInfo*) { QoSeamCall("CritterPit_LevelStart"); }
void CritterPit_Release(WorldInfo*) { QoSeamCall("CritterPit_Release"); }
void MiniCutscenes_Free(WorldInfo*) { QoSeamCall("MiniCutscenes_Free"); }
void Cutscenes_Free(WorldInfo*) { QoSeamCall("Cutscenes_Free"); }
