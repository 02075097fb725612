// The per-frame particle update: the clocks and their rebase, the expiry
// events (retiring, unlinking and freeing blocks; floor and wall bounces),
// the continuous emitters with their on/off cycles, and the effect switches.
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/Particles.h"
#include "dovidaz/Effects/PtlLibrary.h"
#include "dovidaz/Sound/SoundInterface.h"

#include "davade/qomath/qorand.h"

#include <cmath>

// Advances one clock for screen layers and one for the world, and carries out what falls due on
// them. Timed records wait in one list per clock, and an expired block passes through several
// kinds of record before its memory returns to a stack, so the emitter and draw node let go of it
// first. Emitters spawn by comparing stored times with their clock, which is why a rebase shifts
// those times together. In a frame the world clock moves first, then switches set run flags,
// emitters spawn, and expired world records are handled. A pause leaves only the screen clock and
// its records running.
constinit uint8_t g_particleSwitches[kParticleSwitches] = {};
constinit ParticleDrawClocks g_particleDrawClocks = {};

namespace {

// Placed records the distance manager looks at a frame.
constexpr int32_t kParticleUpdatePlacedPerFrame = 16;

// Caps both the spawn passes of one emitter in a frame and the on/off steps inside one pass, so a
// tiny spawn interval or zero on and off times cannot hang the frame.
constexpr int32_t kParticleUpdateMaxSteps = 99;
constexpr float kParticleUpdateStep = 0.1f;  // between retiring, unlinking and freeing a block
// Must stay above kParticleUpdateRebaseBy so that a rebased clock remains positive: just past 900
// becomes just past 100.
constexpr float kParticleUpdateRebaseAt = 900.0f;
constexpr float kParticleUpdateRebaseBy = 800.0f;
constexpr float kParticleUpdateStaleAfter = 5.0f;
// Bounces closer together than this end the series; a particle settling on the floor would
// otherwise queue ever shorter ones.
constexpr float kParticleUpdateMinBounce = 0.02f;

struct ParticleUpdateState {
    // Stored inverted, so the zeroed state means that updates run.
    uint8_t updateDisabled;
    // Calls since a type was last examined; every sixth call examines one.
    int32_t staleCalls;
    // Next type table entry to examine. The starting value 0 is corrected to 1, as entry 0 is not
    // used.
    int32_t staleCursor;
};
constinit ParticleUpdateState g_particleUpdate = {};

// Decides which of the two clocks a type's times are rebased with. A null type counts as world.
bool ParticleUpdate_screenType(const ParticleType* type) {
    return type && (type->drawLayer == 4 || type->drawLayer == 5);
}

// Picks the slot count of a block and the stack it belongs to. A null type counts as not large.
bool ParticleUpdate_large(const ParticleType* type) {
    return type && type->kind == kParticleLargeKind;
}

float* ParticleUpdate_clock(int32_t screen) {
    return screen ? &g_particlesClocks.screen : &g_particlesClocks.world;
}

float* ParticleUpdate_drawClock(int32_t screen) {
    return screen ? &g_particleDrawClocks.screen : &g_particleDrawClocks.world;
}

// The first nonzero radius wins. With a sound radius of 0, a draw radius of 60 and a cut-off of 80
// the result is 60. If all are 0 no distance lies below the result, so nothing is heard.
float ParticleUpdate_hearing(const ParticleType* type) {
    if (type->soundCutOffRadius != 0.0f)
        return type->soundCutOffRadius;
    if (type->drawCutOffRadius != 0.0f)
        return type->drawCutOffRadius;
    return type->cutOffRadius;
}

// The ids -1 and 9998 mark slots that have no sample to play.
bool ParticleUpdate_soundSlot(int32_t id) { return id != -1 && id != 9998; }

// Slots are marked whatever their mode, so samples for a later event of the emitter are marked
// along with those playing now.
void ParticleUpdate_markSamples(const ParticleType* type) {
    SoundInterface* sound = g_soundInterface;
    if (!sound)
        return;
    for (const ParticleTypeSound& s : type->sounds)
        if (ParticleUpdate_soundSlot(s.id))
            if (const SoundSample* sample = sound->GetSample(s.id))
                sound->MarkSampleUsed(sample);
}

// Plays only the slots of the given mode. The callers use 1 when an on period begins, 2 when it
// ends, 3 for a spawn pass and 4 on each frame the emitter runs within hearing.
void ParticleUpdate_play(const ParticleType* type, const ParticleEmitter* e, int32_t mode,
                         float volume) {
    SoundInterface* sound = g_soundInterface;
    if (!sound)
        return;
    const float at[3] = {e->position.x, e->position.y, e->position.z};
    for (const ParticleTypeSound& s : type->sounds)
        if (ParticleUpdate_soundSlot(s.id) && s.mode == mode)
            sound->PlaySampleNoHandle(s.id, at, volume, 1.0f, 0, 0);
}

float ParticleUpdate_random() { return QoRandFloatSeed(&g_particleSystem.seed); }

// Gives the record back to the pool.
void ParticleUpdate_free(ParticleExpiry* r) { Particles_GiveExpiry(r); }

// The delay is added to the old endTime, not to the clock, so a late record catches up. One due at
// 10.0 but handled at 10.25 comes back at 10.1 and 10.2 within the same ProcessEvents pass.
void ParticleUpdate_again(ParticleExpiry* r, int32_t list, int32_t kind) {
    r->kind = kind;
    r->endTime += kParticleUpdateStep;
    Particles_InsertExpiry(r, list);
}

// Height follows start + v*t + g*t*t, with t counted from birth, so a bounce is made by rewriting
// start and velocity as if the particle had been on the new path since birth. The record is then
// reused for the next hit or freed.
void ParticleUpdate_floor(ParticleExpiry* r, int32_t list) {
    const ParticleType* type = Particles_GetType(r->typeIndex);
    if (!type || !r->block || r->slot < 0 || r->slot >= kParticleBlockSlots) {
        ParticleUpdate_free(r);
        return;
    }
    QoParticle& p = Particles_BlockSlots(r->block)[r->slot];
    const float a = r->relTime, g = type->gravity, e = r->restitution;
    const float vy = p.velocity[1];
    // The speed at the hit is vy + 2*g*a; it is reversed, damped by e and carried back to birth.
    // With g -5, vy 0, a 1 and e 0.5 the hit speed is -10, the rebound 5, and vy2 becomes 15.
    const float vy2 = -e * (vy + 2.0f * g * a) - 2.0f * g * a;
    // Keeps the height at the moment of the hit unchanged, so the particle does not jump. In the
    // same example a start of 5 above the plane becomes -10, and -10 + 15 - 5 is again 0.
    p.start[1] -= (vy2 - vy) * a;
    p.velocity[1] = vy2;
    float r1, r2;
    if (Particles_SolveQuadratic(g, vy2, p.start[1] - r->plane, &r1, &r2)) {
        // One root is the hit just handled and the later one is the next hit. The example gives 1
        // and 2, so the record is put back 1 later.
        const float m = r1 > r2 ? r1 : r2;
        if (m < type->life && m - a > kParticleUpdateMinBounce) {
            r->endTime += m - a;
            r->relTime = m;
            Particles_InsertExpiry(r, list);
            return;
        }
    }
    ParticleUpdate_free(r);
}

// Reflects the horizontal velocity about the wall normal, which is the x axis turned by the
// record's angle. Unlike a floor record, this one is freed after a single bounce.
void ParticleUpdate_wall(ParticleExpiry* r) {
    if (r->block && r->slot >= 0 && r->slot < kParticleBlockSlots) {
        QoParticle& p = Particles_BlockSlots(r->block)[r->slot];
        QoVec n;
        const QoVec x{1.0f, 0.0f, 0.0f};
        QoVecRotateY(&n, &x, r->angle);
        const float e = r->restitution, a = r->relTime;
        const float vx = p.velocity[0], vz = p.velocity[2];
        // Removes the part of the velocity along the normal and adds it back reversed and scaled
        // by e. With normal x, vx 4 and e 0.5, k is -6 and vx becomes -2; e 0 would leave no speed
        // along the normal.
        const float k = -(e + 1.0f) * (vx * n.x + vz * n.z);
        p.velocity[0] = vx + k * n.x;
        p.velocity[2] = vz + k * n.z;
        // Moves the start so that old and new paths meet at the time of the hit; otherwise the
        // particle would jump.
        p.start[0] -= (p.velocity[0] - vx) * a;
        p.start[2] -= (p.velocity[2] - vz) * a;
    }
    ParticleUpdate_free(r);
}

// Last stage of a block: kind 8 returns it to the large stack, kind 3 to the normal one. The
// record itself is freed even when there is no block to return.
void ParticleUpdate_freeBlock(ParticleExpiry* r) {
    ParticleSystemState& s = g_particleSystem;
    const bool large = r->kind == 8;
    void** stack = large ? s.largeStack : s.blockStack;
    int32_t& used = large ? s.largeUsed : s.blocksUsed;
    if (stack && used > 0 && r->block) {
        // Entries from the used count upwards are the free ones, so lowering the count first opens
        // the place for this block.
        stack[--used] = r->block;
        const int32_t slots = large ? kParticleLargeBlockSlots : kParticleBlockSlots;
        QoParticle* p = Particles_BlockSlots(r->block);
        for (int32_t i = 0; i < slots; ++i) {
            // A birth this far ahead lies beyond anything the clocks reach before a rebase, so no
            // slot keeps the time of an old particle.
            p[i].birth = 1.0e10f;
            p[i].keyRate = 128.0f;
        }
    }
    ParticleUpdate_free(r);
}

// First stage for a block whose record is of kind 0 or 7. The node is taken out of its list before
// its fields are cleared, and the block goes on to be unlinked as kind 2 or 9.
void ParticleUpdate_dropNode(ParticleExpiry* r, int32_t list) {
    if (ParticleDrawNode* node = Particles_NodeOfBlock(r->block)) {
        Particles_RemoveNodeAnywhere(node);
        node->block = nullptr;
        node->type = nullptr;
        node->emitter = nullptr;
    }
    ParticleUpdate_again(r, list, r->kind == 0 ? 2 : 9);
}

// Kind 1: the block of a live emitter has expired.
void ParticleUpdate_retire(ParticleExpiry* r, int32_t list) {
    ParticleEmitter* e = r->emitter;
    // With no emitter there is no block list to mend, so only the later stages remain.
    if (!e) {
        ParticleUpdate_again(r, list, 2);
        return;
    }
    ParticleType* type = Particles_GetType(e->type);
    const bool large = ParticleUpdate_large(type);
    const int32_t per = large ? kParticleLargeBlockSlots : kParticleBlockSlots;
    // 1.
    int32_t i = 0;
    for (int32_t k = 0; k < e->blockCount; ++k)
        if (e->blocks[k] == r->block)
            i = k;
    // The search leaves i at 0 when nothing matches, so the entry has to be compared again before
    // anything is removed.
    const bool held = e->blockCount > 0 && e->blocks[i] == r->block;
    if (held) {
        for (int32_t k = i; k + 1 < e->blockCount; ++k)
            e->blocks[k] = e->blocks[k + 1];
        e->blocks[e->blockCount - 1] = nullptr;
        --e->blockCount;
        if (e->blocksWanted > 0)
            --e->blocksWanted;
        if (e->blockCursor > 0)
            --e->blockCursor;
        // 2.
        if (e->blockCount == 0) {
            e->slotsInUse = 0;
            e->slotsWanted = 0;
        } else {
            // The counts drop by one block's worth of slots and are held at 0, which matters for
            // slotsWanted because it is unsigned.
            e->slotsInUse = int16_t(e->slotsInUse > per ? e->slotsInUse - per : 0);
            e->slotsWanted = uint16_t(e->slotsWanted > per ? e->slotsWanted - per : 0);
            // The cursor counts slots across all blocks, so it moves back only when the removed
            // block lay wholly before it. Were a block 32 slots, losing block 0 with the cursor at
            // 40 would move it to 8.
            if (per * (i + 1) < e->cursor)
                e->cursor = int16_t(e->cursor - per);
        }
    }
    // 3.
    if (e->blockCount == 0 && type) {
        // An emitter listed in its type's ownedEmitters ends with its last block and its index
        // goes back on the stack. One that is not listed keeps its record and may get blocks
        // again.
        for (int16_t& h : type->ownedEmitters) {
            if (h >= 0 && &g_particleSystem.emitters[h] == e) {
                const int16_t index = h;
                h = -1;
                e->type = 0;
                e->ownIndex = -1;
                ParticleSystemState& s = g_particleSystem;
                if (s.emittersUsed > 0)
                    s.emitterStack[--s.emittersUsed] = index;
                break;
            }
        }
        e->blocks[0] = nullptr;
    } else if (e->blockCount > 0) {
        Particles_LinkBlocks(e->blocks, e->blockCount);
    }
    // 4.
    if (i == 0 || !held) {
        // The draw node refers to the first block of the chain, so it needs care only when that
        // block goes: it moves on to the new first block, or is removed if none is left.
        if (ParticleDrawNode* node = Particles_NodeOfBlock(r->block)) {
            if (e->blockCount > 0) {
                node->block = e->blocks[0];
            } else {
                Particles_RemoveNodeAnywhere(node);
                node->block = nullptr;
                node->type = nullptr;
                node->emitter = nullptr;
            }
        }
    }
    // 5.
    r->emitter = nullptr;
    ParticleUpdate_again(r, list, large ? 9 : 2);
}

int32_t ParticleUpdate_rate(const ParticleType* type, float* r) {
    *r = Particles_RateDivisor(type, float(type->rate));
    return type->rate;
}

// An area id of 0 on either side matches any area. After that the two visibility masks must share
// at least one bit.
bool ParticleUpdate_areaMaskPass(const ParticleEmitter* e) {
    const ParticleSystemState& s = g_particleSystem;
    if (s.areaId != 0 && e->areaId != 0 && e->areaId != s.areaId)
        return false;
    return (s.visibilityMask & e->visibilityMask) != 0;
}

}  // namespace

void Particles_SetUpdateEnabled(uint8_t on) { g_particleUpdate.updateDisabled = on ? 0 : 1; }

// Returns 1 for one root as well as for two, writing a single root to both outputs, and leaves the
// outputs untouched when it returns 0. The roots are not sorted: r1 is the larger one when a is
// negative, so callers compare them.
int32_t Particles_SolveQuadratic(float a, float b, float c, float* r1, float* r2) {
    if (a == 0.0f) {
        if (b == 0.0f)
            return 0;
        *r1 = *r2 = -c / b;
        return 1;
    }
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f)
        return 0;
    if (disc == 0.0f) {
        *r1 = *r2 = -b / (2.0f * a);
        return 1;
    }
    const float root = std::sqrt(disc);
    *r1 = (-b - root) / (2.0f * a);
    *r2 = (root - b) / (2.0f * a);
    return 1;
}

void Particles_Update(int32_t paused) {
    const ParticleSystemState& s = g_particleSystem;
    if (!s.initialised || s.switchedOff || s.suspended || g_particleUpdate.updateDisabled)
        return;
    const float step = s.timeStep;
    // 1. 2.
    g_particlesClocks.screen += step;
    g_particleDrawClocks.screen += step;
    // Screen records are handled before the pause test, so they go on expiring during a pause.
    // Emitters of either sort do not spawn then, as that happens further down.
    Particles_ProcessEvents(1);
    if (paused)
        return;
    // 3.
    if (g_ptlLibrary.anyRangeManaged)
        Particles_UpdatePlaced(kParticleUpdatePlacedPerFrame);
    // 4. 5.
    ++g_particleDrawClocks.frame;
    g_particlesClocks.world += step;
    g_particleDrawClocks.world += step;
    Particles_ReleaseStaleTable();
    // Switches come before the emitters, so a burst started by a switch can spawn in the same
    // frame.
    Particles_UpdateSwitches();
    Particles_ApplyAllCapacities();
    Particles_UpdateEmitters();
    Particles_ProcessEvents(0);
}

// Relies on the list being ordered by endTime, since it stops at the first record later than the
// clock. A block moves through kinds 1 or 0 to 2 to 3, or for large blocks through 9 to 8, with
// one delay between stages.
void Particles_ProcessEvents(int32_t screen) {
    ParticleSystemState& s = g_particleSystem;
    const int32_t list = screen ? 1 : 0;
    const float c = *ParticleUpdate_clock(list);
    Particles_LockExpiry();
    // Every pass takes one record off the head; a record put back lies
    // after the clock or is one of a bounded number.
    for (int32_t guard = 0; s.expiryLists[list] && guard < s.expiryTotal * 4 + 8; ++guard) {
        ParticleExpiry* r = s.expiryLists[list];
        if (r->endTime > c)
            break;
        // The record leaves the list before its handler runs, because the handler either inserts
        // it again or frees it.
        s.expiryLists[list] = r->next;
        r->next = nullptr;
        switch (r->kind) {
            case 5:
                ParticleUpdate_floor(r, list);
                break;
            case 6:
                ParticleUpdate_wall(r);
                break;
            case 3:
            case 8:
                ParticleUpdate_freeBlock(r);
                break;
            case 2:
            case 9:
                // Makes the block a chain of its own, so it no longer leads to its former
                // neighbours when it is freed one stage later.
                Particles_LinkBlocks(&r->block, 1);
                ParticleUpdate_again(r, list, r->kind == 2 ? 3 : 8);
                break;
            case 0:
            case 7:
                ParticleUpdate_dropNode(r, list);
                break;
            case 1:
                ParticleUpdate_retire(r, list);
                break;
            default:
                ParticleUpdate_free(r);
                break;
        }
    }
    Particles_UnlockExpiry();
}

void Particles_UpdateEmitters() {
    ParticleSystemState& s = g_particleSystem;
    ParticleEmitter* next = nullptr;
    for (ParticleEmitter* e = s.active; e; e = next) {
        // Taken now because the emitter may be released further down.
        next = e->next;
        ParticleType* type = Particles_GetType(e->type);
        if (!type)
            continue;
        const float c = ParticlesClockOfLayer(type->drawLayer);
        const bool screenType = ParticleUpdate_screenType(type);
        // 1. 2.
        if (type->state == 0)
            e->runFlag = 0;
        else if (type->state == 2)
            e->runFlag = 1;
        // Applied after the type's state, so the emitter's own state wins: type state 2 with
        // runState 0 ends up off. Values other than 0 and 2 leave the flag as it was.
        if (e->runState == 0)
            e->runFlag = 0;
        else if (e->runState == 2)
            e->runFlag = 1;
        if (e->paused)
            continue;
        // 3. 4.
        const float d = Particles_NearestCameraDistance(&e->position);
        e->cameraDistance = d;
        if (e->runFlag) {
            // The emitter runs between the two radii: with cutOnRadius 5 and cutOffRadius 50 it
            // stops nearer than 5 and beyond 50. A cutOffRadius of 0 means no outer limit.
            const bool far =
                d < type->cutOnRadius || (type->cutOffRadius > 0.0f && d > type->cutOffRadius);
            if ((far && type->ignoreRange == 0 && !screenType) || !ParticleUpdate_areaMaskPass(e))
                e->runFlag = 0;
        }
        // 5. 6.
        const float h = ParticleUpdate_hearing(type);
        const bool hears = d < h;
        float volume = 1.0f;
        if (hears) {
            ParticleUpdate_markSamples(type);
            // Falls off in a straight line: a hearing radius of 40 and a distance of 10 give 0.75.
            volume = (h - d) / h;
        }
        if (e->hasSounds && e->runFlag && hears)
            ParticleUpdate_play(type, e, 4, volume);
        // 7.
        float r;
        const int32_t rate = ParticleUpdate_rate(type, &r);
        // A running emitter without blocks asks for enough to hold its live particles. The
        // counterpart at the end of the loop asks for 0 once it has stopped.
        if (e->runFlag && e->blocksWanted == 0) {
            const float live = float(type->maxLive) * r == 0.0f ? 0.0f : float(type->maxLive) / r;
            Particles_SetCapacity(e, int32_t(live));
        }
        // 8.
        const float age = c - e->startClock;
        e->emitOffset =
            QoVec{age * e->driftVelocity.x, age * e->driftVelocity.y, age * e->driftVelocity.z};
        // 9.
        const float step = rate == 0 || float(rate) / r == 0.0f ? 0.0f : r / float(rate);
        float t = e->lastSpawnTime + step;
        bool released = false;
        // Spawns one frame ahead of the clock. With the clock at 10, a time step of 0.1, an
        // interval of 0.04 and the last spawn at 10, passes run for 10.04 and 10.08. If the cap
        // cuts in, the rest follows in later frames.
        for (int32_t pass = 0; step > 0.0f && t < c + s.timeStep && pass < kParticleUpdateMaxSteps;
             ++pass) {
            bool enteredOff = false;
            if (t >= e->onEnd) {
                // The order of the two times tells the phase: nextSwitch before onEnd means on,
                // otherwise off until nextSwitch. With on time 2, off time 3 and an on period from
                // 10 to 12, t = 12 moves nextSwitch to 15, and t = 15 moves onEnd to 17.
                for (int32_t walk = 0; t >= e->nextSwitch && walk < kParticleUpdateMaxSteps;
                     ++walk) {
                    if (e->onEnd <= e->nextSwitch) {
                        e->onEnd = e->nextSwitch + type->onTime +
                                   ParticleUpdate_random() * type->randomOnTime;
                        if (e->hasSounds && e->runFlag && hears)
                            ParticleUpdate_play(type, e, 1, volume);
                        enteredOff = false;
                    } else {
                        e->lastEmit = e->nextSwitch;
                        const float off =
                            type->offTime + ParticleUpdate_random() * type->randomOffTime;
                        e->nextSwitch = e->onEnd + off;
                        enteredOff = true;
                        // A run flag of 2 lasts for a single on period.
                        if (e->runFlag == 2)
                            e->runFlag = 0;
                        // A positive userValue counts on periods down and then releases the
                        // emitter; a negative one counts up to 0 and switches it off but keeps it.
                        // So 3 and -3 both allow three periods.
                        if (e->userValue > 0 && --e->userValue == 0) {
                            int32_t own = e->ownIndex;
                            Particles_ReleaseEmitter(&own);
                            e->hasSounds = 0;
                            t += 99999.0f;
                            released = true;
                        } else if (e->userValue < 0 && ++e->userValue == 0) {
                            e->runState = 0;
                            e->runFlag = 0;
                        }
                        if (e->hasSounds && hears)
                            ParticleUpdate_play(type, e, 2, volume);
                    }
                    if (t < e->onEnd || released)
                        break;
                }
            }
            if (released)
                break;
            if (enteredOff) {
                // The interval added below brings t exactly to the start of the next on period,
                // skipping the off time in one step.
                t = e->nextSwitch - step;
            } else if (e->blockCount > 0 && e->runFlag) {
                QoParticle* p = e->spawner ? e->spawner(e, type, t) : nullptr;
                // At most one hit point is recorded per emitter and frame, from the first pass.
                if (pass == 0 && type->hitPointCount != 0 && p)
                    Particles_RecordHitPoint(p, t, type, e, 0);
                if (e->hasSounds && hears)
                    ParticleUpdate_play(type, e, 3, volume);
            }
            // Moves on even when nothing was spawned, so an emitter that was off does not make up
            // for the missed time in a burst.
            e->lastSpawnTime = t;
            t += step;
        }
        // The record has been given up, so the steps below must not touch it.
        if (released)
            continue;
        // 10.
        if (e->runFlag == 0) {
            // Turns the emitter back on once it is in range again, unless a switch controls it.
            // Spawning for this frame is over, so this takes effect from the next call.
            if (e->runState != 0 && e->switchIndex == -1 && type->cutOnRadius <= d &&
                (type->cutOffRadius == 0.0f || d <= type->cutOffRadius) &&
                ParticleUpdate_areaMaskPass(e))
                e->runFlag = 1;
            if (e->runFlag == 0 && e->blocksWanted != 0)
                Particles_SetCapacity(e, 0);
        }
    }
}

// Values 0 and 1 turn emitters off and on. Value 4 starts a single burst and falls to 0 at once;
// value 2 does the same but passes through 3, which falls to 0 when an emitter that is no longer
// in its burst is met.
void Particles_UpdateSwitches() {
    ParticleSystemState& s = g_particleSystem;
    struct Queued {
        int32_t index;
        uint8_t value;
    } queued[32];
    int32_t count = 0;
    const auto queue = [&](int32_t index, uint8_t value) {
        // New values wait until the loop is over, so emitters sharing a switch all see the same
        // value in this pass. Requests beyond 32 are dropped.
        if (count < 32)
            queued[count++] = Queued{index, value};
    };
    for (ParticleEmitter* e = s.active; e; e = e->next) {
        // An emitter with flag 2 is still in its burst and finishes it whatever the switch says.
        if (e->switchMode != 1 || e->runFlag == 2)
            continue;
        const int32_t sw = e->switchIndex;
        if (sw < 0 || sw >= kParticleSwitches)
            continue;
        switch (g_particleSwitches[sw]) {
            case 0:
                e->runFlag = 0;
                break;
            case 1:
                e->runFlag = 1;
                break;
            case 2:
                e->runFlag = 2;
                queue(sw, 3);
                break;
            case 3:
                queue(sw, 0);
                break;
            case 4:
                e->runFlag = 2;
                queue(sw, 0);
                break;
            default:
                break;
        }
        if (e->runFlag != 2)
            continue;
        ParticleType* type = Particles_GetType(e->type);
        if (!type)
            continue;
        Particles_InitTiming(e, 0.0f);
        e->paused = 0;
        // Moves both times together so that the period starts now with its length unchanged: at
        // world time 50, times of 53 and 55 become 50 and 52.
        const float shift = g_particlesClocks.world - e->nextSwitch;
        e->nextSwitch += shift;
        e->onEnd += shift;
        e->lastSpawnTime = g_particlesClocks.world;
        if (e->hasSounds) {
            const float d = Particles_NearestCameraDistance(&e->position);
            e->cameraDistance = d;
            const float h = ParticleUpdate_hearing(type);
            if (d < h) {
                ParticleUpdate_markSamples(type);
                ParticleUpdate_play(type, e, 1, (h - d) / h);
            }
        }
    }
    for (int32_t i = 0; i < count; ++i)
        g_particleSwitches[queued[i].index] = queued[i].value;
}

// Works in two calls. At 900.5 the first lowers only the draw clock, to 100.5; the next finds the
// main clock more than 1 ahead of it and rebases the rest.
void Particles_CheckClockRebase() {
    for (int32_t screen = 0; screen < 2; ++screen) {
        const float clock = *ParticleUpdate_clock(screen);
        float* draw = ParticleUpdate_drawClock(screen);
        if (clock - 1.0f <= *draw) {
            if (clock > kParticleUpdateRebaseAt)
                *draw -= kParticleUpdateRebaseBy;
        } else {
            Particles_RebaseClock(screen);
        }
    }
}

// The draw clock is already lowered and has advanced by the same steps since, so the main clock
// can copy it. Every time compared with this clock must drop by the same amount, or it would come
// due some 800 too late.
void Particles_RebaseClock(int32_t screen) {
    ParticleSystemState& s = g_particleSystem;
    const float by = kParticleUpdateRebaseBy;
    *ParticleUpdate_clock(screen) = *ParticleUpdate_drawClock(screen);
    for (ParticleExpiry* r = s.expiryLists[screen ? 1 : 0]; r; r = r->next)
        r->endTime -= by;
    for (int32_t i = 0; s.emitters && i < s.emitterTotal; ++i) {
        ParticleEmitter& e = s.emitters[i];
        const ParticleType* type = Particles_GetType(e.type);
        if (e.type == 0 || !type || ParticleUpdate_screenType(type) != (screen != 0))
            continue;
        e.startClock -= by;
        e.lastSpawnTime -= by;
        e.nextSwitch -= by;
        e.onEnd -= by;
        e.lastEmit -= by;
        e.nextHitTime -= by;
        // A start time of -1 marks an unused hit point and must keep that value.
        for (ParticleHitPoint& h : e.hitPoints)
            if (h.startTime != -1.0f)
                h.startTime -= by;
        const int32_t per =
            ParticleUpdate_large(type) ? kParticleLargeBlockSlots : kParticleBlockSlots;
        for (int32_t b = 0; b < e.blockCount && b < kParticleEmitterBlocks; ++b) {
            if (!e.blocks[b])
                continue;
            QoParticle* p = Particles_BlockSlots(e.blocks[b]);
            for (int32_t k = 0; k < per; ++k)
                p[k].birth -= by;
        }
    }
    // Blocks drawn by a free-running node keep their particles' times too.
    for (int32_t i = 0; s.nodes && i < s.nodeTotal; ++i) {
        ParticleDrawNode& n = s.nodes[i];
        // Nodes with an emitter are skipped because their blocks were shifted through the emitter
        // above; a second shift would spoil their times.
        if (!n.block || n.emitter || ParticleUpdate_screenType(n.type) != (screen != 0))
            continue;
        const int32_t per =
            ParticleUpdate_large(n.type) ? kParticleLargeBlockSlots : kParticleBlockSlots;
        for (auto* b = static_cast<ParticleBlockHeader*>(n.block); b; b = b->next) {
            QoParticle* p = Particles_BlockSlots(b);
            for (int32_t k = 0; k < per; ++k)
                p[k].birth -= by;
            if (b->last)
                break;
        }
    }
    const ParticleTypeTable& table = g_particleTypeTable;
    for (int32_t i = 1; table.entries && i < table.size; ++i) {
        ParticleType* t = table.entries[i];
        if (!t || ParticleUpdate_screenType(t) != (screen != 0))
            continue;
        // Left alone, this time would lie far ahead of the clock and the type would not count as
        // stale for a long while.
        t->lastUsed -= by;
        if (t->bakedTable)
            static_cast<QoParticleDrawDesc*>(t->bakedTable)->drawTime -= by;
    }
}

// Examines one type on every sixth call and wraps at the end of the table, so a table of 301
// entries takes 1800 calls to go round. A baked table unused for more than 5 goes back to the
// buffer stack.
void Particles_ReleaseStaleTable() {
    ParticleUpdateState& u = g_particleUpdate;
    if (++u.staleCalls <= 5)
        return;
    u.staleCalls = 0;
    const ParticleTypeTable& table = g_particleTypeTable;
    if (table.size <= 1)
        return;
    if (u.staleCursor < 1 || u.staleCursor >= table.size)
        u.staleCursor = 1;
    const int32_t index = u.staleCursor++;
    ParticleType* type = table.entries ? table.entries[index] : nullptr;
    if (!type || !type->bakedTable)
        return;
    if (type->lastUsed + kParticleUpdateStaleAfter < ParticlesClockOfLayer(type->drawLayer)) {
        ParticlesBufferStack& stack = g_particlesBuffers;
        if (stack.count > 0)
            stack.buffers[--stack.count] = type->bakedTable;
        type->bakedTable = nullptr;
        // A variant is a copy that can be made again, so its whole entry is given up, not just its
        // baked table.
        if (type->variantBase != 0)
            Particles_RemoveType(index);
    }
}

void ParticleRuntimeResetForTests() {
    for (uint8_t& s : g_particleSwitches)
        s = 0;
    g_particleDrawClocks = ParticleDrawClocks{};
    g_particleUpdate = ParticleUpdateState{};
    g_particlesDrawCalls = 0;
    g_particlesLastEmit = ParticleEmitRequest{};
}
