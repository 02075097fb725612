// Freezing: a freezing shot turns a character into a block of ice ("Frozen")
// for kFreezeTime seconds; a second shot once kFreezeShatterDelay has passed
// shatters it (a kill, or a plain hit for a protected character or one
// immune by hit mask) and leaves coins. A frozen character thaws by itself,
// kFreezeStruggleSpeed times faster while its player holds the struggle
// button, and leaves an ice shell (IceShells.h). The time left is
// ctx.ctxCountdown. Main thread only.
#pragma once

#include <cstdint>

struct GameObject;

constexpr float kFreezeTime = 10.0f;
// A shot shatters only once this long has passed since the freeze.
constexpr float kFreezeShatterDelay = 0.75f;
constexpr float kFreezeStruggleSpeed = 20.0f;
// The party's second ability word: its players cannot be frozen.
constexpr uint32_t kFreezePartyImmune = 0x8;
// GameObject::freezeImmune.
constexpr uint8_t kFreezeImmune = 0x1;
// The engine sound of a freezing or shattering shot.
constexpr const char* kFreezeHitSound = "FreezeGun_Hit";
// Frost particles per frame time while frozen, and the burst of the thaw.
constexpr int32_t kFreezeFrostRate = 57;
constexpr int32_t kFreezeThawBurst = 67;

// The level's frost and thaw particle types and the freeze and struggle
// hints (-1 none each); set with the level's effects.
struct FreezeSettings {
    int32_t frostParticles = -1;
    int32_t thawParticles = -1;
    int32_t freezeHint = -1;
    int32_t struggleHint = -1;
};
extern FreezeSettings Freeze_Settings;

// A freezing shot hits the character. 0 (nothing happens) when the game has
// no "Frozen" state; otherwise the character stops (vel 0) and 0 comes back
// when it is immune: its freezeImmune byte, its type's "cannot_be_frozen",
// a vehicle outside hub levels, a protected character
// (Character_IsProtected), a player-controlled one whose party has
// kFreezePartyImmune, or one that cannot die (kCharStatusCannotDie).
// A character not yet frozen ("Frozen" or frozenFlag) leaves any take-over,
// enters "Frozen" for kFreezeTime with the kCharControl2Frozen marker and
// kFreezeHitSound plays. A frozen one with less than kFreezeTime -
// kFreezeShatterDelay left is hit (Char_TakeHit, 1 point) when protectTime
// is above 0 or it is immune by hit mask, else shattered (thrown apart and
// killed outright, kFreezeHitSound again); then coins are thrown out at its
// centre: 50, 60 or 70 (80 for the top random value) for a character
// without a player slot, none for a player. Every shot that gets this far
// shows the freeze hint and returns 1. unused has no effect; the attacker
// may be null.
int32_t Freeze_Hit(GameObject* character, int32_t unused, GameObject* attacker);

// One frame of a frozen character (in "Frozen" or with frozenFlag; nothing
// otherwise or for null): the time left runs down by dt
// (kFreezeStruggleSpeed x dt, and the struggle hint, while the struggle
// button kPadInputFourth is held), frost rises at its centre, and below 0 a
// character frozen by a shot (in "Frozen" or marked) thaws: it leaves
// "Frozen", loses the marker, an ice shell starts at its world matrix in
// the level's pool and the thaw particles burst at its centre.
void Frozen_Update(GameObject* character, float dt);

void FreezeResetForTests();
