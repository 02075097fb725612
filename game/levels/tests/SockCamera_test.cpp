// The follow camera's shot from the camera socks: the eye on the sock's
// camera path at the characters' place, the target their focus, the sock's
// lags, blend time and shake, and the level's default shot outside every
// sock.
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/levels/SockTable.h"
#include "game/levels/tests/SockFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SockCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Sock 0 covers z 0 .. 10, sock 1 z 10 .. 20 (x -2 .. 2); the camera
        // paths run 3 up and 4 behind the strips' middle lines.
        cams.Strip(0, 0.0f, 10.0f, 2, 2.0f);
        cams.Strip(1, 10.0f, 20.0f, 2, 2.0f);
        set = std::make_unique<SockSet>();
        Socks_BuildFromScene(set.get(), &cams.scene);
        set->records[1].camPosSeek = 2.0f;
        set->records[1].camAngSeek = 3.0f;
        set->records[1].blendTime = 0.8f;
        set->records[1].shake = 0.4f;
        set->records[1].flags |= kSockMisc2;
        world.sockSet = set.get();
        world.cameraEye = {7.0f, 8.0f, 9.0f};
        world.cameraTarget = {1.0f, 1.0f, 1.0f};
        world.cameraEyeLag = 6.0f;
        world.cameraAngleLag = 7.0f;
        savedWorld = WorldInfo_Current;
        WorldInfo_Current = &world;
    }
    void TearDown() override { WorldInfo_Current = savedWorld; }
    // The character at `at`, its focus a unit above.
    GameCamCorridorShot Query(QoVec at, int32_t count = 1) {
        return Query(at, {at.x, at.y + 1.0f, at.z}, count);
    }
    GameCamCorridorShot Query(QoVec at, QoVec focus, int32_t count) {
        points[0] = GameCamFollowPoint{};
        points[0].point = at;
        points[0].focus = focus;
        GameCamCorridorShot shot{};
        GameCam_SockCameraShot(&camera.eye, false, points, count, &camera, &shot);
        return shot;
    }
    SockTestScene cams;
    std::unique_ptr<SockSet> set;
    WorldInfo world{};
    WorldInfo* savedWorld = nullptr;
    GameCamera camera{};
    GameCamFollowPoint points[2]{};
};

TEST_F(SockCameraTest, TheEyeKeepsToTheSocksCameraPathAtTheCharactersPlace) {
    struct Case {
        QoVec at;
        int8_t sock;
        QoVec eye;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 2.5f}, 0, {0.0f, 3.0f, -1.5f}},    // a quarter along sock 0
        {{1.5f, 0.0f, 7.5f}, 0, {0.0f, 3.0f, 3.5f}},     // off the middle: x stays on the path
        {{-1.0f, 0.0f, 15.0f}, 1, {0.0f, 3.0f, 11.0f}},  // half along sock 1
    };
    for (const Case& c : cases) {
        const GameCamCorridorShot shot = Query(c.at);
        EXPECT_EQ(camera.corridor, c.sock) << c.at.z;
        EXPECT_NEAR(shot.eye.x, c.eye.x, 1e-4f) << c.at.z;
        EXPECT_NEAR(shot.eye.y, c.eye.y, 1e-4f) << c.at.z;
        EXPECT_NEAR(shot.eye.z, c.eye.z, 1e-4f) << c.at.z;
        EXPECT_FLOAT_EQ(shot.target.x, c.at.x) << "the target is the character's focus";
        EXPECT_FLOAT_EQ(shot.target.y, 1.0f);
        EXPECT_FLOAT_EQ(shot.target.z, c.at.z);
    }
}

TEST_F(SockCameraTest, TheSocksSettingsGiveTheLagsBlendAndShake) {
    const GameCamCorridorShot first = Query({0.0f, 0.0f, 5.0f});
    EXPECT_FLOAT_EQ(first.eyeLag, 5.0f) << "the seek defaults";
    EXPECT_FLOAT_EQ(first.angleLag, 5.0f);
    EXPECT_FLOAT_EQ(first.blendTime, 0.5f);
    EXPECT_EQ(first.minShake, -1.0f) << "no sock shake";
    EXPECT_EQ(first.noShift, 0);
    const GameCamCorridorShot second = Query({0.0f, 0.0f, 12.0f});
    EXPECT_FLOAT_EQ(second.eyeLag, 2.0f);
    EXPECT_FLOAT_EQ(second.angleLag, 3.0f);
    EXPECT_FLOAT_EQ(second.blendTime, 0.8f);
    EXPECT_FLOAT_EQ(second.minShake, 0.4f);
    EXPECT_EQ(second.noShift, 1);
}

// The sock is the one that holds the places' mean; the target is the focus
// points' mean.
TEST_F(SockCameraTest, TheTargetIsTheMeanOfTheGatheredFocusPoints) {
    points[1] = GameCamFollowPoint{};
    points[1].point = {1.0f, 0.0f, 14.0f};
    points[1].focus = {1.0f, 3.0f, 16.0f};
    points[0].point = {-1.0f, 0.0f, 8.0f};
    points[0].focus = {-1.0f, 1.0f, 6.0f};
    GameCamCorridorShot shot{};
    GameCam_SockCameraShot(&camera.eye, false, points, 2, &camera, &shot);
    EXPECT_EQ(camera.corridor, 1) << "the mean lies in sock 1";
    EXPECT_FLOAT_EQ(shot.target.x, 0.0f);
    EXPECT_FLOAT_EQ(shot.target.y, 2.0f);
    EXPECT_FLOAT_EQ(shot.target.z, 11.0f);
}

TEST_F(SockCameraTest, OutsideEverySockTheShotIsTheLevelsDefault) {
    struct Case {
        const char* name;
        QoVec at;
        bool turnOff;
        bool noSet;
    };
    const Case cases[] = {
        {"outside the strips", {10.0f, 0.0f, 5.0f}, false, false},
        {"the sock is turned off", {0.0f, 0.0f, 5.0f}, true, false},
        {"no sock set", {0.0f, 0.0f, 5.0f}, false, true},
    };
    for (const Case& c : cases) {
        camera.corridor = 1;
        if (c.turnOff)
            Socks_TurnOff(set.get(), 0);
        world.sockSet = c.noSet ? nullptr : set.get();
        const GameCamCorridorShot shot = Query(c.at);
        EXPECT_EQ(camera.corridor, -1) << c.name;
        EXPECT_EQ(shot.eye.x, 7.0f) << c.name;
        EXPECT_EQ(shot.eye.z, 9.0f) << c.name;
        EXPECT_EQ(shot.target.x, 1.0f) << c.name;
        EXPECT_EQ(shot.eyeLag, 6.0f) << c.name;
        EXPECT_EQ(shot.angleLag, 7.0f) << c.name;
        EXPECT_EQ(shot.blendTime, kGameCamBlendDefault) << c.name;
        Socks_TurnOn(set.get(), 0);
    }
    // No points: nothing is searched either.
    world.sockSet = set.get();
    GameCamCorridorShot shot{};
    GameCam_SockCameraShot(&camera.eye, false, points, 0, &camera, &shot);
    EXPECT_EQ(shot.eye.x, 7.0f);
}

}  // namespace
