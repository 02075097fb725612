// What the game debris asks of the effects before the debris exists: its
// set-up with the level arena and the level's particle library (noted;
// null: no debris set yet) and the release of its buffer and set. Each call
// notes itself in the seam log (davade/qocore/qoseams.h).
#pragma once

#include <cstdint>

void* InitGameDebris(uintptr_t* cursor, uintptr_t* end, int32_t library);
void GameDebris_ReleaseBuffer();
void GameDebris_Free(void* debris);

void PtlLoadSeamsResetForTests();
