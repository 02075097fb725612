/*
 * Checks how a level's particle library is loaded, unloaded and freed, and how particle types are
 * switched by name. A helper writes a real library file into a temporary folder, which stands in
 * for the game's disk. The first test then walks one world through a missing file, a broken file
 * and a good one, so its steps depend on each other's order. Calls into the debris code are
 * counted through seams, and those counts add up over the whole test.
 */
#include "game/levels/LevelPtl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "davade/qocore/qoseams.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/PtlLibrary.h"
#include "game/flow/gameflow.h"

namespace fs = std::filesystem;

namespace {

// The particle system with room for a few types, and a level library of
// one type and one placed emitter written as the game's files are.
struct LevelPtlSystem {
    // Sized with the same four limits that are passed to Particles_Init; the two must stay equal
    // or the setup may not fit. The system works inside this buffer, so the buffer has to outlive
    // it.
    std::vector<uint8_t> arena = std::vector<uint8_t>(size_t(Particles_InitBytes(8, 2, 8, 8)));
    LevelPtlSystem() {
        ParticleSystemResetForTests();
        ParticleTypesResetForTests();
        PtlLibraryResetForTests();
        uintptr_t at = reinterpret_cast<uintptr_t>(arena.data());
        uintptr_t end = at + arena.size();
        EXPECT_TRUE(Particles_Init(&at, &end, "", 8, 2, 8, 8));
        Particles_ResetLibraries();
    }
    ~LevelPtlSystem() {
        // The resets run before the arena member is destroyed, so no global is left pointing into
        // released memory.
        PtlLibraryResetForTests();
        ParticleTypesResetForTests();
        ParticleSystemResetForTests();
    }
};

void LevelPtl_writeYard(const std::string& path) {
    ParticleType dust{};
    Particles_FillNullType(&dust);
    std::strcpy(dust.name, "dust");
    PlacedEmitter column{};
    column.position = {6.0f, -1.0f, 4.0f};
    // Spelled with a capital on purpose: the emitter must still be tied to the type named "dust"
    // when the library is loaded.
    std::strcpy(column.typeName, "Dust");
    column.scale = 1.0f;
    PtlWriteLibrary library{};
    library.types = &dust;
    library.typeCount = 1;
    library.placed = &column;
    library.placedCount = 1;
    library.writePlaced = true;
    std::vector<uint8_t> bytes(4096);
    const int64_t n =
        Particles_WriteLibraryToMemory(bytes.data(), int64_t(bytes.size()), 50, library);
    ASSERT_GT(n, 0);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // test loads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), n);
}

TEST(LevelPtlTest, TheLibraryLoadsOnlyWhenItsFileExistsAndTheDebrisSetUpRunsEitherWay) {
    QoSeamsResetForTests();
    LevelPtlResetForTests();
    LevelPtlSystem system;
    std::string root = (fs::temp_directory_path() / "qo-ptl-XXXXXX").string();
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
    WorldInfo world{};
    // The path has backslashes and no extension, yet the file loaded below is
    // levels/yard/Yard.ptl. The stale slot 7 shows that a load without a file resets the slot to
    // -1.
    std::strcpy(world.levelPath, "levels\\yard\\Yard");
    world.particleSlot = 7;

    Particles_Load(&world);
    EXPECT_EQ(world.particleSlot, -1);
    EXPECT_EQ(g_ptlLibrary.slots[1].inUse, 0);
    EXPECT_EQ(QoSeamCalls("InitGameDebris"), 1);

    // A file that is no library takes no slot.
    fs::create_directories(root + "/levels/yard");
    std::ofstream(root + "/levels/yard/Yard.ptl") << "ptl";
    Particles_Load(&world);
    EXPECT_EQ(world.particleSlot, -1);
    EXPECT_EQ(QoSeamCalls("InitGameDebris"), 2);

    LevelPtl_writeYard(root + "/levels/yard/Yard.ptl");
    Particles_Load(&world);
    ASSERT_EQ(world.particleSlot, 1);
    EXPECT_EQ(Particles_SlotTypeCount(1), 1);
    EXPECT_EQ(Particles_SlotPlacedCount(1), 1);
    const int32_t dust = Particles_FindType("DUST");
    // Stops the test here if the type was not found, as the index is used for a lookup on the next
    // line.
    ASSERT_GE(dust, 1);
    EXPECT_EQ(Particles_GetType(dust)->group, kParticleLevelGroup);
    EXPECT_EQ(g_ptlLibrary.placed[0].type, dust);
    EXPECT_EQ(g_ptlLibrary.placed[0].handle, kPlacedNotStarted);
    EXPECT_EQ(QoSeamCalls("InitGameDebris"), 3);

    Particles_Unload(&world);
    EXPECT_EQ(world.particleSlot, -1);
    EXPECT_EQ(g_ptlLibrary.slots[1].inUse, 0);
    EXPECT_EQ(g_ptlLibrary.placedCount, 0) << "the level's placed emitters are freed";
    EXPECT_EQ(Particles_FindType("dust"), dust) << "its types stay";
    EXPECT_EQ(QoSeamCalls("GameDebris_ReleaseBuffer"), 1);
    // Loading again after the unload gets slot 1 back, so the slot was really released. Free
    // differs from Unload in the debris call it makes.
    Particles_Load(&world);
    EXPECT_EQ(world.particleSlot, 1);
    Particles_Free(&world);
    EXPECT_EQ(world.particleSlot, -1);
    EXPECT_EQ(g_ptlLibrary.slots[1].inUse, 0);
    EXPECT_EQ(QoSeamCalls("GameDebris_Free"), 1);
    QoFileResetForTests();
    // With an error code given, a failed clean-up of the folder does not throw.
    std::error_code ec;
    fs::remove_all(root, ec);
}

TEST(LevelPtlTest, TypesAreSwitchedOnAndOffByName) {
    ParticleTypesResetForTests();
    ParticleType store[3] = {};
    // The third entry is null, so the table also holds an empty place that a search by name must
    // cope with.
    ParticleType* entries[3] = {&store[0], &store[1], nullptr};
    std::strcpy(store[1].name, "Sparks");
    // Starts at 1, which is neither the 2 of switching on nor the 0 of switching off, so both
    // writes can be seen.
    store[1].state = 1;
    g_particleTypeTable = ParticleTypeTable{entries, 3, store, 2};
    Particles_SetTypeEnabled("sparks", 1);
    EXPECT_EQ(store[1].state, 2);
    Particles_SetTypeEnabled("SPARKS", 0);
    EXPECT_EQ(store[1].state, 0);
    // An unknown name and a null name are both ignored: the state stays 0 and does not become 2.
    Particles_SetTypeEnabled("smoke", 1);
    Particles_SetTypeEnabled(nullptr, 1);
    EXPECT_EQ(store[1].state, 0);
    // The table points at arrays on this test's stack, so it is dropped before they go.
    ParticleTypesResetForTests();
}

}  // namespace
