// Once started, the particle system takes nothing from the heap: types are
// loaded into the carved store, emitters and their blocks come from the
// carved pools. A counting operator new for this program (it has no other
// tests).
#include "tools/testsupport/qo_counting_new.h"

#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/PtlLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(ParticlesHeap, StartingStoppingAndSizingEmittersAllocateNothing) {
    ParticleSystemResetForTests();
    PtlLibraryResetForTests();
    std::vector<uint8_t> arena(size_t(Particles_InitBytes(512, 32, 256, 400)));
    uintptr_t at = reinterpret_cast<uintptr_t>(arena.data());
    uintptr_t end = at + arena.size();
    ASSERT_TRUE(Particles_Init(&at, &end, "", 512, 32, 256, 400));
    Particles_ResetLibraries();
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

}  // namespace
