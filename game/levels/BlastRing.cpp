/*
 * Keeps short-lived area blasts in a fixed ring and steps them until their duration is over.
 * Explosion_Spawn fires the effects, sound and camera shake at once, then hands the radius and
 * duration to Blasts_Add, which fills the record at the ring index. Blasts_Update ages the running
 * records and passes them to Blast_Apply. Age and duration alone tell a running record from a free
 * or finished one, so no slot has to be released.
 */
#include "game/levels/BlastRing.h"

#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Effects/ExplosionTypes.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharOwner.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/hud/DebrisPartsSeams.h"
#include "game/levels/GameCamExtras.h"
#include "game/maths/gamemaths.h"

constinit BlastRecord Blasts_Ring[kBlastRing] = {};
constinit int32_t Blasts_Index = 0;

namespace {

constexpr float kExplosionDuration = 0.5f;
constexpr float kBigExplosionDuration = 0.875f;
constexpr float kBigExplosionScale = 1.75f;
constexpr float kExplosionRumble = 0.5f;
constexpr int32_t kExplosionRumbleTicks = 2;
// A blast's own rumble: 0.1 s at the game's 60 ticks a second.
constexpr int32_t kBlastRumbleTicks = 6;
constexpr float kBlastWeakRumble = 0.1f;
constexpr float kBigJudder = 2.0f;
constexpr int32_t kBigJudderKind = 2;

}  // namespace

void Blasts_Clear() {
    for (BlastRecord& b : Blasts_Ring)
        b = BlastRecord{};
    Blasts_Index = 0;
}

// The slot is taken even if its blast is still running, so the returned pointer holds this blast
// only until the eighth later call overwrites it. A null position places the blast at the origin.
BlastRecord* Blasts_Add(const QoVec* position, float radius, float duration, GameObject* owner,
                        int32_t kind, uint32_t flags, int32_t team) {
    // The index is a global that other code can write, so it is brought back into range before it
    // is used.
    if (Blasts_Index < 0 || Blasts_Index >= kBlastRing)
        Blasts_Index = 0;
    BlastRecord& b = Blasts_Ring[Blasts_Index];
    b = BlastRecord{};
    b.position = position ? *position : QoVec{};
    b.radius = radius;
    b.duration = duration;
    b.owner = owner;
    b.kind = int16_t(kind);
    b.flags = flags;
    b.team = uint8_t(team);
    b.age = 0.0f;
    b.random = uint16_t(Rand16());
    b.ownerGroup = uint32_t(Char_GetOwnerGroup(owner));
    b.hitFlags = Char_HitTypeBits(owner);
    b.work16 = 0;
    b.work8a = 1;
    b.work8b = 255;
    Blasts_Index = Blasts_Index + 1 >= kBlastRing ? 0 : Blasts_Index + 1;
    return &b;
}

BlastRecord* Explosion_Spawn(const QoVec* position, uint32_t flags, float radius) {
    if (!position)
        return nullptr;
    const QoVec p = *position;
    for (int32_t type : Particles_ExplosionTypes)
        Particles_FireEffect(type, &p, 1.0f);
    Parts_SpawnListed(WorldInfo_Current ? WorldInfo_Current->partList : nullptr,
                      Particles_ExplosionTypes[0], &p);
    Rumble_AllPlayers(kExplosionRumble, 0.0f, kExplosionRumbleTicks);
    Sfx_Play(kExplosionSound, &p, 0);
    float duration = kExplosionDuration;
    // A big explosion of radius 2 gets radius 3.5 and lasts 0.875 s instead of 0.5 s. A random
    // draw picks the direction of its judder.
    if (flags & kExplosionBig) {
        radius *= kBigExplosionScale;
        duration = kBigExplosionDuration;
        const float sign = Rand16() < 0x8000 ? -1.0f : 1.0f;
        GameCam_Judder(&GameCam_Main, sign * kBigJudder, kBigJudderKind, &p);
        GameCam_Shake(&GameCam_Main, 2.0f, 1.0f, 1.0f, 0);
        Sfx_Play(kExplosionSound, &p, 0);
    } else {
        GameCam_Shake(&GameCam_Main, 1.0f, 1.0f, 1.0f, 0);
    }
    // Written as a negation so that a radius that is not a number is turned away too.
    if (!(radius > 0.0f))
        return nullptr;
    return Blasts_Add(&p, radius, duration, nullptr, -1, flags | kBlastExplosion, 255);
}

void Blasts_Update(float frameTime) {
    for (BlastRecord& b : Blasts_Ring) {
        // A cleared record has age 0 and duration 0 and a finished one has age equal to duration,
        // so this one test skips both. With duration 0.5 and frames of 0.125 the blast is applied
        // at 0.125, 0.25 and 0.375 and ends on the fourth frame.
        if (!(b.age < b.duration))
            continue;
        b.age += frameTime;
        // The frame the blast reaches its duration it is over: nothing more
        // is applied.
        if (!(b.age < b.duration)) {
            b.age = b.duration;
            continue;
        }
        // Only the pointer goes: ownerGroup and hitFlags stay as Blasts_Add stored them.
        if (b.owner && !(b.owner->charFlags & 0x1))
            b.owner = nullptr;
        Blast_Apply(&b);
    }
}

void Blast_Rumble(const BlastRecord* blast) {
    if (!blast)
        return;
    if (blast->flags & kBlastExplosion) {
        Rumble_AllPlayers(kExplosionRumble, 0.0f, kBlastRumbleTicks);
        GameCam_JudderRandom(&GameCam_Main);
    } else if (blast->owner && blast->owner->playerIndex >= 0) {
        Rumble_PadWeak(Char_RumblePad(blast->owner), kBlastWeakRumble);
    }
}

void BlastRingResetForTests() { Blasts_Clear(); }
