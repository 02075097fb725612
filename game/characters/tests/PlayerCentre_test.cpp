#include "game/characters/PlayerCentre.h"

#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The mean of the player-controlled characters anywhere in the table; other
// characters and empty slots do not count.
TEST(PlayerCentreTest, TheMeanOfThePlayerControlledCharacters) {
    std::vector<GameObject> chars(3);
    chars[0].pos = {2, 0, 0};
    chars[1].pos = {100, 100, 100};  // in the table but not player-controlled
    chars[2].pos = {4, 6, -2};
    chars[0].charFlags = chars[2].charFlags = kCharFlagInUse | kCharFlagPlayerControlled;
    chars[1].charFlags = kCharFlagInUse;
    QoVec centre = {9, 9, 9};
    EXPECT_FALSE(Players_GetCentre(&centre));
    EXPECT_FLOAT_EQ(centre.x, 9.0f);  // unchanged without players

    PlayerCharacters[1] = &chars[1];
    EXPECT_FALSE(Players_GetCentre(&centre));
    PlayerCharacters[0] = &chars[0];
    PlayerCharacters[31] = &chars[2];
    ASSERT_TRUE(Players_GetCentre(&centre));
    EXPECT_FLOAT_EQ(centre.x, 3.0f);
    EXPECT_FLOAT_EQ(centre.y, 3.0f);
    EXPECT_FLOAT_EQ(centre.z, -1.0f);
    EXPECT_FALSE(Players_GetCentre(nullptr));
    PlayerSlotsResetForTests();
}

}  // namespace
