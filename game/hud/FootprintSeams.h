// The HUD footprints a character leaves, before the footprint manager
// exists: each call is noted in the seam log, and the last character and
// size kept.
#pragma once

struct GameObject;

void Footprints_Leave(GameObject* character, float size);
extern GameObject* Footprints_LastCharacter;
extern float Footprints_LastSize;

void FootprintSeamsResetForTests();
