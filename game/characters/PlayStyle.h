// The game-wide mode word the character and gizmo code test (0 in normal
// play).
#pragma once

#include <cstdint>

extern int32_t CharGameMode;
