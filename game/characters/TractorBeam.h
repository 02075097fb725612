// The tractor beam: in a vehicle level a player-controlled vehicle with the
// "CHEAT_TRACTORBEAM" extra on (or a power-up running) pulls the airborne
// creatures of the dark side within 10 collision radii toward itself,
// spinning them ("Disorientate"), and hits those that touch it.
// Main thread only.
#pragma once

#include <cstdint>

struct GameObject;

// The beam's reach in collision radii and its particles per second.
constexpr float kTractorBeamReach = 10.0f;
constexpr float kTractorBeamParticleRate = 90.0f;
// The strongest pull (at the vehicle), easing to 0 at the reach.
constexpr float kTractorBeamPull = 25.0f;
// The beam's particle type (-1 none); set with the level's effects.
extern int32_t TractorBeam_ParticleType;

// One frame of the beam for the character: nothing unless the level is a
// vehicle level, the character is player-controlled, the extra is on or
// its powerUpTime is above 0, and its type is a vehicle. Then every active
// character of a type with kind flag 0x4 that is not immune (controlFlags2
// 0x200), may die (no kCharStatusCannotDie), has no player slot and is off
// the ground, in array order: one touching the vehicle (centres nearer than
// the two collision radii) takes a hit (Char_TakeHit, damage -1) and the
// pad rumbles (0.5, and 0.1 on its low motor); one within reach R draws the
// beam's particles from the vehicle toward it, its velocity eases toward
// the vehicle's velocity less the offset at 25 x (1 + sin(0xC000 +
// (1 - d^2 / R^2) x 0x4000)) and it is disoriented away from (1e9, 1e9,
// 1e9) with range R. Last the beam's loop "env_tractorbeam_lp" plays at
// player 1's character. Nothing for null.
void TractorBeam_Update(GameObject* character);

void TractorBeamResetForTests();
