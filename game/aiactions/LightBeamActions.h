// "TurnLightBeam": the script's character operates a light beam as an AI
// opponent. On its first call it finds a plug ("name": a word holding
// "name" names one, the text one character after the key; "nearest") and
// the nearest visible, active beam ("BeamNearest"), mounts the character on
// the beam and points it along (5, -2, 1). Every later update it steers the
// beam's far end after the player character it follows: wandering while
// that player is not in front of it (less than 0.2 ahead along z), chasing
// otherwise; it locks for 6 s onto another beam its beam strikes and then
// releases for 5 s; it stops following while the chain of beams ends at
// the operator itself (and counts that time: the light-beam hit value); it
// picks the player to follow 8 s after the start and then every 10 s. It
// never finishes: a script leaves it by a state change.
//
// Words: "name", "nearest" (whole), "BeamNearest" (whole), "arcangle",
// "trackspeed" (degrees a second the operator's aim turns), "speed" (the
// value one character after each key). "arcangle" and "speed" set up a
// sweep that is kept but steers nothing.
#pragma once

#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/AIActionArgs.h"

#include <cstdint>

int32_t AIAction_TurnLightBeam(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float dt);

// The chase's tunables: its least speed, its speeding up and slowing down
// (a second), the cap as a multiple of the least speed, and the squared
// distance within which it slows.
constexpr float kBeamChaseMinSpeed = 1.0f;
constexpr float kBeamChaseAccel = 6.0f;
constexpr float kBeamChaseDecel = 1.0f;
constexpr float kBeamChaseCapScale = 1.0f;
constexpr float kBeamChaseNearSq = 1.5f;
// The lock onto a struck beam, the release after it, the retarget times.
constexpr float kBeamLockTime = 6.0f;
constexpr float kBeamReleaseTime = 5.0f;
constexpr float kBeamFirstRetarget = 8.0f;
constexpr float kBeamRetarget = 10.0f;
// The effect ids of the beam-operating state: the first always, the second
// while the beam is clear and while its chain ends at the operator.
constexpr int16_t kBeamEffectIdle = 724;
constexpr int16_t kBeamEffectClear = 20;
constexpr int16_t kBeamEffectSelfHit = 233;

// The seconds the beam of the instance's "TurnLightBeam" line has been
// striking its own operator; 0 while the instance runs any other action.
// (The game conditions read it through AIActions_LightBeamHit.)
float LightBeamActions_SelfHitTime(const AIScriptInst* instance);

// The light-beam hit value the game conditions read ("HitByMyLightBeam"):
// LightBeamActions_SelfHitTime, unless a test set the value one instance
// answers with.
float AIActions_LightBeamHit(const AIScriptInst* instance);
void LightBeamHitSetForTests(const AIScriptInst* instance, float value);
void LightBeamHitResetForTests();
