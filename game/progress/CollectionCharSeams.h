// The collection's per-character step run when a character gets its type;
// not built yet: it notes its call in the seam log and answers 0 (also for
// a null character).
#pragma once

#include <cstdint>

struct GameObject;

int32_t Collection_SetupCharacter(GameObject* ch);
