// The physics properties a script sets on a character.
#pragma once

#include <cstdint>

struct GameObject;

// The physics boundary property: 0 the character keeps to the level's
// physics boundaries, 1 it passes them.
constexpr int32_t kCharPhysicsBoundary = 5;

// Sets the character's physics property to the value; properties other than
// kCharPhysicsBoundary, and a null character, are ignored.
void Char_SetPhysicsProperty(GameObject* character, int32_t property, uint8_t value);
