// Once started, the particle system takes nothing from the heap: types are
// loaded into the carved store, emitters and their blocks come from the
// carved pools, and a frame's update and drawing use them alone. A counting operator new for this
// program (it has no other tests).
#include "tools/testsupport/qo_counting_new.h"

#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/GlobalEffects.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/PtlLibrary.h"
#include "dovidaz/Maths/vuvec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A particle system of 512 blocks, 32 large blocks, 256 emitters and 400
// types started in the arena, with no libraries.
bool ParticlesHeap_start(std::vector<uint8_t>* arena) {
    ParticleSystemResetForTests();
    PtlLibraryResetForTests();
    arena->assign(size_t(Particles_InitBytes(512, 32, 256, 400)), 0);
    uintptr_t at = reinterpret_cast<uintptr_t>(arena->data());
    uintptr_t end = at + arena->size();
    if (!Particles_Init(&at, &end, "", 512, 32, 256, 400))
        return false;
    Particles_ResetLibraries();
    return true;
}

TEST(ParticlesHeap, StartingStoppingAndSizingEmittersAllocateNothing) {
    std::vector<uint8_t> arena;
    ASSERT_TRUE(ParticlesHeap_start(&arena));
    const uint64_t before = QoCountingNewCount();
    ParticleTypeTable& table = g_particleTypeTable;
    for (int32_t i = 1; i < 40; ++i) {
        Particles_FillNullType(&table.store[i]);
        std::snprintf(table.store[i].name, 16, "type%d", i);
        table.entries[i] = &table.store[i];
        ++table.count;
        Particles_FixUpType(&table.store[i]);
    }
    int32_t handles[256];
    for (int32_t round = 0; round < 3; ++round) {
        for (int32_t i = 0; i < 256; ++i) {
            handles[i] = -1;
            Particles_StartEmitter(&handles[i], 1 + i % 39, float(i), 0.0f, 0.0f);
            Particles_SetCapacity(Particles_GetEmitter(handles[i]), 40);
            Particles_SetEmitterPos(handles[i], 1.0f, 2.0f, 3.0f);
        }
        Particles_ApplyAllCapacities();
        for (int32_t i = 0; i < 256; ++i) {
            if (i % 2)
                Particles_StopEmitter(&handles[i]);
            else
                Particles_ReleaseEmitter(&handles[i]);
        }
        const QoVec p = {0.0f, 0.0f, 0.0f};
        Particles_StartEffectAt(nullptr, 3, &p, 1);
        Particles_StopAutoEmitters();
        Particles_ResortStep();
        Particles_RefreshPriorities();
        Particles_FindType("type17");
    }
    EXPECT_EQ(QoCountingNewCount() - before, 0u);
    PtlLibraryResetForTests();
    ParticleTypesResetForTests();
    ParticleSystemResetForTests();
}

// The steady frame: continuous emitters cycling on and off, one-shot
// requests every frame whose blocks expire, are unlinked and freed, baked
// tables made, the layers drawn, and the rain kept filled.
TEST(ParticlesHeap, TheFrameUpdateItsEmissionDrawingAndRainAllocateNothing) {
    RainResetForTests();
    std::vector<uint8_t> arena;
    ASSERT_TRUE(ParticlesHeap_start(&arena));
    ParticleTypeTable& table = g_particleTypeTable;
    constexpr int32_t kTypes = 8;
    for (int32_t i = 1; i <= kTypes; ++i) {
        ParticleType& t = table.store[i];
        Particles_FillNullType(&t);
        std::snprintf(t.name, 16, i == kTypes ? "rain" : "frame%d", i);
        t.rate = int16_t(10 * i);
        t.life = 0.5f;
        t.onTime = 0.4f;
        t.offTime = 0.3f;
        t.shape = uint8_t(i % 3);
        t.drawLayer = uint8_t(i % 4);
        table.entries[i] = &table.store[i];
        ++table.count;
        Particles_FixUpType(&t);
    }
    int32_t handles[64];
    for (int32_t i = 0; i < 64; ++i) {
        handles[i] = -1;
        Particles_StartEmitter(&handles[i], 1 + i % (kTypes - 1), float(i % 8), 0.0f, float(i / 8));
    }
    Rain_SetIntensity(0.5f);
    g_particleSystem.timeStep = 1.0f / 60.0f;
    const VuVec point(QoVec{1.0f, 2.0f, 3.0f});
    auto frame = [&](int32_t n) {
        Particles_EmitAt(1 + n % (kTypes - 1), &point, nullptr, 60, 1.0f / 60.0f, nullptr, nullptr);
        Particles_Update(0);
        Rain_Update(0);
        Particles_DrawView(0);
        Particles_RenderLayer(4);
        Particles_CheckClockRebase();
    };
    // The first frames take the rain's emitter and the types' tables.
    for (int32_t n = 0; n < 60; ++n)
        frame(n);
    const uint64_t before = QoCountingNewCount();
    const int32_t drawn = g_particlesDrawCalls;
    for (int32_t n = 0; n < 600; ++n)
        frame(n);
    EXPECT_EQ(QoCountingNewCount() - before, 0u);
    EXPECT_GT(g_particleSystem.blocksUsed, 0) << "particles live throughout";
    EXPECT_GT(g_particlesDrawCalls, drawn);
    RainResetForTests();
    PtlLibraryResetForTests();
    ParticleTypesResetForTests();
    ParticleSystemResetForTests();
    ParticleRuntimeResetForTests();
}

}  // namespace
