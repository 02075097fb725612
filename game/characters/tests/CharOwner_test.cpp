// The owner group: players by number, everyone else by team, apart from
// each other.
#include "game/characters/CharOwner.h"

#include "game/characters/gameobject.h"

#include <gtest/gtest.h>

namespace {

TEST(CharOwnerTest, PlayersAndTeamsHaveGroupsOfTheirOwn) {
    const struct {
        int8_t player;
        uint8_t team;
        int32_t group;
    } cases[] = {{0, 0, 0}, {1, 3, 1}, {-1, 0, 0x100}, {-1, 2, 0x102}, {-1, 255, 0x1FF}};
    for (const auto& c : cases) {
        GameObject ch{};
        ch.playerIndex = c.player;
        ch.team = c.team;
        EXPECT_EQ(Char_GetOwnerGroup(&ch), c.group) << int(c.player) << " " << int(c.team);
    }
    EXPECT_EQ(Char_GetOwnerGroup(nullptr), -1);
}

}  // namespace
