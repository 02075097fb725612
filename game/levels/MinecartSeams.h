// The minecart ride of rail riders, before the rails exist: it never takes
// the character (0). Each call notes itself in the seam log.
#pragma once

#include <cstdint>

struct GameObject;

// 1 when the ride moved the character this frame, else 0.
int32_t Minecart_Update(GameObject* ch);
