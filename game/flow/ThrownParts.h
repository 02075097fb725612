// Thrown parts meeting characters, and a character's splash, dust and blast.
// Parts_HitCharacters is the game update of thrown flying parts (run each
// frame by their per-frame callback, Parts_RunGameUpdate): per character it
// decides whether the part is taken, absorbed, deflected or hurts, and
// pushes and leans the character it hit. Parts_Deflect bounces a part off a
// blocking character. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct FlyingPart;

// ---- Timings and strengths ------------------------------------------------------
// A thrown part passes its thrower for its first 0.5 s and every player
// character for its first 0.25 s.
constexpr float kPartThrowerGrace = 0.5f;
constexpr float kPartPlayerGrace = 0.25f;
// A coin may be taken after 0.5 s; other collectables after 0.75 s plus
// 0.05 s per step of their slot number modulo 11 (so parts dropped together
// are taken one after another).
constexpr float kPartCoinDelay = 0.5f;
constexpr float kPartCollectDelay = 0.75f;
constexpr float kPartCollectDelayStep = 0.05f;
constexpr int32_t kPartCollectDelaySteps = 11;
constexpr float kPartHitJudder = 0.2f;
constexpr float kPartDeflectJudder = -0.2f;
constexpr float kPartShieldRumble = 0.5f;
constexpr float kPartDeflectRumble = 0.75f;
// A deflection that is not aimed leaves at a random pitch up to this far
// upward and a yaw up to this far either side of the deflector's facing.
constexpr int32_t kPartDeflectSpread = 5461;
// Splashes: water up to 2/3 of the character's height is shallow.
constexpr float kSplashShallowRumble = 0.1f;
constexpr float kSplashDeepRumble = 0.3f;
constexpr int32_t kSplashRumbleTicks = 2;
constexpr int32_t kSfxSplashShallow = 103;
constexpr int32_t kSfxSplashDeep = 101;
// Dust at body point 50 and above rises at the feet, this far up.
constexpr int32_t kDustBodyPoints = 50;
constexpr float kDustFeetLift = 0.05f;

// ---- Bits read here ---------------------------------------------------------------
// GameObject::collisionBits: thrown parts pass the character by. (The type
// kind bits read here are CharTypes.h's.)
constexpr uint8_t kCharCollisionPartsPass = 0x20;

// ---- Settings the game fills ----------------------------------------------------
// The two special hit handlers of parts with flag byte C bits 0x20 and 0x04
// (null: such a part does nothing to the character).
using PartHitHook = void (*)(FlyingPart* part, GameObject* character);
extern PartHitHook PartHitHook_Special;
extern PartHitHook PartHitHook_Second;
// The default shallow and deep splash effects and the dust effect (-1
// none, the start values).
extern int32_t CharSplash_ShallowEffect;
extern int32_t CharSplash_DeepEffect;
extern int32_t CharDust_Effect;

// ---- The operations ---------------------------------------------------------------
// Tests a live part against every character of the level (GameObjects):
// see the .cpp for the steps. The part may die (collected, spent or
// deflected); the walk stops then. testHeight: the boxes must overlap in y
// too. A null or dead part does nothing.
void Parts_HitCharacters(FlyingPart* part, int32_t testHeight);
// Re-launches a part off the character: the old part dies (kPartKillReplaced)
// and a new one from the default descriptor takes its place (the old one's
// matrix, size, gravity, bounce, model and behaviour, and its game fields),
// thrown by the character, with Parts_HitCharacters as its game update. With aimAtThrower and an
// active non-player thrower it flies the aimed throw at aimSpeed to the thrower; otherwise (0, 0,
// 2) x speed turned by a random pitch and yaw about the character's facing. A character in its
// catch state catches the new part; the character's pad rumbles, the main camera judders and a
// reaction (-1 none) plays.
void Parts_Deflect(FlyingPart* part, GameObject* character, float aimSpeed, float speed,
                   int32_t aimAtThrower, int32_t reaction);
// The per-frame callback of a part with a game update: runs the update
// (Parts_HitCharacters for a thrown part) with the height test on.
void Parts_RunGameUpdate(FlyingPart* part);
// The character's water splash: shallow or deep by the water over its feet
// (rumble, sound at the character when withSound, one id lower when
// deepFlag is 0, and the effect (-1: the default of its depth) at the water
// surface above it; the point is not read). Nothing for a null character or one
// without water (waterHeight kGameObjectNoGround).
void Char_SplashAt(GameObject* character, const QoVec* point, int32_t deepFlag, int32_t effect,
                   int32_t withSound);
// The character's dust at a body point, and its ripple when it stands in
// water (see the .cpp for the skips).
void Char_DustAt(int32_t bodyPoint, GameObject* character);
// A blast at the character: strength 1.0, radius 0.5, kind 55 and level 2
// for a player character while the party's power-up runs; else 0.6, 0.3,
// kind 23 and level 1.
void Char_AddBlast(GameObject* character);

void ThrownPartsResetForTests();
