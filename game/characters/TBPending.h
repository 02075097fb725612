// Guard starts the blocking code calls before their own module exists: the
// least forms, to be replaced by the real ones.
#pragma once

#include <cstdint>

struct GameObject;

// Enters "Block" with the first of the character's block anims its model
// has and clears blockSettled; 0 (nothing changed) when it has none.
int32_t Char_StartBlock(GameObject* character);
// Enters "Hold" for 0.3 s with the first usable block anim, without
// resetting the action block; leaves the state when there is none.
void Char_StartHold(GameObject* character);
