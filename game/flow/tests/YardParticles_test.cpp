// The yard's particles through the game's own loads: the content tool
// writes the general library, the yard's library and the yard
// (tools/content/data/particles.txt, yard.txt); the particle system starts
// as the boot starts it, the permanent-data part loads the general library
// into slot 0, and the level load reads the yard's library into the next
// slot with its placed dust column over the pit.
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/PtlLibrary.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/tests/levelload_fixture.h"
#include "tools/testsupport/qo_test_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct YardParticlesTest : levelload_test::LevelLoadTest {
    std::vector<uint8_t> particleArena;

    void SetUp() override {
        LevelLoadTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<content::Block> blocks;
        content::Error error;
        for (const char* description : {"yard.txt", "particles.txt"})
            ASSERT_TRUE(content::ParseFile(
                std::string(QO_SOURCE_ROOT) + "/tools/content/data/" + description, &blocks,
                &error))
                << error.Text();
        Write(blocks);
        PrepareLevel("yard", "Yard");
        ResetParticles();
        particleArena.assign(size_t(Particles_InitBytes(kParticleBlocks, kParticleLargeBlocks,
                                                        kParticleEmitterCount, kParticleTypeCount)),
                             0);
        uintptr_t at = reinterpret_cast<uintptr_t>(particleArena.data());
        uintptr_t end = at + particleArena.size();
        ASSERT_TRUE(Particles_InitForBoot(&at, &end));
        Particles_ResetLibraries();
    }
    void TearDown() override {
        ResetParticles();
        LevelLoadTest::TearDown();
    }
    static void ResetParticles() {
        PtlLibraryResetForTests();
        ParticleTypesResetForTests();
        ParticleSystemResetForTests();
    }
};

TEST_F(YardParticlesTest, TheGeneralLibraryAndTheYardsLibraryLoadIntoTheirSlots) {
    LoadPermData_ParticleLibraries();
    EXPECT_EQ(g_ptlLibrary.slots[0].inUse, 1);
    EXPECT_EQ(Particles_SlotTypeCount(0), 10);
    for (const char* name : {"smoke", "spark", "dust", "rain", "VEH_SMOKE_01", "VEH_SAND_01",
                             "J_L_SAND_01", "VEHICLE_DUST", "spark6", "EXPLO_ORAN_2B"})
        EXPECT_GE(Particles_FindType(name), 1) << name;
    EXPECT_STREQ(g_particleSystem.groupNames[0], "") << "a version-50 library names its groups";

    WorldInfo_Load(&world);
    ASSERT_EQ(world.loaded, 1);
    ASSERT_EQ(world.particleSlot, 1);
    EXPECT_EQ(Particles_SlotTypeCount(1), 1);
    EXPECT_EQ(Particles_SlotPlacedCount(1), 1);
    const PlacedEmitter& column = g_ptlLibrary.placed[0];
    EXPECT_EQ(column.type, Particles_FindType("pitdust"));
    EXPECT_EQ(Particles_GetType(column.type)->group, kParticleLevelGroup);
    EXPECT_EQ(column.handle, kPlacedNotStarted);
    EXPECT_FLOAT_EQ(column.position.x, 6.0f);
    EXPECT_FLOAT_EQ(column.position.z, 4.0f);
    EXPECT_EQ(column.placeAngleY, 0x4000) << "90 degrees";
    EXPECT_EQ(g_particleTypeTable.count, 1 + 10 + 1);

    // Leaving the level frees its placed emitter; the types stay.
    Particles_UnloadLibrary(world.particleSlot);
    EXPECT_EQ(g_ptlLibrary.placedCount, 0);
    EXPECT_GE(Particles_FindType("pitdust"), 1);
}

}  // namespace
