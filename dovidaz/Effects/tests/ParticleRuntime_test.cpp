// The particle runtime on a small particle system of its own: spawning,
// emission, the frame update's events, clocks and switches, the baked
// tables, the hit tests and the rain.
#include <gtest/gtest.h>

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoparticle.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qozone.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/GlobalEffects.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/Particles.h"
#include "dovidaz/Effects/PtlLibrary.h"

#include <cmath>
#include <cstring>

namespace {

// Exercises the particle runtime through global state that is rebuilt for each test: four particle
// types, the clocks, the expiry lists and the table buffers. A test edits a type, gets an emitter
// through its handle or lets a burst call make one, and then spawns, emits or draws. Time stands
// still unless the test moves it, so events run only after a clock is set by hand or an update
// advances it, followed by a call that processes them. Results are read from ring slots, expiry
// records and counters, which makes the order of clock change, processing and check part of each
// test.
struct ParticleRuntimeTest : ::testing::Test {
    void SetUp() override {
        ParticlesStartForTests(4);
        RainResetForTests();
        QoRandResetForTests();
        // Without start spread or velocity a particle's place follows from the shape alone. Tests
        // that need spread, speed or a cut-off set their own.
        for (int32_t i = 1; i <= 4; ++i) {
            ParticleType* t = Particles_GetType(i);
            for (int k = 0; k < 3; ++k)
                t->emitterVariation[k] = t->randomStart[k] = t->startVelocity[k] = 0.0f;
            t->cutOffRadius = 0.0f;
        }
    }
    // One test also calls this between its cases, so it has to leave a state from which SetUp can
    // start again.
    void TearDown() override {
        ParticleSystemResetForTests();
        RainResetForTests();
        EmitterCallsResetForTests();
    }
    static ParticleType* Type(int32_t i) { return Particles_GetType(i); }
    // A continuous emitter of the type holding `slots` slots.
    static ParticleEmitter* Emitter(int32_t type, int32_t slots) {
        int32_t h = -1;
        Particles_StartEmitter(&h, type, 0.0f, 0.0f, 0.0f);
        ParticleEmitter* e = Particles_GetEmitter(h);
        // Zero slots skips the capacity request. The switch and hit tests use that, as they need
        // an emitter but no particles.
        if (e && slots > 0)
            Particles_SetCapacity(e, slots);
        return e;
    }
    // The slot is dereferenced unchecked, so the emitter must already hold slot k.
    static QoParticle& Slot(ParticleEmitter* e, int32_t k) {
        return *Particles_RingSlot(e, Particles_GetType(e->type), k);
    }
    // The slots in use of a type's first burst emitter.
    static int32_t BurstSlots(int32_t type) {
        // No emitter and an emitter without slots both read as 0, so a dropped emission needs no
        // case of its own. Slots in a second burst emitter would not be counted.
        const ParticleEmitter* e = Particles_GetEmitter(Type(type)->ownedEmitters[0]);
        return e ? e->slotsInUse : 0;
    }
};

TEST_F(ParticleRuntimeTest, GhostsFollowTheParticleAndTheRingWraps) {
    ParticleType* t = Type(1);
    t->ghostCount = 3;
    t->ghostSeparation = 0.1f;
    ParticleEmitter* e = Emitter(1, 64);
    ASSERT_NE(e, nullptr);
    e->cursor = 0;
    // One spawn with three ghosts fills four slots, the particle and then its ghosts, and moves
    // the cursor by four. Births lie 0.1 apart: 10.0, 10.1, 10.2 and 10.3.
    QoParticle* p = e->spawner(e, t, 10.0f);
    ASSERT_EQ(p, &Slot(e, 0));
    EXPECT_EQ(e->cursor, 4);
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(Slot(e, k).birth, 10.0f + 0.1f * float(k));
        EXPECT_EQ(std::memcmp(Slot(e, k).start, p->start, sizeof p->start), 0);
        // The rate is in keys per second and spreads 64 keys over the life. A life of 2 s gives 32
        // a second, so age 1 falls on key 32.
        EXPECT_FLOAT_EQ(Slot(e, k).keyRate, 64.0f / t->life);
    }
    // 32 live slots, the cursor at 31: slot 31, then slot 0.
    t->ghostCount = 0;
    Particles_SetCapacity(e, 32);
    Particles_ApplyCapacity(e);
    // The wrap below happens at slotsInUse, so the ring must really be down to 32 before the
    // cursor is put on its last index.
    ASSERT_EQ(e->slotsInUse, 32);
    e->cursor = 31;
    EXPECT_EQ(e->spawner(e, t, 11.0f), &Slot(e, 31));
    EXPECT_EQ(e->spawner(e, t, 11.1f), &Slot(e, 0));
}

TEST_F(ParticleRuntimeTest, ShapesPlaceTheirParticles) {
    ParticleType* t = Type(1);
    t->randomStart[0] = 1.0f;
    t->starPoints = 5;
    t->starInnerRatio = 0.5f;
    ParticleEmitter* e = Emitter(1, 32);
    const struct {
        int32_t yaw;
        float radius;
    } stars[] = {{0, 1.0f}, {6553, 0.5f}};
    // At yaw 0 the particle sits on a tip of the star, at the full radius of 1. At 6553 it sits in
    // a notch, at 1 x 0.5.
    for (const auto& c : stars) {
        t->randomStart[1] = float(c.yaw);
        const QoParticle* p = Particles_SpawnStar(e, t, 1.0f);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(std::hypot(p->start[0], p->start[1], p->start[2]), c.radius, 1e-3f) << c.yaw;
    }
    // A sphere growing over 2 s, 0.5 s after the start: a quarter.
    t->randomStart[1] = 0.0f;
    t->growInTime = 2.0f;
    // Growth is measured from the world clock, 0 here, back to startClock: 0.5 / 2 = 0.25 of
    // radius 1. The spawn time of 1.0 plays no part, or the result would be 1.5 / 2 = 0.75.
    e->startClock = g_particlesClocks.world - 0.5f;
    const QoParticle* p = Particles_SpawnSphere(e, t, 1.0f);
    EXPECT_NEAR(p->start[1], 0.25f, 1e-5f);
    // Kind-7 types spawn nothing in the shapes that do not serve them.
    t->kind = kParticleLargeKind;
    // A shape that does not serve the kind returns null, so a caller must check before it touches
    // the particle.
    EXPECT_EQ(Particles_SpawnSphere(e, t, 1.0f), nullptr);
    t->kind = 0;
    // Special 2 turns the horizontal velocity towards the centre.
    QoParticle q{{3.0f, 0.0f, 4.0f}, 0.0f, {9.0f, 7.0f, 9.0f}, 1.0f};
    // The modifier rewrites the particle in place. The horizontal velocity becomes the negated
    // offset, 3 to -3 and 4 to -4, whatever it was before, and the vertical 7 stays. At age 1 the
    // particle has covered its whole horizontal offset.
    Particles_SpecialOf(2)(e, t, &q);
    EXPECT_FLOAT_EQ(q.velocity[0], -3.0f);
    EXPECT_FLOAT_EQ(q.velocity[1], 7.0f);
    EXPECT_FLOAT_EQ(q.velocity[2], -4.0f);
    // Special 0 has no function, so the result must be tested before it is called.
    EXPECT_EQ(Particles_SpecialOf(0), nullptr);
    // Special 5's spread comes from its own seeded source.
    Particles_SetSinkSeed(9);
    // Both copies begin equal and the seed is set again before the second call, so equal key rates
    // show that nothing but the seed drives the spread. Without the second seeding, b would take
    // later numbers of the same sequence.
    QoParticle a = q, b = q;
    Particles_ModifySink(e, t, &a);
    Particles_SetSinkSeed(9);
    Particles_ModifySink(e, t, &b);
    EXPECT_EQ(a.keyRate, b.keyRate);
}

TEST_F(ParticleRuntimeTest, AFloorBounceIsScheduledOnlyWithinTheLife) {
    ParticleType* t = Type(1);
    t->gravity = -10.0f;
    t->emitterVelocity = 5.0f;
    const struct {
        float life;
        bool scheduled;
    } cases[] = {{1.5f, true}, {1.0f, false}};
    for (const auto& c : cases) {
        t->life = c.life;
        ParticleEmitter* e = Emitter(1, 32);
        // The height is 5a - 10a², which reaches -5 at a = 1. A life of 1.5 leaves room for that
        // impact. A life of 1.0 ends exactly on it, and an impact at the very end of the life is
        // not scheduled.
        e->planeHeight = -5.0f;
        // The counter covers the whole system and keeps the records of the earlier case, so only
        // the difference tells what this spawn added.
        const int32_t before = g_particleSystem.expiryUsed;
        Particles_SpawnFloorBounce(e, t, 2.0f);
        ASSERT_EQ(g_particleSystem.expiryUsed - before, c.scheduled ? 1 : 0) << c.life;
        if (c.scheduled) {
            const ParticleExpiry* r = g_particleSystem.expiryLists[0];
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->kind, 5);
            // relTime is the particle's age at the impact, while endTime is on the clock: spawned
            // at 2.0 plus age 1.0 gives 3.0.
            EXPECT_FLOAT_EQ(r->relTime, 1.0f);
            EXPECT_FLOAT_EQ(r->endTime, 3.0f);
        }
    }
    float r1, r2;
    // The discriminant is 25 + 200 = 225 with root 15, which gives (-5 - 15) / -20 = 1 and (-5 +
    // 15) / -20 = -0.5. The result is 1 when there is a solution and 0 when there is none.
    EXPECT_EQ(Particles_SolveQuadratic(-10.0f, 5.0f, 5.0f, &r1, &r2), 1);
    EXPECT_FLOAT_EQ(r1, 1.0f);
    EXPECT_FLOAT_EQ(r2, -0.5f);
    // With both leading coefficients zero there is nothing to solve for, and in the next call the
    // discriminant of -4 has no real root. The call after that has no square term and is solved as
    // a line: 4 / 2 = 2.
    EXPECT_EQ(Particles_SolveQuadratic(0.0f, 0.0f, 1.0f, &r1, &r2), 0);
    EXPECT_EQ(Particles_SolveQuadratic(1.0f, 0.0f, 1.0f, &r1, &r2), 0);
    EXPECT_EQ(Particles_SolveQuadratic(0.0f, 2.0f, -4.0f, &r1, &r2), 1);
    EXPECT_FLOAT_EQ(r1, 2.0f);
}

TEST_F(ParticleRuntimeTest, EmissionFollowsTheGridTheRateAndTheRadii) {
    g_particlesClocks.world = 10.0f;
    ParticleType* t = Type(1);
    t->rate = 60;
    t->rateDivisor = 4.0f;
    t->life = 30.0f;  // nothing expires during the test
    const VuVec at = VuVecMake(0.0f, 0.0f, 0.0f);
    // A count of -1 lets the duration decide: 60 a second for 0.5 s is 30. A rate scale of 4
    // leaves 15 a second, so 7.5, cut down to 7. Ten seconds would make 600, but the emitter stops
    // at 99. A count of 2 takes precedence over the duration and gives 1 instead of 30.
    const struct {
        float rateScale;
        int32_t count;
        float duration;
        int32_t slots;
    } cases[] = {{1.0f, -1, 0.5f, 30},
                 {1.0f, -1, 10.0f, 99},
                 {4.0f, -1, 0.5f, 7},
                 {1.0f, 2, 0.5f, 1},
                 // A span that is no time emits nothing.
                 {1.0f, -1, -1.0f, 0},
                 {1.0f, -1, std::nanf(""), 0}};
    for (const auto& c : cases) {
        // Each case needs an empty burst emitter, or the slots of earlier cases would be counted
        // too. The restart builds the types again, so clock, rate and life are set once more and
        // the type is fetched anew.
        ParticleRuntimeTest::TearDown();
        SetUp();
        g_particlesClocks.world = 10.0f;
        Type(1)->rate = 60;
        Type(1)->life = 30.0f;
        Particles_SetRateScale(c.rateScale);
        Particles_EmitAt(1, &at, nullptr, c.count, c.duration, nullptr, nullptr);
        EXPECT_EQ(BurstSlots(1), c.slots) << c.rateScale << " " << c.count << " " << c.duration;
    }
    // Two a second are not reduced below two.
    Particles_SetRateScale(1.0f);
    EXPECT_FLOAT_EQ(Particles_RateDivisor(Type(1), 2.0f), 1.0f);
    // One timed step of n = 2 is one grid time.
    Particles_EmitTimed(2, &at, nullptr, 2, nullptr, nullptr);
    EXPECT_EQ(BurstSlots(2), 1);
    // The cut-off radius keeps far particles of a world layer only.
    const QoVec camera{30.0f, 0.0f, 0.0f};
    Particles_SetCameraPoint(&camera);
    // The camera is 30 from the emission point and both radii are 25, so type 3 is dropped. Type 4
    // is just as far away, but its layer of 5 exempts it.
    Type(3)->cutOffRadius = 25.0f;
    Type(4)->cutOffRadius = 25.0f;
    Type(4)->drawLayer = 5;
    Particles_EmitAt(3, &at, nullptr, -1, 0.5f, nullptr, nullptr);
    Particles_EmitAt(4, &at, nullptr, -1, 0.5f, nullptr, nullptr);
    EXPECT_EQ(BurstSlots(3), 0);
    EXPECT_GT(BurstSlots(4), 0);
    // Invalid types do nothing.
    for (int32_t bad : {-1, 0, 64})
        Particles_EmitAt(bad, &at, nullptr, -1, 0.5f, nullptr, nullptr);
}

TEST_F(ParticleRuntimeTest, BurstEmittersFillUpToTheirLimitAndThePoolKeepsABlock) {
    g_particlesClocks.world = 10.0f;
    ParticleType* t = Type(1);
    t->life = 30.0f;
    const VuVec at = VuVecMake(0.0f, 0.0f, 0.0f);
    // A request that needs more blocks than the pool can spare is dropped.
    g_particleSystem.blocksUsed = g_particleSystem.blockTotal - 1;
    Particles_EmitAt(1, &at, nullptr, -1, 0.5f, nullptr, nullptr);
    EXPECT_EQ(BurstSlots(1), 0);
    // Thirty particles fit in one block of 32, and one block was free, yet the request was
    // dropped: the last block is held back. Only the counter had been changed, so setting it to 0
    // makes the pool usable again.
    g_particleSystem.blocksUsed = 0;
    Particles_EmitAt(1, &at, nullptr, -1, 0.5f, nullptr, nullptr);
    ParticleEmitter* e = Particles_GetEmitter(t->ownedEmitters[0]);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->slotsInUse, 30);
    EXPECT_EQ(e->blockCount, 1);
    EXPECT_EQ(e->blockCursor, 1);  // its block has its expiry record
    // A block leads back to its node and from there to its emitter. This link has to be right,
    // because code that starts from a block alone finds the owner through it.
    const auto* node = Particles_NodeOfBlock(e->blocks[0]);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->emitter, e);
}

TEST_F(ParticleRuntimeTest, BouncesRewriteTheBirthState) {
    ParticleType* t = Type(1);
    t->gravity = -10.0f;
    t->life = 5.0f;
    ParticleEmitter* e = Emitter(1, 32);
    QoParticle& p = Slot(e, 0);
    p = QoParticle{{0.0f, 10.0f, 0.0f}, 0.0f, {0.0f, 0.0f, 0.0f}, 64.0f / 5.0f};
    ParticleExpiry* r = Particles_TakeExpiry(1000);
    ASSERT_NE(r, nullptr);
    *r = ParticleExpiry{};
    // The bounce finds its particle by block and slot. The record's emitter is not filled in here,
    // and the type index supplies the gravity.
    r->block = e->blocks[0];
    r->slot = 0;
    r->kind = 5;
    r->endTime = 1.0f;
    r->relTime = 1.0f;
    r->typeIndex = 1;
    r->plane = 0.0f;
    r->restitution = 0.5f;
    Particles_InsertExpiry(r, 0);
    // An event is due as soon as the clock equals its end time, not only once it has passed it.
    g_particlesClocks.world = 1.0f;
    Particles_ProcessEvents(0);
    // Before the impact the path is 10 - 10a², so the speed at a = 1 is -20, and restitution 0.5
    // turns it into +10. The particle keeps its birth time, so the birth velocity is chosen to
    // give +10 at age 1: v - 20 = 10, v = 30. The start height becomes -20 to match.
    EXPECT_FLOAT_EQ(p.velocity[1], 30.0f);
    // The velocity at the impact is +10: half the impact speed, upwards.
    EXPECT_FLOAT_EQ(p.velocity[1] + 2.0f * t->gravity * 1.0f, 10.0f);
    // The path is continuous at the impact: height 0 at a = 1.
    EXPECT_NEAR(p.start[1] + p.velocity[1] + t->gravity, 0.0f, 1e-4f);
    // Rescheduled at the next impact, 2 s after the first.
    ASSERT_EQ(g_particleSystem.expiryLists[0], r);
    // The new path -20 + 30a - 10a² is zero at a = 1 and again at a = 2. The age still counts from
    // the birth at 0, so relTime and endTime agree, and the same record is used again.
    EXPECT_FLOAT_EQ(r->relTime, 2.0f);
    EXPECT_FLOAT_EQ(r->endTime, 2.0f);
}

TEST_F(ParticleRuntimeTest, ARetiredFirstBlockShortensTheRing) {
    ParticleType* t = Type(1);
    ParticleEmitter* e = Emitter(1, 96);
    ASSERT_EQ(e->blockCount, 3);
    // Slot 70 lies in the third block of 32. When the first block leaves, the remaining slots move
    // down by 32, so the cursor must become 70 - 32 = 38 to stay on the same particle.
    e->cursor = 70;
    e->blockCursor = 3;
    // The pointers are kept because the emitter's block array is shifted when the first block
    // retires.
    void* first = e->blocks[0];
    void* second = e->blocks[1];
    ParticleExpiry* r = Particles_TakeExpiry(1000);
    *r = ParticleExpiry{};
    r->block = first;
    r->kind = 1;
    r->emitter = e;
    Particles_InsertExpiry(r, 0);
    // The cleared record has end time 0 and the world clock stands at 0, so it is due at once.
    Particles_ProcessEvents(0);
    EXPECT_EQ(e->blockCount, 2);
    EXPECT_EQ(e->slotsInUse, 64);
    EXPECT_EQ(e->cursor, 38);
    EXPECT_EQ(e->blocks[0], second);
    EXPECT_EQ(Particles_NodeOfBlock(second)->emitter, e);
    // 0.1 s later its block-list call, 0.1 s after that back in the pool.
    EXPECT_EQ(r->kind, 2);
    // Read after the block has left the ring, so the drop by one below belongs to its return to
    // the pool.
    const int32_t used = g_particleSystem.blocksUsed;
    g_particlesClocks.world = 0.1f;
    Particles_ProcessEvents(0);
    EXPECT_EQ(r->kind, 3);
    g_particlesClocks.world = 0.25f;
    Particles_ProcessEvents(0);
    EXPECT_EQ(g_particleSystem.blocksUsed, used - 1);
    // A returned block's slots have a birth far beyond the clock, so their age is negative until
    // they are filled again.
    EXPECT_EQ(Particles_BlockSlots(first)[0].birth, 1.0e10f);
    (void)t;
}

TEST_F(ParticleRuntimeTest, TheClocksRebaseOneFrameAfterTheirDrawClocks) {
    ParticleEmitter* e = Emitter(1, 32);
    g_particlesClocks.world = g_particleDrawClocks.world = 900.5f;
    e->startClock = 900.0f;
    Slot(e, 0).birth = 900.25f;
    // The first call takes 800 off the draw clock alone. The world clock, the emitter and the
    // particles keep their old times until the next call.
    Particles_CheckClockRebase();
    EXPECT_FLOAT_EQ(g_particleDrawClocks.world, 100.5f);
    EXPECT_FLOAT_EQ(g_particlesClocks.world, 900.5f);
    // Clock, start time and births must drop by the same 800 in one call. That keeps the emitter's
    // age at 0.5 and the particle's at 0.25; moving only some of them would make ages jump.
    Particles_CheckClockRebase();
    EXPECT_FLOAT_EQ(g_particlesClocks.world, 100.5f);
    EXPECT_FLOAT_EQ(e->startClock, 100.0f);
    EXPECT_FLOAT_EQ(Slot(e, 0).birth, 100.25f);
}

TEST_F(ParticleRuntimeTest, AnEmitterCyclesOnAndOffAndIsReleasedAfterItsCount) {
    ParticleType* t = Type(1);
    t->rate = 10;
    t->onTime = 1.0f;
    t->offTime = 2.0f;
    t->life = 0.5f;
    t->rateDivisor = 1.0f;
    Particles_FixUpType(t);
    int32_t h = -1;
    const QoVec origin{0.0f, 0.0f, 0.0f};
    // Two on periods of 1 s with 2 s off between them: on from 0 to 1, off to 3, on to 4, then
    // released.
    Particles_StartEffect(&h, 1, &origin, nullptr, nullptr, 2);
    ParticleEmitter* e = Particles_GetEmitter(h);
    ASSERT_NE(e, nullptr);
    Particles_SetTimeStep(0.05f);
    // Ten particles in the first on second, none in the off seconds.
    int32_t firstOn = 0, off = 0;
    // The handle is looked up before each frame, so the loop ends once the emitter is released. At
    // 0.05 s a frame that comes after about 80 frames, and 200 is only an upper bound.
    for (int32_t frame = 0; frame < 200 && Particles_GetEmitter(h) == e; ++frame) {
        const int16_t before = e->cursor;
        Particles_Update(0);
        // The cursor wraps, so the number made is its advance modulo the ring size. This holds
        // while a frame makes less than a full ring, here about half a particle. An emitter
        // without slots divides by 1 instead of 0.
        const int32_t made =
            (e->cursor - before + e->slotsInUse) % (e->slotsInUse ? e->slotsInUse : 1);
        const float c = g_particlesClocks.world;
        // Frames close to the changes at 1 s and 3 s are left out of the off count, since a step
        // may straddle the change.
        if (c <= 1.0f)
            firstOn += made;
        else if (c > 1.1f && c < 2.9f)
            off += made;
    }
    EXPECT_EQ(Particles_GetEmitter(h), nullptr) << "released after its second on period";
    EXPECT_NEAR(firstOn, 10, 1);
    EXPECT_EQ(off, 0);
    EXPECT_GT(g_particlesClocks.world, 3.9f);
    EXPECT_LT(g_particlesClocks.world, 4.2f);
}

TEST_F(ParticleRuntimeTest, AFireOnceSwitchRunsItsEmittersOnceAndFallsBackToZero) {
    ParticleEmitter* e = Emitter(1, 0);
    e->switchMode = 1;
    e->switchIndex = 7;
    g_particleSwitches[7] = 2;
    // A switch at 2 starts its emitters with run flag 2 and moves on to 3, which marks the run as
    // begun and keeps it from starting twice.
    Particles_UpdateSwitches();
    EXPECT_EQ(e->runFlag, 2);
    EXPECT_EQ(g_particleSwitches[7], 3);
    // Stands in for the emitter finishing its run. Only after that does the switch go from 3 to 0.
    e->runFlag = 0;
    Particles_UpdateSwitches();
    EXPECT_EQ(g_particleSwitches[7], 0);
    // A further update with the switch at 0 must leave the emitter stopped. A value of 1, set
    // below, runs it with flag 1 instead.
    Particles_UpdateSwitches();
    EXPECT_EQ(e->runFlag, 0);
    g_particleSwitches[7] = 1;
    Particles_UpdateSwitches();
    EXPECT_EQ(e->runFlag, 1);
}

TEST_F(ParticleRuntimeTest, TheBakedTableHoldsTheEnvelopesAtEachAge) {
    ParticleType* t = Type(1);
    // All points get the end value at time 1 before the first is replaced. That leaves one slope
    // from 10 to 20, and the segments after it have no length.
    for (ParticleTimeValue& v : t->width)
        v = {1.0f, 20.0f};
    t->width[0] = {0.0f, 10.0f};
    for (ParticleTimeValue& v : t->height)
        v = {1.0f, 8.0f};
    t->height[0] = {0.25f, 8.0f};
    for (ParticleTimeValue& v : t->alpha)
        v = {1.0f, 100.0f};
    t->alpha[0] = {0.0f, 200.0f};
    t->gravity = -5.0f;
    t->life = 2.0f;
    Particles_BakeTable(t);
    ASSERT_NE(t->bakedTable, nullptr);
    // The pointer stays in use after the second bake below, which therefore has to refill the same
    // buffer.
    const auto* d = static_cast<const QoParticleDrawDesc*>(t->bakedTable);
    EXPECT_FLOAT_EQ(d->gravity, -5.0f);
    // Corner A is (-W/4, -H/4) / 2048.
    constexpr float kEps = 1e-6f;
    // Key k stands for k/64 of the life, so key 32 is halfway, with width 15. Likewise key 15 is
    // at 0.234, before the height begins, and key 16 is exactly at 0.25.
    EXPECT_NEAR(d->keys[32].a.x, -15.0f / 4.0f / 2048.0f, kEps);
    EXPECT_NEAR(d->keys[0].a.x, -10.0f / 4.0f / 2048.0f, kEps);
    EXPECT_NEAR(d->keys[15].a.y, 0.0f, kEps);  // no height before 0.25
    EXPECT_NEAR(d->keys[16].a.y, -2.0f / 2048.0f, kEps);
    // Alpha is doubled, divided by 255 and held at 1: 400 / 255 is cut to 1, while key 63 has
    // 101.56, doubled 203.1, giving about 0.797.
    EXPECT_FLOAT_EQ(d->keys[0].colour.w, 1.0f);
    EXPECT_NEAR(d->keys[63].colour.w, (2.0f * (200.0f - 100.0f * 63.0f / 64.0f)) / 255.0f, 1e-4f);
    // The box's bottom is lowered by gravity x life^2.
    const float ext = t->maxSize / 10000.0f + std::fabs(t->emitterVelocity) * t->life;
    // Gravity lowers only the bottom, by 5 x 2² = 20, so the middle of the box moves down by half
    // of that. The extent is the same above and below and cancels out.
    EXPECT_NEAR(d->lightOffset.y, -20.0f / 2.0f, 1e-4f);
    EXPECT_GT(ext, 0.0f);
    // An envelope segment of no length gives its later value.
    t->width[1] = {0.0f, 30.0f};
    Particles_BakeTable(t);
    EXPECT_NEAR(d->keys[0].a.x, -30.0f / 4.0f / 2048.0f, kEps);
}

TEST_F(ParticleRuntimeTest, TheLayerDrawBakesAndStealsTheOldestTable) {
    // Every table taken: the oldest by its own clock goes back first.
    ParticlesBufferStack& stack = g_particlesBuffers;
    for (int32_t i = 1; i <= 4; ++i)
        Type(i)->lastUsed = float(i);
    g_particlesClocks.world = 10.0f;
    for (int32_t i = 1; i <= 3; ++i)
        Particles_BakeTable(Type(i));
    EXPECT_EQ(stack.count, 3);
    // With every buffer counted as taken, a bake leaves the type without a table and takes none
    // from another type. Stealing is a separate step that has to come first.
    stack.count = kParticlesBufferCount;  // the rest held elsewhere
    Particles_BakeTable(Type(4));
    EXPECT_EQ(Type(4)->bakedTable, nullptr);
    // By the clock at 10 the ages of types 1 to 3 are 9, 8 and 7, so type 1 gives up its buffer
    // and type 4 can then bake into it.
    Particles_StealOldestTable();
    EXPECT_EQ(Type(1)->bakedTable, nullptr);
    Particles_BakeTable(Type(4));
    EXPECT_NE(Type(4)->bakedTable, nullptr);
    stack.count = 4;
    // A node is drawn through the engine's draw, one call per node.
    Type(2)->shape = 1;
    ParticleEmitter* e = Emitter(2, 32);
    ASSERT_NE(e, nullptr);
    g_particlesDrawCalls = 0;
    Particles_RenderLayer(0);
    // Thirty-two slots are one block and so one node, hence a single call.
    EXPECT_EQ(g_particlesDrawCalls, 1);
    // Drawing stamps the type with the current clock, which keeps types in use from being the
    // oldest when a buffer is needed.
    EXPECT_FLOAT_EQ(Type(2)->lastUsed, 10.0f);
    e->drawFlag = 0;
    Particles_RenderLayer(0);
    EXPECT_EQ(g_particlesDrawCalls, 1);
}

TEST_F(ParticleRuntimeTest, AnEmitterInAZoneTheViewDoesNotReachIsNotDrawn) {
    // Two rooms along +z joined by a portal at z = 10; the camera in room 0
    // at the origin looking along +z.
    const QoVec4 room0[6] = {{1, 0, 0, -10},  {-1, 0, 0, -10}, {0, 1, 0, -10},
                             {0, -1, 0, -10}, {0, 0, 1, -10},  {0, 0, -1, -10}};
    // The planes face outwards: a point is inside where n.p + d is not positive. The last two
    // bound room 1 to z from 10 to 30, and the emitter's z of 20 gives -10 for both.
    const QoVec4 room1[6] = {{1, 0, 0, -10},  {-1, 0, 0, -10}, {0, 1, 0, -10},
                             {0, -1, 0, -10}, {0, 0, 1, -30},  {0, 0, -1, 10}};
    const uint16_t doors[1] = {0};
    const QoVec corners[4] = {{-2, -2, 10}, {2, -2, 10}, {2, 2, 10}, {-2, 2, 10}};
    QoSceneZone zones[2] = {{room0, doors, 6, 1, 0, 0}, {room1, doors, 6, 1, 0, 0}};
    QoScenePortal portal{{0, 0, 1, -10}, corners, 4, 0, 1, 0, 0};
    QoSceneDrawBlock draw{};
    draw.zones = zones;
    draw.zoneCount = 2;
    draw.portals = &portal;
    draw.portalCount = 1;
    draw.zoneFrame.cameraZone = kQoNoZone;
    draw.zoneFrame.portalDepth = kQoSceneDefaultPortalDepth;
    QoScene scene{};
    scene.draw = &draw;
    QoScreenWidth = QoScreenHeight = 640;
    QoMtxSetIdentity(&QoCameraMain.mtx);
    QoCameraMain.fov = 1.5707964f;
    QoCameraMain.aspect = 1.0f;
    QoCameraMain.nearclip = 1.0f;
    QoCameraMain.farclip = 1000.0f;
    // Matrices and planes are worked out from the fields above and the volume then takes the view,
    // so a later change to the camera needs these calls again in this order.
    QoCameraUpdateMatrices(&QoCameraMain);
    QoCameraUpdatePlanes(&QoCameraMain);
    QoVolumeSetView(&QoCameraMain);

    Type(2)->shape = 0;
    ParticleEmitter* e = Emitter(2, 32);
    ASSERT_NE(e, nullptr);
    // The position comes first because the zone is looked up from it.
    e->position = {0.0f, 0.0f, 20.0f};
    Particles_SetZone(e->ownIndex, &scene);
    ASSERT_EQ(e->zoneIndex, 1);
    struct Case {
        uint32_t portalState;
        uint8_t zoneTestOff;
        int32_t drawn;
    } cases[] = {
        {0, 1, 1},              // the zones not asked: the view's box test alone
        {0, 0, 0},              // the closed portal hides room 1
        {kQoPortalOpen, 0, 1},  // seen through the open portal
    };
    for (const Case& k : cases) {
        portal.state = k.portalState;
        // Visibility has to be worked out again after each change of the portal's state, before
        // the draw that relies on it.
        QoScenePortalVisibility(&scene);
        g_particleSystem.zoneTestOff = k.zoneTestOff;
        g_particlesDrawCalls = 0;
        Particles_RenderLayer(0);
        EXPECT_EQ(g_particlesDrawCalls, k.drawn) << k.portalState << " " << int(k.zoneTestOff);
    }
    // The camera, screen size and zone state are global and TearDown does not restore them, while
    // the rooms and portal are locals that end with this test.
    QoZoneResetForTests();
    QoCameraResetForTests();
    QoScreenWidth = QoScreenHeight = 0;
}

TEST_F(ParticleRuntimeTest, KindSevenParticlesDrawFromTheScreenCopyWhileItIsMade) {
    QoMaterial large{}, screen{};
    g_particleSystem.sets[0].materials[kParticleLargeKind] = &large;
    // The link to the screen copy is made during the layer draw, so each change of the copy shows
    // only after another draw.
    Particles_RenderLayer(2);
    EXPECT_EQ(large.linkedMaterial, nullptr) << "no screen copy yet";
    g_particleSystem.screenMaterial = &screen;
    Particles_RenderLayer(2);
    EXPECT_EQ(large.linkedMaterial, &screen);
    Particles_FreeScreenMaterial();
    EXPECT_EQ(g_particleSystem.screenMaterial, nullptr);
    EXPECT_EQ(large.linkedMaterial, nullptr) << "nothing draws from a released copy";
    // The material is a local, so the set must let go of it before the test ends.
    g_particleSystem.sets[0].materials[kParticleLargeKind] = nullptr;
}

TEST_F(ParticleRuntimeTest, HitTestsNeedTheMaskTheLifeAndARadius) {
    ParticleType* t = Type(1);
    t->hitPointCount = 1;
    t->hitMask = 3;
    t->life = 2.0f;
    t->gravity = 0.0f;
    for (ParticleTimeValue& v : t->hitRadius)
        v = {1.0f, 1.0f};
    t->hitRadius[0] = {0.0f, 1.0f};
    ParticleEmitter* e = Emitter(1, 0);
    const int32_t index = e->ownIndex;
    // The point starts at the origin at time 0 and moves 1 a second along x. At clock 1 the near
    // target is 1.5 away, within the two radii of 1 + 1, and the far one 2.5 away. Mask 4 shares
    // no bit with the type's 3.
    e->hitPoints[0] = ParticleHitPoint{{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.0f};
    g_particlesClocks.world = 1.0f;  // the point is at x = 1
    const QoVec near{2.5f, 0.0f, 0.0f}, far{3.5f, 0.0f, 0.0f};
    EXPECT_EQ(Particles_HitTestStream(index, &near, 1.0f, 1.0f, 3), 1);
    EXPECT_EQ(Particles_HitTestStream(index, &far, 1.0f, 1.0f, 3), 0);
    EXPECT_EQ(Particles_HitTestStream(index, &near, 1.0f, 1.0f, 4), 0);
    // The point would now be at 2.5, exactly on the target, so only its age beyond the life of 2
    // prevents the hit.
    g_particlesClocks.world = 2.5f;
    EXPECT_EQ(Particles_HitTestStream(index, &near, 1.0f, 1.0f, 3), 0) << "older than its life";
    g_particlesClocks.world = 1.0f;
    t->hitRadius[0] = {0.0f, 0.0f};
    t->hitRadius[1] = {1.0f, 0.0f};
    EXPECT_EQ(Particles_HitTestStream(index, &near, 1.0f, 1.0f, 3), 0) << "no radius";
    EXPECT_EQ(Particles_HitTestPulse(index, &near, 1.0f, 1.0f, 3), 0) << "no pulse";
    // The hit lists hold the running emitters that hit near the point.
    t->hitRadius[0] = {0.0f, 1.0f};
    t->hitRadius[1] = {1.0f, 1.0f};
    // An emitter enters the lists only while it runs, and the lists must be built before a stream
    // hit is looked up.
    e->runFlag = 1;
    EXPECT_EQ(Particles_BuildHitLists(&near, 1.0f), 1);
    EXPECT_EQ(Particles_FindStreamHit(&near, 1.0f), index);
    EXPECT_EQ(Particles_FindAnyHit(&far, 0.1f, 1.0f, 3), -1);
}

TEST_F(ParticleRuntimeTest, RainKeepsAnEmitterOf640SlotsFilledAroundTheCamera) {
    // The rain finds its type by name, so this must be set before the first update starts the
    // emitter.
    std::strcpy(Type(3)->name, "rain");
    QoCameraResetForTests();
    Rain_SetIntensity(0.1f);
    Rain_Update(0);
    ParticleEmitter* e = Particles_GetEmitter(g_rain.emitter);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, 3);
    EXPECT_EQ(e->slotsWanted, kRainSlots);
    EXPECT_EQ(e->cursor, 6) << "intensity 0.1 makes 6 drops a run";
    EXPECT_FLOAT_EQ(Slot(e, 0).keyRate, kRainDropKeyRate);
    EXPECT_FLOAT_EQ(Slot(e, 0).velocity[1], -15.0f);
    Rain_SetIntensity(0.3f);
    Rain_Update(0);
    // The stronger rain adds 16 drops after the first 6, continuing from the same cursor.
    EXPECT_EQ(e->cursor, 22);
    Rain_Update(1);  // paused: no new drops
    EXPECT_EQ(e->cursor, 22);
    // A camera move of 1.0 or less leaves the drops where they are.
    const float x = Slot(e, 0).start[0];
    QoCameraCurrent->mtx.m[3][0] += 1.0f;
    // The paused update still follows the camera but makes no drops, so slot 0 is not overwritten
    // between the checks.
    Rain_Update(1);
    EXPECT_FLOAT_EQ(Slot(e, 0).start[0], x);
    // An ignored move is not forgotten. The distance is taken from the last place that was
    // followed, so the second step makes 2.0 and the drops shift by all of it.
    QoCameraCurrent->mtx.m[3][0] += 1.0f;
    Rain_Update(1);
    EXPECT_FLOAT_EQ(Slot(e, 0).start[0], x + 2.0f);
    // Intensity 0 gives the blocks back and then the emitter.
    Rain_SetIntensity(-1.0f);
    // A negative intensity is raised to 0.
    EXPECT_EQ(g_rain.intensity, 0.0f);
    // Blocks go back through timed events, so the clock has to move between runs. The loop stops
    // when the handle is -1 and allows three runs at most.
    for (int32_t i = 0; i < 3 && g_rain.emitter != -1; ++i) {
        Rain_Update(0);
        g_particlesClocks.world += 2.0f;
        Particles_ProcessEvents(0);
    }
    EXPECT_EQ(g_rain.emitter, -1);
    QoCameraResetForTests();
}

TEST_F(ParticleRuntimeTest, TheGlobalThingRunsTheUpdateOnlyWhenEnabled) {
    GlobalEffects thing;
    EXPECT_STREQ(thing.GetName(), "GlobalThing");
    ThingUpdateData data{};
    data.frameTime = 0.5f;
    // A new object starts disabled, and its update then leaves the clocks alone.
    thing.Update(0, &data);
    EXPECT_EQ(g_particlesClocks.world, 0.0f);
    thing.enabled = 1;
    thing.Update(0, &data);
    EXPECT_FLOAT_EQ(g_particlesClocks.world, 0.5f);
    EXPECT_FLOAT_EQ(g_particlesClocks.screen, 0.5f);
    // Pause stops the world clock at 0.5 while the screen clock goes on to 1.0, so effects on the
    // screen clock keep running.
    data.pause = 1;
    thing.Update(0, &data);
    EXPECT_FLOAT_EQ(g_particlesClocks.world, 0.5f);
    EXPECT_FLOAT_EQ(g_particlesClocks.screen, 1.0f);
}

}  // namespace
