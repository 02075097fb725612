// The cutscene and creature resets the level start runs before those
// systems exist: the level's cutscenes, the critter pit and the pending
// cutscene's start. Each call notes itself in the seam log
// (davade/qocore/qoseams.h); null worlds are accepted.
#pragma once

struct WorldInfo;

void Cutscenes_ResetLevel(WorldInfo* world);
void CritterPit_Reset(WorldInfo* world);
// Plays the cutscene waiting to be played, when there is one.
void Cutscene_PlayPending();
