// The per-character blade and hand effects of the effects update: the lit
// blade of blade-wielding characters, the hand effect of a landed blow, the
// sword trail of punches and special attacks, the weapon trail of combos,
// lunges and item attacks, and the sparks and clash of glowing blades.
// Each step checks its own conditions; the effects update calls every one
// of them for every character that takes part. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// The game's switches of these effects (all on at start).
struct CharBladeFxSwitches {
    int32_t weaponTrail = 1;
    int32_t swordTrail = 1;
    int32_t handEffect = 1;
};
extern CharBladeFxSwitches CharBladeFx_Switches;

// The level's blade collision layer: the blade rays hit shapes whose flags
// lie within it | 0x1F (0 at start).
extern uint32_t CharBladeFx_BladeLayer;

// The ray the blade sparks cast: WorldRayCast from start along *disp with
// the allowed flags; on a hit *disp reaches the hit point. Tests replace it.
extern uint32_t (*CharBladeFx_CastRay)(const QoVec* start, QoVec* disp, uint32_t allowedFlags);

// Particle effects of the hand effect: plain and with area bit 0x40000.
constexpr int32_t kCharFxHandEffect = 147;
constexpr int32_t kCharFxHandEffectHit = 148;
constexpr int32_t kCharFxClashSound = 90;

// The trail locator of an anim of the character's model: the locator its
// game data names when the model has it (below the 50 kept); -1 when the
// anim carries no trail.
int32_t CharBladeFx_TrailLocator(const GameObject* character, int32_t anim);
// The next blade of the character from *cursor on (start at 0): its blade
// index, its two locator indices (either pointer may be null) and *cursor
// past it; -1 when no further pair of the type's four exists on the model.
int32_t CharBladeFx_NextBlade(const GameObject* character, int32_t* cursor, int32_t* a, int32_t* b);

// The lit-blade step of an on-screen, moving non-vehicle whose capability
// mask B has bit 0x8000: every blade it has (blade 0 on locators 0 and 1
// when it has none), with the spark type of its first hand colour.
void CharFx_LitBlade(GameObject* character);
// A player-controlled character's hand effect at its hand-effect locator.
void CharFx_HandEffect(GameObject* character);
// The sword trail of a player's "Punch" or "SpecialMoveAttacker".
void CharFx_SwordTrail(GameObject* character);
// The weapon trail of a player's combo, lunge or item attack.
void CharFx_WeaponTrail(GameObject* character);
// The sparks of an on-screen "magic" character's fully lit blades, and the
// clash of a player's blade with the world (one sound per clash time for
// all characters).
void CharFx_BladeSparks(GameObject* character);

void CharBladeFxResetForTests();
