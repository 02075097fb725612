// The player-view table: entries sorted by draw order, gaps closed, cameras
// handed out and freed; the blends and the fixed cameras.
#include "game/framework/GameCamViews.h"

#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The view table and the character seams are globals, so they are reset on both sides of a test:
// before it against leftovers, after it so that nothing is passed on.
struct GameCamViewsTest : ::testing::Test {
    void SetUp() override {
        GameCamStateResetForTests();
        CharacterSeamsResetForTests();
    }
    void TearDown() override {
        GameCamStateResetForTests();
        CharacterSeamsResetForTests();
    }
    // The players of the entries, in order.
    static std::vector<int32_t> Players() {
        std::vector<int32_t> players;
        // Reads just the entries in use; slots from viewCount on hold no player.
        for (int32_t i = 0; i < GameCam.viewCount; ++i)
            players.push_back(GameCam.views[i].player);
        return players;
    }
    // Every entry's player points back at it.
    static void ExpectIndicesFollow() {
        // Goes from entry to player and back to the entry's index. This works while a player has
        // one entry at most: with a repeated player, a single index could not match both entries.
        for (int32_t i = 0; i < GameCam.viewCount; ++i)
            EXPECT_EQ(GameCam_GetPlayerView(GameCam.views[i].player), i);
    }
};

// The arguments are the player, the draw order and whether to insert sorted. Player 7 with order 2
// goes in front of player 3 with order 5, although it was added later.
TEST_F(GameCamViewsTest, SortedInsertKeepsThePlayersIndices) {
    GameCam_AddPlayerView(3, 5, 1);
    GameCam_AddPlayerView(7, 2, 1);
    EXPECT_EQ(Players(), (std::vector<int32_t>{7, 3}));
    // Takes an entry index, not a player: entry 0 is player 7, with order 2. Index 2 is one past
    // the last entry and gives -1, as a negative index does.
    EXPECT_EQ(GameCam_GetViewOrder(0), 2);
    EXPECT_EQ(GameCam_GetViewOrder(1), 5);
    EXPECT_EQ(GameCam_GetViewOrder(2), -1);
    EXPECT_EQ(GameCam_GetViewOrder(-1), -1);
    ExpectIndicesFollow();
    // Order 3 falls between 2 and 5, so player 1 lands in the middle and player 3 moves from index
    // 1 to 2. Its stored index has to move with it.
    GameCam_AddPlayerView(1, 3, 1);
    GameCam_AddPlayerView(0, 9, 0);
    GameCam_AddPlayerView(2, 1, 0);  // unsorted: stays last
    EXPECT_EQ(Players(), (std::vector<int32_t>{7, 1, 3, 0, 2}));
    ExpectIndicesFollow();
    // Every entry got its own camera record, reset and in use.
    for (int32_t i = 0; i < GameCam.viewCount; ++i) {
        // The argument is again an entry index. Player 4 has no entry here, yet index 4 must give
        // a record, the one of player 2.
        const GameCamRecord* record = GameCam_GetPlayerCamera(i);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->inUse, 1);
        // Comparing with every earlier entry covers all pairs, so no two views share a camera.
        for (int32_t j = 0; j < i; ++j)
            EXPECT_NE(GameCam_GetPlayerCamera(j), record);
    }
}

TEST_F(GameCamViewsTest, RemovalClosesTheGapAndFreesTheCamera) {
    // Player, order and index are the same number here, so player 1 is known to sit at index 1.
    for (int32_t p = 0; p < 4; ++p)
        GameCam_AddPlayerView(p, p, 1);
    // Read before the removal: afterwards index 1 belongs to player 2, and the number of the freed
    // camera would be lost.
    const int32_t camera = GameCam.views[1].camera;
    GameCam_RemovePlayerView(1);
    EXPECT_EQ(Players(), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(GameCam_GetPlayerView(1), -1);
    EXPECT_EQ(GameCam.cameras[camera].inUse, 0);
    // The entries above the gap moved down by one, and the last slot they left, index 3, is
    // blanked.
    EXPECT_EQ(GameCam.views[3].player, -1);
    ExpectIndicesFollow();
    // A player without an entry, or out of range: nothing.
    GameCam_RemovePlayerView(1);
    GameCam_RemovePlayerView(40);
    GameCam_RemovePlayerView(-1);
    EXPECT_EQ(GameCam.viewCount, 3);
    // The freed camera is handed out again.
    GameCam_AddPlayerView(9, 0, 0);
    // The new entry is number 3, after the three that stayed.
    EXPECT_EQ(GameCam.views[3].camera, camera);
}

TEST_F(GameCamViewsTest, RefusalsWriteNothing) {
    GameCam_AddPlayerView(32, 0, 1);
    GameCam_AddPlayerView(-1, 0, 1);
    EXPECT_EQ(GameCam.viewCount, 0);
    GameCam.mode = 3;  // no views are added in mode 3
    GameCam_AddPlayerView(0, 0, 1);
    // Player 0 was refused just before, so there is no entry to remove and the count must not drop
    // below 0.
    GameCam_RemovePlayerView(0);
    EXPECT_EQ(GameCam.viewCount, 0);
    // Back to a mode that accepts views; otherwise the loop below would add nothing.
    GameCam.mode = 0;

    // Once the cameras run out an entry holds none: its camera is null.
    for (int32_t p = 0; p < kGameCamCameras + 1; ++p)
        GameCam_AddPlayerView(p, p, 0);
    // 255 is the answer when no camera is free. Stored in the entry's signed byte it reads as -1,
    // which is what the entry added last holds. The entry itself is still added.
    EXPECT_EQ(GameCam_AllocCamera(), 255);
    EXPECT_EQ(GameCam.views[kGameCamCameras].camera, -1);
    EXPECT_EQ(GameCam_GetPlayerCamera(kGameCamCameras), nullptr);
    EXPECT_EQ(GameCam_GetPlayerCamera(40), nullptr);
    GameCam.views[0].camera = int8_t(kGameCamCameras);  // not below the camera count
    EXPECT_EQ(GameCam_GetPlayerCamera(0), nullptr);

    // A full table takes no 33rd entry (players repeat: the table counts
    // entries).
    GameCam_ClearPlayerViews();
    // The modulo keeps the player number in range, so the size of the table is the one thing that
    // can refuse an entry. The last three calls must have no effect.
    for (int32_t i = 0; i < kGameCamViews + 3; ++i)
        GameCam_AddPlayerView(i % kGameCamPlayers, 0, 0);
    EXPECT_EQ(GameCam.viewCount, kGameCamViews);
}

TEST_F(GameCamViewsTest, ClearingEmptiesEveryEntryAndFreesTheirCameras) {
    GameCam_AddPlayerView(4, 1, 0);
    GameCam_AddPlayerView(5, 2, 0);
    GameCam_ClearPlayerViews();
    EXPECT_EQ(GameCam.viewCount, 0);
    // Walks the whole array, not just the entries that were in use. The casts are needed because
    // player and camera are signed: a blank byte would read as -1 and never equal 0xFF.
    for (const GameViewEntry& entry : GameCam.views) {
        EXPECT_EQ(uint8_t(entry.player), 0xFF);
        EXPECT_EQ(entry.order, 0xFF);
        EXPECT_EQ(uint8_t(entry.camera), 0xFF);
    }
    // The index kept for the player is dropped too, not just the entry.
    EXPECT_EQ(GameCam_GetPlayerView(4), -1);
    for (int32_t i = 0; i < GameCam.cameraCount; ++i)
        EXPECT_EQ(GameCam.cameras[i].inUse, 0);
}

TEST_F(GameCamViewsTest, CharacterViewsAndTheSplitBlend) {
    GameObject controlled = {}, other = {};
    controlled.charFlags = kCharFlagPlayerControlled;
    other.charFlags = kCharFlagPlayerControlled;
    // The character is player 2, whose entry was added second. The search must therefore answer
    // with entry index 1 and not with the player number.
    PlayerCharacters[2] = &controlled;
    GameCam_AddPlayerView(1, 0, 0);
    GameCam_AddPlayerView(2, 1, 0);
    int32_t entry = -1;
    EXPECT_TRUE(GameCam_FindCharacterView(&controlled, &entry));
    EXPECT_EQ(entry, 1);
    // This one is player-controlled as well, but stands in no player slot.
    EXPECT_FALSE(GameCam_FindCharacterView(&other, &entry));
    controlled.charFlags = 0;  // not player-controlled: not looked for
    EXPECT_FALSE(GameCam_FindCharacterView(&controlled, &entry));
    EXPECT_FALSE(GameCam_FindCharacterView(nullptr, &entry));

    EXPECT_FALSE(GameCam_IsSplitBlendActive());
    // One blending camera among the views is enough, here the one of entry 1.
    GameCam_GetPlayerCamera(1)->blendWord = 1;
    EXPECT_TRUE(GameCam_IsSplitBlendActive());
    // The blend word is still 1; mode 3 alone turns the answer to false.
    GameCam.mode = 3;
    EXPECT_FALSE(GameCam_IsSplitBlendActive());
    GameCam.mode = 4;
    EXPECT_TRUE(GameCam_IsMode4());
}

TEST_F(GameCamViewsTest, BlendsMoveByTheirTimers) {
    GameCamRecord& record = GameCam.cameras[0];
    GameCam_ResetCamera(&record);
    record.blend.fovStart = 1.0f;
    record.blend.fovEnd = 2.0f;
    record.blend.fovLength = 1.0f;
    // The timer starts at 0 after the reset: 0.25 of a length of 1 gives 1 + 0.25 x (2 - 1) =
    // 1.25.
    GameCam_BlendFov(&record, 0.25f);
    EXPECT_FLOAT_EQ(record.camera.fov, 1.25f);
    GameCam_BlendFov(&record, 5.0f);  // clamped to the length: the end value
    EXPECT_FLOAT_EQ(record.camera.fov, 2.0f);
    // A length of 0 marks the blend as finished, which is why the next call leaves the field of
    // view alone.
    EXPECT_EQ(record.blend.fovLength, 0.0f);
    record.camera.fov = 3.0f;
    GameCam_BlendFov(&record, 0.25f);  // over: nothing moves
    EXPECT_FLOAT_EQ(record.camera.fov, 3.0f);

    record.mode = kGameCamModeMoveOnce;
    record.blend.moveStart = {0, 0, 0};
    record.blend.moveEnd = {2, 0, 0};
    record.blend.moveLength = 1.0f;
    GameCam_UpdateMove(&record, 0.5f);
    // The move is eased by the first quarter of a sine. Half of the length is an eighth of a turn,
    // so x is 2 x sin(45 degrees), about 1.414, and not 1.
    EXPECT_NEAR(record.offset.x, 2.0f * std::sin(0.25f * 3.14159265f), 1e-5f);
    EXPECT_EQ(record.mode, kGameCamModeMoveOnce);
    GameCam_UpdateMove(&record, 0.5f);
    // The second half step reaches the full length: the offset is exactly the end point, and the
    // mode changes so that the move does not run again.
    EXPECT_EQ(record.offset.x, 2.0f);
    EXPECT_EQ(record.mode, kGameCamModeMoved);

    record.blend.timer = 3.0f;
    record.blend.length = 4.0f;
    record.blend.positionTo = {4, 0, 0};
    record.blend.targetTo = {0, 8, 0};
    record.blend.lookFrom = 1.0f;
    record.blend.lookTo = 5.0f;
    // The ratio is 3 / 4 for all three blends: x is 4 x 0.75 = 3, y is 8 x 0.75 = 6, and the
    // look-at value is 1 + 4 x 0.75 = 4. The start points are still zero from the reset.
    GameCam_BlendPosition(&record);
    GameCam_BlendTarget(&record);
    GameCam_BlendLookAt(&record);
    EXPECT_FLOAT_EQ(record.position.x, 3.0f);
    EXPECT_FLOAT_EQ(record.target.y, 6.0f);
    EXPECT_FLOAT_EQ(record.lookAt, 4.0f);
    record.blend.timer = 9.0f;  // the ratio is clamped
    // 9 / 4 counts as 1. Without the clamp x would overshoot to 9.
    GameCam_BlendPosition(&record);
    EXPECT_FLOAT_EQ(record.position.x, 4.0f);

    // Reset: in use, mode 0, no blend.
    GameCam_ResetCamera(&record);
    EXPECT_EQ(record.inUse, 1);
    EXPECT_EQ(record.mode, 0);
    EXPECT_EQ(record.blend.length, 0.0f);
    EXPECT_EQ(record.position.x, 0.0f);
}

TEST_F(GameCamViewsTest, FixedCamerasAreCopiesWithTheirMatricesRebuilt) {
    QoCamera camera = {};
    // An identity matrix moved by 5 along x. Its inverse moves by -5, so the sign in the view
    // matrix shows that the view was rebuilt and not copied.
    camera.mtx.m[0][0] = camera.mtx.m[1][1] = camera.mtx.m[2][2] = camera.mtx.m[3][3] = 1.0f;
    camera.mtx.m[3][0] = 5.0f;
    camera.fov = 1.0f;
    camera.aspect = 0.75f;
    camera.nearclip = 0.1f;
    camera.farclip = 100.0f;
    GameCam_SetFixedCamera2(&camera);
    // The second fixed camera is index 1; index 0 has to stay untouched.
    EXPECT_EQ(GameCam_FixedCameras[1].mtx.m[3][0], 5.0f);
    EXPECT_FLOAT_EQ(GameCam_FixedCameras[1].view.m[3][0], -5.0f);
    EXPECT_EQ(GameCam_FixedCameras[0].fov, 0.0f);
    // A null camera is accepted and leaves the slot as it was.
    GameCam_SetFixedCamera1(nullptr);
    EXPECT_EQ(GameCam_FixedCameras[0].fov, 0.0f);
}

}  // namespace
