// What the game's level flow asks of the particles, effects and lighting
// before their per-level parts exist: the per-frame steps (dynamic lights,
// decals, effects, light effects, effect placements) and the level record's fade colour. The bodies
// note their calls in the seam log (davade/qocore/qoseams.h); null arguments are accepted.
#pragma once

#include <cstdint>

class CharInst;
struct WorldInfo;

// The effects switch: while on, the decal and effects managers run (1 at
// start).
extern uint8_t Effects_On;

// The effects system's one-time start-up: the first call loads the VFX
// library (Vfx_LoadData), later calls do nothing.
void Effects_InitOnce();

void DynamicLights_Step();
void Decals_Update(CharInst* const* characters);
void Effects_Update(CharInst* const* characters);
void LightEffects_Update(WorldInfo* world);
// The level's placed VFX against the camera point (VfxPlacement.cpp).
void EffectPlacements_Update();
void FadeColour_Step(WorldInfo* world);

// The level bloom record: an enabled byte first, then the bloom values
// (values[1] the blended strength).
struct BloomRecord {
    uint8_t enabled;
    float values[3];
};

void EffectSeamsResetForTests();
