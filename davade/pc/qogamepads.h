// The game's pad tables, set up once from the start-up region when the game
// builds its permanent objects.
#pragma once

#include <cstdint>

// Allocates the game's pad tables from the region [*cursor, end), moving the
// cursor past them. The tables are not kept yet: nothing is carved and the
// call is noted in the seam log ("GamePads_Init").
void GamePads_Init(uintptr_t* cursor, uintptr_t end);
