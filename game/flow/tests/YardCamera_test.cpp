// The yard's camera through the main camera update: the sample data set's
// yard (tools/content/data/yard.txt, written by the content tool) gives its
// camera scene's sock paths and its "socks" section to the level's sock set
// as the level load does; a player walked through the yard moves the
// camera along the socks' camera paths, and an explosion shakes it. The
// test reads the camera records the update writes.
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qocore/qomem.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/levels/BlastRing.h"
#include "game/levels/SockTable.h"
#include "tools/content/Content.h"
#include "tools/testsupport/qo_test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void* YardCameraAlloc(uint32_t size, uint32_t alignment) {
    return std::aligned_alloc(alignment < 16 ? 16 : alignment, (size + 15) & ~15u);
}
void YardCameraFree(void* p) { std::free(p); }
const QoAllocDesc kYardCameraHeap = QoAllocatorCallbacks(YardCameraAlloc, YardCameraFree);

// One camera record, read back from its line.
struct Record {
    int mode = -9, sock = -9;
    QoVec eye{}, target{};
    float shake = 0.0f, judder = 0.0f, sway = 0.0f;
};

Record ReadRecord(const char* line) {
    Record r;
    const int got = std::sscanf(
        line,
        "camera record: mode %d sock %d eye %f %f %f target %f %f %f shake %f judder %f sway %f",
        &r.mode, &r.sock, &r.eye.x, &r.eye.y, &r.eye.z, &r.target.x, &r.target.y, &r.target.z,
        &r.shake, &r.judder, &r.sway);
    EXPECT_EQ(got, 11) << line;
    return r;
}

class YardCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<content::Block> blocks;
        content::Error error;
        ASSERT_TRUE(content::ParseFile(std::string(QO_SOURCE_ROOT) + "/tools/content/data/yard.txt",
                                       &blocks, &error))
            << error.Text();
        content::Files files;
        ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
        std::string pattern = (fs::temp_directory_path() / "qo-yardcam-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        ASSERT_TRUE(content::WriteAll(files, root, &error)) << error.Text();
        const std::vector<uint8_t>& text = files.files["levels/yard/Yard.txt"];
        levelText.assign(text.begin(), text.end());
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
        scene = QoSceneLoadNamed("levels\\yard\\Yard_cam.gsc", &kYardCameraHeap);
        ASSERT_NE(scene, nullptr);

        // The level load's steps: the sock set from the camera scene, then
        // the "socks" section.
        arena.resize(sizeof(SockSet) + 8192);
        uintptr_t at = reinterpret_cast<uintptr_t>(arena.data());
        const uintptr_t end = at + arena.size();
        ASSERT_NE(CamSettings_Build(&world, scene, &at, end), nullptr);
        ASSERT_EQ(Socks_ReadSectionText(world.sockSet, levelText.data(), int32_t(levelText.size()),
                                        &at, end, nullptr),
                  2);
        world.cameraCorridors = 1;
        world.cameraEye = {0.0f, 2.0f, -5.0f};
        world.cameraEyeLag = world.cameraAngleLag = 5.0f;

        GameCameraResetForTests();
        savedWorld = WorldInfo_Current;
        WorldInfo_Current = &world;
        savedPlayer = PlayerCharacters[0];
        player.charFlags = kCharFlagPlayerControlled;
        player.control = &pad;
        PlayerCharacters[0] = &player;
        GameFrameTime = 1.0f / 30.0f;
        Blasts_Clear();
    }
    void TearDown() override {
        PlayerCharacters[0] = savedPlayer;
        WorldInfo_Current = savedWorld;
        GameCameraResetForTests();
        Blasts_Clear();
        if (scene)
            QoSceneFree(scene);
        QoFileResetForTests();
        std::error_code ec;
        if (!root.empty())
            fs::remove_all(root, ec);
    }
    // Frames of the main camera with the player at p; the last record.
    Record Frames(QoVec p, int count) {
        player.pos = p;
        char line[320] = {};
        for (int i = 0; i < count; ++i) {
            GameCam_UpdateMain(0);
            GameCam_FormatRecord(&GameCam_Main, line, sizeof line);
        }
        return ReadRecord(line);
    }

    std::string root;
    std::string levelText;
    QoScene* scene = nullptr;
    std::vector<unsigned char> arena;
    WorldInfo world{};
    WorldInfo* savedWorld = nullptr;
    GameObject* savedPlayer = nullptr;
    GameObject player{};
    PadInput pad{};
};

TEST_F(YardCameraTest, TheCameraKeepsToTheSocksAsThePlayerWalksThroughTheYard) {
    // Walked north along x 3: each place held long enough for the eye to
    // settle on the camera path's point there.
    struct Case {
        float z;
        int sock;
        QoVec eye;  // the sock's camera path at the player's place
    };
    const Case cases[] = {
        {-15.0f, 0, {0.0f, 7.0f, -22.0f}},
        {-5.0f, 0, {0.0f, 7.0f, -12.0f}},
        {5.0f, 1, {-9.0f, 9.0f, 1.0f}},
        {15.0f, 1, {-9.0f, 9.0f, 11.0f}},
    };
    for (const Case& c : cases) {
        const Record r = Frames({3.0f, 0.0f, c.z}, 120);
        EXPECT_EQ(r.mode, CAM_FOLLOW) << c.z;
        EXPECT_EQ(r.sock, c.sock) << c.z;
        EXPECT_NEAR(r.eye.x, c.eye.x, 0.05f) << c.z;
        EXPECT_NEAR(r.eye.y, c.eye.y, 0.05f) << c.z;
        EXPECT_NEAR(r.eye.z, c.eye.z, 0.05f) << c.z;
        EXPECT_NEAR(r.target.z, c.z, 0.05f) << "the camera looks at the player";
    }
    // Outside both socks (beyond the north wall) the shot is the level's own.
    const Record out = Frames({0.0f, 0.0f, 30.0f}, 120);
    EXPECT_EQ(out.sock, -1);
}

TEST_F(YardCameraTest, AnExplosionShakesTheCamera) {
    struct Case {
        const char* name;
        uint32_t flags;
        float shake;  // the strength the shake works up to
        bool judder;  // only a big explosion judders the camera
    };
    const Case cases[] = {
        {"an explosion", 0, 1.0f, false},
        {"a big explosion", kExplosionBig, 2.0f, true},
    };
    for (const Case& c : cases) {
        const Record calm = Frames({0.0f, 0.0f, -10.0f}, 300);
        EXPECT_EQ(calm.shake, 0.0f) << c.name;
        EXPECT_EQ(calm.judder, 0.0f) << c.name;
        EXPECT_EQ(calm.sway, 0.0f) << c.name << ": the drawn view is the steady one";
        // Between the player (z -10) and the eye (0 7 -17), within the
        // judder's reach of 10 m from the eye.
        const QoVec blast = {0.0f, 1.0f, -14.0f};
        Explosion_Spawn(&blast, c.flags, 2.0f);
        Record most;
        most.shake = most.judder = most.sway = 0.0f;
        for (int i = 0; i < 30; ++i) {
            const Record r = Frames({0.0f, 0.0f, -10.0f}, 1);
            EXPECT_EQ(r.sock, 0) << c.name << ": the camera stays on its sock";
            most.shake = std::fmax(most.shake, r.shake);
            most.judder = std::fmax(most.judder, r.judder);
            most.sway = std::fmax(most.sway, r.sway);
        }
        EXPECT_GT(most.shake, 0.0f) << c.name << " shakes the camera";
        EXPECT_LE(most.shake, c.shake) << c.name;
        EXPECT_GT(most.sway, 0.0f) << c.name << ": the drawn view shakes with it";
        EXPECT_EQ(most.judder > 0.0f, c.judder) << c.name;
        const Record after = Frames({0.0f, 0.0f, -10.0f}, 300);
        EXPECT_EQ(after.shake, 0.0f) << c.name << ": the shake dies away";
    }
}

TEST_F(YardCameraTest, RecordsNameTheMissingPlayer) {
    PlayerCharacters[0] = nullptr;
    char line[384];
    GameCam_FormatRecord(&GameCam_Main, line, sizeof line);
    // Nor is there a character the AI drives.
    EXPECT_NE(std::string(line).find(" player none ai none\n"), std::string::npos) << line;
    char tiny[8];
    GameCam_FormatRecord(&GameCam_Main, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "camera ") << "cut to the room given";
}

}  // namespace
