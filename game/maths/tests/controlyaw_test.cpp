#include "game/maths/controlyaw.h"

#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

namespace {

struct ControlYaw : ::testing::Test {
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        GameFlowResetForTests();
        GameCameraResetForTests();
    }

    // A character on platform `index` of a world of two platforms: 0 with
    // the heading flag, 1 without.
    void OnPlatform(int32_t index) {
        platforms[0] = {kLevelPlatformHeading | 0x1, 0xF000};
        platforms[1] = {0x3F, 0x1000};
        world.platforms = platforms;
        world.platformCount = 2;
        WorldInfo_Current = &world;
        character.onPlatform = 1;
        character.platformIndex = index;
        character.platformYawOffset = 0x2000;
    }

    LevelPlatform platforms[2] = {};
    WorldInfo world{};
    GameObject character{};
    PadInput pad{};
};

TEST_F(ControlYaw, PlatformWithHeadingTurnsTheStick) {
    OnPlatform(0);
    GameCam_Main.yaw = 0x0400;
    pad.stickAngle = 0x1000;
    // 0xF000 + 0x2000 + 0x1000 wraps to 0x2000.
    EXPECT_EQ(ControlAngleToWorldYaw(&character, &pad), 0x2000);
    Game_CameraOverride = 1;  // the platform rule comes first
    EXPECT_EQ(ControlAngleToWorldYaw(&character, &pad), 0x2000);
    EXPECT_EQ(ControlAngleToWorldYaw(&character, nullptr), 0x1000);  // no pad: stick 0
}

TEST_F(ControlYaw, OtherwiseTheCameraRules) {
    GameCam_Main.yaw = 0x12345;  // only the low 16 bits count
    pad.stickAngle = 0xF000;
    const int cameraYaw = (0x2345 + 0xF000) & 0xFFFF;
    EXPECT_EQ(ControlAngleToWorldYaw(&character, &pad), cameraYaw);  // on nothing
    EXPECT_EQ(ControlAngleToWorldYaw(nullptr, &pad), cameraYaw);

    // Platforms that do not count: without the heading flag, the flag of the
    // character clear, index -1, an index outside the world's records, no
    // world.
    OnPlatform(1);
    EXPECT_EQ(ControlAngleToWorldYaw(&character, &pad), cameraYaw);
    OnPlatform(0);
    character.onPlatform = 0;
    EXPECT_EQ(ControlAngleToWorldYaw(&character, &pad), cameraYaw);
    for (int32_t index : {-1, 2, -5, 1 << 30}) {
        OnPlatform(index);
        EXPECT_EQ(ControlAngleToWorldYaw(&character, &pad), cameraYaw) << index;
    }
    OnPlatform(0);
    WorldInfo_Current = nullptr;
    EXPECT_EQ(ControlAngleToWorldYaw(&character, &pad), cameraYaw);

    // A platform without the heading flag under a camera override: the
    // override's heading, from its matrix's third row.
    OnPlatform(1);
    Game_CameraOverride = 1;
    const struct {
        float x, z;
        int heading;  // what the override takes off the stick
    } rows[] = {
        {0.0f, 1.0f, 0},         // facing +z
        {1.0f, 0.0f, -0x4000},   // +x: the float pi/2 times -10430.378 truncates to -0x4000
        {-1.0f, 0.0f, 0x4000},   // -x
        {0.0f, -1.0f, -0x8000},  // -z: a half turn
        {2.0f, 2.0f, -0x2000},   // the row's length does not matter
        {1.0f, 3.0f, -3355},     // -3355.98 truncated toward zero
        {-1.0f, 3.0f, 3355},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << " " << r.z);
        Game_CameraOverrideMatrix = {};
        Game_CameraOverrideMatrix.m[2][0] = r.x;
        Game_CameraOverrideMatrix.m[2][2] = r.z;
        const int got = ControlAngleToWorldYaw(&character, &pad);
        EXPECT_GE(got, 0);
        EXPECT_LE(got, 0xFFFF);
        const int expected = (0xF000 - r.heading) & 0xFFFF;
        EXPECT_EQ(got, expected);
    }
}

TEST_F(ControlYaw, AngleToViewUndoesTheCameraYaw) {
    const uint16_t cases[][2] = {
        {0x4000, 0x0000}, {0x1000, 0x3000}, {0x0000, 0xFFFF}, {0xC000, 0x8000}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k[0] << " " << k[1]);
        GameCam_Main.yaw = k[1];
        pad.stickAngle = AngleToView(k[0], k[1]);
        EXPECT_EQ(pad.stickAngle, uint16_t(k[0] - k[1]));
        EXPECT_EQ(ControlAngleToWorldYaw(&character, &pad), k[0]);
    }
}

}  // namespace
