// Pad vibration on every player before the character interactions drive the
// pads: recorded. The seam log notes "Rumble_AllPlayers"; the calls and the
// last arguments are kept.
#pragma once

#include <cstdint>

// Vibrates the pad of every player-controlled character at the strength (0 to
// 1) for at least `ticks` frames.
void Rumble_AllPlayers(float strength, int32_t ticks);

struct AllPadsRumbleRecord {
    int32_t calls;
    float strength;
    int32_t ticks;
};
extern AllPadsRumbleRecord Rumble_AllPlayersRecord;

void AllPadsRumbleSeamsResetForTests();
