/*
 * Holds the doom particle type, with -1 standing for none.
 */
#include "game/levels/DragBombSeams.h"

constinit int32_t Level_DoomParticleType = -1;

void LevelDragBombSeamsResetForTests() { Level_DoomParticleType = -1; }
