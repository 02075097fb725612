// What the game's top level asks of the player characters before the
// character records and the party exist: the 32 player-character slots.
#pragma once

#include <cstdint>

struct GameObject;

constexpr int32_t kPlayerSlots = 32;

// The character record of each player slot (slot 0 the first player); null
// for a slot without one. Nothing fills them yet.
extern GameObject* PlayerCharacters[kPlayerSlots];

// The record of a player slot; null outside 0 to 31 and for an empty slot.
GameObject* Player_GetCharacter(int32_t player);

void CharacterSeamsResetForTests();
