// The set-up step the spawn runs on a new character after its ground snap,
// before the character set-up code exists; it is given (character, 1, 1, -1,
// the level scene record). Each call notes itself in the seam log
// (davade/qocore/qoseams.h).
#pragma once

#include <cstdint>

struct GameObject;

void Char_SpawnSetupStep(GameObject* character, int32_t a, int32_t b, int32_t c,
                         const void* levelScene);
