// What a level's particle library and the game debris ask of the particle
// system before libraries are read: a library load (noted; the next library
// number, from 1), the game debris set-up with its arena and library (noted;
// null: no debris set yet), the release of the debris buffer and set, and
// the release of the two global libraries. Each call notes itself in the
// seam log (davade/qocore/qoseams.h).
#pragma once

#include <cstdint>

struct QoScene;

int32_t Particles_LoadLibrary(const char* file, QoScene* scene);
void* InitGameDebris(uintptr_t* cursor, uintptr_t* end, int32_t library);
void GameDebris_ReleaseBuffer();
void GameDebris_Free(void* debris);
void Particles_FreeGlobalLibraries();

void PtlLoadSeamsResetForTests();
