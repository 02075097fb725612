// The centre of the players: the mean position of the player-controlled
// characters in the player slots of the character table.
#pragma once

#include "davade/qomath/qotypes.h"

// True, with *centre the mean of their positions, when at least one slot
// below the player count (2 while the second player is active, else 1)
// holds a player-controlled character (charFlags 0x100); false (and *centre
// unchanged) otherwise or for a null centre.
bool Players_GetCentre(QoVec* centre);
