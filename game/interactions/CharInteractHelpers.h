// Helpers that character code of many subsystems calls when characters meet
// each other or the level: the invulnerability test, losing hearts and the
// reach of a character. Main thread only.
#pragma once

#include <cstdint>

struct GameObject;

// The party ability that makes every character invulnerable.
constexpr uint32_t kCharInvulnerableAbility = 0x100;

// 1 when the party has the invulnerability ability, or the character's
// protection time is positive; 0 otherwise and for null.
int32_t Char_IsInvulnerable(const GameObject* character);
// The character loses up to count hearts, one at a time while it has hearts
// left; nothing for a count below 1 or null.
void Char_LoseHearts(GameObject* character, int32_t count);
// The character's radius + 1.5.
float Char_ReachRadius(const GameObject* character);
