// One-shot emission into the burst emitters a type owns, the prefill of a
// continuous emitter and the hit-point samples of emitted particles.
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/Particles.h"
#include "dovidaz/Effects/PtlLibrary.h"

#include <cmath>

namespace {

// Turns emission requests into particles in burst emitters, which stand outside the active list
// and whose blocks end through expiry records. The Particles_Emit family notes the request and
// passes it to ParticleEmission_emit, which treats count as a rate per unit of clock time and
// works out the emission times within the duration. It then finds an emitter with room, secures
// blocks, calls the spawner once per time and updates the expiry records. The type stays locked
// from its lookup to the end, so each early return after that point has to unlock it.
// Particles_PrefillEmitter instead runs a continuous emitter's spawner from a time in the past up
// to the present.
constexpr int32_t kParticleEmissionMaxTimes = 99;
constexpr int32_t kParticleEmissionMaxPrefill = 999;
constexpr int32_t kParticleEmissionBurstSlots = 1024;
constexpr int32_t kParticleEmissionBurstSlotsLarge = 384;

bool ParticleEmission_large(const ParticleType* type) { return type->kind == kParticleLargeKind; }

int32_t ParticleEmission_clockList(const ParticleType* type) {
    return type->drawLayer == 4 || type->drawLayer == 5 ? 1 : 0;
}

// The same rule as ParticleBlocks_layerOf, for a type known not to be null. The two must agree, or
// nodes of one type would be spread over two layers.
int32_t ParticleEmission_layer(const ParticleType* type) {
    if (ParticleEmission_large(type))
        return 2;
    return type->drawLayer < kParticleDrawLayers ? type->drawLayer : 0;
}

// Step 8: the burst emitter that takes n slots, null when none can.
ParticleEmitter* ParticleEmission_burst(ParticleType* type, int32_t typeIndex, int32_t n,
                                        const VuMtx* orientation, uint16_t priority,
                                        uint8_t priorityFlag) {
    ParticleSystemState& s = g_particleSystem;
    const int32_t limit = ParticleEmission_large(type) ? kParticleEmissionBurstSlotsLarge
                                                       : kParticleEmissionBurstSlots;
    // The entries are tried in order. An empty one is filled with a new emitter before later ones
    // are looked at, and when no emitter can be had the search goes on to the remaining entries.
    for (int16_t& handle : type->ownedEmitters) {
        if (handle == -1) {
            const int32_t index = Particles_AllocEmitter();
            if (index == -1)
                continue;
            // The handle is a reference into the type, so later bursts find this emitter again.
            handle = int16_t(index);
            ParticleEmitter& e = s.emitters[index];
            e.type = int16_t(typeIndex);
            e.userValue = 0;
            e.spawner = Particles_SpawnerOfShape(type->shape);
            e.special = Particles_SpecialOf(type->special);
            if (orientation)
                e.placementMatrix = *orientation;
            else
                QoMtxSetIdentity(&e.placementMatrix);
            // The placement only turns; each particle gets its place from emitOffset at emission.
            e.placementMatrix.m[3][0] = e.placementMatrix.m[3][1] = e.placementMatrix.m[3][2] = 0;
            e.position = QoVec{0.0f, 0.0f, 0.0f};
            e.priority = priority;
            e.distancePriority = priorityFlag;
            // The missing links are how Particles_TransformAll tells a burst from an active
            // emitter.
            e.next = e.prev = nullptr;
            e.runFlag = 0;
            e.paused = 0;
            return &e;
        }
        ParticleEmitter* e = Particles_GetEmitter(handle);
        // An ordinary emitter with 1000 slots in use takes 24 more but not 25. One that is used
        // again keeps the orientation and priority of the request that created it.
        if (e && e->slotsInUse + n <= limit)
            return e;
    }
    return nullptr;
}

// Step 9: blocks for m slots; false when the request must be dropped.
bool ParticleEmission_blocks(ParticleEmitter* e, const ParticleType* type, int32_t m) {
    ParticleSystemState& s = g_particleSystem;
    const bool large = ParticleEmission_large(type);
    const int32_t per = large ? kParticleLargeBlockSlots : kParticleBlockSlots;
    // The blocks already held may have room enough, and then the links and the node stay as they
    // are.
    if (e->blockCount * per >= m)
        return true;
    const int32_t want = (m + per - 1) / per;
    const int32_t more = want - e->blockCount;
    void** stack = large ? s.largeStack : s.blockStack;
    int32_t& used = large ? s.largeUsed : s.blocksUsed;
    const int32_t total = large ? s.largeTotal : s.blockTotal;
    // Checked before anything is taken, so a refusal leaves emitter and stack as they were. As in
    // Particles_ApplyCapacity, the last block of the stack stays behind.
    if (!stack || want > kParticleEmitterBlocks || used + more >= total)
        return false;
    const bool first = e->blockCount == 0;
    for (int32_t i = 0; i < more; ++i) {
        void* b = stack[used++];
        Particle* slot = Particles_BlockSlots(b);
        for (int32_t k = 0; k < per; ++k) {
            slot[k].birth = 0.0f;
            slot[k].keyRate = 32768.0f;
        }
        e->blocks[e->blockCount++] = b;
    }
    // Linked before a node can refer to the first block, since the draw follows these links.
    Particles_LinkBlocks(e->blocks, e->blockCount);
    if (first) {
        for (int32_t i = 0; i < s.nodeTotal; ++i) {
            ParticleDrawNode& node = s.nodes[i];
            if (node.block)
                continue;
            node = ParticleDrawNode{};
            node.block = e->blocks[0];
            node.type = const_cast<ParticleType*>(type);
            node.emitter = e;
            node.priority = e->priority;
            Particles_InsertNode(&node, ParticleEmission_layer(type));
            break;
        }
    }
    return true;
}

// Step 12: the expiry records of the emitter's blocks.
void ParticleEmission_expiries(ParticleEmitter* e, const ParticleType* type, float endTime) {
    ParticleSystemState& s = g_particleSystem;
    const int32_t list = ParticleEmission_clockList(type);
    Particles_LockExpiry();
    // blockCursor counts the blocks that already have a record. The last of them may have had free
    // slots that the new particles now use, so its end is moved to the new time.
    if (e->blockCursor > 0 && e->blockCursor <= e->blockCount) {
        void* last = e->blocks[e->blockCursor - 1];
        for (ParticleExpiry* r = s.expiryLists[list]; r; r = r->next) {
            if (r->block == last && r->kind == 1) {
                // Taken out and put back because the list is sorted by endTime. The walk must stop
                // afterwards, as r now sits in another place.
                Particles_RemoveExpiry(r, list);
                r->endTime = endTime;
                Particles_InsertExpiry(r, list);
                break;
            }
        }
    }
    while (e->blockCursor < e->blockCount) {
        ParticleExpiry* r = Particles_TakeExpiry(2 * (s.blockTotal + s.largeTotal));
        // The cursor stays at the first block without a record, so the next burst tries again from
        // there.
        if (!r)
            break;
        *r = ParticleExpiry{};
        r->block = e->blocks[e->blockCursor];
        r->endTime = endTime;
        r->kind = 1;
        r->emitter = e;
        Particles_InsertExpiry(r, list);
        ++e->blockCursor;
    }
    Particles_UnlockExpiry();
}

}  // namespace

// The divisor by which a rate is thinned. It may not bring the rate below 4: a count of 40 with a
// divisor of 20 would leave 2, so 40 / 4 = 10 is used instead. A count under 4 gets 1 and is not
// thinned. The zero test comes first and keeps the division from running with a divisor of 0.
float Particles_RateDivisor(const ParticleType* type, float count) {
    const ParticleSystemState& s = g_particleSystem;
    float r = s.rateScaleSwitch ? s.rateScale : std::fmin(type->rateDivisor, s.rateScale);
    if (count * r == 0.0f || count / r < 4.0f)
        r = std::fmax(1.0f, count / 4.0f);
    return r;
}

constinit ParticleEmitRequest g_particlesLastEmit = {};

namespace {

// The request as asked, kept for inspection.
void ParticleEmission_note(int32_t typeIndex, const VuVec* position, const VuVec* velocity,
                           int32_t count, float duration, const VuMtx* frame) {
    ParticleEmitRequest& r = g_particlesLastEmit;
    // Counted before the request is tested, so refused requests show up here too.
    ++r.calls;
    r.type = typeIndex;
    r.position = position ? QoVec{position->x, position->y, position->z} : QoVec{};
    r.velocity = velocity ? QoVec{velocity->x, velocity->y, velocity->z} : QoVec{};
    r.count = count;
    r.duration = duration;
    if (frame)
        r.frame = *frame;
    else
        QoMtxSetIdentity(&r.frame);
}

void ParticleEmission_emit(int32_t typeIndex, const VuVec* position, const VuVec* velocity,
                           const VuVec* positionVelocity, int32_t count, float duration,
                           const VuMtx* frame, const VuMtx* orientation, uint16_t priority,
                           uint8_t priorityFlag) {
    ParticleSystemState& s = g_particleSystem;
    // 1.
    if (!s.initialised || s.suspended || s.switchedOff || !position)
        return;
    if (typeIndex == -1 || typeIndex == 0 || typeIndex < 0 || typeIndex >= g_particleTypeTable.size)
        return;
    // 2.
    Particles_LockType(typeIndex);
    ParticleType* type = Particles_GetType(typeIndex);
    if (!type) {
        Particles_UnlockType(typeIndex);
        return;
    }
    // 3.
    if (count == -1)
        count = type->rate;
    const QoVec at{position->x, position->y, position->z};
    float d = 1.0f;
    // Written as a negation so that a duration that is not a number is dropped as well.
    bool drop = count <= 0 || !(duration >= 0.0f);
    // 4.
    if (!drop && type->drawLayer != 4 && type->drawLayer != 5) {
        d = Particles_NearestCameraDistance(&at);
        // A type may have a nearest distance as well as a farthest one; a cutOffRadius of 0 or
        // less means no far limit.
        drop = d < type->cutOnRadius || (type->cutOffRadius > 0.0f && d >= type->cutOffRadius);
    }
    if (drop) {
        Particles_UnlockType(typeIndex);
        return;
    }
    // 5. 6. The emission grid.
    const float r = Particles_RateDivisor(type, float(count));
    const float step = r / float(count);
    const float c = ParticlesClockOfLayer(type->drawLayer);
    const float end = c + duration;
    // The grid is worked out in double precision, so that a clock on a grid
    // time does not emit at it a second time.
    const double dstep = double(r) / double(count);
    // The index of the last grid time not after the clock. At 30 per second and clock 2.0, k is 60
    // and the first emission falls at 61/30. With a duration of 1/30 that is the only one, and the
    // next call, at clock 61/30, starts from 62/30.
    const double k = std::floor(double(c) / dstep + 1e-9);
    const double dend = double(c) + double(duration);
    int32_t times = 0;
    while (times < kParticleEmissionMaxTimes && dstep * (k + 1.0 + times) <= dend + 1e-9)
        ++times;
    const float t1 = float(dstep * (k + 1.0));
    // No grid time within the duration is normal for low rates: 10 per second at steps of 1/30
    // emits in one call out of three.
    if (times == 0 || !(step > 0.0f)) {
        Particles_UnlockType(typeIndex);
        return;
    }
    // 7. 8. 9.
    const int32_t ghosts = type->ghostCount > 0 ? type->ghostCount : 0;
    // Each ghost takes a slot of its own, so 2 times with 3 ghosts need 8 slots.
    const int32_t n = times * (ghosts + 1);
    ParticleEmitter* e =
        ParticleEmission_burst(type, typeIndex, n, orientation, priority, priorityFlag);
    if (!e || !ParticleEmission_blocks(e, type, e->slotsInUse + n)) {
        Particles_UnlockType(typeIndex);
        return;
    }
    // 10.
    e->slotsInUse = int16_t(e->slotsInUse + n);
    e->baseVelocity = velocity ? *velocity : VuVec{};
    e->cameraDistance = d;
    if (frame) {
        e->emissionFrame = *frame;
        // The frame only turns what is emitted; its translation is removed, as the place comes
        // from emitOffset.
        e->emissionFrame.m[3][0] = e->emissionFrame.m[3][1] = e->emissionFrame.m[3][2] = 0.0f;
    } else {
        QoMtxSetIdentity(&e->emissionFrame);
    }
    e->boundsRadius = 0.0f;
    // The grid time just before the first emission, so the first interval is as long as the
    // others.
    e->lastSpawnTime = float(dstep * k);
    // 11.
    float t = t1;
    for (int32_t i = 0; i < times; ++i) {
        e->emitOffset = at;
        if (positionVelocity) {
            // The given position holds for the end of the duration, and t - end is zero or
            // negative up to rounding. At a speed of 30, a particle born 1/30 before the end is
            // set back by 1, which spreads the burst along the path.
            e->emitOffset.x += positionVelocity->x * (t - end);
            e->emitOffset.y += positionVelocity->y * (t - end);
            e->emitOffset.z += positionVelocity->z * (t - end);
        }
        e->nextSwitch = t;
        QoParticle* p = e->spawner ? e->spawner(e, type, t) : nullptr;
        // Only the first particle of a request is offered as a hit point.
        if (i == 0 && type->hitPointCount != 0 && p)
            Particles_RecordHitPoint(p, t, type, e, 1);
        // Taken from the grid index each time instead of adding the step, so rounding errors do
        // not build up.
        t = float(dstep * (k + 2.0 + i));
    }
    // 12. 13.
    ParticleEmission_expiries(e, type, c + type->life + float(ghosts) * type->ghostSeparation);
    // Wanted and used counts are made equal, so a later Particles_ApplyCapacity finds nothing to
    // change.
    e->blocksWanted = e->blockCount;
    e->slotsWanted = uint16_t(e->slotsInUse);
    Particles_UnlockType(typeIndex);
}

}  // namespace

void Particles_Emit(int32_t typeIndex, const VuVec* position, const VuVec* velocity,
                    const VuVec* positionVelocity, int32_t count, float duration,
                    const VuMtx* frame, const VuMtx* orientation, uint16_t priority,
                    uint8_t priorityFlag) {
    if (typeIndex > 0)
        ParticleEmission_note(typeIndex, position, velocity, count, duration, frame);
    ParticleEmission_emit(typeIndex, position, velocity, positionVelocity, count, duration, frame,
                          orientation, priority, priorityFlag);
}

void Particles_EmitAt(int32_t typeIndex, const VuVec* position, const VuVec* velocity,
                      int32_t count, float duration, const VuMtx* frame, const VuMtx* orientation) {
    if (typeIndex >= 0)
        ParticleEmission_note(typeIndex, position, velocity, count, duration, frame);
    const ParticleType* type = typeIndex >= 0 ? Particles_GetType(typeIndex) : nullptr;
    if (!type)
        return;
    // The priority for callers that give none. Higher values come earlier in a layer, so kind 2 is
    // drawn before kind 3, then the others, and kind 7 last. The final 0 keeps the priority from
    // changing with distance.
    const uint16_t priority = type->kind == 2   ? 40000
                              : type->kind == 3 ? 30000
                              : type->kind == 7 ? 10000
                                                : 20000;
    ParticleEmission_emit(typeIndex, position, velocity, nullptr, count, duration, frame,
                          orientation, priority, 0);
}

void Particles_EmitTimed(int32_t type, const VuVec* position, const VuVec* velocity, int32_t n,
                         const VuMtx* frame, const VuMtx* orientation) {
    // 30 * n per second over one time step gives n particles at a step of 1/30 when the rate is
    // not thinned, and about half as many at 1/60.
    Particles_EmitAt(type, position, velocity, 30 * n, g_particleSystem.timeStep, frame,
                     orientation);
}

void Particles_EmitTimedPrio(int32_t typeIndex, const VuVec* position, const VuVec* velocity,
                             int32_t n, const VuMtx* frame, const VuMtx* orientation,
                             uint16_t priority, uint8_t priorityFlag) {
    if (typeIndex >= 0)
        ParticleEmission_note(typeIndex, position, velocity, 30 * n, g_particleSystem.timeStep,
                              frame);
    if (typeIndex < 0 || !Particles_GetType(typeIndex))
        return;
    ParticleEmission_emit(typeIndex, position, velocity, nullptr, 30 * n, g_particleSystem.timeStep,
                          frame, orientation, priority, priorityFlag);
}

namespace {
VuMtx ParticleEmission_rotated(uint16_t angleZ, uint16_t angleY) {
    VuMtx m;
    QoMtxSetIdentity(&m);
    // The turn about z is applied before the one about y; swapping them gives a different
    // direction.
    VuMtxRotateZ(&m, angleZ);
    VuMtxRotateY(&m, angleY);
    return m;
}
}  // namespace

void Particles_EmitRotated(int32_t type, const VuVec* position, int32_t count, float duration,
                           uint16_t angleZ, uint16_t angleY, const VuMtx* orientation) {
    if (type < 0)
        return;
    // The call is noted in the call record and the call log, for inspection.
    Emitter_NoteCall("Particles_EmitRotated", type, position);
    const VuMtx frame = ParticleEmission_rotated(angleZ, angleY);
    const VuVec zero{};
    Particles_EmitAt(type, position, &zero, count, duration, &frame, orientation);
}

void Particles_EmitRotatedTimed(int32_t type, const VuVec* position, int32_t n, uint16_t angleZ,
                                uint16_t angleY) {
    Particles_EmitRotatedTimedMtx(type, position, n, angleZ, angleY, nullptr);
}

void Particles_EmitRotatedTimedMtx(int32_t type, const VuVec* position, int32_t n, uint16_t angleZ,
                                   uint16_t angleY, const VuMtx* orientation) {
    const VuMtx frame = ParticleEmission_rotated(angleZ, angleY);
    const VuVec zero{};
    Particles_EmitTimed(type, position, &zero, n, &frame, orientation);
}

void Particles_PrefillEmitter(int32_t handle, float seconds) {
    ParticleEmitter* e = Particles_GetEmitter(handle);
    ParticleType* type = e ? Particles_GetType(e->type) : nullptr;
    // 1.
    if (!(seconds >= 0.0f) || !type || type->rate == 0)
        return;
    // Zero means one full life, the time after which the first particles would start to end.
    if (seconds == 0.0f)
        seconds = type->life;
    // 2. 3.
    const float c = ParticlesClockOfLayer(type->drawLayer);
    const float limit = c + g_particleSystem.timeStep;
    const float start = c - seconds;
    const float r = Particles_RateDivisor(type, float(type->rate));
    if (e->blocksWanted == 0) {
        // Fewer slots are needed when the rate is thinned: 200 live particles with a divisor of 2
        // need 100. The product test avoids dividing by zero.
        const float live = float(type->maxLive) * r == 0.0f ? 0.0f : float(type->maxLive) / r;
        Particles_SetCapacity(e, int32_t(live));
    }
    // 4. 5.
    e->runFlag = 1;
    // The emitter is set running before this test, so one that has no blocks yet simply misses its
    // prefill.
    if (e->blockCount == 0 || !e->spawner)
        return;
    const float step = r / float(type->rate);
    e->lastSpawnTime = start;
    float t = start + step;
    // The next time is built from lastSpawnTime, so the loop relies on the spawner to move that
    // forward. The cap ends it if the spawner does not, or if the span is very long.
    for (int32_t i = 0; t < limit && i < kParticleEmissionMaxPrefill; ++i) {
        QoParticle* p = e->spawner(e, type, t);
        if (type->hitPointCount != 0 && p)
            Particles_RecordHitPoint(p, t, type, e, 0);
        t = e->lastSpawnTime + step;
    }
}

void Particles_StartEmitterRotated(int32_t* handle, int32_t type, float x, float y, float z,
                                   int32_t angleZ, int32_t angleY) {
    Particles_StartEmitter(handle, type, x, y, z);
    // The handle stays at -1 when no emitter was started, and then there is nothing to turn.
    if (handle && *handle != -1)
        Particles_SetEmissionAngles(*handle, angleZ, angleY, 0);
}

void Particles_RecordHitPoint(const QoParticle* p, float t, const ParticleType* type,
                              ParticleEmitter* e, int32_t fromOneShot) {
    if (!p || !type || !e)
        return;
    const int32_t count = type->hitPointCount > 8 ? 8 : type->hitPointCount;
    if (count <= 0)
        return;
    // 1. 2.
    if (t < e->nextHitTime)
        return;
    // Set by one-shot emission below; each call that comes through uses up one and records
    // nothing.
    if (e->hitHold > 0) {
        --e->hitHold;
        return;
    }
    // 3.
    if (e->hitCursor < 0 || e->hitCursor >= count)
        e->hitCursor = 0;
    ParticleHitPoint& h = e->hitPoints[e->hitCursor];
    // The particle's start is relative to the emitter, so adding the emitter's position gives the
    // place in the world.
    h.position[0] = e->position.x + p->start[0];
    h.position[1] = e->position.y + p->start[1];
    h.position[2] = e->position.z + p->start[2];
    for (int i = 0; i < 3; ++i)
        h.velocity[i] = p->velocity[i];
    h.startTime = t;
    // 4. 5.
    if (++e->hitCursor >= count)
        e->hitCursor = 0;
    if (fromOneShot)
        e->hitHold = e->hitCursor;
    // Spaces the points evenly over one life: a life of 2 with 4 points allows one every 0.5.
    e->nextHitTime = t + type->life / float(count);
}
