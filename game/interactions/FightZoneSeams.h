// The "NoFightingZone" switch of the fight groups: an AI script action turns
// it on and off; while it is on the attack-target searches find no
// character. The fight groups themselves are not built yet.
#pragma once

#include <cstdint>

// Non-zero while fighting is switched off for the level.
extern uint8_t FightZone_NoFighting;

void FightZoneSeamsResetForTests();
