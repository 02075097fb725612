// The permanent data the game loads at boot, as far as the start-up uses it:
// the permanent region the game carves its tables from, the joined-player
// boot switch and the load's entry.
#pragma once

#include <cstdint>

// The framework's linear region as the game took it on the first frame: the
// start kept, the working cursor the one-time set-ups advance, and the end.
struct PermRegion {
    uintptr_t start;
    uintptr_t cursor;
    uintptr_t end;
};
extern PermRegion Game_PermRegion;

// A byte, 0 at start: when set, the first player joins at start-up. Nothing
// raises it yet.
extern uint8_t Boot_JoinedPlayer;

// Starts the boot-time load of the permanent data. Not built yet: the call
// is noted in the seam log.
void LoadPerm_Run();

void LoadPermResetForTests();
