/*
 * Holds one global switch byte, zero at start and after a reset.
 */
#include "game/interactions/FightZoneSeams.h"

constinit uint8_t FightZone_NoFighting = 0;

void FightZoneSeamsResetForTests() { FightZone_NoFighting = 0; }
