// The level's emitter animations ("<level>.anm"): loaded for the level
// scene into an animation slot that keeps the level's particle-library slot,
// released with the level, and a log line some frames into the level that
// tells where their emitters stand.
#pragma once

#include <cstdint>

struct QoScene;

// Anm_Load with a log line naming the slot and the records read; the
// slot, -1 when the file is refused.
int32_t LevelEmitterAnims_Load(const char* file, QoScene* scene, int32_t particleSlot);
// The slot's emitters stop and its records and the slot are freed; -1 does
// nothing.
void LevelEmitterAnims_Release(int32_t slot);
// Counted by the level update: at its 90th frame after a load, a line for
// each record with running emitters (how many run, how far the first is
// from its instance, and how far that instance has moved since the 30th).
void LevelEmitterAnims_Report();

void LevelEmitterAnimsResetForTests();
