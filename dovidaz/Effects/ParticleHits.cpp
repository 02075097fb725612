// Hit tests of running particle effects: streams of hit points recorded
// along the particles' paths and pulses that grow after an emitter switches
// on, against a sphere; the per-frame lists of the emitters near a point.
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/Particles.h"

#include <cmath>

namespace {

// Tests running emitters against a sphere in two ways, as moving points recorded along particle
// paths and as one volume that changes size after an emitter's switch or last emission.
// Particles_BuildHitLists walks the active emitters once and writes those near a point into two
// lists in g_particleSystem, streams in list 0 and pulses in list 1. The Find functions then
// search only these lists and repeat the exact test, so they see nothing the last build left out.
// The functions at the end read emitter placement and shape straight from the pool and need no
// lists.
constexpr int32_t kParticleHitsListSize = 256;

// Envelope value at w: the first segment holding w; 0 when none. A segment
// of no length gives its later value.
float ParticleHits_envelope(const ParticleTimeValue* e, float w) {
    // At a time shared by two segments the earlier one answers. With points (0, 0) and (0.5, 2), w
    // = 0.25 gives 0 + 0.5 * 2 = 1.
    for (int32_t k = 0; k + 1 < kParticleEnvelopeSize; ++k) {
        const float a = e[k].time, b = e[k + 1].time;
        if (!(a <= w && w <= b))
            continue;
        // Keeps the interpolation below from dividing zero by zero.
        if (b == a)
            return e[k + 1].value;
        return e[k].value + (w - a) / (b - a) * (e[k + 1].value - e[k].value);
    }
    return 0.0f;
}

// a and b are the caller's radius and vertical scale, D and F the volume's horizontal and vertical
// radii. Touching exactly is no hit, as the comparison is strict.
bool ParticleHits_sphere(const QoVec& centre, const QoVec& p, float a, float b, float D, float F) {
    const float dx = p.x - centre.x, dz = p.z - centre.z;
    float dy = p.y - centre.y;
    // Squeezes height so that an ellipsoid can be tested as a sphere of radius a + D. With a = 1,
    // b = 2, D = 1, F = 2 the factor is 2 / 4, so a point 3 above the centre counts as 1.5 away
    // and hits, since 4 > 2.25.
    if (!(b == 1.0f && F == D)) {
        const float den = F + b * a;
        dy = den != 0.0f ? dy * (a + D) / den : dy;
    }
    return (a + D) * (a + D) > dx * dx + dy * dy + dz * dz;
}

// A non-null result implies that e is non-null too, so callers check only the type before reading
// the emitter.
const ParticleType* ParticleHits_type(const ParticleEmitter* e) {
    return e && e->type != 0 && e->type != -1 ? Particles_GetType(e->type) : nullptr;
}

ParticleEmitter* ParticleHits_emitter(int32_t index) {
    const ParticleSystemState& s = g_particleSystem;
    return s.emitters && index >= 0 && index < s.emitterTotal ? &s.emitters[index] : nullptr;
}

// Returns the first hit in list order, not the nearest, or -1 when nothing hits or the list does
// not exist.
int32_t ParticleHits_find(int32_t list, const QoVec* point, float radius, float yScale,
                          int32_t mask) {
    const ParticleSystemState& s = g_particleSystem;
    if (!s.hitLists[list])
        return -1;
    for (int32_t i = 0; i < s.hitLengths[list]; ++i) {
        const ParticleHitEntry& h = s.hitLists[list][i];
        // The mask stored with the entry rejects it cheaply before the full test.
        if (!(h.mask & mask))
            continue;
        const int32_t hit = list == 0
                                ? Particles_HitTestStream(h.emitter, point, radius, yScale, mask)
                                : Particles_HitTestPulse(h.emitter, point, radius, yScale, mask);
        if (hit)
            return h.emitter;
    }
    return -1;
}

}  // namespace

int32_t Particles_HitTestStream(int32_t index, const QoVec* point, float radius, float yScale,
                                int32_t mask) {
    const ParticleEmitter* e = ParticleHits_emitter(index);
    const ParticleType* type = ParticleHits_type(e);
    // A positive life is required because age is divided by it below.
    if (!type || !point || !(type->hitMask & mask) || type->hitPointCount <= 0 ||
        !(type->life > 0.0f))
        return 0;
    // The emitter holds 8 hit points, so a larger count in the type must not run past the array.
    const int32_t count = type->hitPointCount > 8 ? 8 : type->hitPointCount;
    const float clock = g_particlesClocks.world;
    for (int32_t i = 0; i < count; ++i) {
        const ParticleHitPoint& h = e->hitPoints[i];
        if (h.startTime == -1.0f)
            continue;
        const float age = clock - h.startTime;
        if (!(age >= 0.0f && age <= type->life))
            continue;
        // Position is worked out from the birth state, with gravity times age squared and no
        // factor of one half: from height 0, speed 2 and gravity -1 give height 1 at age 1.
        const QoVec c{h.position[0] + h.velocity[0] * age,
                      h.position[1] + h.velocity[1] * age + type->gravity * age * age,
                      h.position[2] + h.velocity[2] * age};
        const float D = ParticleHits_envelope(type->hitRadius, age / type->life);
        // Without this skip the caller's own radius could still hit a point whose radius has
        // shrunk to nothing.
        if (D <= 0.0f)
            continue;
        if (ParticleHits_sphere(c, *point, radius, yScale, D, D))
            return 1;
    }
    return 0;
}

int32_t Particles_HitTestPulse(int32_t index, const QoVec* point, float radius, float yScale,
                               int32_t mask) {
    const ParticleEmitter* e = ParticleHits_emitter(index);
    const ParticleType* type = ParticleHits_type(e);
    if (!type || !point || !(type->hitMask & mask) || type->pulseDuration == 0.0f)
        return 0;
    const float clock = g_particlesClocks.world;
    // Time counts from nextSwitch once that has passed, otherwise from the last emission.
    const float elapsed = e->nextSwitch < clock ? clock - e->nextSwitch : clock - e->lastEmit;
    if (!(elapsed > 0.0f && elapsed < type->pulseDuration))
        return 0;
    const float w = elapsed / type->pulseDuration;
    const float l = ParticleHits_envelope(type->pulse[0], w);
    const float m = ParticleHits_envelope(type->pulse[1], w);
    const float o = ParticleHits_envelope(type->pulse[2], w);
    QoVec centre = e->position;
    const float dx = point->x - centre.x, dz = point->z - centre.z;
    const float len = std::sqrt(dx * dx + dz * dz);
    // Moves the centre level towards the tested point, so the volume's place depends on who asks.
    // With the point at (3, 0, 4) from the emitter, a scale of 10 and l = 0.5, the shift is 5
    // along (0.6, 0.8), ending right at the point. A point straight above or below has no
    // direction and leaves the centre alone.
    if (len > 0.0f) {
        centre.x += dx / len * type->pulseOffsetScale * l;
        centre.z += dz / len * type->pulseOffsetScale * l;
    }
    return ParticleHits_sphere(centre, *point, radius, yScale, m * type->pulseRadiusScale,
                               type->pulseRadiusScale * o)
               ? 1
               : 0;
}

int32_t Particles_FindStreamHit(const QoVec* p, float radius, float yScale, int32_t mask) {
    return ParticleHits_find(0, p, radius, yScale, mask);
}
// The forms without a mask pass 3, accepting types with either of the two lowest mask bits, the
// same mask the lists are built with.
int32_t Particles_FindStreamHit(const QoVec* p, float radius) {
    return ParticleHits_find(0, p, radius, 1.0f, 3);
}
int32_t Particles_FindStreamHitMask(const QoVec* p, float radius, int32_t mask) {
    return ParticleHits_find(0, p, radius, 1.0f, mask);
}
int32_t Particles_FindStreamHitScaled(const QoVec* p, float radius, float yScale) {
    return ParticleHits_find(0, p, radius, yScale, 3);
}
int32_t Particles_FindPulseHit(const QoVec* p, float radius, float yScale, int32_t mask) {
    return ParticleHits_find(1, p, radius, yScale, mask);
}
int32_t Particles_FindPulseHit(const QoVec* p, float radius) {
    return ParticleHits_find(1, p, radius, 1.0f, 3);
}
int32_t Particles_FindPulseHitMask(const QoVec* p, float radius, int32_t mask) {
    return ParticleHits_find(1, p, radius, 1.0f, mask);
}
int32_t Particles_FindPulseHitScaled(const QoVec* p, float radius, float yScale) {
    return ParticleHits_find(1, p, radius, yScale, 3);
}

// Pulses are searched only when no stream hits, so a stream wins when both would.
int32_t Particles_FindAnyHit(const QoVec* p, float radius, float yScale, int32_t mask) {
    const int32_t stream = Particles_FindStreamHit(p, radius, yScale, mask);
    return stream != -1 ? stream : Particles_FindPulseHit(p, radius, yScale, mask);
}

int32_t Particles_BuildHitLists(const QoVec* point, float radius) {
    ParticleSystemState& s = g_particleSystem;
    // Cleared before the early return, so a failed build leaves empty lists instead of the
    // previous entries.
    s.hitLengths[0] = s.hitLengths[1] = 0;
    if (!point || !s.hitLists[0] || !s.hitLists[1])
        return 0;
    const int32_t cap =
        s.emitterTotal < kParticleHitsListSize ? s.emitterTotal : kParticleHitsListSize;
    ParticleEmitter* next = nullptr;
    for (ParticleEmitter* e = s.active; e; e = next) {
        // Read before the body, which may stop e and so change its links.
        next = e->next;
        const int32_t index = int32_t(e - s.emitters);
        const ParticleType* type = Particles_GetType(e->type);
        // An active emitter whose type cannot be found is stopped here; the -1 in ownIndex also
        // keeps Particles_ListEmittersOfType from reporting it.
        if (!type) {
            int32_t own = e->ownIndex;
            Particles_StopEmitter(&own);
            e->ownIndex = -1;
            continue;
        }
        if (!e->runFlag)
            continue;
        // The two tests are independent, so one emitter can enter both lists and count twice in
        // the result. Emitters beyond the cap are dropped.
        if (s.hitLengths[0] < cap && Particles_HitTestStream(index, point, radius, 1.0f, 3))
            s.hitLists[0][s.hitLengths[0]++] = ParticleHitEntry{int16_t(index), type->hitMask};
        if (s.hitLengths[1] < cap && Particles_HitTestPulse(index, point, radius, 1.0f, 3))
            s.hitLists[1][s.hitLengths[1]++] = ParticleHitEntry{int16_t(index), type->hitMask};
    }
    return s.hitLengths[0] + s.hitLengths[1];
}

int32_t Particles_ListEmittersOfType(int32_t typeIndex, QoVec* positions, int32_t* indices,
                                     int32_t capacity, int32_t skip, int32_t onlyWithBlocks) {
    const ParticleSystemState& s = g_particleSystem;
    // Starting below zero passes over the first skip matches. With skip 1, capacity 2 and four
    // matches, the second and third are written and the result is 3: matches beyond capacity still
    // count, so the result can exceed the entries written, and it is negative when fewer than skip
    // match.
    int32_t n = -skip;
    for (int32_t i = 0; s.emitters && i < s.emitterTotal; ++i) {
        const ParticleEmitter& e = s.emitters[i];
        if (e.type == 0 || e.type != typeIndex || e.ownIndex != i)
            continue;
        if (onlyWithBlocks && e.blockCount == 0)
            continue;
        if (n >= 0 && n < capacity) {
            if (positions)
                positions[n] = e.position;
            if (indices)
                indices[n] = i;
        }
        ++n;
    }
    return n;
}

// On failure only radius is written, as 0; position and axis keep the caller's values.
int32_t Particles_GetAxisShapeInfo(int32_t index, QoVec* position, QoVec* axis, float* radius) {
    const ParticleEmitter* e = ParticleHits_emitter(index);
    const ParticleType* type = ParticleHits_type(e);
    if (radius)
        *radius = 0.0f;
    if (!type || (type->shape != 6 && type->shape != 7 && type->shape != 11))
        return 0;
    // The axis is a row of the emission frame, row 1 for shape 11 and row 2 for shapes 6 and 7.
    const int row = type->shape == 11 ? 1 : 2;
    if (position)
        *position = e->position;
    if (axis)
        *axis = QoVec{e->emissionFrame.m[row][0], e->emissionFrame.m[row][1],
                      e->emissionFrame.m[row][2]};
    if (radius)
        *radius = type->randomStart[0];
    return 1;
}

// Every non-null output is written even on failure, when all are zero.
int32_t Particles_GetVolumeShapeInfo(int32_t index, QoVec* start, QoVec* end, float* startRadius,
                                     float* endRadius, QoVec* axis, float* length, float* speed) {
    const ParticleEmitter* e = ParticleHits_emitter(index);
    const ParticleType* type = ParticleHits_type(e);
    const QoVec zero{0.0f, 0.0f, 0.0f};
    QoVec s = zero, en = zero, ax = zero;
    float sr = 0.0f, er = 0.0f, len = 0.0f, sp = 0.0f;
    const bool ok = type && type->shape == 8;
    if (ok) {
        ax = QoVec{e->emissionFrame.m[1][0], e->emissionFrame.m[1][1], e->emissionFrame.m[1][2]};
        sp = type->emitterVelocity;
        // Length is the distance covered in one life: speed 3 and life 2 give 6. With start
        // spreads 1 and 3 and both variations 1.4, the radius grows from 2 to 2 + 1 * 2 = 4.
        len = sp * type->life;
        s = e->position;
        en = QoVec{s.x + ax.x * len, s.y + ax.y * len, s.z + ax.z * len};
        sr = (type->randomStart[0] + type->randomStart[2]) / 2.0f;
        er = sr + (type->emitterVariation[0] + type->emitterVariation[2]) / 2.8f * type->life;
    }
    if (start)
        *start = s;
    if (end)
        *end = en;
    if (startRadius)
        *startRadius = sr;
    if (endRadius)
        *endRadius = er;
    if (axis)
        *axis = ax;
    if (length)
        *length = len;
    if (speed)
        *speed = sp;
    return ok ? 1 : 0;
}
