/*
 * Defines one shared timer, zero at start and after reset.
 */
#include "game/interactions/PlaceCounterSeams.h"

float CharCounters_DropBackInTimer = 0.0f;

void PlaceCounterSeamsResetForTests() { CharCounters_DropBackInTimer = 0.0f; }
