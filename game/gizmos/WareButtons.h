// The item controls of a character outside the item state: how the use and
// grab inputs are read, the item prompts shown and the item interactions
// started (phase 0: pick-up, plugs and strikes; phase 1: throws; phase 2:
// switching the held item). Char_ItemControl (WareDeeds.h) runs these.
//
// Game thread only.
#pragma once

#include <cstdint>

struct GameObject;

// Phase work of Char_ItemControl outside the item state (the inputs are read
// first in every phase).
void ItemButtons_Run(GameObject* character, int32_t useInput, int32_t grabInput, int32_t phase);
// Whether the character has an item in hand.
int32_t Char_HasItemInHand(const GameObject* character);
