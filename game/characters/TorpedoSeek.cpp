// The torpedoes' target search, their target points and the behaviours of a
// flying torpedo: homing, flight with its bounce and age limit, and the end
// with its hit.
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Maths/vuvec.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/TorpedoRack.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizQuarry.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/GameCamExtras.h"
#include "game/maths/gamemaths.h"
#include "game/progress/Darts.h"
#include "game/progress/GameplayLookups.h"

#include <cmath>

namespace {

// Scores in the search are squared distances, so this bites only when the caller's range is short:
// with a squared range below it a low gizmo is never chosen, while with a longer one it still
// serves as a last resort.
constexpr float kTorpedoSeekBossLow = 0.3f;  // a blow-up gizmo lower than this above the origin
constexpr float kTorpedoSeekBossPenalty = 99999.9f;  // scores that much worse in a boss fight
// The two facing weights are in squared distance units and work in opposite senses: a gizmo pays
// up to this much for being off to the side, a character gains up to the other for being straight
// ahead.
constexpr float kTorpedoSeekGizmoFacing = 10.0f;
constexpr float kTorpedoSeekCharFacing = 7.0f;
constexpr uint32_t kTorpedoSeekBehaviourTarget = 0x80000;
constexpr float kTorpedoSeekBounceKeep = 0.8f;
constexpr float kTorpedoSeekBounceTime = 0.2f;
constexpr int32_t kTorpedoSeekBounceRate = 60;
constexpr float kTorpedoSeekJudder = 0.4f;
constexpr float kTorpedoSeekRumble = 0.7f;

// The facing dot of the shooter towards a difference vector (0 for none).
float TorpedoSeekFacing(const QoVec& diff, const GameObject* shooter) {
    // Dividing by the length leaves only the direction, so with a unit dir the result runs from -1
    // (behind) to 1 (straight ahead). A target exactly at the origin gives 0, which still passes
    // the callers' test for below zero.
    const float len = QoVecMag(&diff);
    if (!(len > 0.0f))
        return 0.0f;
    return QoVecDot(&diff, &shooter->dir) / len;
}

// Read through the kind: a builder-made gizmo's level object is no special.
const ZuboSpecial* TorpedoSeekSpecial(const GizmoBase* gizmo) { return GizQuarry_Special(gizmo); }

// A character whose context has no row is not excluded.
bool TorpedoSeekContextExcludes(const GameObject* c) {
    const CharContextDef* row = CharContext_Row(c->ctx.contextId);
    return row && (row->ctxFlags & kCtxFlagNoTorpedoTarget) != 0;
}

}  // namespace

// All the searches compete for one best score, lowest wins. It starts at the squared range and the
// comparison is strict, so a range of 0 finds nothing and of two equal scores the earlier one
// stays. In boss-fight mode a shooter that is not player controlled has nothing to search and gets
// null.
void* Torpedo_FindTarget(WorldInfo* world, const QoVec* origin, float rangeSqr, int32_t* outKind,
                         GameObject* shooter) {
    if (outKind)
        *outKind = kTorpedoTargetNone;
    if (!origin || !shooter)
        return nullptr;
    const bool ai = !(shooter->charFlags & kCharFlagPlayerControlled);
    const bool boss = Gizmos_BossTargeting == 1;
    GizmoSet* set = world ? world->gizmos : nullptr;
    float best = rangeSqr;
    void* found = nullptr;
    int32_t kind = kTorpedoTargetNone;

    const int32_t blowUpKind = Gizmo_LinkedKindIndex[2];
    // A computer-controlled shooter starts this loop at null and so skips the blow-up gizmos
    // altogether.
    for (GizmoBase* g = ai ? nullptr : Gizmos_NextOfKind(set, blowUpKind, nullptr); g;
         g = Gizmos_NextOfKind(set, blowUpKind, g)) {
        if (!GizQuarry_BlowUpTargetable(g))
            continue;
        QoVec diff;
        float score = QoVecDistSqr(&g->position, origin, &diff);
        if (boss && diff.y < kTorpedoSeekBossLow)
            score += kTorpedoSeekBossPenalty;
        const float d = TorpedoSeekFacing(diff, shooter);
        if (d < 0.0f)
            continue;
        // A gizmo 3 units away with a facing of 0.5 scores 9 + 0.5 * 10 = 14, so one 3.5 units
        // away but dead ahead (12.25) beats it.
        score += (1.0f - d) * kTorpedoSeekGizmoFacing;
        if (score < best) {
            best = score;
            found = g;
            kind = kTorpedoTargetBlowUp;
        }
    }

    if (!boss) {
        for (GameObject* c = GameObjects_NextActive(nullptr); c; c = GameObjects_NextActive(c)) {
            // Skipped are characters that share either of the two low mode bits with the shooter,
            // both player characters when a player shoots, and whoever has the shooter's own spawn
            // slot, which also rules out the shooter itself.
            if (c->inactive || (c->modeFlags & shooter->modeFlags & 3u) ||
                (!ai && (c == CurrentPlayerChar[0] || c == CurrentPlayerChar[1])) ||
                TorpedoSeekContextExcludes(c) || c->spawnSlot == shooter->spawnSlot)
                continue;
            QoVec diff;
            const float distSqr = QoVecDistSqr(&c->centre, origin, &diff);
            const float d = TorpedoSeekFacing(diff, shooter);
            if (d < 0.0f)
                continue;
            // Facing is a bonus here: 3 units away and dead ahead scores 9 - 7 = 2. It can also
            // carry a character slightly past the range, as a squared distance of 106 scores 99
            // against a squared range of 100. The floor at 0 makes very close characters tie.
            const float score = std::fmax(distSqr - d * kTorpedoSeekCharFacing, 0.0f);
            if (score < best) {
                best = score;
                found = c;
                kind = kTorpedoTargetCharacter;
            }
        }

        const int32_t secondKind = GizKind_TorpedoTarget;
        for (GizmoBase* g = Gizmos_NextOfKind(set, secondKind, nullptr); g;
             g = Gizmos_NextOfKind(set, secondKind, g)) {
            const ZuboSpecial* special = TorpedoSeekSpecial(g);
            // Both low flag bits must be set and neither of the next two. There is no facing test
            // for this kind, so a gizmo behind the shooter can win on distance alone.
            if ((g->flags & 0x3) != 0x3 || (g->flags & 0xC) || !special || !special->sceneObject ||
                !(GizQuarry_BehaviourWord(g) & kTorpedoSeekBehaviourTarget))
                continue;
            QoVec at;
            special->GetScenePosition(&at);
            const float score = QoVecDistSqrOnly(&at, origin);
            if (score < best) {
                best = score;
                found = g;
                kind = kTorpedoTargetGizmo;
            }
        }
    }
    if (outKind)
        *outKind = kind;
    return found;
}

// On false the outputs are left as they were. The kind decides what the pointer is cast to, so
// target and kind must be stored and passed as a pair.
bool Torpedo_TargetPoint(void* target, int32_t kind, QoVec* outPosition, float* outRadius) {
    if (!target || !outPosition || !outRadius)
        return false;
    switch (kind) {
        case kTorpedoTargetBlowUp: {
            const GizmoBase* g = static_cast<const GizmoBase*>(target);
            *outPosition = g->position;
            *outRadius = GizQuarry_BlowUpReach(g);
            return true;
        }
        case kTorpedoTargetGizmo: {
            const ZuboSpecial* special = TorpedoSeekSpecial(static_cast<const GizmoBase*>(target));
            if (!special)
                return false;
            special->GetScenePosition(outPosition);
            const QoHSpecial* handle = special->GetHandle();
            *outRadius = handle ? QoSpecialGetReach(handle) : 0.0f;
            return true;
        }
        case kTorpedoTargetObject: {
            const TorpedoObjectTarget* o = static_cast<const TorpedoObjectTarget*>(target);
            *outPosition = o->position;
            *outRadius = o->radius;
            return true;
        }
        case kTorpedoTargetCharacter: {
            const GameObject* c = static_cast<const GameObject*>(target);
            *outPosition = c->centre;
            *outRadius = c->radius;
            return true;
        }
        default:
            return false;
    }
}

// Turns the bolt towards the stock's target, or searches for one when none is locked, and stores
// what it found so that later frames skip the search. From the recorded impact until the bounce is
// over it does nothing, which leaves the reflected velocity alone.
void Torpedo_Steer(Bolt* bolt, TorpedoPacket* stock) {
    if (!bolt || !stock || (stock->flags & kTorpedoBouncePending))
        return;
    const float dt = GameFrameTime;
    const BoltTypeRecord* type = BoltType_Get(bolt->type, nullptr);
    const bool drop = type && type->drop;
    void* target = stock->target;
    int32_t kind = stock->targetKind;
    if (!target) {
        // The range is what the bolt can still cover: 1.5 seconds left at speed 20 gives 30 units,
        // passed on as 900.
        const float reach = (bolt->endTime - bolt->age) * bolt->speed;
        target = Torpedo_FindTarget(WorldInfo_Current, &bolt->position, reach * reach, &kind,
                                    bolt->owner);
    }
    if (!target) {
        // With nothing to chase, a dropping type gets a downward push on its first frame only.
        // From half a second on, the vertical speed is eased towards the height difference to the
        // owner, so the bolt levels out near the owner's height.
        if (bolt->age == 0.0f && drop)
            bolt->velocity.y -= 2.0f;
        else if (bolt->age >= 0.5f && bolt->owner)
            bolt->velocity.y =
                SeekValue(bolt->velocity.y, bolt->owner->centre.y - bolt->position.y, 10.0f * dt);
        return;
    }
    QoVec point = {};
    float radius = 0.0f;
    Torpedo_TargetPoint(target, kind, &point, &radius);
    QoVec d;
    QoVecSub(&d, &point, &bolt->position);
    const float flat = QoVecXZMag(&d);
    // Only the horizontal distance counts, with 0.05 seconds on top; a bolt without speed gets
    // just that margin.
    const float timeToReach = (bolt->speed > 0.0f ? flat / bolt->speed : 0.0f) + 0.05f;
    QoVec aim = {d.x, d.y + 0.1f, d.z};
    QoVecNorm(&aim, &aim);

    // The first frame of a dropping type only sets the fall. It returns before the lock is stored,
    // so a target found in this frame is searched for again in the next.
    if (bolt->age == 0.0f && drop) {
        bolt->velocity.y = -2.0f;
        return;
    }
    if (!(stock->flags & kTorpedoBouncing)) {
        uint16_t pitch0 = 0, yaw0 = 0, pitch1 = 0, yaw1 = 0;
        DirToYawPitch(&bolt->velocity, &pitch0, &yaw0);
        DirToYawPitch(&aim, &pitch1, &yaw1);
        const float life = type && type->lifeTime > 0.0f ? type->lifeTime : 1.0f;
        // The sine repeats every four quarter turns: wrap the ratio first so
        // that a tiny life time cannot overflow the conversion.
        const int phase = 0xC000 - int(std::fmod(bolt->age / life, 4.0f) * -16384.0f);
        // The phase starts at three quarters of a turn, where the sine is -1, so the turn rate
        // begins at 0 and tightens with age. With a life time of 2, age 1 gives (-0.707 + 1) * 1 *
        // 500, about 146, and age 2 gives 1 * 2 * 500 = 1000.
        const float rate = (QoSinAng(phase) + 1.0f) * bolt->age * 500.0f;
        const int yaw = AngleLerp16(yaw0, yaw1, rate);
        const int pitch = AngleLerp16(pitch0, pitch1, rate);
        const float cp = QoCosAng(pitch);
        // Rebuilt from the two angles with the length of bolt->speed, so any change of pace has to
        // be made in speed, not in velocity alone. A positive pitch points down, hence the minus
        // on y.
        bolt->velocity = {QoSinAng(yaw) * cp * bolt->speed, -QoSinAng(pitch) * bolt->speed,
                          QoCosAng(yaw) * cp * bolt->speed};
        QoVecNorm(&bolt->direction, &bolt->velocity);
        // The end time is only ever pushed back here, giving the bolt the time to reach its
        // target.
        if (bolt->endTime < bolt->age + timeToReach)
            bolt->endTime = bolt->age + timeToReach;
    }
    stock->flags |= kTorpedoLockedOn;
    stock->target = target;
    stock->targetKind = kind;
}

void Torpedo_UpdateHoming(Bolt* bolt) {
    if (!bolt)
        return;
    Torpedo_Steer(bolt, TorpedoPacket_OfOwner(bolt));
    // A stopped bolt keeps the previous position it had. This step runs for a bolt without a
    // packet too, where the steering does nothing.
    if (!(bolt->behaviour & kBoltStopped))
        bolt->prevPosition = bolt->position;
}

void Torpedo_UpdateFlight(Bolt* bolt) {
    if (!bolt)
        return;
    TorpedoPacket* stock = TorpedoPacket_OfOwner(bolt);
    const float dt = GameFrameTime;
    // Steering comes first because it may lock a target that the distance test below then uses in
    // the same frame.
    Torpedo_Steer(bolt, stock);
    if (stock && stock->target) {
        QoVec point;
        float radius;
        if (Torpedo_TargetPoint(stock->target, stock->targetKind, &point, &radius) &&
            QoVecDistSqrOnly(&point, &bolt->position) < radius * radius) {
            Bolt_Explode(bolt, 1);
            return;
        }
    }
    if (stock && (stock->flags & kTorpedoBouncePending)) {
        if (stock->flags & kTorpedoBouncing) {
            stock->bounceTime += dt;
            if (stock->bounceTime >= kTorpedoSeekBounceTime) {
                // Both bits go together, which lets the steering take hold again from the next
                // frame.
                stock->flags &= ~(kTorpedoBouncePending | kTorpedoBouncing);
                stock->bounceNormal = {};
            }
            // Moves the end time along just ahead of the age in every frame of the bounce.
            bolt->endTime = bolt->age + 0.0001f;
        } else if (bolt->age >= bolt->endTime && !Bolt_PathBlocked(bolt, 2.0f * bolt->length)) {
            // The velocity reflected in the surface (a turn about normal x velocity).
            QoVec n = stock->bounceNormal;
            // The reflection v - 2(v.n)n needs a unit normal. A velocity of (0, -10, 0) on a floor
            // with normal (0, 1, 0) has vn = -10 and comes out as (0, 8, 0) after the 0.8.
            QoVecNorm(&n, &n);
            const float vn = QoVecDot(&bolt->velocity, &n);
            bolt->velocity = {(bolt->velocity.x - 2.0f * vn * n.x) * kTorpedoSeekBounceKeep,
                              (bolt->velocity.y - 2.0f * vn * n.y) * kTorpedoSeekBounceKeep,
                              (bolt->velocity.z - 2.0f * vn * n.z) * kTorpedoSeekBounceKeep};
            // Speed has to shrink with the velocity, as the steering later rebuilds the velocity
            // from it.
            bolt->speed *= kTorpedoSeekBounceKeep;
            QoVecNorm(&bolt->direction, &bolt->velocity);
            if (Torpedo_BounceParticle >= 0) {
                const VuVec at(bolt->position), velocity(bolt->velocity);
                Particles_EmitAt(Torpedo_BounceParticle, &at, &velocity, kTorpedoSeekBounceRate,
                                 GameFrameTime, nullptr, nullptr);
            }
            stock->flags |= kTorpedoBouncing;
            stock->bounceTime = 0.0f;
            bolt->endTime = bolt->age + 0.0001f;
        }
    }
    if (bolt->age > kTorpedoMaxAge)
        Bolt_Explode(bolt, 1);
}

void Torpedo_ResolveHit(TorpedoPacket* stock, Bolt* bolt) {
    if (!stock || !bolt)
        return;
    // The hook needs the lock, so it runs before the lock is cleared. Age matters as well: a bolt
    // that ran into the age limit reports no hit even when it is within the target's radius.
    if (stock->target && bolt->age < kTorpedoMaxAge) {
        QoVec point;
        float radius;
        if (Torpedo_TargetPoint(stock->target, stock->targetKind, &point, &radius) &&
            QoVecDistSqrOnly(&point, &bolt->position) <= radius * radius && Torpedo_HitHook)
            Torpedo_HitHook(stock->target, stock->targetKind, &bolt->position,
                            bolt->owner ? bolt->owner->playerIndex : -1);
    }
    stock->target = nullptr;
    stock->targetKind = kTorpedoTargetNone;
    // Assigned rather than masked, so the hand-over bit is dropped along with the flight, lock and
    // bounce bits.
    stock->flags = kTorpedoPacketTaken;
    const BoltTypeRecord* type = BoltType_Get(bolt->type, nullptr);
    // Types with a quiet end skip the shake and rumble when they die of age, but only after the
    // stock has been reset.
    if (bolt->age > kTorpedoMaxAge && type && (type->flags & kBoltTypeQuietEnd))
        return;
    const float sign = (Rand16() & 0x8000) ? -1.0f : 1.0f;
    GameCam_Judder(nullptr, sign * kTorpedoSeekJudder, 2, nullptr);
    Rumble_AllPlayers(kTorpedoSeekRumble, 0.0f, kTorpedoHitRumbleTicks);
}

// For a bolt whose owner has no packet this does nothing, so there is no shake or rumble either.
void Torpedo_End(Bolt* bolt) { Torpedo_ResolveHit(TorpedoPacket_OfOwner(bolt), bolt); }
