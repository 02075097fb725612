/*
 * Notes the level start's cutscene and critter pit calls in the seam log; the world arguments are
 * ignored and no state changes.
 */
#include "game/cutscenes/CutsceneStartSeams.h"

#include "davade/qocore/qoseams.h"

void Cutscenes_ResetLevel(WorldInfo*) { QoSeamCall("Cutscenes_ResetLevel"); }
void CritterPit_Reset(WorldInfo*) { QoSeamCall("CritterPit_Reset"); }
void Cutscene_PlayPending() { QoSeamCall("Cutscene_PlayPending"); }
