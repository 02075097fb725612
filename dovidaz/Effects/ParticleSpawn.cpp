// The spawners: one particle written at birth into the emitter's slot ring,
// in one of thirteen shapes, with the special per-particle functions and the
// ghost copies that follow a particle along its path.
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/Particles.h"

#include <cmath>

namespace {

// The factors of the special functions.
constexpr float kParticleSpawnOut2 = 2.0f;
constexpr float kParticleSpawnOut4 = 4.0f;
constexpr float kParticleSpawnOut16 = 16.0f;
constexpr float kParticleSpawnBurst = 5.4f;
constexpr float kParticleSpawnSinkPull = -0.6f;
constexpr float kParticleSpawnSinkDrop = 0.4f;
constexpr float kParticleSpawnSinkSpread = 1503238528.0f;

// Draws from the seed in the shared system state, so a particle depends on the draws made before
// it. Adding or reordering a draw in one spawner changes the particles that follow.
float ParticleSpawn_r() { return QoRandFloatSeed(&g_particleSystem.seed); }
// A value uniform in [-x, x).
float ParticleSpawn_s(float x) { return (2.0f * ParticleSpawn_r() - 1.0f) * x; }
// A 16-bit angle from a float (truncated; out-of-range values saturate).
int ParticleSpawn_int(float x) { return QoFtoI(x); }

bool ParticleSpawn_large(const ParticleType* type) { return type->kind == kParticleLargeKind; }

QoVec ParticleSpawn_framed(const ParticleEmitter* e, float x, float y, float z) {
    const QoVec v{x, y, z};
    QoVec out;
    QoVecMtxMul(&out, &v, &e->emissionFrame);
    return out;
}

// Pitch about Z comes first and yaw about Y second. The order matters for the shapes that pass a
// vector along +Y: yaw alone would leave it where it is, so pitch has to tip it off the axis
// first.
QoVec ParticleSpawn_turned(const QoVec& v, int yaw, int pitch) {
    QoVec z, y;
    QoVecRotateZ(&z, &v, pitch);
    QoVecRotateY(&y, &z, yaw);
    return y;
}

void ParticleSpawn_set(float* out, const QoVec& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Steps 1 to 3 of the spawn frame: the slot at the cursor, birth and age
// rate written. Null when the shape does not serve kind-7 types, or when the
// emitter holds no slot there.
QoParticle* ParticleSpawn_begin(ParticleEmitter* e, const ParticleType* type, float t,
                                bool servesLarge, bool advance) {
    // With advance false the cursor stays on the slot just taken, which the bouncing shapes need
    // because ParticleSpawn_scheduleBounce reads the cursor to name the slot. They move it on
    // themselves in ParticleSpawn_finishBounce.
    if (!e || !type)
        return nullptr;
    // The cursor may stand one past the end after the last spawn, so it wraps when it is used, not
    // when it is raised. This also covers a ring that has since been made shorter.
    if (e->cursor >= e->slotsInUse)
        e->cursor = 0;
    if (ParticleSpawn_large(type) && !servesLarge)
        return nullptr;
    QoParticle* p = Particles_RingSlot(e, type, e->cursor);
    if (!p)
        return nullptr;
    // A refused spawn returns above this line, so it uses up no slot and leaves lastSpawnTime
    // alone.
    if (advance)
        ++e->cursor;
    e->lastSpawnTime = t;
    // Birth and key rate together place a particle in its life: age times rate runs from 0 at
    // birth to 64 at the end. A life of 2 gives a rate of 32.
    p->birth = t;
    // A type without a life has nothing to show: the slot stays dead.
    p->keyRate = type->life > 0.0f ? 64.0f / type->life : 32768.0f;
    return p;
}

// Steps 6 to 10.
QoParticle* ParticleSpawn_finish(ParticleEmitter* e, const ParticleType* type, QoParticle* p,
                                 bool ghosts) {
    // The special function runs before the offset and base velocity are added, because the
    // functions here take start as the distance from the emitter's own origin. Adding the offset
    // first would make them push away from the wrong centre.
    if (e->special)
        e->special(e, type, p);
    p->start[0] += e->emitOffset.x;
    p->start[1] += e->emitOffset.y;
    p->start[2] += e->emitOffset.z;
    p->velocity[0] += e->baseVelocity.x;
    p->velocity[1] += e->baseVelocity.y;
    p->velocity[2] += e->baseVelocity.z;
    // Ghosts take the next slots of the same ring, so a type with 3 ghosts uses up 4 slots a spawn
    // and overwrites older particles that much sooner.
    for (int32_t k = 1; ghosts && k <= type->ghostCount; ++k) {
        if (e->cursor >= e->slotsInUse)
            e->cursor = 0;
        QoParticle* g = Particles_RingSlot(e, type, e->cursor);
        if (!g)
            break;
        ++e->cursor;
        if (g == p)
            break;  // a ring shorter than the ghosts: the particle stays itself
        *g = *p;
        // The copy shares start and velocity but is born later, so it runs the same path behind
        // the particle. With a separation of 0.1 the third ghost is born 0.3 after it.
        g->birth += float(k) * type->ghostSeparation;
    }
    // The first spawn of a type without a baked table asks for one; the cast is needed because the
    // spawners receive the type as const.
    if (!type->bakedTable)
        Particles_BakeTable(const_cast<ParticleType*>(type));
    return p;
}

// The bouncing shapes' steps 6 to 10: the special function, then the cursor
// moves on (after the bounce was scheduled for this slot), no ghosts.
QoParticle* ParticleSpawn_finishBounce(ParticleEmitter* e, const ParticleType* type,
                                       QoParticle* p) {
    // ParticleSpawn_finish would call the emitter's special function again, so it is taken off for
    // that call and put back afterwards. Without the restore the emitter would lose its special
    // function after one bounce particle.
    ParticleSpecialFn special = e->special;
    if (special)
        special(e, type, p);
    ++e->cursor;
    e->special = nullptr;  // already applied
    QoParticle* out = ParticleSpawn_finish(e, type, p, false);
    e->special = special;
    return out;
}

// The box velocity: framed (s(V.x), s(V.y) + EV, s(V.z)).
QoVec ParticleSpawn_boxVelocity(const ParticleEmitter* e, const ParticleType* type) {
    const float* v = type->emitterVariation;
    // The draws go into named locals because C++ leaves the order of evaluation of call arguments
    // open. This way x, y and z take their numbers from the seed in a fixed order.
    const float x = ParticleSpawn_s(v[0]);
    const float y = ParticleSpawn_s(v[1]) + type->emitterVelocity;
    const float z = ParticleSpawn_s(v[2]);
    return ParticleSpawn_framed(e, x, y, z);
}

QoVec ParticleSpawn_boxSpread(const ParticleEmitter* e, const ParticleType* type) {
    // Here randomStart holds half-widths: a value of 4 spreads that axis over -4 to 4 before the
    // emission frame is applied.
    const float* rs = type->randomStart;
    const float x = ParticleSpawn_s(rs[0]);
    const float y = ParticleSpawn_s(rs[1]);
    const float z = ParticleSpawn_s(rs[2]);
    return ParticleSpawn_framed(e, x, y, z);
}

// The grown radius of the sphere and the star.
float ParticleSpawn_radius(const ParticleEmitter* e, const ParticleType* type) {
    // While the emitter is younger than growInTime the radius rises in a straight line. With a
    // radius of 8, a growInTime of 2 and 0.5 gone by, the result is 2. The age comes from the
    // world clock, not from the spawn time.
    const float r = type->randomStart[0];
    const float since = g_particlesClocks.world - e->startClock;
    if (type->growInTime != 0.0f && since < type->growInTime)
        return r * since / type->growInTime;
    return r;
}

// Shapes 6 and 12: a point on the sphere of radius R (times the star's
// factor), moving outwards.
QoParticle* ParticleSpawn_round(ParticleEmitter* e, const ParticleType* type, float t, bool star) {
    QoParticle* p = ParticleSpawn_begin(e, type, t, false, true);
    if (!p)
        return nullptr;
    // For these shapes randomStart is the radius, the middle yaw and the middle pitch, while
    // emitterVariation is the speed spread, the yaw spread and the pitch spread.
    const int yaw =
        ParticleSpawn_int(ParticleSpawn_s(type->emitterVariation[1]) + type->randomStart[1]);
    const int pitch =
        ParticleSpawn_int(ParticleSpawn_s(type->emitterVariation[2]) + type->randomStart[2]);
    float radius = ParticleSpawn_radius(e, type);
    if (star) {
        // No point count means five points, which also keeps the division below away from zero.
        // Five points give sectors of 65536 / 5 = 13107 angle units.
        const int32_t points = type->starPoints ? type->starPoints : 5;
        const int32_t sector = 65536 / points;
        // Adding a full turn keeps the remainder from going negative for yaws down to -65536.
        const int32_t m = (yaw + 65536) % sector;
        const float h = QoSinAng(int(int64_t(32768) * m / sector));
        const float inner = type->starInnerRatio;
        // The sine is 0 at a sector's edges and 1 in its middle, so the edges are the tips at full
        // radius and the middle is the notch. With an inner ratio of 0.5 the factor falls from 1
        // to 0.5 and rises again.
        radius *= inner + (1.0f - inner) * (1.0f - h);
    }
    const QoVec pos = ParticleSpawn_turned(QoVec{0.0f, radius, 0.0f}, yaw, pitch);
    // The velocity is turned by the same yaw and pitch as the position, so it lies along the
    // radius. A negative speed sends the particle towards the centre.
    const float speed = ParticleSpawn_s(type->emitterVariation[0]) + type->emitterVelocity;
    const QoVec vel = ParticleSpawn_turned(QoVec{0.0f, speed, 0.0f}, yaw, pitch);
    ParticleSpawn_set(p->start, ParticleSpawn_framed(e, pos.x, pos.y, pos.z));
    ParticleSpawn_set(p->velocity, ParticleSpawn_framed(e, vel.x, vel.y, vel.z));
    return ParticleSpawn_finish(e, type, p, true);
}

// Fills and lists an expiry record of a bounce (kinds 5 and 6), when one is
// free within the limit of one per block.
void ParticleSpawn_scheduleBounce(const ParticleEmitter* e, const ParticleType* type,
                                  const QoParticle* p, int32_t kind, float t, float rel) {
    ParticleSystemState& s = g_particleSystem;
    // The small block size is enough because the bouncing shapes refuse large types in
    // ParticleSpawn_begin.
    const int32_t per = kParticleBlockSlots;
    // The cursor still names the slot of this particle, as the caller has not moved it on yet.
    // Moving it earlier would tie the bounce to the neighbouring slot.
    const int32_t k = e->cursor;
    void* block = k / per < kParticleEmitterBlocks ? e->blocks[k / per] : nullptr;
    if (!block)
        return;
    // Taking the record and listing it happen under one lock, which is released on both outcomes.
    // When no record is to be had, no bounce is listed for the particle.
    Particles_LockExpiry();
    // The limit is half of the pool, since Particles_Init makes two records for each block: 64
    // small and 8 large blocks give 144 records and a limit of 72.
    ParticleExpiry* r = Particles_TakeExpiry(s.blockTotal + s.largeTotal);
    if (r) {
        *r = ParticleExpiry{};
        r->block = block;
        r->endTime = t + rel;
        r->kind = kind;
        r->typeIndex = int16_t(Particles_TypeIndexOf(type));
        r->slot = int16_t(k % per);
        r->relTime = rel;
        // Kind 5 is the floor, which has no direction; kind 6 is the wall, whose angle the record
        // has to carry.
        r->angle = kind == 6 ? e->planeAngle : 0;
        r->plane = e->planeHeight;
        r->restitution = e->bounce;
        Particles_InsertExpiry(r, 0);
    }
    Particles_UnlockExpiry();
    (void)p;
}

}  // namespace

QoParticle* Particles_RingSlot(ParticleEmitter* e, const ParticleType* type, int32_t k) {
    // Maps a ring index to a block and a slot within it: with n slots a block, index 2n + 3 is the
    // fourth slot of blocks[2]. Callers must handle null, which is the answer for an index beyond
    // the emitter's blocks or for a block that is not there.
    if (!e || !type || k < 0)
        return nullptr;
    const int32_t per = ParticleSpawn_large(type) ? kParticleLargeBlockSlots : kParticleBlockSlots;
    const int32_t b = k / per;
    if (b >= e->blockCount || b >= kParticleEmitterBlocks || !e->blocks[b])
        return nullptr;
    return Particles_BlockSlots(e->blocks[b]) + k % per;
}

QoParticle* Particles_SpawnBox(ParticleEmitter* e, const ParticleType* type, float t) {
    QoParticle* p = ParticleSpawn_begin(e, type, t, true, true);
    if (!p)
        return nullptr;
    // The birth point drifts by startVelocity for the time since nextSwitch: a velocity of 10 and
    // a time of 0.5 move it by 5. The drift is added along the unturned axes, while the random
    // spread has gone through the emission frame.
    const float c = t - e->nextSwitch;
    const QoVec spread = ParticleSpawn_boxSpread(e, type);
    const float* sv = type->startVelocity;
    p->start[0] = sv[0] * c + spread.x;
    p->start[1] = sv[1] * c + spread.y;
    p->start[2] = sv[2] * c + spread.z;
    ParticleSpawn_set(p->velocity, ParticleSpawn_boxVelocity(e, type));
    return ParticleSpawn_finish(e, type, p, true);
}

QoParticle* Particles_SpawnBoxAlias(ParticleEmitter* e, const ParticleType* type, float t) {
    return Particles_SpawnBox(e, type, t);
}

QoParticle* Particles_SpawnSphere(ParticleEmitter* e, const ParticleType* type, float t) {
    return ParticleSpawn_round(e, type, t, false);
}

QoParticle* Particles_SpawnStar(ParticleEmitter* e, const ParticleType* type, float t) {
    return ParticleSpawn_round(e, type, t, true);
}

QoParticle* Particles_SpawnSpinner(ParticleEmitter* e, const ParticleType* type, float t) {
    QoParticle* p = ParticleSpawn_begin(e, type, t, false, true);
    if (!p)
        return nullptr;
    const float c = t - e->nextSwitch;
    const float* rs = type->randomStart;
    const float* sv = type->startVelocity;
    // Here randomStart and startVelocity are read as radius, yaw and pitch and their rates of
    // change, not as a point and its drift.
    const float vx = rs[0] + sv[0] * c, vy = rs[1] + sv[1] * c, vz = rs[2] + sv[2] * c;
    const int yaw = ParticleSpawn_int(vy + float(e->shapeAngleY));
    const int pitch = ParticleSpawn_int(vz + float(e->shapeAngleZ));
    const QoVec pos = ParticleSpawn_turned(QoVec{0.0f, vx, 0.0f}, yaw, pitch);
    const float speed = ParticleSpawn_s(type->emitterVariation[0]) + type->emitterVelocity;
    const QoVec vel = ParticleSpawn_turned(QoVec{0.0f, speed, 0.0f}, yaw, pitch);
    ParticleSpawn_set(p->start, ParticleSpawn_framed(e, pos.x, pos.y, pos.z));
    ParticleSpawn_set(p->velocity, ParticleSpawn_framed(e, vel.x, vel.y, vel.z));
    // The second and third variations are fixed angle steps between particles, not random spreads.
    // They are added after this particle's position was worked out, so it still uses the old
    // angles.
    const float* v = type->emitterVariation;
    // The cast to 16 bits wraps at a full turn: 30000 + 5000 becomes -30536, which is the same
    // direction. A step of zero also clears an angle left over from before.
    e->shapeAngleY = v[1] == 0.0f ? 0 : int16_t(e->shapeAngleY + ParticleSpawn_int(v[1]));
    e->shapeAngleZ = v[2] == 0.0f ? 0 : int16_t(e->shapeAngleZ + ParticleSpawn_int(v[2]));
    return ParticleSpawn_finish(e, type, p, true);
}

QoParticle* Particles_SpawnEllipsoid(ParticleEmitter* e, const ParticleType* type, float t) {
    QoParticle* p = ParticleSpawn_begin(e, type, t, true, true);
    if (!p)
        return nullptr;
    // The square root favours the outer part of the shape: a draw of 0.25 gives half the length.
    const float length = std::sqrt(ParticleSpawn_r());
    const int yaw = ParticleSpawn_int(ParticleSpawn_r() * 65536.0f);
    // Taking the arcsine of an even draw spreads the directions evenly over the sphere; an even
    // draw of the pitch itself would crowd them at the poles.
    const int pitch = QoASinAng(2.0f * ParticleSpawn_r() - 1.0f);
    const QoVec d = ParticleSpawn_turned(QoVec{length, 0.0f, 0.0f}, yaw, pitch);
    const float* rs = type->randomStart;
    // The point lies within a unit sphere, and randomStart stretches it as the three half-axes
    // before the frame is applied.
    ParticleSpawn_set(p->start, ParticleSpawn_framed(e, d.x * rs[0], d.y * rs[1], d.z * rs[2]));
    ParticleSpawn_set(p->velocity, ParticleSpawn_boxVelocity(e, type));
    return ParticleSpawn_finish(e, type, p, true);
}

QoParticle* Particles_SpawnFloorBounce(ParticleEmitter* e, const ParticleType* type, float t) {
    QoParticle* p = ParticleSpawn_begin(e, type, t, false, false);
    if (!p)
        return nullptr;
    ParticleSpawn_set(p->start, ParticleSpawn_boxSpread(e, type));
    ParticleSpawn_set(p->velocity, ParticleSpawn_boxVelocity(e, type));
    float r1, r2;
    // Looks for the times at which the height above planeHeight is zero; without a solution the
    // particle misses the floor and gets no bounce.
    if (Particles_SolveQuadratic(type->gravity, p->velocity[1], p->start[1] - e->planeHeight, &r1,
                                 &r2)) {
        // The later root is the one on the way down. Roots of -1 and 2 give 2, which is scheduled
        // only if the particle lives longer than that.
        const float later = r1 > r2 ? r1 : r2;
        if (later > 0.0f && later < type->life)
            ParticleSpawn_scheduleBounce(e, type, p, 5, t, later);
    }
    return ParticleSpawn_finishBounce(e, type, p);
}

QoParticle* Particles_SpawnWallBounce(ParticleEmitter* e, const ParticleType* type, float t) {
    QoParticle* p = ParticleSpawn_begin(e, type, t, false, false);
    if (!p)
        return nullptr;
    ParticleSpawn_set(p->start, ParticleSpawn_boxSpread(e, type));
    ParticleSpawn_set(p->velocity, ParticleSpawn_boxVelocity(e, type));
    QoVec n;
    const QoVec x{1.0f, 0.0f, 0.0f};
    // The wall is upright: its normal is the X axis turned by planeAngle, and it stands
    // planeHeight along that normal from the origin.
    QoVecRotateY(&n, &x, e->planeAngle);
    const float wx = n.x * e->planeHeight, wz = n.z * e->planeHeight;
    const float life = type->life;
    const float qx = p->start[0] + p->velocity[0] * life, qz = p->start[2] + p->velocity[2] * life;
    // Signed distances to the wall at birth and at the end of life. Opposite signs mean the path
    // crosses it; a particle that starts exactly on the wall gets no bounce.
    const float d0 = n.x * (wx - p->start[0]) + n.z * (wz - p->start[2]);
    const float d1 = n.x * (wx - qx) + n.z * (wz - qz);
    if ((d0 < 0.0f && d1 > 0.0f) || (d0 > 0.0f && d1 < 0.0f)) {
        // The crossing time follows from the share of the way covered. With the wall at 10, a
        // start at 8, a speed of 1 and a life of 4, the distances are 2 and -2, so the time is 0.5
        // * 4 = 2.
        const float a = (-d0 / (d1 - d0)) * life;
        if (a < life)
            ParticleSpawn_scheduleBounce(e, type, p, 6, t, a);
    }
    return ParticleSpawn_finishBounce(e, type, p);
}

QoParticle* Particles_SpawnBand(ParticleEmitter* e, const ParticleType* type, float t) {
    QoParticle* p = ParticleSpawn_begin(e, type, t, false, true);
    if (!p)
        return nullptr;
    const float c = t - e->nextSwitch;
    const float* rs = type->randomStart;
    const float* sv = type->startVelocity;
    const float* v = type->emitterVariation;
    const float vx = rs[0] + sv[0] * c, vy = rs[1] + sv[1] * c, vz = rs[2] + sv[2] * c;
    const int a = ParticleSpawn_int(ParticleSpawn_r() * 65536.0f - 32768.0f);
    // The draw is even between the sines of the band's two edges, not between the angles, so
    // particles cover the band's surface evenly.
    const float s1 = QoSinAng(ParticleSpawn_int(vz - v[2]));
    const float s2 = QoSinAng(ParticleSpawn_int(vz + v[2]));
    const int pitch = QoASinAng(s1 + ParticleSpawn_r() * (s2 - s1));
    // The yaw spreads by up to v[1] to either side: with v[1] = 8192 and a = 16384 the second term
    // is -4096, so the yaw is vy + 4096.
    const int yaw = ParticleSpawn_int(vy) - ParticleSpawn_int(-v[1] * float(a) / 32768.0f);
    const QoVec pos = ParticleSpawn_turned(QoVec{vx, 0.0f, 0.0f}, yaw, pitch);
    const float speed = ParticleSpawn_s(v[0]) + type->emitterVelocity;
    const QoVec vel = ParticleSpawn_turned(QoVec{speed, 0.0f, 0.0f}, yaw, pitch);
    ParticleSpawn_set(p->start, ParticleSpawn_framed(e, pos.x, pos.y, pos.z));
    ParticleSpawn_set(p->velocity, ParticleSpawn_framed(e, vel.x, vel.y, vel.z));
    return ParticleSpawn_finish(e, type, p, true);
}

namespace {

// Replaces the horizontal velocity drawn by the spawner and leaves the vertical one. A start of 3
// and 4 with factor 2 gives 6 and 8; a negative factor pulls inwards. The emitter's base velocity
// is added later.
void ParticleSpawn_outwards(QoParticle* p, float factor) {
    p->velocity[0] = factor * p->start[0];
    p->velocity[2] = factor * p->start[2];
}

void ParticleSpawn_special1(ParticleEmitter*, const ParticleType*, QoParticle* p) {
    ParticleSpawn_outwards(p, kParticleSpawnOut2);
}
void ParticleSpawn_special2(ParticleEmitter*, const ParticleType*, QoParticle* p) {
    ParticleSpawn_outwards(p, -1.0f);
}
void ParticleSpawn_special3(ParticleEmitter*, const ParticleType*, QoParticle* p) {
    ParticleSpawn_outwards(p, kParticleSpawnOut4);
}
void ParticleSpawn_special4(ParticleEmitter*, const ParticleType*, QoParticle* p) {
    ParticleSpawn_outwards(p, kParticleSpawnOut16);
}
// Unlike the horizontal ones, this one replaces all three components, so the vertical velocity of
// the spawner is lost too.
void ParticleSpawn_special6(ParticleEmitter*, const ParticleType*, QoParticle* p) {
    for (int i = 0; i < 3; ++i)
        p->velocity[i] = kParticleSpawnBurst * p->start[i];
}

}  // namespace

// Adds to the velocity instead of replacing it, and lowers the start in proportion to its distance
// from the vertical axis. For x = 3 and z = 4 it adds -1.8 and -2.4 to the velocity and drops the
// start by 0.4 * 5 = 2.
void Particles_ModifySink(ParticleEmitter*, const ParticleType* type, QoParticle* p) {
    const float x = p->start[0], z = p->start[2];
    p->velocity[0] += kParticleSpawnSinkPull * x;
    p->velocity[2] += kParticleSpawnSinkPull * z;
    p->start[1] -= kParticleSpawnSinkDrop * std::sqrt(x * x + z * z);
    const float n = float(QoRand15());
    const float life = type->life + type->life * n / kParticleSpawnSinkSpread;
    p->keyRate = life > 0.0f ? 64.0f / life : 32768.0f;
}

// This generator is apart from the seed in the system state, so Particles_SetSeed does not reset
// it.
void Particles_SetSinkSeed(uint32_t seed) { QoRand15SetSeed(seed); }

// Never returns null, so the result can be called without a check; the spawner it returns may
// still give back null for a given emitter and type.
ParticleSpawnerFn Particles_SpawnerOfShape(int32_t shape) {
    switch (shape) {
        case 0:
            return Particles_SpawnBox;
        case 6:
            return Particles_SpawnSphere;
        case 7:
            return Particles_SpawnSpinner;
        case 8:
            return Particles_SpawnEllipsoid;
        case 9:
            return Particles_SpawnFloorBounce;
        case 10:
            return Particles_SpawnWallBounce;
        case 11:
            return Particles_SpawnBand;
        case 12:
            return Particles_SpawnStar;
        default:
            // 1 to 5 are the box by another name; a shape beyond the table is
            // drawn as the box rather than left without a spawner.
            return Particles_SpawnBoxAlias;
    }
}

// Null stands for no special function, and ParticleSpawn_finish tests for it before calling.
ParticleSpecialFn Particles_SpecialOf(int32_t special) {
    switch (special) {
        case 1:
            return ParticleSpawn_special1;
        case 2:
            return ParticleSpawn_special2;
        case 3:
            return ParticleSpawn_special3;
        case 4:
            return ParticleSpawn_special4;
        case 5:
            return Particles_ModifySink;
        case 6:
            return ParticleSpawn_special6;
        default:
            return nullptr;
    }
}
