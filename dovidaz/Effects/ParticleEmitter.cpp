/*
 * Runs a pool of particle emitters addressed by handles, which are plain indices into
 * g_particleSystem.emitters. A start takes an index from the free stack, fills the slot from its
 * particle type, works out its timing and links it into the active list; an end gives up the
 * blocks, unlinks the slot and returns the index. The setters look the handle up through
 * Particles_GetEmitter and change nothing when it names no live emitter, so they must follow a
 * successful start. Effects are starts whose on period begins at once, with sounds by camera
 * distance. Several entry points also note their arguments in Emitter_LastCall, even for calls
 * then refused.
 */
#include "dovidaz/Effects/ParticleEmitter.h"

#include "davade/qo3d/qozone.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/Particles.h"
#include "dovidaz/Effects/PtlLibrary.h"
#include "dovidaz/Sound/SoundInterface.h"

#include <cmath>

// A later start resets only the placement and emission matrices, so worldMatrix and orientMatrix
// keep their last contents until they are set again.
ParticleEmitter::ParticleEmitter() {
    QoMtxSetIdentity(&worldMatrix);
    QoMtxSetIdentity(&placementMatrix);
    QoMtxSetIdentity(&emissionFrame);
    QoMtxSetIdentity(&orientMatrix);
}

// Builds a box around the emitter's origin from how far the type's velocities, variation and start
// offsets can reach, turns that reach by the emission frame and pads it. The box is symmetric
// except along y, where gravity stretches one side.
void Particles_ComputeBounds(const ParticleType* type, ParticleEmitter* emitter) {
    if (!type || !emitter)
        return;
    // The placement matrix carries no translation of its own, as its setters zero that row, so the
    // position has to be put in here.
    emitter->worldMatrix = emitter->placementMatrix;
    emitter->worldMatrix.SetTranslation(emitter->position);

    const float on = type->onTime + type->randomOnTime;
    const float life = type->life;
    const float* sv = type->startVelocity;
    const float* v = type->emitterVariation;
    const float* rs = type->randomStart;
    const QoVec extent = {
        std::fabs(sv[0]) * on + v[0] * life + rs[0],
        std::fabs(sv[1]) * on + (v[1] + std::fabs(type->emitterVelocity)) * life + rs[1],
        v[2] * life + std::fabs(sv[2]) * on + rs[2],
    };
    QoVec turned;
    QoVecMtxRotate(&turned, &extent, &emitter->emissionFrame);
    const float grow = type->maxSize * 0.0001f;
    QoVec max = {
        std::fabs(turned.x) + grow + 0.2f,
        std::fabs(turned.y) + grow + 0.2f,
        std::fabs(turned.z) + grow + 0.2f,
    };
    QoVec min = {-max.x, -max.y, -max.z};
    // Gravity 2 with life 3 gives a fall of 18, which is added to max.y; gravity -2 gives -18 and
    // lowers min.y instead.
    const float fall = type->gravity * life * life;
    if (type->gravity > 0.0f)
        max.y += fall;
    else if (type->gravity < 0.0f)
        min.y += fall;
    float radius = max.x;
    if (max.y > radius)
        radius = max.y;
    if (max.z > radius)
        radius = max.z;
    // Only min.y needs its own test, because on x and z the minimum is the exact negative of the
    // maximum.
    if (-min.y > radius)
        radius = -min.y;
    emitter->boundsMin = min;
    emitter->boundsMax = max;
    emitter->boundsRadius = radius;
}

// ---------------------------------------------------------------------------
// The pool

namespace {

// The random generator of the particle code: a seeded sequence of its own.
float ParticleEmitter_random() {
    // Keeps 24 bits, which a float holds exactly, and divides by 2^24, so the result is at least 0
    // and stays below 1.
    return float(QoRandSeeded(&g_particleSystem.seed) & 0xFFFFFF) / 16777216.0f;
}

void ParticleEmitter_note(const char* op, int32_t type, const int32_t* handle, float x, float y,
                          float z) {
    EmitterCallRecord& r = Emitter_LastCall;
    r.lastOp = op;
    ++r.calls;
    r.type = type;
    // A null handle and a handle of -1 are both recorded as -1.
    r.handle = handle ? *handle : -1;
    r.position[0] = x;
    r.position[1] = y;
    r.position[2] = z;
}

// Is the index among the free part of the stack?
bool ParticleEmitter_isFreeIndex(int32_t index) {
    // Entries of emitterStack from emittersUsed up to emitterTotal are the free indices. Entries
    // below that are leftovers and need not list the slots in use, so only the upper part is
    // searched.
    const ParticleSystemState& s = g_particleSystem;
    for (int32_t i = s.emittersUsed; i < s.emitterTotal; ++i)
        if (s.emitterStack[i] == index)
            return true;
    return false;
}

// Pushes the index back, so it is the next one handed out: with emittersUsed at 3, freeing 5
// writes 5 to entry 2 and lowers the count to 2. The cleared type and ownIndex make
// Particles_GetEmitter refuse the slot from then on.
void ParticleEmitter_free(ParticleEmitter* e, int32_t index) {
    ParticleSystemState& s = g_particleSystem;
    e->type = 0;
    e->ownIndex = -1;
    if (s.emittersUsed > 0)
        s.emitterStack[--s.emittersUsed] = int16_t(index);
}

// Clears the handle from its type's burst emitters; true when it was one.
bool ParticleEmitter_dropOwned(ParticleEmitter* e, int32_t index) {
    // Needs e->type intact, so it has to run before ParticleEmitter_free zeroes it. A true result
    // makes ParticleEmitter_end skip the unlink from the active list.
    ParticleType* type = Particles_GetType(e->type);
    if (!type)
        return false;
    for (int16_t& h : type->ownedEmitters) {
        if (h == index) {
            h = -1;
            return true;
        }
    }
    return false;
}

// Stop (kill) or release the emitter of a handle.
void ParticleEmitter_end(int32_t* handle, bool kill) {
    // Shared by stop and release. A handle of -1 is ignored and one outside the pool is just
    // reset. As a handle is only a slot index, copies of it must be dropped once the emitter ends,
    // or they will name whichever emitter takes the slot next.
    ParticleSystemState& s = g_particleSystem;
    if (!handle || *handle == -1)
        return;
    const int32_t index = *handle;
    if (!s.emitters || index < 0 || index >= s.emitterTotal) {
        *handle = -1;
        return;
    }
    ParticleEmitter* e = &s.emitters[index];
    Particles_LockFlag(&e->busy);
    // Ending a free slot again would push its index twice, and two later starts would then share
    // one emitter; here only the caller's handle is reset.
    if (ParticleEmitter_isFreeIndex(index)) {
        Particles_UnlockFlag(&e->busy);
        *handle = -1;
        return;
    }
    // A slot that is taken but has no type yet is left alone, and the handle keeps its value.
    if (e->type == 0) {
        Particles_UnlockFlag(&e->busy);
        return;
    }
    if (kill)
        Particles_KillBlocks(index);
    else
        Particles_ReleaseBlocks(e);
    // The blocks are given up and the slot unlinked while it still has its type; freeing comes
    // last because it makes the index available to the next start.
    if (!ParticleEmitter_dropOwned(e, index))
        Particles_UnlinkEmitter(e);
    ParticleEmitter_free(e, index);
    Particles_UnlockFlag(&e->busy);
    *handle = -1;
}

// Replaces the matrix with rotations applied in the order of the letters, angles[i] going with
// order[i], so the array needs one angle per letter. A letter other than x or y turns about z.
void ParticleEmitter_rotation(VuMtx* m, const int32_t* angles, const char* order) {
    QoMtxSetIdentity(m);
    for (int32_t i = 0; order[i]; ++i) {
        if (order[i] == 'x')
            VuMtxRotateX(m, angles[i]);
        else if (order[i] == 'y')
            VuMtxRotateY(m, angles[i]);
        else
            VuMtxRotateZ(m, angles[i]);
    }
}

}  // namespace

// Gives null unless the index is in range, the slot has a type and its ownIndex agrees, which
// rejects freed slots as well as slots allocated but not yet typed.
ParticleEmitter* Particles_GetEmitter(int32_t handle) {
    const ParticleSystemState& s = g_particleSystem;
    if (!s.emitters || handle < 0 || handle >= s.emitterTotal)
        return nullptr;
    ParticleEmitter* e = &s.emitters[handle];
    return e->type != 0 && e->ownIndex == handle ? e : nullptr;
}

// A null type reads the clock of layer 0.
float Particles_EmitterClock(const ParticleType* type) {
    return ParticlesClockOfLayer(type ? type->drawLayer : 0);
}

// Returns -1 when there is no pool or no free slot. The type is not set here, so
// Particles_GetEmitter will not find the slot until the caller has set it.
int32_t Particles_AllocEmitter() {
    ParticleSystemState& s = g_particleSystem;
    if (!s.emitters || s.emittersUsed >= s.emitterTotal)
        return -1;
    // The count is raised after the read: at 2 used, entry 2 is handed out and the count becomes
    // 3.
    const int32_t index = s.emitterStack[s.emittersUsed++];
    ParticleEmitter& e = s.emitters[index];
    for (void*& b : e.blocks)
        b = nullptr;
    e.blockCount = 0;
    e.slotsInUse = 0;
    e.blockCursor = 0;
    e.cursor = 0;
    e.blocksWanted = 0;
    e.slotsWanted = 0;
    e.zoneIndex = 0xFFFF;
    e.zoneScene = nullptr;
    e.runState = 1;
    e.inLayerList = 1;
    e.drawFlag = 1;
    e.userKey = 0;
    e.hasOrient = 0;
    e.ownIndex = int16_t(index);
    return index;
}

int32_t Particles_EmittersInUse() { return g_particleSystem.emittersUsed; }

// Puts the emitter at the head, so the list runs from newest to oldest. The emitter must not be
// linked already: linking the head again would make it its own next, and a walk of the list would
// never end.
void Particles_LinkEmitter(ParticleEmitter* e) {
    ParticleSystemState& s = g_particleSystem;
    if (!e)
        return;
    e->prev = nullptr;
    e->next = s.active;
    if (s.active)
        s.active->prev = e;
    s.active = e;
}

void Particles_UnlinkEmitter(ParticleEmitter* e) {
    ParticleSystemState& s = g_particleSystem;
    if (!e)
        return;
    if (s.active == e)
        s.active = e->next;
    if (e->prev)
        e->prev->next = e->next;
    if (e->next)
        e->next->prev = e->prev;
    // With both links cleared, unlinking the same emitter a second time leaves the list as it is.
    e->next = e->prev = nullptr;
}

void Particles_InitTiming(ParticleEmitter* e, float phase) {
    const ParticleType* type = e ? Particles_GetType(e->type) : nullptr;
    if (!type)
        return;
    const float clock = Particles_EmitterClock(type);
    if (type->randomOnTime != 0.0f || type->randomOffTime != 0.0f) {
        // Random times leave no fixed cycle to line up with, so the on period starts at the
        // current clock.
        e->nextSwitch = clock;
    } else {
        const float d = type->onTime + type->offTime;
        // A cycle of no length (or none a float can step through) starts now.
        if (!(d > 0.0f) || !std::isfinite(d) || !std::isfinite(clock) ||
            std::fabs(clock / d) > 16777216.0f) {
            e->nextSwitch = clock;
        } else {
            // The cast drops the fraction, giving the last whole multiple of the cycle: clock 10
            // and cycle 3 give 9.
            const float f = d * float(int64_t(clock / d));
            if (type->shape == 7 && type->offTime == 0.0f) {
                // Here the phase turns the shape instead of delaying the cycle: a phase of 0.5
                // gives 30 steps, and a variation of 4 then gives an angle of 120.
                const int32_t h = int32_t(phase * 60.0f);
                e->shapeAngleY = int16_t(int32_t(type->emitterVariation[1] * float(h)));
                e->shapeAngleZ = int16_t(int32_t(type->emitterVariation[2] * float(h)));
                e->nextSwitch = f + d;
            } else {
                e->nextSwitch = f + d + phase;
            }
            // The phase may be many cycles long: step back at most that far.
            const float back = e->nextSwitch - clock;
            if (back > 0.0f) {
                // Jumps over whole cycles in one go and leaves the last step to the loop. With
                // clock 10, cycle 3 and nextSwitch 19, back is 9 and cycles is 3, so 6 is taken
                // off here and the loop takes 3 more, ending at 10.
                const float cycles = std::ceil(back / d);
                if (cycles > 1.0f && cycles < 16777216.0f)
                    e->nextSwitch -= d * (cycles - 1.0f);
            }
            for (int32_t guard = 0; clock < e->nextSwitch; ++guard) {
                if (guard == 4) {
                    e->nextSwitch = clock;  // steps lost to rounding
                    break;
                }
                e->nextSwitch -= d;
            }
        }
    }
    // The generator is stepped even when randomOnTime is 0, so each successful call uses up one
    // value of the shared seed.
    e->onEnd = e->nextSwitch + type->onTime + ParticleEmitter_random() * type->randomOnTime;
    e->lastEmit = -10.0f;
}

void Particles_InitTiming(int32_t handle, float phase) {
    Particles_InitTiming(Particles_GetEmitter(handle), phase);
}

namespace {
void ParticleEmitter_start(int32_t* handle, int32_t typeIndex, float x, float y, float z);
}

void Particles_StartEmitter(int32_t* handle, int32_t typeIndex, float x, float y, float z) {
    ++Emitter_LastCall.starts;
    ParticleEmitter_note("Particles_StartEmitter", typeIndex, handle, x, y, z);
    ParticleEmitter_start(handle, typeIndex, x, y, z);
    // The first note could only see the handle as passed in; this one records the new index, or -1
    // when the start failed.
    if (handle)
        Emitter_LastCall.handle = *handle;
}

namespace {
// Starts only into a handle that holds -1, so a live handle is never overwritten. Type 0 is
// refused because it marks a slot without an emitter. When the type is unknown or the pool is
// full, the handle stays -1.
void ParticleEmitter_start(int32_t* handle, int32_t typeIndex, float x, float y, float z) {
    ParticleSystemState& s = g_particleSystem;
    if (!handle || *handle != -1 || typeIndex < 1 || typeIndex >= g_particleTypeTable.size)
        return;
    ParticleType* type = Particles_GetType(typeIndex);
    if (!type || !s.initialised)
        return;
    // The type is locked before the emitter and unlocked after it; the exit for a full pool has to
    // unlock the type too.
    Particles_LockFlag(&type->busy);
    *handle = Particles_AllocEmitter();
    if (*handle == -1) {
        Particles_UnlockFlag(&type->busy);
        return;
    }
    ParticleEmitter& e = s.emitters[*handle];
    Particles_LockFlag(&e.busy);
    const float clock = Particles_EmitterClock(type);
    // Must be set before Particles_InitTiming, which finds the timing values through e->type and
    // would return without setting them.
    e.type = int16_t(typeIndex);
    e.runFlag = 0;
    Particles_InitTiming(&e, type->startPhase);
    e.spawner = Particles_SpawnerOfShape(type->shape);
    e.special = Particles_SpecialOf(type->special);
    e.userValue = 0;
    e.shapeAngleY = e.shapeAngleZ = 0;
    e.hitCursor = 0;
    e.hitHold = 0;
    e.nextHitTime = 0.0f;
    // Limits the count to 0 to 8, so -3 becomes 0 and 12 becomes 8, before it is used to index
    // hitPoints.
    const int32_t hits = type->hitPointCount < 0   ? 0
                         : type->hitPointCount > 8 ? 8
                                                   : type->hitPointCount;
    for (int32_t i = 0; i < hits; ++i)
        e.hitPoints[i].startTime = -1.0f;
    e.emitOffset = QoVec{0.0f, 0.0f, 0.0f};
    e.baseVelocity = VuVec{};
    e.driftVelocity = QoVec{0.0f, 0.0f, 0.0f};
    e.zoneIndex = 0xFFFF;
    e.visibilityMask = 7;
    e.zoneScene = nullptr;
    e.boundsRadius = 0.0f;
    e.cameraDistance = 999999.0f;
    e.hasSounds = 0;
    e.startClock = clock;
    e.autoStop = 1;
    e.userKey = 0;
    e.hasOrient = 0;
    // The on period may already be over when the clock falls in the off part of the cycle: with
    // clock 11.5 and onEnd 11, the last spawn time is 11.
    e.lastSpawnTime = clock < e.onEnd ? clock : e.onEnd;
    e.paused = 0;
    e.distancePriority = 0;
    e.priority = Particles_EmitterPriorityOfKind(type->kind);
    for (int32_t i = 0; i < 4; ++i) {
        e.soundState[i] = 9999;
        const int32_t id = type->sounds[i].id;
        // The ids -1 and 9998 count as no sound, here and in Particles_StartEffect; hasSounds lets
        // the latter skip its sound work altogether.
        if (id != -1 && id != 9998) {
            e.hasSounds = 1;
            if (type->sounds[i].mode == 3 || type->sounds[i].mode == 4)
                e.soundState[i] = 1;
        }
    }
    e.position = QoVec{x, y, z};
    QoMtxSetIdentity(&e.placementMatrix);
    QoMtxSetIdentity(&e.emissionFrame);
    e.planeMode = 0;
    e.planeAngle = 0;
    e.planeHeight = 0.0f;
    e.bounce = 0.9f;
    e.switchMode = 0;
    e.switchIndex = -1;
    e.switchValue = 0.0f;
    // Linked after the setup above, so a walk of the active list does not meet a half-filled
    // emitter.
    Particles_LinkEmitter(&e);
    Particles_UnlockFlag(&e.busy);
    Particles_UnlockFlag(&type->busy);
}
}  // namespace

void Particles_StopEmitter(int32_t* handle) {
    ++Emitter_LastCall.stops;
    // Noted before the end, which resets the handle to -1.
    ParticleEmitter_note("Particles_StopEmitter", -1, handle, 0.0f, 0.0f, 0.0f);
    ParticleEmitter_end(handle, true);
}

// Differs from a stop in how the blocks are given up; in both cases the slot itself is freed at
// once.
void Particles_ReleaseEmitter(int32_t* handle) {
    ++Emitter_LastCall.releases;
    ParticleEmitter_note("Particles_ReleaseEmitter", -1, handle, 0.0f, 0.0f, 0.0f);
    ParticleEmitter_end(handle, false);
}

void Particles_ReleaseByOwnIndex(ParticleEmitter* e) {
    if (!e)
        return;
    // Works on a local copy, so a handle held elsewhere is not reset to -1.
    int32_t handle = e->ownIndex;
    Particles_ReleaseEmitter(&handle);
}

namespace {
// Walks the pool by index, not the active list, since ending an emitter clears its links. This
// also reaches burst emitters, which are not unlinked on ending. The stops made here are not
// counted in Emitter_LastCall.
template <typename Test>
void ParticleEmitter_stopWhere(Test test) {
    ParticleSystemState& s = g_particleSystem;
    for (int32_t i = 0; s.emitters && i < s.emitterTotal; ++i) {
        ParticleEmitter& e = s.emitters[i];
        if (e.type == 0 || e.ownIndex != i || !test(e))
            continue;
        int32_t handle = i;
        ParticleEmitter_end(&handle, true);
    }
}
}  // namespace

// Starting an emitter sets autoStop to 1, so one is spared only if the flag has been cleared
// since.
void Particles_StopAutoEmitters() {
    ParticleEmitter_stopWhere([](const ParticleEmitter& e) { return e.autoStop != 0; });
}

void Particles_StopScreenEmitters() {
    ParticleEmitter_stopWhere([](const ParticleEmitter& e) {
        const ParticleType* type = Particles_GetType(e.type);
        return type && (type->drawLayer == 4 || type->drawLayer == 5);
    });
}

// Emitters are not retimed: their nextSwitch and onEnd still hold times of the old clocks.
void Particles_ResetClocks() {
    ParticleSystemState& s = g_particleSystem;
    g_particlesClocks.world = 0.0f;
    g_particlesClocks.screen = 0.0f;
    s.previousWorld = 0.0f;
    s.previousScreen = 0.0f;
    s.eventCount = 0;
}

// With a drag, the start points of the particles in use are shifted against the move: going from x
// 10 to 14 at drag 0.25 lowers each start x by 1. With no drag only the emitter moves.
void Particles_SetEmitterPos(int32_t handle, float x, float y, float z) {
    ParticleEmitter* e = Particles_GetEmitter(handle);
    if (!e)
        return;
    const ParticleType* type = Particles_GetType(e->type);
    const float drag = type ? type->drag : 0.0f;
    const QoVec old = e->position;
    e->position = QoVec{x, y, z};
    // Drops the radius worked out for the old place. With a maxSize of zero or more,
    // Particles_ComputeBounds yields at least 0.2, so 0 cannot be mistaken for a computed radius.
    e->boundsRadius = 0.0f;
    if (drag == 0.0f || e->slotsInUse <= 0)
        return;
    const int32_t per =
        type->kind == kParticleLargeKind ? kParticleLargeBlockSlots : kParticleBlockSlots;
    const float dx = (x - old.x) * drag, dy = (y - old.y) * drag, dz = (z - old.z) * drag;
    for (int32_t i = 0; i < e->slotsInUse; ++i) {
        // Slots are numbered across the blocks: at 10 slots a block, slot 23 is entry 3 of block
        // 2. Large kinds have their own block size, so a wrong one would address the wrong
        // particles.
        const int32_t b = i / per;
        if (b >= kParticleEmitterBlocks || !e->blocks[b])
            continue;
        Particle* slot = Particles_BlockSlots(e->blocks[b]) + i % per;
        slot->start[0] -= dx;
        slot->start[1] -= dy;
        slot->start[2] -= dz;
    }
}

// The call is noted even when an argument is null, with zeros for a missing position, but then
// nothing moves.
void Particles_SetEmitterPos(int32_t* handle, const VuVec* position) {
    ++Emitter_LastCall.positionMoves;
    ParticleEmitter_note("Particles_SetEmitterPos", -1, handle, position ? position->x : 0.0f,
                         position ? position->y : 0.0f, position ? position->z : 0.0f);
    if (handle && position)
        Particles_SetEmitterPos(*handle, position->x, position->y, position->z);
}

// Splits the matrix into a position and a placement without translation, which
// Particles_ComputeBounds joins again. Unlike Particles_SetEmitterPos, it does not shift particles
// already in use, whatever the drag.
void Particles_SetEmitterMtx(int32_t* handle, const VuMtx* m) {
    ++Emitter_LastCall.matrixMoves;
    ParticleEmitter_note("Particles_SetEmitterMtx", -1, handle, m ? m->m[3][0] : 0.0f,
                         m ? m->m[3][1] : 0.0f, m ? m->m[3][2] : 0.0f);
    ParticleEmitter* e = handle ? Particles_GetEmitter(*handle) : nullptr;
    if (!e || !m)
        return;
    e->placementMatrix = *m;
    e->position = QoVec{m->m[3][0], m->m[3][1], m->m[3][2]};
    e->placementMatrix.m[3][0] = e->placementMatrix.m[3][1] = e->placementMatrix.m[3][2] = 0.0f;
    e->boundsRadius = 0.0f;
}

// Takes only the axes of the matrix; the position stays, and the call is not noted.
void Particles_SetEmitterMtxOnly(int32_t* handle, const VuMtx* m) {
    ParticleEmitter* e = handle ? Particles_GetEmitter(*handle) : nullptr;
    if (!e || !m)
        return;
    e->placementMatrix = *m;
    e->placementMatrix.m[3][0] = e->placementMatrix.m[3][1] = e->placementMatrix.m[3][2] = 0.0f;
    e->boundsRadius = 0.0f;
}

void Particles_SetEmitterMtx2(int32_t* handle, const VuMtx* m) {
    ++Emitter_LastCall.frameMoves;
    ParticleEmitter_note("Particles_SetEmitterMtx2", -1, handle, m ? m->m[3][0] : 0.0f,
                         m ? m->m[3][1] : 0.0f, m ? m->m[3][2] : 0.0f);
    ParticleEmitter* e = handle ? Particles_GetEmitter(*handle) : nullptr;
    if (!e || !m)
        return;
    // The translation of the matrix goes into the call note only; the frame keeps just the axes,
    // since it serves to turn directions.
    e->emissionFrame = *m;
    e->emissionFrame.m[3][0] = e->emissionFrame.m[3][1] = e->emissionFrame.m[3][2] = 0.0f;
    e->boundsRadius = 0.0f;
}

void Particles_SetPlacementAngles(int32_t handle, int32_t z, int32_t y) {
    if (ParticleEmitter* e = Particles_GetEmitter(handle)) {
        // The angles must stand in the same order as the letters passed along with them. The
        // result replaces any placement matrix set earlier.
        const int32_t angles[2] = {z, y};
        ParticleEmitter_rotation(&e->placementMatrix, angles, "zy");
        e->boundsRadius = 0.0f;
    }
}

void Particles_SetEmissionAngles(int32_t handle, int32_t z, int32_t y, int32_t x) {
    if (ParticleEmitter* e = Particles_GetEmitter(handle)) {
        const int32_t angles[3] = {z, y, x};
        ParticleEmitter_rotation(&e->emissionFrame, angles, "zyx");
        e->boundsRadius = 0.0f;
    }
}

// The matrix is rebuilt even when the flag is 0. The bounds radius is kept, as the bounds do not
// depend on this matrix.
void Particles_SetOrientation(int32_t handle, int32_t flag, int32_t x, int32_t y) {
    if (ParticleEmitter* e = Particles_GetEmitter(handle)) {
        const int32_t angles[2] = {x, y};
        e->hasOrient = uint8_t(flag ? 1 : 0);
        ParticleEmitter_rotation(&e->orientMatrix, angles, "xy");
    }
}

void Particles_SetBaseVelocity(int32_t handle, float x, float y, float z) {
    if (ParticleEmitter* e = Particles_GetEmitter(handle)) {
        e->baseVelocity.x = x;
        e->baseVelocity.y = y;
        e->baseVelocity.z = z;
    }
}

void Particles_SetDriftVelocity(int32_t handle, float x, float y, float z) {
    if (ParticleEmitter* e = Particles_GetEmitter(handle))
        e->driftVelocity = QoVec{x, y, z};
}

void Particles_SetPlane(int32_t handle, int32_t mode, int32_t angle, float height, float bounce) {
    if (ParticleEmitter* e = Particles_GetEmitter(handle)) {
        // Mode and angle are stored in 16 bits, so they keep their value only between -32768 and
        // 32767.
        e->planeMode = int16_t(mode);
        e->planeAngle = int16_t(angle);
        e->planeHeight = height;
        e->bounce = bounce;
    }
}

// An index of -1 means no switch, and Particles_FindEmitterBySwitch never matches it.
void Particles_SetSwitch(int32_t handle, int32_t mode, int32_t index, float value) {
    if (ParticleEmitter* e = Particles_GetEmitter(handle)) {
        e->switchMode = mode;
        e->switchIndex = index;
        e->switchValue = value;
    }
}

void Particles_SetEmitterAreaId(int32_t handle, int32_t area) {
    if (ParticleEmitter* e = Particles_GetEmitter(handle))
        e->areaId = int16_t(area);
}

void Particles_SetPriority(int32_t handle, int32_t value, int32_t distanceFlag) {
    if (ParticleEmitter* e = Particles_GetEmitter(handle)) {
        // With the distance flag set, the value is ignored and the stored priority stays until
        // something else changes it.
        e->distancePriority = uint8_t(distanceFlag ? 1 : 0);
        if (!distanceFlag)
            e->priority = uint16_t(value);
    }
}

void Particles_SetDrawFlag(int32_t handle, int32_t value) {
    // Only the low 8 bits are kept, so 256 would be stored as 0.
    if (ParticleEmitter* e = Particles_GetEmitter(handle))
        e->drawFlag = uint8_t(value);
}

void Particles_SetEmitterVisibilityMask(int32_t handle, int32_t mask) {
    if (ParticleEmitter* e = Particles_GetEmitter(handle))
        e->visibilityMask = uint8_t(mask);
}

void Particles_SetUserKey(int32_t handle, int32_t key) {
    if (ParticleEmitter* e = Particles_GetEmitter(handle))
        e->userKey = key;
}

void Particles_SetRunStateOff(int32_t handle) {
    if (ParticleEmitter* e = Particles_GetEmitter(handle))
        e->runState = 0;
}
void Particles_SetRunStateOn(int32_t handle) {
    if (ParticleEmitter* e = Particles_GetEmitter(handle))
        e->runState = 2;
}
void Particles_SetRunStateNormal(int32_t handle) {
    // 1 is also the state a newly allocated emitter has.
    if (ParticleEmitter* e = Particles_GetEmitter(handle))
        e->runState = 1;
}

// Looks the zone up once, for the position held now; a later move does not update it, so set the
// position first. Index and scene are cleared beforehand, so a null scene or a failed search
// leaves no zone.
void Particles_SetZone(int32_t handle, QoScene* scene) {
    ParticleEmitter* e = Particles_GetEmitter(handle);
    if (!e)
        return;
    e->zoneIndex = 0xFFFF;
    e->zoneScene = nullptr;
    if (!scene)
        return;
    const uint16_t zone = QoSceneFindZone(scene, &e->position);
    if (zone != 0xFFFF) {
        e->zoneIndex = zone;
        e->zoneScene = scene;
    }
}

int32_t Particles_GetBlockCount(int32_t handle) {
    const ParticleEmitter* e = Particles_GetEmitter(handle);
    // A result of 0 can mean a dead handle as well as an emitter without blocks.
    return e ? e->blockCount : 0;
}

ParticleEmitter* Particles_FindEmitterBySwitch(int32_t switchIndex) {
    if (switchIndex == -1)
        return nullptr;
    // When several emitters share a switch index, the one linked last is found, as new ones join
    // at the head.
    for (ParticleEmitter* e = g_particleSystem.active; e; e = e->next)
        if (e->switchIndex == switchIndex)
            return e;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Effects

void Particles_StartEffect(int32_t* handle, int32_t typeIndex, const QoVec* position,
                           const QoVec* drift, const QoVec* base, int32_t userValue) {
    ++Emitter_LastCall.effects;
    ParticleEmitter_note("Particles_StartEffect", typeIndex, handle, position ? position->x : 0.0f,
                         position ? position->y : 0.0f, position ? position->z : 0.0f);
    Emitter_LastCall.directions[0] = drift ? *drift : QoVec{};
    Emitter_LastCall.directions[1] = base ? *base : QoVec{};
    const ParticleSystemState& s = g_particleSystem;
    // When effects are suspended or switched off the handle is left untouched, so the caller may
    // simply try again later.
    if (s.suspended || s.switchedOff || !position)
        return;
    // Without a handle of the caller's the effect runs one on period and
    // releases itself.
    int32_t own = -1;
    if (!handle) {
        handle = &own;
        if (userValue == 0)
            userValue = 1;
    }
    // A handle that already holds an emitter leaves it running unchanged, so repeated calls
    // neither restart it nor update its velocities.
    if (*handle != -1)
        return;
    // Goes past Particles_StartEmitter, so the starts counter is not raised and the note keeps the
    // name of this call.
    ParticleEmitter_start(handle, typeIndex, position->x, position->y, position->z);
    Emitter_LastCall.handle = *handle;
    ParticleEmitter* e = Particles_GetEmitter(*handle);
    if (!e)
        return;
    const ParticleType* type = Particles_GetType(e->type);
    const float clock = Particles_EmitterClock(type);
    e->userValue = userValue;
    e->paused = 0;
    // Moves the on period so that it begins now with its length unchanged: at clock 10, a period
    // from 9.5 to 11.5 becomes 10 to 12.
    const float shift = clock - e->nextSwitch;
    e->nextSwitch += shift;
    e->onEnd += shift;
    e->lastSpawnTime = e->startClock;
    e->runFlag = 1;
    // Has to come before the sounds, because a fresh emitter holds a distance of 999999.
    e->cameraDistance = Particles_NearestCameraDistance(&e->position);
    if (e->hasSounds && type) {
        // The first radius that is not zero wins: sound, then draw, then the general cut-off.
        const float range = type->soundCutOffRadius != 0.0f  ? type->soundCutOffRadius
                            : type->drawCutOffRadius != 0.0f ? type->drawCutOffRadius
                                                             : type->cutOffRadius;
        SoundInterface* sound = g_soundInterface;
        // For distances of zero or more this also keeps the division below from meeting a range of
        // 0. Range 20 and distance 5 give a volume of 0.75.
        if (range > e->cameraDistance && sound) {
            // Samples of all modes are marked as used, though only entries of mode 1 are played at
            // this point.
            for (const ParticleTypeSound& entry : type->sounds)
                if (entry.id != -1 && entry.id != 9998)
                    if (const SoundSample* sample = sound->GetSample(entry.id))
                        sound->MarkSampleUsed(sample);
            const float volume = (range - e->cameraDistance) / range;
            const float at[3] = {e->position.x, e->position.y, e->position.z};
            for (const ParticleTypeSound& entry : type->sounds)
                if (entry.id != -1 && entry.id != 9998 && entry.mode == 1)
                    sound->PlaySampleNoHandle(entry.id, at, volume, 1.0f, 0, 0);
        }
    }
    // A null drift or base keeps the zero velocity from the start.
    if (drift)
        e->driftVelocity = *drift;
    if (base) {
        e->baseVelocity.x = base->x;
        e->baseVelocity.y = base->y;
        e->baseVelocity.z = base->z;
    }
}

void Particles_StartEffectAt(int32_t* handle, int32_t type, const QoVec* position,
                             int32_t userValue) {
    Particles_StartEffect(handle, type, position, nullptr, nullptr, userValue);
}

void Particles_StartEffectScaled(int32_t* handle, int32_t type, const QoVec* position,
                                 const QoVec* drift, const QoVec* base, int32_t userValue,
                                 float scale) {
    ++Emitter_LastCall.scaled;
    Emitter_LastCall.scale = scale;
    // A result below 1 means there is no type to start: the request is noted and the handle stays
    // as it was. Otherwise the final note carries the index of the variant, not the type asked
    // for.
    const int32_t variant = Particles_GetScaledType(type, scale);
    if (variant < 1) {
        ParticleEmitter_note("Particles_StartEffectScaled", type, handle,
                             position ? position->x : 0.0f, position ? position->y : 0.0f,
                             position ? position->z : 0.0f);
        return;
    }
    Particles_StartEffect(handle, variant, position, drift, base, userValue);
}

void Particles_StartEffectScaled(int32_t* handle, int32_t type, const VuVec* position,
                                 float scale) {
    // With a null handle, the user value 0 passed here becomes 1 in Particles_StartEffect.
    Particles_StartEffectScaled(handle, type, position, nullptr, nullptr, 0, scale);
}

// Uses a local handle when the caller has none, since the key can only be set through one.
// Particles_StartEffect then no longer sees a null handle, so its change of a user value of 0 to 1
// is repeated here.
void Particles_StartEffectKeyed(int32_t* handle, int32_t type, const QoVec* position,
                                int32_t userValue, int32_t key) {
    int32_t own = -1;
    int32_t* into = handle ? handle : &own;
    Particles_StartEffect(into, type, position, nullptr, nullptr,
                          handle      ? userValue
                          : userValue ? userValue
                                      : 1);
    // If the start failed the handle is -1 and this does nothing; if the handle was already live,
    // the running emitter takes the new key.
    Particles_SetUserKey(*into, key);
}
