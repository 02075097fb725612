// The shared things scene: the content tool writes it from its description
// (tools/content/data/things.txt), the permanent load's step loads it into
// the arena, the game's look-ups by name find the markers and the shop's
// models in it, a missing, damaged or oversized file leaves it out with a
// warning and the arena as it was, and the level load hands it (or the
// area's own, when the area overrides it) to the cutscenes.
#include "game/characters/ThingsScene.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/tests/levelload_fixture.h"
#include "game/maths/gamemarkers.h"
#include "tools/testsupport/qo_test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_thingsSceneWarnings;
void ThingsScene_noteWarning(const char* line) { g_thingsSceneWarnings.emplace_back(line); }

// A level the load can read: a floor and its player.
const char* const kThingsSceneLevel = R"(
begin texture thingsgrey
  pattern checker
  size 8 8
  cell 4
  colours 120 120 120  60 60 60
end
begin level roomlet
  folder roomlet
  file Roomlet
  player Wren
  floor 4 4 thingsgrey
end
)";

struct ThingsSceneTest : levelload_test::LevelLoadTest {
    std::vector<unsigned char> perm = std::vector<unsigned char>(size_t(1) << 20);
    uintptr_t cursor = 0, end = 0;

    void SetUp() override {
        LevelLoadTest::SetUp();
        if (HasFatalFailure())
            return;
        ThingsScene = nullptr;
        Area_VehicleThingsScene = nullptr;
        g_thingsSceneWarnings.clear();
        QoSetWarningHook(ThingsScene_noteWarning);
        // An odd start, so that the 16-byte boundary is seen to be taken.
        cursor = reinterpret_cast<uintptr_t>(perm.data()) + 3;
        end = reinterpret_cast<uintptr_t>(perm.data()) + perm.size();
    }
    void TearDown() override {
        QoSetWarningHook(nullptr);
        if (ThingsScene)
            QoSceneFree(ThingsScene);
        ThingsScene = nullptr;
        Area_VehicleThingsScene = nullptr;
        TargetMarkers[0] = TargetMarkers[1] = {};
        LevelLoadTest::TearDown();
    }
    // The things scene as the build writes it.
    void WriteTheRepositorysThings() {
        std::vector<content::Block> blocks;
        content::Error error;
        ASSERT_TRUE(content::ParseFile(
            std::string(QO_SOURCE_ROOT) + "/tools/content/data/things.txt", &blocks, &error))
            << error.Text();
        Write(blocks);
    }
    std::string ThingsPath() const { return root + "/stuff/things.gsc"; }
};

TEST_F(ThingsSceneTest, TheMarkersAndTheShopsModelsAreFoundInIt) {
    WriteTheRepositorysThings();
    if (HasFatalFailure())
        return;
    const uintptr_t start = cursor;
    LoadThingsScene(&cursor, &end);
    ASSERT_NE(ThingsScene, nullptr);
    EXPECT_TRUE(g_thingsSceneWarnings.empty()) << g_thingsSceneWarnings.front();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ThingsScene) % 16, 0u);
    EXPECT_GT(cursor, start);
    EXPECT_LE(cursor, end);
    EXPECT_EQ(ThingsScene->specialCount, 4);
    for (const char* name : {"target", "targetb", "ShieldBase", "heart"}) {
        QoHSpecial special = {};
        QoSpecialFind(ThingsScene, &special, name);
        EXPECT_TRUE(QoSpecialExists(&special)) << name;
    }
    // The permanent load's next step gives the two markers their models.
    SetMarkerModelsFromPermData();
    EXPECT_TRUE(QoSpecialExists(&TargetMarkers[0].model));
    EXPECT_TRUE(QoSpecialExists(&TargetMarkers[1].model));
    EXPECT_STREQ(QoSpecialGetName(&TargetMarkers[1].model), "targetb");
}

TEST_F(ThingsSceneTest, WithoutAGoodFileItIsLeftOutAndTheArenaIsAsItWas) {
    enum Fault { kMissing, kTruncated, kNoRoom };
    struct Case {
        const char* what;
        Fault fault;
    };
    const Case cases[] = {
        {"no file", kMissing},
        {"a truncated file", kTruncated},
        {"an arena too small for it", kNoRoom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        std::filesystem::remove_all(root + "/stuff", ec);
        if (c.fault != kMissing) {
            WriteTheRepositorysThings();
            if (HasFatalFailure())
                return;
        }
        if (c.fault == kTruncated)
            std::filesystem::resize_file(ThingsPath(),
                                         std::filesystem::file_size(ThingsPath()) / 2);
        uintptr_t at = cursor;
        uintptr_t limit = c.fault == kNoRoom ? cursor + 256 : end;
        g_thingsSceneWarnings.clear();
        LoadThingsScene(&at, &limit);
        EXPECT_EQ(ThingsScene, nullptr);
        EXPECT_EQ(at, cursor);
        // (The scene loader may say what was wrong first.)
        ASSERT_FALSE(g_thingsSceneWarnings.empty());
        EXPECT_NE(g_thingsSceneWarnings.back().find("things scene: stuff\\things.gsc did not load"),
                  std::string::npos)
            << g_thingsSceneWarnings.back();
        // The look-ups find nothing, and nothing breaks.
        SetMarkerModelsFromPermData();
        EXPECT_FALSE(QoSpecialExists(&TargetMarkers[0].model));
    }
}

TEST_F(ThingsSceneTest, TheLevelLoadHandsItOrTheAreasOwnToTheCutscenes) {
    WriteTheRepositorysThings();
    WriteDescribed("roomlet.txt", kThingsSceneLevel);
    if (HasFatalFailure())
        return;
    LoadThingsScene(&cursor, &end);
    ASSERT_NE(ThingsScene, nullptr);
    QoScene areaThings = {};
    struct Case {
        const char* what;
        bool overrides;
        QoScene* areaScene;
        QoScene* expected;
    };
    const Case cases[] = {
        {"an ordinary area", false, &areaThings, ThingsScene},
        {"an area with its own", true, &areaThings, &areaThings},
        {"an area whose own is not loaded", true, nullptr, ThingsScene},
    };
    PrepareLevel("roomlet", "Roomlet");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare();  // what the load before filled is given back by this one
        area.flags = c.overrides ? kAreaFlagOverrideThings : 0u;
        Area_VehicleThingsScene = c.areaScene;
        CutScenes_LastThingsScene = nullptr;
        LoadAndLink();
        EXPECT_EQ(world.loaded, 1);
        EXPECT_EQ(CutScenes_LastThingsScene, c.expected);
    }
}

}  // namespace
