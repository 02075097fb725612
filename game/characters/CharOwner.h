// The owner group of a character: a stable value per owner that effects
// (blasts) store to know whose they are and spare.
#pragma once

#include <cstdint>

struct GameObject;

// A player's character: its player number (0 and up); any other character:
// 0x100 + its team. -1 for no character.
int32_t Char_GetOwnerGroup(const GameObject* ch);
