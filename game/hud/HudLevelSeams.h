// What the level start asks of the HUD before its per-level parts exist: the
// hub door web takes the world, and the HUD's three smoothed values. The door
// web notes itself in the seam log (davade/qocore/qoseams.h).
#pragma once

#include <cstdint>

struct WorldInfo;

void DoorWeb_TakeWorld(WorldInfo* world);
// The hub door web records a door use (the door and the character, null
// for the party); it exists in the hub levels whose web is set up (none is
// yet: DoorWeb_Present stays 0 unless a test sets it).
extern int32_t DoorWeb_Present;
void DoorWeb_RecordDoor(void* door, void* character);
// The HUD's three smoothed values; the level start resets them to 0.
extern float Hud_SmoothedValues[3];
void HudLevelSeamsResetForTests();
