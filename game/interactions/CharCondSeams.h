// What the game's character conditions ask of the interactions: the
// tracked-pair table and the bus-stop party counter. Not built yet: the
// table holds no pairs and the counter is 0 (each call is noted in the seam
// log).
#pragma once

#include <cstdint>

struct GameObject;

// The character's entry in the tracked-pair table: -1 when it has none,
// else 1 when the entry is flagged and 0 when not.
int32_t TrackedPairs_Entry(const GameObject* character);
// The bus-stop party count of the character.
int32_t BusStop_PartyCounter(const GameObject* character);
