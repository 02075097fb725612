// The level load on a level the content tool writes: the fixture writes the
// files of its description blocks below a fresh temporary folder, points the
// host file device at it, makes the game pool and the framework, and prepares
// the world record for levels\<dir>\<file> as the level change leaves it.
// Derived tests set the blocks (Write) and the level (PrepareLevel) in their
// SetUp, after LevelLoadTest::SetUp.
#pragma once

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qo3d/qosceneservices.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qocore/qomem.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qofile/qogametext.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Effects/VfxLibrary.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameFlags.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/framework/GameSeams.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "physics/data/pholmdata.h"
#include "tools/content/Content.h"

#include <gtest/gtest.h>

#include "tools/testsupport/qo_test_paths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace levelload_test {

struct LevelLoadTest : devlayer_test::DevLayerTest {
    static constexpr uint32_t kPoolRegion = 1u << 20;

    std::vector<unsigned char> arena = std::vector<unsigned char>(size_t(8) << 20);
    void* poolRegion = nullptr;
    uintptr_t poolCursor = 0;
    MemoryManager pool{"Game"};
    std::unique_ptr<GameFramework> framework;
    LevelData level = {};
    AreaData area = {};
    WorldInfo world{};
    std::string root;

    void SetUp() override {
        DevLayerTest::SetUp();
        MakeDevice(16, 16);
        ResetLayers();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qo-levelload-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());

        // The game pool and the framework with its meta-manager.
        poolRegion = std::malloc(kPoolRegion + 16);
        poolCursor = reinterpret_cast<uintptr_t>(poolRegion);
        ASSERT_TRUE(pool.CarveRegion(&poolCursor, nullptr, kPoolRegion));
        pool.Init();
        Game_Pool = &pool;
        g_frameworkPool = &pool;
        CMList<void*>::SetNodePool(&pool);
        framework = std::make_unique<GameFramework>();
        Game_BackgroundLoading = 1;
    }
    void TearDown() override {
        Release();
        // The VFX library the level load read lives in the test's pool.
        VfxLibraryResetForTests();
        framework.reset();
        CMList<void*>::SetNodePool(nullptr);
        g_frameworkPool = nullptr;
        Game_Pool = nullptr;
        Game_BackgroundLoading = 0;
        std::free(poolRegion);
        ResetLayers();
        std::error_code ec;
        if (!root.empty())
            std::filesystem::remove_all(root, ec);
        DevLayerTest::TearDown();
    }
    static void ResetLayers() {
        GameSeams_ResetForTests();
        GameFlowResetForTests();
        QoMemResetForTests();
        LevelEditorResetForTests();
        QoReportResetForTests();
        ZuboapiTextResetForTests();
        QoTexDDSResetForTests();
        QoTexPoolResetForTests();
        QoFileResetForTests();
        QoSceneLoadResetForTests();
        QoSceneServicesResetForTests();
        PholmData_ResetForTests();
    }
    // Reads the content tool's description and writes its files below the
    // folder.
    void WriteDescribed(const char* name, const char* text) {
        std::vector<content::Block> blocks;
        content::Error error;
        ASSERT_TRUE(content::ParseText(name, text, &blocks, &error)) << error.Text();
        Write(blocks);
    }
    // Reads the content tool's description files of tools/content/data (as
    // the build does) and writes their files below the folder.
    void WriteDataFiles(std::initializer_list<const char*> names) {
        std::vector<content::Block> blocks;
        content::Error error;
        for (const char* name : names)
            ASSERT_TRUE(content::ParseFile(
                std::string(QO_SOURCE_ROOT) + "/tools/content/data/" + name, &blocks, &error))
                << error.Text();
        Write(blocks);
    }
    // Builds the blocks and writes their files below the folder.
    void Write(const std::vector<content::Block>& blocks) {
        content::Files files;
        content::Error error;
        ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
        ASSERT_TRUE(content::WriteAll(files, root, &error)) << error.Text();
    }
    // The only level (and area) of the game, levels\<dir>\<file>, and the
    // world record prepared for it.
    void PrepareLevel(const char* dir, const char* file) {
        Levels_SetDefaults(&level, 0);
        std::snprintf(level.dir, sizeof level.dir, "%s", dir);
        std::snprintf(level.file, sizeof level.file, "%s", file);
        level.areaIndex = 0;
        Levels_List = &level;
        Levels_Count = 1;
        Areas_List = &area;
        Areas_Count = 1;
        currentAreaIndex = 0;
        Prepare();
    }
    // The record prepared for the level as the level change leaves it; what
    // an earlier load filled stays for the next load to give back.
    void Prepare() {
        std::snprintf(world.levelDir, sizeof world.levelDir, "levels\\%s", level.dir);
        std::snprintf(world.levelPath, sizeof world.levelPath, "levels\\%s\\%s", level.dir,
                      level.file);
        world.level = &level;
        world.levelIndex = 0;
        world.areaIndex = 0;
        world.area = &area;
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.data());
        world.arenaEnd = world.arenaCursor + arena.size();
        Levels_LastAsked = 0;
        Levels_Loading = 0;
    }
    // The load, then the main thread's part of it (as the level change
    // takes the loaded record).
    void LoadAndLink() {
        WorldInfo_Load(&world);
        WorldInfo_Link(&world);
    }
    // What the level holds outside its arena, given back.
    void Release() { WorldInfo_DropPooled(&world); }
};

}  // namespace levelload_test
