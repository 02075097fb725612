// The arcade manager's duel state as the attack-target search reads it
// before arcade duels exist: whether players are paired for a duel and
// whether a duel runs. Nothing sets them yet but tests.
#pragma once

#include <cstdint>

struct ArcadeDuelState {
    uint8_t pairing;  // the players are paired for a duel
    uint8_t running;  // a duel runs now
};
extern ArcadeDuelState Arcade_Duel;

void ArcadeDuelSeamsResetForTests();
