#include "game/levels/LevelPtl.h"

void Particles_Load(WorldInfo*) {}
void Particles_Unload(WorldInfo*) {}
void Particles_Free(WorldInfo*) {}
void Particles_SetTypeEnabled(const char*, int32_t) {}
void LevelPtlResetForTests() {}
