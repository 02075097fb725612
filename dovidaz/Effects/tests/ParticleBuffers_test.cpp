// Reclaiming the particle buffer of the type that has waited longest, and an
// emitter's culling bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/Particles.h"

namespace {

struct ParticleBuffersTest : ::testing::Test {
    static constexpr int32_t kSize = 6;

    void SetUp() override {
        ParticleTypesResetForTests();
        ParticlesClocksResetForTests();
        store.assign(kSize, ParticleType{});
        entries.assign(kSize, nullptr);
        g_particleTypeTable = ParticleTypeTable{entries.data(), kSize, store.data(), kSize};
        for (int32_t i = 0; i < kSize; ++i)
            entries[size_t(i)] = &store[size_t(i)];
        g_particlesClocks = {10.0f, 3.0f};
    }
    void TearDown() override {
        ParticleTypesResetForTests();
        ParticlesClocksResetForTests();
        QoReportResetForTests();
    }
    // Hands buffer b to type i, last used at the given time.
    void Hold(int32_t i, int b, float lastUsed, uint8_t layer = 0) {
        ParticlesBufferStack& s = g_particlesBuffers;
        s.buffers[s.count++] = nullptr;
        store[size_t(i)].bakedTable = &buffers[b];
        store[size_t(i)].lastUsed = lastUsed;
        store[size_t(i)].drawLayer = layer;
    }

    std::vector<ParticleType> store;
    std::vector<ParticleType*> entries;
    int buffers[8] = {};
};

TEST_F(ParticleBuffersTest, NoPositiveAgeFreesNothing) {
    Hold(1, 0, 10.0f);         // age 0
    Hold(2, 1, 12.0f);         // used "later" than the clock: negative
    Hold(3, 2, 2.0f, 5);       // screen clock 3: age 1, but ...
    store[3].lastUsed = 3.0f;  // ... now 0
    Hold(0, 3, 0.0f);          // entry 0 is never chosen
    Particles_StealOldestTable();
    EXPECT_EQ(g_particlesBuffers.count, 4);
    for (int32_t i : {0, 1, 2, 3})
        EXPECT_NE(store[size_t(i)].bakedTable, nullptr) << i;
}

TEST_F(ParticleBuffersTest, TheGreatestAgeGivesItsBufferBackAndTiesTakeTheLowerIndex) {
    Hold(1, 0, 8.0f);     // world clock: age 2
    Hold(2, 1, 1.0f, 4);  // screen clock: age 2
    Hold(4, 2, 8.0f);     // age 2
    Hold(5, 3, 9.5f);     // age 0.5
    Particles_StealOldestTable();
    EXPECT_EQ(store[1].bakedTable, nullptr);
    EXPECT_EQ(g_particlesBuffers.count, 3);
    EXPECT_EQ(g_particlesBuffers.buffers[3], &buffers[0]);
    Particles_StealOldestTable();  // type 2, by its own (screen) clock
    EXPECT_EQ(store[2].bakedTable, nullptr);
    EXPECT_EQ(g_particlesBuffers.buffers[2], &buffers[1]);
    // A type on the screen clock is old by that clock only.
    store[5].drawLayer = 5;  // 3 - 9.5: no longer old
    Particles_StealOldestTable();
    EXPECT_EQ(store[4].bakedTable, nullptr);
    Particles_StealOldestTable();
    EXPECT_NE(store[5].bakedTable, nullptr);
    EXPECT_EQ(g_particlesBuffers.count, 1);
}

TEST_F(ParticleBuffersTest, TypesBeyondAGapAndAnEmptyStack) {
    Hold(5, 0, 1.0f);
    entries[3] = nullptr;  // a removed type
    g_particleTypeTable.count = 3;
    Particles_StealOldestTable();
    EXPECT_EQ(store[5].bakedTable, nullptr);  // found past the gap
    // A stack that counts no buffer handed out takes none back.
    Hold(4, 1, 1.0f);
    g_particlesBuffers.count = 0;
    QoSetWarningsOff(1);
    Particles_StealOldestTable();
    EXPECT_EQ(store[4].bakedTable, &buffers[1]);
    EXPECT_EQ(g_particlesBuffers.count, 0);
    // No table at all.
    g_particleTypeTable = ParticleTypeTable{nullptr, 0};
    Particles_StealOldestTable();
}

struct ParticleBoundsCase {
    float gravity;
    float minY, maxY, radius;
};

TEST(ParticleEmitterBounds, ExtentsGravityAndRadius) {
    ParticleType type{};
    type.onTime = 0.5f;
    type.randomOnTime = 0.5f;  // on = 1
    type.life = 2.0f;
    type.startVelocity[0] = -1.0f;
    type.startVelocity[1] = 0.5f;
    type.startVelocity[2] = 2.0f;
    type.emitterVariation[0] = 0.25f;
    type.emitterVariation[1] = 0.5f;
    type.emitterVariation[2] = 0.0f;
    type.emitterVelocity = -0.25f;
    type.randomStart[0] = 0.5f;
    type.randomStart[1] = 0.0f;
    type.randomStart[2] = 1.0f;
    type.maxSize = 1000.0f;  // grows each side by 0.1, then 0.2
    // x: 1 + 0.5 + 0.5 = 2; y: 0.5 + (0.5 + 0.25) x 2 = 2; z: 2 + 1 = 3.
    const ParticleBoundsCase cases[] = {
        {0.0f, -2.3f, 2.3f, 3.3f},
        {0.5f, -2.3f, 4.3f, 4.3f},   // raised by 0.5 x 4
        {-1.0f, -6.3f, 2.3f, 6.3f},  // lowered by 4
    };
    for (const ParticleBoundsCase& c : cases) {
        ParticleEmitter e;
        e.position = {1.0f, 2.0f, 3.0f};
        type.gravity = c.gravity;
        Particles_ComputeBounds(&type, &e);
        EXPECT_FLOAT_EQ(e.boundsMax.x, 2.3f) << c.gravity;
        EXPECT_FLOAT_EQ(e.boundsMin.x, -2.3f) << c.gravity;
        EXPECT_FLOAT_EQ(e.boundsMax.z, 3.3f) << c.gravity;
        EXPECT_FLOAT_EQ(e.boundsMin.z, -3.3f) << c.gravity;
        EXPECT_FLOAT_EQ(e.boundsMin.y, c.minY) << c.gravity;
        EXPECT_FLOAT_EQ(e.boundsMax.y, c.maxY) << c.gravity;
        EXPECT_FLOAT_EQ(e.boundsRadius, c.radius) << c.gravity;
        EXPECT_EQ(e.worldMatrix.m[3][0], 1.0f);
        EXPECT_EQ(e.worldMatrix.m[3][2], 3.0f);
        if (c.gravity == 0.0f) {  // symmetric about the origin
            EXPECT_EQ(e.boundsMin.x, -e.boundsMax.x);
            EXPECT_EQ(e.boundsMin.y, -e.boundsMax.y);
            EXPECT_EQ(e.boundsMin.z, -e.boundsMax.z);
        }
    }
    // The extent turns with the emission frame: a quarter turn about y
    // swaps x and z; the placement's rotation stays in the world matrix.
    ParticleEmitter e;
    type.gravity = 0.0f;
    e.emissionFrame.Set(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1);
    e.placementMatrix.Set(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    Particles_ComputeBounds(&type, &e);
    EXPECT_FLOAT_EQ(e.boundsMax.x, 3.3f);
    EXPECT_FLOAT_EQ(e.boundsMax.z, 2.3f);
    EXPECT_EQ(e.worldMatrix.m[0][1], 1.0f);
    Particles_ComputeBounds(nullptr, &e);
    Particles_ComputeBounds(&type, nullptr);
}

}  // namespace
