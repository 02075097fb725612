// Attack turns as the game's character conditions ask about them. Not built
// yet: without turn-taking every creature may attack its opponent at any
// time (each call is noted in the seam log).
#pragma once

struct GameObject;

// Whether the character may attack its opponent now; false when either is
// missing.
bool AIGame_IsMyTurnToAttack(const GameObject* character, const GameObject* opponent);
