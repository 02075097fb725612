// Whip functions the aiming calls whose real forms are being built beside it
// (the whip's start and strike, and the whip use's "ready" test), with the
// least bodies that let the aiming run; each notes its call in the seam log.
#pragma once

#include <cstdint>

struct GameObject;

// Starts the whip state "Whip" in the mode with the anim (-1: not chosen).
void Whip_Start(GameObject* character, int32_t mode, int32_t anim);
// Begins the strike of the chosen mode at the target character (or none).
void Whip_BeginStrike(GameObject* character, GameObject* target);
// Whether the character may start a whip action now: it stands on
// something and its state lets an action start.
bool Whip_IsReady(const GameObject* character);
// The game-wide ability switch: non-zero while abilities are enforced.
extern int32_t GameWideAbilitySwitch;
