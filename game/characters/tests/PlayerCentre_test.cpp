#include "game/interactions/StartPlaces.h"

#include "game/characters/CharacterSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PlayerCentreTest : ::testing::Test {
    void TearDown() override {
        PlayerSlotsResetForTests();
        Player2_Active = 0;
    }
};

// The mean of the player-controlled characters in the slots below the player
// count (2 while the second player is active, else 1); other characters,
// later slots and empty slots do not count.
TEST_F(PlayerCentreTest, TheMeanOfThePlayerControlledCharacters) {
    std::vector<GameObject> chars(4);
    chars[0].pos = {2, 0, 0};
    chars[1].pos = {100, 100, 100};  // in the table but not player-controlled
    chars[2].pos = {4, 6, -2};
    chars[3].pos = {50, 50, 50};  // player-controlled, beyond the player slots
    for (int i : {0, 2, 3})
        chars[i].charFlags = kCharFlagInUse | kCharFlagPlayerControlled;
    chars[1].charFlags = kCharFlagInUse;
    QoVec centre = {9, 9, 9};
    EXPECT_FALSE(Players_GetCentre(&centre));
    EXPECT_FLOAT_EQ(centre.x, 9.0f);  // unchanged without players

    PlayerCharacters[0] = &chars[1];
    EXPECT_FALSE(Players_GetCentre(&centre));
    PlayerCharacters[0] = &chars[0];
    PlayerCharacters[1] = &chars[2];
    PlayerCharacters[31] = &chars[3];
    ASSERT_TRUE(Players_GetCentre(&centre));  // one player: slot 0 only
    EXPECT_FLOAT_EQ(centre.x, 2.0f);
    EXPECT_FLOAT_EQ(centre.y, 0.0f);
    EXPECT_FLOAT_EQ(centre.z, 0.0f);

    Player2_Active = 1;
    ASSERT_TRUE(Players_GetCentre(&centre));  // two players: slots 0 and 1
    EXPECT_FLOAT_EQ(centre.x, 3.0f);
    EXPECT_FLOAT_EQ(centre.y, 3.0f);
    EXPECT_FLOAT_EQ(centre.z, -1.0f);
    EXPECT_FALSE(Players_GetCentre(nullptr));
}

}  // namespace
