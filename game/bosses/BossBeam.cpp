/*
 * Runs a boss's beam: fired from a point along a direction, cut short by the world and, if asked,
 * by player characters, then shown through effects, decals and an object drawn at its end. Fire
 * stores the aim and keeps the beam lit for two updates; Update finds the end point and starts the
 * effects; Draw uses the end and ground distance which the last Update left. The current boss
 * chooses the effects and is told of characters touched, but the beam also works without one.
 * Directions must have unit length, because measured distances are multiplied straight back onto
 * them.
 */
#include "game/bosses/BossBeam.h"

#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/Decals.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/VfxThing.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Maths/vuvec.h"
#include "game/bosses/BossSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"

#include <algorithm>
#include <cmath>

constinit BossBeamRecord BossBeam_Record;

void BossBeamResetForTests() { BossBeam_Record = {}; }

namespace {

// Squared distance of p from the segment a..b.
float BossBeamSegDist2(const QoVec& p, const QoVec& a, const QoVec& b) {
    const float ab[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float ap[3] = {p.x - a.x, p.y - a.y, p.z - a.z};
    const float ll = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
    // A segment of no length is treated as the point a, which avoids dividing by zero.
    float t = ll > 0.0f ? (ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / ll : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float d[3] = {ap[0] - ab[0] * t, ap[1] - ab[1] * t, ap[2] - ab[2] * t};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

void BossBeamEmit(int32_t type, const QoVec4& at, float dt) {
    if (type < 0)
        return;
    VuVec p;
    p.x = at.x;
    p.y = at.y;
    p.z = at.z;
    Particles_EmitRotated(type, &p, 1, dt, 0, 0, nullptr);
}

}  // namespace

// Returns the fraction of `along` at which a ball of the given radius first touches the
// character's upright capsule: 0 when it already touches at the start, -1 for a miss or a null
// argument. A beam 8 m long aimed level at a character 4 m away, with radii adding up to 0.5 m,
// gives 3.5 / 8 = 0.4375.
float BossBeam_SweepCharacter(const QoVec* from, const QoVec* along, float radius,
                              const GameObject* c) {
    if (!from || !along || !c)
        return -1.0f;
    const float reach = std::max(c->collisionRadius, 0.0f) + std::max(radius, 0.0f);
    // Half the length of the capsule's core: half height 0.9 and radius 0.3 leave 0.6 above and
    // below the centre. A character wider than tall becomes a ball.
    const float stem = std::max(c->halfHeight - c->collisionRadius, 0.0f);
    const QoVec lo{c->centre.x, c->centre.y - stem, c->centre.z};
    const QoVec hi{c->centre.x, c->centre.y + stem, c->centre.z};
    auto at = [&](float t) {
        return QoVec{from->x + along->x * t, from->y + along->y * t, from->z + along->z * t};
    };
    auto dist2 = [&](float t) { return BossBeamSegDist2(at(t), lo, hi); };
    const float r2 = reach * reach;
    if (dist2(0.0f) <= r2)
        return 0.0f;
    // The distance is convex in t: find its least point, then the first
    // touch before it.
    float a = 0.0f, b = 1.0f;
    // Each pass drops a third of the interval, so 40 passes leave about a ten-millionth of the
    // beam's length.
    for (int32_t i = 0; i < 40; ++i) {
        const float m1 = a + (b - a) / 3.0f, m2 = b - (b - a) / 3.0f;
        if (dist2(m1) < dist2(m2))
            b = m2;
        else
            a = m1;
    }
    const float best = 0.5f * (a + b);
    if (dist2(best) > r2)
        return -1.0f;
    float lo_t = 0.0f, hi_t = best;
    // Throughout, hi_t touches and lo_t does not, so the value returned is one that touches.
    for (int32_t i = 0; i < 30; ++i) {
        const float mid = 0.5f * (lo_t + hi_t);
        if (dist2(mid) <= r2)
            hi_t = mid;
        else
            lo_t = mid;
    }
    return hi_t;
}

BeamAttackLauncher::BeamAttackLauncher(BigBossManager* owner, const VfxBeamDef* vfx, float most,
                                       float speed)
    : BossAttack(owner), beamVfx(vfx), maxLength(most), growSpeed(speed) {
    // Only a beam given both a greatest length and a speed grows from 0; -1 in either leaves the
    // length to the field's default, Fire or the user.
    if (maxLength != -1.0f && growSpeed != -1.0f)
        length = 0.0f;
}

BeamAttackLauncher::~BeamAttackLauncher() {
    if (typeHandle != -1)
        if (VfxThing* thing = VfxThing::Current())
            thing->Stop(typeHandle);
}

// A null point or direction and a length of -1 keep the earlier values, so a held beam can be
// renewed without aiming again. Each Update uses up one of the two frames; the third without a new
// call finds the beam out.
void BeamAttackLauncher::Fire(const QoVec4* from, const QoVec4* along, float newLength) {
    if (from)
        start = *from;
    if (along)
        direction = *along;
    if (newLength != -1.0f)
        length = newLength;
    framesLeft = 2;
}

// The effect plays at its own size until the beam has reached that size once, and from then on is
// fitted to the cut beam: 6 m of beam with an 8 m effect gives 0.75. A length of -1 means no
// scaling.
float BeamAttackLauncher::VfxScale(float vfxLength) const {
    if (vfxLength == -1.0f || !fullLength)
        return 1.0f;
    return vfxLength != 0.0f ? hitLength / vfxLength : 0.0f;
}

// Fades the end object with its height above ground: 1 m gives 0.5, 2 m or more gives 0.
float BeamAttackLauncher::EndAlpha() const {
    const float alpha = groundDistance > 0.0f ? 1.0f - groundDistance * 0.5f : 1.0f;
    return std::max(alpha, 0.0f);
}

void BeamAttackLauncher::Update(float dt) {
    // This default stands for "no ground below" and makes EndAlpha 0, so an unlit beam draws no
    // end object.
    groundDistance = 10.0f;
    hitCharacter = hit = 0;
    const bool grows = maxLength != -1.0f && growSpeed != -1.0f;
    // An unlit beam forgets its growth and its full length, so the next Fire starts from the
    // beginning.
    if (framesLeft == 0) {
        fullLength = 0;
        if (grows)
            length = 0.0f;
        return;
    }
    if (grows)
        length = std::min(length + growSpeed * dt, maxLength);
    BigBoss* boss = BossAttack_Boss(manager);
    QoVec normal{0.0f, 1.0f, 0.0f};
    const QoVec from{start.x, start.y, start.z};
    const QoVec dir{direction.x, direction.y, direction.z};
    float cut = length;
    QoVec ray{dir.x * cut, dir.y * cut, dir.z * cut};
    if (WorldRayCast(&from, &ray, 0.0f, nullptr, 0, 31) != kWorldRayMiss) {
        cut = std::sqrt(ray.x * ray.x + ray.y * ray.y + ray.z * ray.z);
        hit = 1;
        WorldRayCast_GetHitNormal(&normal);
    }
    // An extra cast with a wider mask for bosses that ask for it. It reuses the ray as the first
    // cast left it, so after a hit only the stretch up to that hit is searched.
    if (boss && boss->BeamStopsAtWorld() &&
        WorldRayCast(&from, &ray, 0.0f, nullptr, 0, 0xFFFF) != kWorldRayMiss) {
        cut = std::sqrt(ray.x * ray.x + ray.y * ray.y + ray.z * ray.z);
        hit = 1;
        WorldRayCast_GetHitNormal(&normal);
    }
    if (!noCharacterTest)
        for (GameObject* c : PlayerCharacters) {
            if (!c || (c->charFlags & (kCharFlagActive | kCharFlagPlayerControlled)) !=
                          (kCharFlagActive | kCharFlagPlayerControlled))
                continue;
            // Built from the current cut, so t is a fraction of the beam as already shortened: 8 m
            // with t 0.4375 becomes 3.5 m, and the next player is tested against those 3.5 m.
            const QoVec along{dir.x * cut, dir.y * cut, dir.z * cut};
            const float t = BossBeam_SweepCharacter(&from, &along, characterRadius, c);
            if (t < 0.0f)
                continue;
            // Called on each update in which the beam touches the character, also when the beam
            // passes through.
            if (boss)
                boss->OnBeamHitCharacter(c);
            if (stopAtCharacters) {
                hitCharacter = 1;
                cut *= t;
            }
        }
    hitLength = cut;
    end = {from.x + dir.x * cut, from.y + dir.y * cut, from.z + dir.z * cut, 1.0f};
    const QoVec endPoint{end.x, end.y, end.z};
    if (!hit) {
        QoVec down{0.0f, -10.0f, 0.0f};
        if (WorldRayCast(&endPoint, &down, 0.0f, nullptr, 0, 31) != kWorldRayMiss)
            groundDistance = std::sqrt(down.x * down.x + down.y * down.y + down.z * down.z);
    } else {
        groundDistance = 0.0f;
    }
    VfxThing* thing = VfxThing::Current();
    if (beamVfx && thing)
        thing->Beam(&beamHandle, &from, &endPoint, beamVfx, false);
    // Everything below asks the boss for its effects. The countdown has to happen here as well, or
    // a beam without a boss would stay lit.
    if (!boss) {
        --framesLeft;
        return;
    }
    if (const int32_t type = boss->GetBeamVfxType(); type != -1) {
        const float vfxLength = boss->GetBeamVfxLength();
        QoMtx m;
        QoMtxSetIdentity(&m);
        float y[3] = {dir.x, dir.y, dir.z};
        // The reference axis changes to X when the beam is within 0.9 of vertical, since the cross
        // product with Y would shrink towards zero there. Straight down gives Z (0, 0, -1) and X
        // (1, 0, 0).
        const float ref[3] = {std::fabs(y[1]) < 0.9f ? 0.0f : 1.0f,
                              std::fabs(y[1]) < 0.9f ? 1.0f : 0.0f, 0.0f};
        // Z = ref x Y, X = Y x Z.
        float z[3] = {ref[1] * y[2] - ref[2] * y[1], ref[2] * y[0] - ref[0] * y[2],
                      ref[0] * y[1] - ref[1] * y[0]};
        const float zl = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
        for (float& v : z)
            v = zl > 0.0f ? v / zl : 0.0f;
        const float x[3] = {y[1] * z[2] - y[2] * z[1], y[2] * z[0] - y[0] * z[2],
                            y[0] * z[1] - y[1] * z[0]};
        const float s = VfxScale(vfxLength);
        // Set after the scale was taken, so fitting begins on the following update.
        if (!fullLength && vfxLength <= length)
            fullLength = 1;
        for (int32_t i = 0; i < 3; ++i) {
            m.m[0][i] = x[i];
            // Only the axis along the beam is scaled, which changes the effect's length and not
            // its thickness.
            m.m[1][i] = y[i] * s;
            m.m[2][i] = z[i];
        }
        QoMtxSetTrans(&m, &from);
        BossBeam_Record.vfxScale = s;
        ++BossBeam_Record.vfxUpdates;
        if (thing)
            thing->StartOrUpdate(&typeHandle, type, &m);
    }
    BossBeamEmit(boss->GetBeamEndEffect(), end, dt);
    if (hit) {
        BossBeamEmit(boss->GetBeamHitEffect(), end, dt);
        if (const int32_t impact = boss->GetBeamImpactVfx(); impact >= 0 && thing) {
            QoMtx m;
            QoMtxSetIdentity(&m);
            QoMtxSetTrans(&m, &endPoint);
            thing->StartOrUpdate(&impactHandle, impact, &m);
        }
        // When a character stopped the beam the end is not on the surface the normal came from, so
        // no mark is placed.
        if (!noDecals && !hitCharacter && boss->GetImpactDecalType() != -1) {
            ++decalCount;
            const float lo = boss->GetImpactDecalMinSize();
            const float size = lo + (boss->GetImpactDecalMaxSize() - lo) * QoRandFloat();
            if (DecalManager* decals = Decals_Current())
                decals->AddSurfaceDecal(
                    &endPoint, &normal, uint16_t(decalCount), size, boss->GetImpactDecalType(),
                    true, boss->GetImpactDecalAlpha(), boss->GetImpactDecalLifetime());
        }
    } else {
        BossBeamEmit(boss->GetBeamMissEffect(), end, dt);
    }
    --framesLeft;
}

void BeamAttackLauncher::Draw() {
    BigBoss* boss = BossAttack_Boss(manager);
    const QoHSpecial* object = boss ? boss->GetBeamDrawObject() : nullptr;
    if (!object)
        return;
    const float alpha = EndAlpha();
    if (alpha <= 0.0f)
        return;
    float zx = direction.x, zz = direction.z;
    // Only the heading is used, so the object stays upright however steep the beam is; a vertical
    // beam falls back to facing +z.
    const float l = std::sqrt(zx * zx + zz * zz);
    zx = l > 0.0f ? zx / l : 0.0f;
    zz = l > 0.0f ? zz / l : 1.0f;
    QoMtx m;
    QoMtxSetIdentity(&m);
    m.m[2][0] = zx;
    m.m[2][2] = zz;
    m.m[0][0] = zz;
    m.m[0][2] = -zx;
    const QoVec at{end.x, end.y, end.z};
    QoMtxSetTrans(&m, &at);
    if (alpha >= 1.0f)
        QoSpecialDraw(object, &m, 0);
    else
        QoSpecialDrawFull(object, nullptr, &m, &alpha, 0, nullptr);
}

// The list owns the launcher and the caller only borrows the pointer. Update does not set
// `finished`, so an unlit launcher stays listed until someone removes it, as the probe does.
BeamAttackLauncher* BigBossManager::AddBeamLauncher(const VfxBeamDef* beamVfx, float maxLength,
                                                    float growSpeed) {
    auto* beam = new BeamAttackLauncher(this, beamVfx, maxLength, growSpeed);
    if (beam)
        attacks.InsertAfter(beam, nullptr);
    return beam;
}
