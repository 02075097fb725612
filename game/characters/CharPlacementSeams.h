// What the character placement code needs of character code that is not
// built yet: switching a character's collisions off for a while.
#pragma once

#include <cstdint>

struct GameObject;

// Switches the character's collisions off for at least `seconds`: its
// collision-off time becomes the larger of its current value and the
// seconds. Nothing for a null character.
void Char_SetCollisionOff(GameObject* character, float seconds);
