/*
 * Checks the particle system through its free functions and its global tables, pools and lists.
 * The fixture clears the globals and carves fresh pools for each test. A test then usually adds a
 * type to the table, starts an emitter of it through an integer handle and gives that emitter a
 * capacity, which takes blocks from a pool and puts draw nodes in the layer lists. Time is the
 * world clock, which the tests set by hand before the call that reads it. Expected values are
 * exact where the arithmetic is fixed, and ranges where an emitter starts at some phase of its
 * cycle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/Particles.h"
#include "dovidaz/Effects/PtlLibrary.h"

namespace {

// The system carved from a window of its own, with small pools.
struct ParticleSystemTest : ::testing::Test {
    // Small enough for a test to drain a pool: eight emitters are all taken in one loop, and 14 of
    // the 16 blocks go to one emitter. kTypes counts the null type too, so eleven entries are left
    // for Add.
    static constexpr int32_t kBlocks = 16, kLarge = 4, kEmitters = 8, kTypes = 12;
    std::vector<uint8_t> arena;

    void SetUp() override {
        Reset();
        // The size is computed from the same four counts that Particles_Init gets below; the two
        // calls must be changed together or the pools no longer match the window.
        arena.assign(size_t(Particles_InitBytes(kBlocks, kLarge, kEmitters, kTypes)), 0);
        uintptr_t at = reinterpret_cast<uintptr_t>(arena.data());
        uintptr_t end = at + arena.size();
        // Both edges are passed by address because the system moves them as it carves. A failure
        // here is fatal, so the test body does not run on pools that were never set up.
        ASSERT_TRUE(Particles_Init(&at, &end, "", kBlocks, kLarge, kEmitters, kTypes));
        EXPECT_LE(at, end);
        Particles_ResetLibraries();
    }
    // The globals are reset while the arena still exists, since the vector is only destroyed with
    // the fixture, after TearDown.
    void TearDown() override { Reset(); }
    static void Reset() {
        ParticleSystemResetForTests();
        ParticleTypesResetForTests();
        PtlLibraryResetForTests();
        ParticlesClocksResetForTests();
        EmitterCallsResetForTests();
    }
    // A plain type in the first empty entry.
    static int32_t Add(const char* name, int32_t rate = 60, float on = 1.0f, float off = 0.0f,
                       float life = 1.0f, int32_t kind = 0) {
        ParticleTypeTable& table = g_particleTypeTable;
        // Entry 0 belongs to the null type, so the search for a gap starts at 1.
        for (int32_t i = 1; i < table.size; ++i) {
            if (table.entries[i])
                continue;
            // An entry is a pointer into store at the same index, and a null pointer marks the
            // entry as free.
            ParticleType* t = &table.store[i];
            // Defaults go in first and the arguments overwrite them; the other way round they
            // would be lost.
            Particles_FillNullType(t);
            std::strncpy(t->name, name, kParticleTypeNameSize - 1);
            t->rate = int16_t(rate);
            t->onTime = on;
            t->offTime = off;
            t->life = life;
            t->kind = uint8_t(kind);
            if (kind == kParticleLargeKind)
                t->drawLayer = 2;
            table.entries[i] = t;
            ++table.count;
            // Comes last because it derives values such as maxLive from the rate, times and life
            // set above.
            Particles_FixUpType(t);
            return i;
        }
        // The table is full; callers get -1, which is no valid type.
        return -1;
    }
    static int32_t Start(int32_t type, float x = 0.0f) {
        // The handle has to go in as -1, because a start leaves any handle already in use
        // untouched. It also stays -1 when the start is refused, so the return value doubles as
        // the failure sign.
        int32_t h = -1;
        Particles_StartEmitter(&h, type, x, 0.0f, 0.0f);
        return h;
    }
};

TEST_F(ParticleSystemTest, StartUpLeavesTheNullTypeAloneInTheTable) {
    const ParticleTypeTable& table = g_particleTypeTable;
    ASSERT_EQ(table.size, kTypes);
    EXPECT_EQ(table.count, 1);
    const ParticleType* null = table.entries[0];
    ASSERT_NE(null, nullptr);
    EXPECT_STREQ(null->name, "null");
    EXPECT_EQ(null->rate, 60);
    EXPECT_FLOAT_EQ(null->cutOffRadius, 25.0f);
    EXPECT_FLOAT_EQ(null->cameraCutOffRadius, 0.5f);
    EXPECT_FLOAT_EQ(null->maxSize, 500.0f);
    EXPECT_EQ(null->hitMask, 3);
    EXPECT_FLOAT_EQ(null->textureRect[0], kParticleTextureBias) << "biased at start-up";
    EXPECT_EQ(Particles_FindType("null"), -1) << "entry 0 is never found";
    EXPECT_EQ(Particles_GetType(0), null);
    const ParticleSystemState& s = g_particleSystem;
    EXPECT_EQ(s.blockTotal, kBlocks);
    EXPECT_EQ(s.largeTotal, kLarge);
    // Two expiry records for each block of either size: 2 * (16 + 4) = 40. Draw nodes need only
    // one for each block, 20 here.
    EXPECT_EQ(s.expiryTotal, 2 * (kBlocks + kLarge));
    EXPECT_EQ(s.nodeTotal, kBlocks + kLarge);
    EXPECT_EQ(s.emittersUsed, 0);
    EXPECT_EQ(s.hitLengths[0], kEmitters);
    // The hit lists start as plain index order, so element 3 names emitter 3.
    EXPECT_EQ(s.hitLists[1][3].emitter, 3);
    EXPECT_EQ(s.hitLists[1][3].mask, 3);
    EXPECT_EQ(s.visibilityMask, 4);
    EXPECT_FLOAT_EQ(s.timeStep, 1.0f / 60.0f);
    // The fixed orientation: a quarter turn back about x.
    EXPECT_NEAR(std::fabs(s.fixedOrient.m[1][2]), 1.0f, 1e-6f);
    EXPECT_NEAR(s.fixedOrient.m[1][1], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(s.fixedOrient.m[0][0], 1.0f);
    for (int32_t i = 0; i < kBlocks; ++i) {
        const auto* h = static_cast<const ParticleBlockHeader*>(s.blockStack[i]);
        // Blocks must sit on 16-byte boundaries even though the window comes from a plain byte
        // vector.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(h) % 16, 0u);
        EXPECT_EQ(h->slots, kParticleBlockSlots);
    }
    EXPECT_EQ(static_cast<const ParticleBlockHeader*>(s.largeStack[0])->slots,
              kParticleLargeBlockSlots);
    EXPECT_EQ(g_particlesBuffers.count, 0);
    EXPECT_NE(g_particlesBuffers.buffers[63], nullptr);
}

TEST_F(ParticleSystemTest, AWindowTooSmallIsRefusedAndBadSetsAreRefused) {
    std::vector<uint8_t> small(1024);
    uintptr_t at = reinterpret_cast<uintptr_t>(small.data());
    uintptr_t end = at + small.size();
    const uintptr_t before = at;
    // 1024 bytes cannot hold 512 blocks. The refusal must leave the start of the window where it
    // was, so that the caller's memory is not partly consumed.
    EXPECT_FALSE(Particles_Init(&at, &end, "", 512, 32, 256, 400));
    EXPECT_EQ(at, before);
    EXPECT_FALSE(Particles_Init(nullptr, &end, "", 1, 1, 1, 1));
    // The first two calls fail on the set number, 5 and -1; the third has number 1 but a name that
    // is not found. None of them may count as a loaded set.
    EXPECT_FALSE(Particles_LoadTextureSet(5, nullptr, nullptr, "stuff\\particle"));
    EXPECT_FALSE(Particles_LoadTextureSet(-1, nullptr, nullptr, "stuff\\particle"));
    EXPECT_FALSE(Particles_LoadTextureSet(1, nullptr, nullptr, "no such texture"));
    EXPECT_EQ(g_particleSystem.setsLoaded, 0);
}

TEST_F(ParticleSystemTest, TypeLookupsPrioritiesAndCycles) {
    const int32_t smoke = Add("Smoke");
    // The lookup ignores case: the type was added as "Smoke".
    EXPECT_EQ(Particles_FindType("SMOKE"), smoke);
    EXPECT_EQ(Particles_FindType(""), -1);
    EXPECT_EQ(Particles_FindType(nullptr), -1);
    // kTypes is one past the last entry, so this and -1 test both ends of the range check.
    EXPECT_EQ(Particles_GetType(kTypes), nullptr);
    EXPECT_EQ(Particles_GetType(-1), nullptr);
    ParticleType* t = Particles_GetType(smoke);
    // The two priorities are separate mappings of the kind. The emitter value is 10000 above the
    // emission value for four of these rows, but kind 5 gives 0 and 30000, so neither can be
    // computed from the other.
    const struct {
        int32_t kind, emission;
        uint16_t emitter;
    } kinds[] = {
        {2, 40000, 50000}, {3, 30000, 40000}, {0, 20000, 30000}, {7, 10000, 20000}, {5, 0, 30000}};
    for (const auto& k : kinds) {
        t->kind = uint8_t(k.kind);
        EXPECT_EQ(Particles_GetTypePriority(smoke), k.emission) << k.kind;
        EXPECT_EQ(Particles_EmitterPriorityOfKind(k.kind), k.emitter) << k.kind;
    }
    EXPECT_EQ(Particles_GetTypePriority(-1), 0);
    t->onTime = 1.0f;
    t->randomOnTime = 0.5f;
    t->offTime = 2.0f;
    t->randomOffTime = 0.25f;
    // The cycle is counted at its longest, with both random parts in full: 1 + 0.5 + 2 + 0.25 =
    // 3.75.
    EXPECT_FLOAT_EQ(Particles_GetCycleLength(smoke), 3.75f);
    EXPECT_FLOAT_EQ(Particles_GetCycleLength(kTypes + 3), 0.0f);
    Particles_SetTypeStateOff(smoke);
    EXPECT_EQ(t->state, 0);
    Particles_SetTypeStateOn(smoke);
    EXPECT_EQ(t->state, 2);
    Particles_SetTypeStateNormal(smoke);
    EXPECT_EQ(t->state, 1);
    Particles_SetTypeStateOff(-1);  // ignored
    // The scale has a floor of 1: 0.5 is stored as 1, while 4 is stored as given.
    Particles_SetRateScale(0.5f);
    EXPECT_FLOAT_EQ(g_particleSystem.rateScale, 1.0f);
    Particles_SetRateScale(4.0f);
    EXPECT_FLOAT_EQ(g_particleSystem.rateScale, 4.0f);
    Particles_SetSeed(1234);
    EXPECT_EQ(Particles_GetSeed(), 1234u);
}

TEST_F(ParticleSystemTest, MaxLiveFollowsTheCycleRateLifeAndGhosts) {
    // Rate times life times the share of the cycle that is on, times one more than the ghosts.
    // First row: 60 * 2 * 1 * 3 = 360. Fourth row: 10 * 4 * 1/2 = 20. Without a rate or a cycle
    // the base is one particle, so three ghosts give 4. The last row would reach ten million and
    // is held at 32767, the top of a signed 16-bit value.
    const struct {
        int32_t rate;
        float on, off, life;
        int32_t ghosts;
        int32_t maxLive;
    } cases[] = {
        {60, 1.0f, 0.0f, 2.0f, 2, 360},     // every second on
        {0, 1.0f, 0.0f, 2.0f, 0, 1},        // no rate
        {0, 1.0f, 0.0f, 2.0f, 3, 4},        // no rate, ghosts
        {10, 1.0f, 1.0f, 4.0f, 0, 20},      // half the time on
        {10, 0.0f, 0.0f, 4.0f, 0, 1},       // no cycle at all
        {10, 1e-6f, 0.0f, 1e6f, 0, 32767},  // a life of very many cycles
    };
    for (const auto& c : cases) {
        ParticleType t;
        Particles_FillNullType(&t);
        t.rate = int16_t(c.rate);
        t.onTime = c.on;
        t.offTime = c.off;
        t.life = c.life;
        t.ghostCount = int8_t(c.ghosts);
        // The type is a local that is not in the table, so the fix-up has to work from the type's
        // own fields alone.
        Particles_FixUpType(&t);
        EXPECT_EQ(t.maxLive, c.maxLive) << c.rate << " " << c.on << " " << c.life;
    }
}

TEST_F(ParticleSystemTest, EmittersStartStopAndReleaseThroughHandles) {
    const int32_t smoke = Add("smoke");
    int32_t h = 5;
    Particles_StartEmitter(&h, smoke, 0, 0, 0);
    EXPECT_EQ(h, 5) << "a handle in use is left alone";
    // The null type, a negative index, one past the end, and the last entry, which is in range but
    // empty.
    for (int32_t bad : {0, -1, kTypes, kTypes - 1})
        EXPECT_EQ(Start(bad), -1) << bad;
    const int32_t a = Start(smoke, 3.0f);
    ASSERT_GE(a, 0);
    const ParticleEmitter* e = Particles_GetEmitter(a);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, smoke);
    EXPECT_EQ(e->ownIndex, a);
    EXPECT_FLOAT_EQ(e->position.x, 3.0f);
    EXPECT_EQ(e->autoStop, 1);
    // The emitter priority of kind 0, which Add uses by default.
    EXPECT_EQ(e->priority, 30000);
    EXPECT_EQ(e->visibilityMask, 7);
    EXPECT_FLOAT_EQ(e->bounce, 0.9f);
    EXPECT_EQ(e->switchIndex, -1);
    EXPECT_EQ(g_particleSystem.active, e);
    EXPECT_EQ(Particles_EmittersInUse(), 1);
    int32_t stop = a;
    Particles_StopEmitter(&stop);
    EXPECT_EQ(stop, -1);
    EXPECT_EQ(Particles_EmittersInUse(), 0);
    EXPECT_EQ(g_particleSystem.active, nullptr);
    // The same index again, now stale. The count must not drop a second time, or the pool would
    // lose track of what is in use.
    stop = a;
    Particles_StopEmitter(&stop);  // already free: only the handle clears
    EXPECT_EQ(stop, -1);
    EXPECT_EQ(Particles_EmittersInUse(), 0);
    // The pool runs out.
    std::vector<int32_t> handles;
    for (int32_t i = 0; i < kEmitters; ++i)
        handles.push_back(Start(smoke));
    // All eight emitters are out, so the ninth start fails and its handle stays -1.
    EXPECT_EQ(Start(smoke), -1);
    for (int32_t& handle : handles)
        Particles_ReleaseEmitter(&handle);
    EXPECT_EQ(Particles_EmittersInUse(), 0);
    EXPECT_EQ(Particles_GetBlockCount(-1), 0);
}

TEST_F(ParticleSystemTest, TimingStartsWithinOneCycleAndAZeroCycleIsGuarded) {
    const int32_t smoke = Add("smoke", 10, 1.0f, 2.0f, 1.0f);
    g_particlesClocks.world = 100.5f;
    const int32_t a = Start(smoke);
    const ParticleEmitter* e = Particles_GetEmitter(a);
    ASSERT_NE(e, nullptr);
    // The cycle is 1 + 2 = 3 seconds, so the start of the current one lies between 97.5, not
    // included, and 100.5. The on period is counted from that start, not from the clock.
    EXPECT_LE(e->nextSwitch, 100.5f);
    EXPECT_GT(e->nextSwitch, 100.5f - 3.0f);
    EXPECT_FLOAT_EQ(e->lastEmit, -10.0f);
    EXPECT_FLOAT_EQ(e->onEnd, e->nextSwitch + 1.0f);
    // Rate 0, no on or off time: the cycle starts now.
    const int32_t still = Add("still", 0, 0.0f, 0.0f, 1.0f);
    const int32_t b = Start(still);
    ASSERT_GE(b, 0);
    EXPECT_FLOAT_EQ(Particles_GetEmitter(b)->nextSwitch, 100.5f);
    // A phase of many cycles steps back in one go.
    ParticleEmitter* pe = Particles_GetEmitter(a);
    // Three million seconds is a million cycles. Floats of that size are 0.25 apart, which is why
    // the lower bound allows half a second more than one cycle.
    Particles_InitTiming(pe, 3.0e6f);
    EXPECT_LE(pe->nextSwitch, 100.5f);
    EXPECT_GT(pe->nextSwitch, 100.5f - 3.5f);
}

TEST_F(ParticleSystemTest, EffectsStartTheirCycleNowAndPlayAtTheCameraDistance) {
    const int32_t smoke = Add("smoke", 10, 1.0f, 2.0f, 1.0f);
    g_particlesClocks.world = 50.25f;
    const QoVec camera = {0.0f, 0.0f, 0.0f};
    // The camera has to be placed before the start, because the distance of 4 is expected on the
    // emitter straight away.
    Particles_SetCameraPoint(&camera);
    const QoVec at = {4.0f, 0.0f, 0.0f}, drift = {1.0f, 0.0f, 0.0f}, base = {0.0f, 2.0f, 0.0f};
    int32_t h = -1;
    Particles_StartEffect(&h, smoke, &at, &drift, &base, 3);
    const ParticleEmitter* e = Particles_GetEmitter(h);
    ASSERT_NE(e, nullptr);
    // Unlike a plain start there is no phase: the cycle begins at the clock and the on period ends
    // one second later.
    EXPECT_FLOAT_EQ(e->nextSwitch, 50.25f);
    EXPECT_FLOAT_EQ(e->onEnd, 51.25f);
    EXPECT_EQ(e->runFlag, 1);
    EXPECT_EQ(e->userValue, 3);
    EXPECT_FLOAT_EQ(e->cameraDistance, 4.0f);
    EXPECT_FLOAT_EQ(e->driftVelocity.x, 1.0f);
    EXPECT_FLOAT_EQ(e->baseVelocity.y, 2.0f);
    // Without a handle: one on period, then it goes by itself.
    Particles_StartEffectAt(nullptr, smoke, &at, 0);
    EXPECT_EQ(Particles_EmittersInUse(), 2);
    // New emitters go to the front of the active list, so the head is the one just started. It
    // holds 1 although 0 was passed.
    EXPECT_EQ(g_particleSystem.active->userValue, 1);
    int32_t k = -1;
    Particles_StartEffectKeyed(&k, smoke, &at, 0, 77);
    EXPECT_EQ(Particles_GetEmitter(k)->userKey, 77);
    g_particleSystem.switchedOff = 1;
    int32_t off = -1;
    // With the system switched off the start is refused, and the handle stays -1 as it does for a
    // bad type.
    Particles_StartEffect(&off, smoke, &at);
    EXPECT_EQ(off, -1);
}

TEST_F(ParticleSystemTest, StopAutoEmittersLeavesPlacedOnesAndScreenStopsHitLayers) {
    const int32_t smoke = Add("smoke");
    const int32_t screen = Add("screen");
    // The layer of the type, not a field of the emitter, decides what counts as a screen emitter.
    Particles_GetType(screen)->drawLayer = 5;
    const int32_t a = Start(smoke);
    const int32_t placed = Start(smoke);
    const int32_t s = Start(screen);
    // Emitters start with autoStop at 1, so one that must outlive the sweep has to clear it. This
    // one survives both stop calls.
    Particles_GetEmitter(placed)->autoStop = 0;
    Particles_StopScreenEmitters();
    EXPECT_EQ(Particles_GetEmitter(s), nullptr);
    Particles_StopAutoEmitters();
    EXPECT_EQ(Particles_GetEmitter(a), nullptr);
    EXPECT_NE(Particles_GetEmitter(placed), nullptr);
}

TEST_F(ParticleSystemTest, CapacityRoundsToBlocksAndNeverTakesTheLastFreeBlock) {
    const int32_t smoke = Add("smoke");
    const int32_t big = Add("big", 60, 1.0f, 0.0f, 1.0f, kParticleLargeKind);
    // The pool of 16: with 14 in use a request for 2 is refused, for 1 taken.
    ParticleEmitter* e = Particles_GetEmitter(Start(smoke));
    Particles_SetCapacity(e, 14 * 32);
    EXPECT_EQ(e->blockCount, 14);
    EXPECT_EQ(e->slotsInUse, 14 * 32);
    ParticleEmitter* f = Particles_GetEmitter(Start(smoke));
    // Two blocks are free and 64 slots need both, which would empty the pool. The request is
    // refused whole rather than cut to one block.
    Particles_SetCapacity(f, 64);
    EXPECT_EQ(f->blockCount, 0) << "the last free block stays";
    Particles_SetCapacity(f, 32);
    EXPECT_EQ(f->blockCount, 1);
    EXPECT_EQ(g_particleSystem.blocksUsed, 15);
    // The wanted counts (whether or not the pool can give them).
    const struct {
        int32_t type;
        int32_t slots, blocks, capacity;
    } cases[] = {{smoke, 33, 2, 33}, {smoke, 1025, 32, 1024}, {big, 13, 2, 13}};
    for (const auto& c : cases) {
        ParticleEmitter* g = Particles_GetEmitter(Start(c.type));
        ASSERT_NE(g, nullptr);
        Particles_SetCapacity(g, c.slots);
        // The wanted counts are tested because only one ordinary block is still free, so the first
        // two requests cannot be met.
        EXPECT_EQ(g->blocksWanted, c.blocks) << c.slots;
        EXPECT_EQ(g->slotsWanted, c.capacity) << c.slots;
        int32_t h = g->ownIndex;
        Particles_StopEmitter(&h);
    }
    // The large emitter has been stopped, yet its two blocks stay taken; stopping an emitter does
    // not hand its blocks back at once.
    EXPECT_EQ(g_particleSystem.largeUsed, 2);
    EXPECT_TRUE(Particles_AnyLargeBlockInUse());
    // Every slot of a new block is empty; the blocks are linked in order.
    const auto* h0 = static_cast<const ParticleBlockHeader*>(e->blocks[0]);
    const Particle* slot = Particles_BlockSlots(e->blocks[0]);
    // A birth of 0 together with this key rate is what an unused slot looks like.
    EXPECT_EQ(slot[5].birth, 0.0f);
    EXPECT_EQ(slot[5].keyRate, 32768.0f);
    EXPECT_EQ(h0->next, e->blocks[1]);
    EXPECT_EQ(static_cast<const ParticleBlockHeader*>(e->blocks[13])->last, 1);
}

TEST_F(ParticleSystemTest, ShrinkingAndReleasingLeaveFreeRunningBatchesUntilTheirLifeEnds) {
    const int32_t smoke = Add("smoke", 60, 1.0f, 0.0f, 2.0f);
    Particles_GetType(smoke)->ghostCount = 2;
    Particles_GetType(smoke)->ghostSeparation = 0.25f;
    g_particlesClocks.world = 10.0f;
    int32_t h = Start(smoke);
    ParticleEmitter* e = Particles_GetEmitter(h);
    e->position = {1.0f, 2.0f, 3.0f};
    Particles_SetCapacity(e, 96);
    ASSERT_EQ(e->blockCount, 3);
    ParticleDrawNode* node = Particles_NodeOfBlock(e->blocks[0]);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(g_particleSystem.layers[0], node);
    // A partial shrink: the block given up draws on from a node of its own.
    void* last = e->blocks[2];
    Particles_SetCapacity(e, 64);
    Particles_ApplyAllCapacities();
    EXPECT_EQ(e->blockCount, 2);
    const ParticleDrawNode* loose = Particles_NodeOfBlock(last);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->emitter, nullptr);
    ParticleExpiry* r = g_particleSystem.expiryLists[0];
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->block, last);
    EXPECT_EQ(r->kind, kParticleExpiryEndLife);
    // Long enough for a particle born at this moment to live out its life and for its last ghost
    // to follow: 10 + 2 + 2 * 0.25 = 12.5.
    EXPECT_FLOAT_EQ(r->endTime, 10.0f + 2.0f + 2 * 0.25f);
    // Releasing the emitter: its batch keeps the last place.
    Particles_ReleaseEmitter(&h);
    EXPECT_EQ(h, -1);
    // The node outlives the emitter, so it must drop the pointer and carry its own copy of the
    // position; the emitter's place in the pool can be taken by another.
    EXPECT_EQ(node->emitter, nullptr);
    EXPECT_FLOAT_EQ(node->position.y, 2.0f);
    int32_t records = 0;
    for (ParticleExpiry* x = g_particleSystem.expiryLists[0]; x; x = x->next)
        ++records;
    // One record for each block: one from the shrink and two from the release.
    EXPECT_EQ(records, 3);
    // The type goes: its free-running batches end now.
    g_particlesClocks.world = 11.0f;
    Particles_DetachType(Particles_GetType(smoke));
    // The node goes at once, while the block itself still waits on a record that is due at the
    // current clock.
    EXPECT_EQ(Particles_NodeOfBlock(last), nullptr);
    EXPECT_EQ(g_particleSystem.expiryLists[0]->kind, kParticleExpiryEndNow);
    EXPECT_FLOAT_EQ(g_particleSystem.expiryLists[0]->endTime, 11.0f);
    EXPECT_EQ(g_particleSystem.expiryUsed, 3) << "old records were cancelled first";
}

TEST_F(ParticleSystemTest, LayerListsKeepPriorityOrderAndSortIncrementally) {
    // Zeroed so that the links start out null; these nodes are made by hand and do not come from
    // the pool.
    ParticleDrawNode nodes[4] = {};
    nodes[0].priority = 40000;
    nodes[1].priority = 20000;
    nodes[2].priority = 30000;
    Particles_InsertNode(&nodes[0], 1);
    Particles_InsertNode(&nodes[1], 1);
    Particles_InsertNode(&nodes[2], 1);
    ParticleDrawNode* head = g_particleSystem.layers[1];
    EXPECT_EQ(head, &nodes[0]);
    EXPECT_EQ(head->next, &nodes[2]) << "30000 between 40000 and 20000";
    EXPECT_EQ(head->next->next, &nodes[1]);
    // A node whose priority rose is moved by the sixth re-sort step.
    nodes[1].priority = 50000;
    // Re-sorting is spread over calls, so a changed priority leaves the list out of order for a
    // while. Layer 1 is mended on the sixth call, giving 50000, 40000, 30000.
    for (int32_t i = 0; i < 5; ++i) {
        Particles_ResortStep();
        EXPECT_EQ(g_particleSystem.layers[1], &nodes[0]) << i;
    }
    Particles_ResortStep();
    EXPECT_EQ(g_particleSystem.resortLayer, 1);
    EXPECT_EQ(g_particleSystem.layers[1], &nodes[1]) << "the misplaced node goes to its place";
    EXPECT_EQ(nodes[1].next, &nodes[0]);
    EXPECT_EQ(nodes[2].next, nullptr);
    EXPECT_EQ(nodes[2].prev, &nodes[0]);
    // Removal is given no layer. Taking out the middle node must join its neighbours, and taking
    // out the first must move the head of the layer.
    Particles_RemoveNodeAnywhere(&nodes[0]);
    EXPECT_EQ(nodes[1].next, &nodes[2]);
    Particles_RemoveNodeAnywhere(&nodes[1]);
    EXPECT_EQ(g_particleSystem.layers[1], &nodes[2]);
}

TEST_F(ParticleSystemTest, DistancePriorityGrowsWithTheCameraDistance) {
    const int32_t smoke = Add("smoke");
    ParticleEmitter* e = Particles_GetEmitter(Start(smoke));
    // Ten slots take one block, and with it comes the draw node whose priority is read below.
    Particles_SetCapacity(e, 10);
    ParticleDrawNode* node = Particles_NodeOfBlock(e->blocks[0]);
    ASSERT_NE(node, nullptr);
    Particles_SetPriority(e->ownIndex, 0, 1);
    e->cameraDistance = 2000.0f;
    // The refresh runs on the 3rd call, on the re-sort step's layer.
    Particles_RefreshPriorities();
    Particles_RefreshPriorities();
    EXPECT_EQ(node->priority, 30000);
    Particles_RefreshPriorities();
    // Each unit of distance adds 25 to the base of 30000. At 2000 that would be 80000, so it is
    // held at 65535, the top of 16 bits, instead of wrapping round. At 10 it is 30250.
    EXPECT_EQ(node->priority, 65535);
    e->cameraDistance = 10.0f;
    for (int32_t i = 0; i < 6; ++i)
        Particles_RefreshPriorities();
    EXPECT_EQ(node->priority, 30250);
}

TEST_F(ParticleSystemTest, MovingAnEmitterDragsItsParticlesBack) {
    const int32_t plain = Add("plain");
    const int32_t dragged = Add("dragged");
    Particles_GetType(dragged)->drag = 1.0f;
    for (int32_t type : {plain, dragged}) {
        const int32_t h = Start(type);
        ParticleEmitter* e = Particles_GetEmitter(h);
        // Forty slots fill one block and eight slots of a second. The particle tested sits in the
        // second, so the move has to reach past the first block.
        Particles_SetCapacity(e, 40);
        Particle* slot = Particles_BlockSlots(e->blocks[1]);
        slot[3].start[0] = 5.0f;  // slot 35
        Particles_SetEmitterPos(h, 2.0f, 0.0f, 0.0f);
        // The emitter moves by +2 in x. A drag of 1 takes the whole move off the particle's start,
        // 5 - 2 = 3, while the plain type leaves it at 5.
        EXPECT_FLOAT_EQ(slot[3].start[0], type == plain ? 5.0f : 3.0f);
        EXPECT_FLOAT_EQ(e->position.x, 2.0f);
    }
}

TEST_F(ParticleSystemTest, RemovingATypeStopsItsEmittersUnlessOneFollowsASwitch) {
    const int32_t smoke = Add("smoke");
    int32_t h = Start(smoke);
    Particles_RemoveType(smoke);
    EXPECT_EQ(Particles_GetType(smoke), nullptr);
    EXPECT_EQ(Particles_GetEmitter(h), nullptr);
    // Only the null type is still counted.
    EXPECT_EQ(g_particleTypeTable.count, 1);
    const int32_t fire = Add("fire");
    h = Start(fire);
    // Ties the emitter to switch 4, by which it is found again below.
    Particles_SetSwitch(h, 1, 4, 0.0f);
    Particles_RemoveType(fire);
    EXPECT_NE(Particles_GetType(fire), nullptr) << "a switch emitter keeps it";
    // A type that is kept must not stay marked as busy after the removal is given up.
    EXPECT_EQ(Particles_GetType(fire)->busy, 0);
    EXPECT_EQ(Particles_FindEmitterBySwitch(4), Particles_GetEmitter(h));
    Particles_RemoveType(0);  // never
    EXPECT_NE(Particles_GetType(0), nullptr);
}

}  // namespace
