#include "game/levels/LevelPtl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "davade/qocore/qoseams.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "game/flow/gameflow.h"

namespace fs = std::filesystem;

namespace {

TEST(LevelPtlTest, TheLibraryLoadsOnlyWhenItsFileExistsAndTheDebrisSetUpRunsEitherWay) {
    QoSeamsResetForTests();
    LevelPtlResetForTests();
    std::string root = (fs::temp_directory_path() / "qo-ptl-XXXXXX").string();
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
    WorldInfo world{};
    std::strcpy(world.levelPath, "levels\\yard\\Yard");
    world.particleSlot = 7;

    Particles_Load(&world);
    EXPECT_EQ(world.particleSlot, -1);
    EXPECT_EQ(QoSeamCalls("Particles_LoadLibrary"), 0);
    EXPECT_EQ(QoSeamCalls("InitGameDebris"), 1);

    fs::create_directories(root + "/levels/yard");
    std::ofstream(root + "/levels/yard/Yard.ptl") << "ptl";
    Particles_Load(&world);
    EXPECT_EQ(world.particleSlot, 1);
    EXPECT_EQ(QoSeamCalls("InitGameDebris"), 2);

    Particles_Unload(&world);
    EXPECT_EQ(world.particleSlot, -1);
    EXPECT_EQ(QoSeamCalls("Particles_UnloadLibrary"), 1);
    EXPECT_EQ(QoSeamCalls("GameDebris_ReleaseBuffer"), 1);
    Particles_Free(&world);
    EXPECT_EQ(QoSeamCalls("Particles_UnloadLibrary"), 1) << "nothing loaded any more";
    EXPECT_EQ(QoSeamCalls("GameDebris_Free"), 1);
    EXPECT_EQ(QoSeamCalls("Particles_FreeGlobalLibraries"), 1);
    QoFileResetForTests();
    std::error_code ec;
    fs::remove_all(root, ec);
}

TEST(LevelPtlTest, TypesAreSwitchedOnAndOffByName) {
    ParticleTypesResetForTests();
    ParticleType store[3] = {};
    ParticleType* entries[3] = {&store[0], &store[1], nullptr};
    std::strcpy(store[1].name, "Sparks");
    store[1].state = 1;
    g_particleTypeTable = ParticleTypeTable{entries, 3, store, 2};
    Particles_SetTypeEnabled("sparks", 1);
    EXPECT_EQ(store[1].state, 2);
    Particles_SetTypeEnabled("SPARKS", 0);
    EXPECT_EQ(store[1].state, 0);
    Particles_SetTypeEnabled("smoke", 1);
    Particles_SetTypeEnabled(nullptr, 1);
    EXPECT_EQ(store[1].state, 0);
    ParticleTypesResetForTests();
}

}  // namespace
