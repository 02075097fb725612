// Questions about the state a character is in that the character control
// asks of the interactions.
#pragma once

struct GameObject;

// 1 in "LandCombatRoll" or in the second phase of a detonator pick-up
// ("PickUpDetonator" past its first stage), else 0 (also for null).
int Char_InCombatRollOrDetonatorPickup(const GameObject* character);
