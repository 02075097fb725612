// The character counter AI scripts read before the interactions keep it:
// the players' drop-back-in timer (seconds), 0 until then.
#pragma once

extern float CharCounters_DropBackInTimer;

void PlaceCounterSeamsResetForTests();
