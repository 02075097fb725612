// The lit blade of a held weapon: how far it is out, and the hum of a
// glowing blade. Main thread only.
#pragma once

#include <cstdint>

struct GameObject;

// Game-anim flag: the blade is put away while the anim shows.
constexpr uint32_t kGameAnimBladeIn = 0x100000;

// With an item held, bladeOut seeks 0 while the anim shown has
// kGameAnimBladeIn, else 1, at 5 a second.
void BladeGlow_Update(GameObject* character);
// While glowLevel is above 0 the hum loop ("Glaivedark" for types of the
// team flag 0x4, else "Glaivelight") plays at the character's centre at the
// glow level; when the glow dies the loop is released.
void BladeHum_Update(GameObject* character);

// The hum loop of a character's slot: the sample index playing (-1 none).
int32_t BladeHum_Sample(const GameObject* character);
void BladeGlowResetForTests();
