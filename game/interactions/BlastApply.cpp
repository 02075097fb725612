/*
 * Applies one step of a blast: its age gives the current reach, the ring is emitted there, and the
 * game objects inside are pushed and damaged. A call damages at most one character and turns to
 * the blow-ups only if it found none. The blast remembers whom it has struck in a bit mask, so
 * later calls pass on to other characters. Its flags switch the stages on and off and decide who
 * is spared.
 */
#include "game/interactions/BlastApply.h"

#include "davade/qomath/qoangle.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "game/characters/CharHelpers.h"
#include "game/characters/CharHits.h"
#include "game/characters/DeedSeams.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneHoldSeams.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/interactions/CombatSeams.h"
#include "game/interactions/Rumble.h"
#include "game/levels/BlastRing.h"
#include "game/maths/gamegeom.h"
#include "game/maths/gamemaths.h"
#include "game/progress/ArcadeManager.h"

#include <cmath>

namespace {

// Used with the frame time for each of the five ring points separately.
constexpr float kBlastApplyRingRate = 40.0f;
constexpr float kBlastApplyAttackerRumble = 0.5f;
constexpr float kBlastApplyPush = 2.0f;
constexpr uint32_t kBlastApplyHitFlag = 0x200;
constexpr uint32_t kBlastApplyArcadeHitFlag = 0x4000;
constexpr uint32_t kBlastApplyNoDamageHitFlags = 0xC0000;

// One bit for each object index: index 37 is bit 5 of word 1. An index outside 0 to 63 has no bit
// and reads as not struck.
bool BlastApplyInMask(const BlastRecord* b, const GameObject* c) {
    const int32_t i = c->index;
    if (i < 0 || i >= 64)
        return false;
    return (b->work[i >> 5] >> (i & 31)) & 1;
}

void BlastApplyAddToMask(BlastRecord* b, const GameObject* c) {
    const int32_t i = c->index;
    if (i >= 0 && i < 64)
        b->work[i >> 5] |= 1u << (i & 31);
}

bool BlastApplyHasSlot(const GameObject* c) { return c->playerIndex >= 0; }
bool BlastApplySide(const GameObject* c) { return (c->modeFlags & kModeFlagBaddie) != 0; }

void BlastApplyRing(const BlastRecord* b, float reach, float f) {
    if (b->kind == -1)
        return;
    for (int32_t k = 0; k < 5; ++k) {
        // Angles are 16 bits to a full turn, and 0x3333 is a fifth of that, so the five points are
        // evenly spaced. The cast wraps sums past a full turn, and the blast's random value turns
        // the whole ring.
        const int a = int(uint16_t(b->random + k * 0x3333));
        const QoVec p = {b->position.x + QoSinAng(a) * reach, b->position.y + 0.1f * f,
                         b->position.z + QoCosAng(a) * reach};
        const int32_t count = RandomEventCount(kBlastApplyRingRate, GameFrameTime);
        if (count > 0)
            Particles_EmitRotated(b->kind, reinterpret_cast<const VuVec*>(&p), count, 0.0f, 0, 0,
                                  nullptr);
    }
}

bool BlastApplyEligible(const BlastRecord* b, const GameObject* c) {
    if (!GameObject_IsActive(c) || c->deadKind != 0)
        return false;
    if ((b->flags & kBlastSparesPlayerSlots) && BlastApplyHasSlot(c))
        return false;
    // A blast that knocks back lets its owner and characters already struck through, since they
    // are still to be pushed; Blast_Apply tests both again before any damage.
    return (b->flags & kBlastKnocksBack) || (!BlastApplyInMask(b, c) && c != b->owner);
}

bool BlastApplyReached(const BlastRecord* b, const GameObject* c, float reach, const QoVec& boxMin,
                       const QoVec& boxMax) {
    const QoVec& lo = c->boxMin;
    const QoVec& hi = c->boxMax;
    if (hi.x < boxMin.x || lo.x > boxMax.x || hi.y < boxMin.y || lo.y > boxMax.y ||
        hi.z < boxMin.z || lo.z > boxMax.z)
        return false;
    // The box test above cheaply rejects most objects. The blast is a sphere, so the reach serves
    // as both radius and half height.
    return EllipsoidsOverlap(&c->centre, c->radius, c->halfHeight, &b->position, reach, reach) != 0;
}

// The spare rules of an owned blast (outside arcade rounds): 1 spares.
bool BlastApplySpared(const BlastRecord* b, const GameObject* target) {
    const GameObject* owner = b->owner;
    if (!owner)
        return false;
    const ArcadeManager* arcade = g_arcadeManager.Get();
    // In an arcade round a blast with either flag spares nobody.
    if (arcade && arcade->GetMode() >= 0 && (b->flags & (kBlastParticleRing | kBlastArcadeExempt)))
        return false;
    const bool sameSide = BlastApplySide(owner) == BlastApplySide(target);
    // A target without a player slot is spared only by an owner who also has none and is on the
    // same side.
    if (!BlastApplyHasSlot(target))
        return !BlastApplyHasSlot(owner) && sameSide;
    return BlastApplyHasSlot(owner) && Blast_GuardValue(target) != 1.0f && sameSide;
}

// Damages the target: the hit, its count and the feedback.
void BlastApplyDamage(BlastRecord* b, GameObject* target) {
    // Marked before the checks below, so a target that is guarded or protected now is not tried
    // again by the same blast.
    BlastApplyAddToMask(b, target);
    if (Blast_GuardValue(target) >= 0.99f && !(b->flags & kBlastLethal))
        return;
    if (Character_IsProtected(target))
        return;
    const bool playerControlled = (target->charFlags & kCharFlagPlayerControlled) != 0;
    const bool cannotDie = (target->statusFlags & kCharStatusCannotDie) != 0;
    float amount;
    // The first matching case wins, so no damage comes before lethal. The lethal cases pass -1 in
    // place of an amount. A target that cannot die fails both of them and takes the blast's
    // ordinary amount.
    if ((playerControlled && Char_IsInvulnerable(target)) || (b->flags & kBlastNoDamage))
        amount = 0.0f;
    else if ((b->flags & kBlastLethalUnlessResisted) && !cannotDie)
        amount = -1.0f;
    else if ((b->flags & kBlastLethal) &&
             !((playerControlled && target->vehicle) || cannotDie || target->health < 1))
        amount = -1.0f;
    else
        amount = float(b->work8a);
    // Without an owner, the blast can still be credited to player 0 or 1. The attacker may remain
    // null, hence the tests below.
    GameObject* attacker = b->owner;
    if (!attacker && (b->work8b == 0 || b->work8b == 1))
        attacker = Player_GetCharacter(b->work8b);
    uint32_t hitFlags = b->hitFlags | kBlastApplyHitFlag;
    if (attacker)
        hitFlags |= Char_GetAttackBits(attacker);
    if (b->flags & kBlastArcadeScored)
        hitFlags |= kBlastApplyArcadeHitFlag;
    if (b->flags & kBlastNoDamage)
        hitFlags |= kBlastApplyNoDamageHitFlags;
    // A hit that hurt or killed the target landed.
    if (Char_TakeHit(attacker, target, amount, hitFlags, 0, 1) > 0) {
        if (attacker)
            Rumble_Pad(Char_RumblePad(attacker), kBlastApplyAttackerRumble);
        ++b->work16;
        if (b->flags & kBlastArcadeScored)
            if (ArcadeManager* arcade = g_arcadeManager.Get())
                arcade->OnHit(attacker, target, 0);
    }
    Blast_Rumble(b);
}

}  // namespace

// With 0 for every character, the test against 0.99 stops no hit and the test against 1 in
// BlastApplySpared passes.
float Blast_GuardValue(const GameObject*) { return 0.0f; }

void Blast_Apply(BlastRecord* b) {
    // Written this way round so that a NaN duration is refused too; the division below needs a
    // positive one.
    if (!b || !(b->duration > 0.0f))
        return;
    // With radius 4, duration 2 and age 0.5, f is 0.25 and the reach is 1.
    const float f = b->age / b->duration;
    const float reach = b->radius * f;
    const QoVec boxMin = {b->position.x - reach, b->position.y - reach, b->position.z - reach};
    const QoVec boxMax = {b->position.x + reach, b->position.y + reach, b->position.z + reach};
    if (b->flags & kBlastParticleRing)
        BlastApplyRing(b, reach, f);

    bool damaged = false;
    if (!(b->flags & kBlastNoCharacters)) {
        for (int32_t i = 0; GameObjects && i < NumGameObjects && !damaged; ++i) {
            GameObject* c = &GameObjects[i];
            if (!BlastApplyEligible(b, c) || !BlastApplyReached(b, c, reach, boxMin, boxMax))
                continue;
            if (b->flags & kBlastKnocksBack) {
                float dx = c->centre.x - b->position.x, dz = c->centre.z - b->position.z;
                // A character exactly at the centre has no direction away from it, so a random one
                // is taken.
                if (dx == 0.0f && dz == 0.0f) {
                    dx = float(Rand16()) / 65535.0f - 0.5f;
                    dz = float(Rand16()) / 65535.0f - 0.5f;
                }
                const float l = std::sqrt(dx * dx + dz * dz);
                if (l > 0.0f) {
                    // Dividing by the length makes the push the same at any distance: an offset of
                    // (3, 4) gives (1.2, 1.6). The height is left alone.
                    c->knockBack.x = dx / l * kBlastApplyPush;
                    c->knockBack.z = dz / l * kBlastApplyPush;
                }
            }
            // The tests from here on concern damage only; a character they skip has already been
            // pushed.
            if (!(b->flags & kBlastDamages) || BlastApplyInMask(b, c) || c == b->owner)
                continue;
            if (c->hitRecovery > 0.0f)
                continue;
            if ((c->statusFlags & kCharStatusImmuneByMask) && !(c->hitMask & kBlastApplyHitFlag))
                continue;
            if (BlastApplyHasSlot(c) && c->protectTime > 0.0f &&
                !(b->flags & kBlastHurtsProtectedPlayers))
                continue;
            if (BlastApplySpared(b, c))
                continue;
            // Set whatever the hit achieves, so even a target that takes no harm ends the search
            // for this call.
            damaged = true;
            BlastApplyDamage(b, c);
        }
    }
    if (!damaged && (b->flags & kBlastStrikesBlowUps)) {
        // The first matching flag decides: a blast with both the ring and the arcade flag strikes
        // as type 3.
        const int32_t hitType = (b->flags & kBlastParticleRing)   ? 3
                                : (b->flags & kBlastNoCharacters) ? 7
                                : (b->flags & kBlastArcadeScored) ? 8
                                : (b->flags & kBlastHitType9)     ? 9
                                                                  : 2;
        if (BlowUps_CurrentManager() &&
            BlowUps_HitInVolume(b->owner, &b->position, 1, reach, &boxMin, &boxMax, nullptr,
                                hitType, nullptr)) {
            Blast_Rumble(b);
            return;
        }
    }
    // Bolt targets: the bolt system's volume strike comes with the bolts.
}
