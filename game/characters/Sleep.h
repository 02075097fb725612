// Sleep: the black-sleep bolt puts a non-player target character to sleep
// for 30 to 40 seconds. Its AI script gives way to a sleeping script, it
// stops being a target (modeFlags loses its target bits), and it wakes with
// its old script when the time runs out or it is hit. The sleep timer is
// playerImmuneTime. Main thread only.
#pragma once

#include <cstdint>

struct GameObject;

// Sleep lasts kSleepTime + kSleepTimeRandom x r seconds (r = Rand16 / 65535).
constexpr float kSleepTime = 30.0f;
constexpr float kSleepTimeRandom = 10.0f;
// Game sounds of falling asleep and waking.
constexpr int32_t kSleepSoundFallAsleep = 178;
constexpr int32_t kSleepSoundWake = 179;
// The two sleep effects' particles per second.
constexpr float kSleepParticleRates[2] = {30.0f, 60.0f};
// A friendly attacker's bottle heals this many hit points instead.
constexpr int32_t kSleepFriendlyHeal = 2;
// The sleeping scripts: the first when the level's AI has it.
constexpr const char* kSleepScript = "blacksleep";
constexpr const char* kSleepScriptFallback = "GeneralParty";
// The particle types of the two sleep effects (-1 none); set with the
// level's effects.
extern int32_t Sleep_ParticleTypes[2];

// The black-sleep hit of `attacker` on `character`. Nothing when either is
// null or they are the same, for a character that cannot die (status 0x2),
// is protected (protectTime above 0, or kCharStatusImmuneByMask without
// hit-mask bit 0x4000000), is of a vehicle or beast type or one with
// noSleep, has a player slot, or is no target (none of the target bits
// kModeFlagBaddie, kModeFlagNeutral, kModeFlagHittable). A sleeper's saved
// target bits count: it cleared its own bits when it fell asleep, and a
// second bottle must still restart its time. An attacker without
// kModeFlagBaddie puts it to sleep:
// an awake character keeps its AI script and target bits and starts the
// sleeping script; the sleep sound plays and the time starts again. An
// attacker with kModeFlagBaddie heals a character with hit points by 2 instead.
void Sleep_Apply(GameObject* character, GameObject* attacker);
// One frame of a sleeper: the time counts down; when it runs out the wake
// sound plays and the character wakes, otherwise the sleep effects rise at
// its centre.
void Sleep_Update(GameObject* character);
// Wakes the character: the timer is cleared and, when it was put to sleep,
// its target bits come back and its old script restarts at its spawn
// locator. Nothing for null.
void Sleep_Wake(GameObject* character);
// Forgets the character's sleep without waking it (it is leaving the level,
// and its record may be taken by another character). Nothing for null.
void Sleep_Drop(GameObject* character);

void SleepResetForTests();
