// The game's answer to the icon grid's question for the players' characters:
// given only on the players' page of the kind of level being played.
#include <gtest/gtest.h>

#include <memory>

#include "dovidaz/GUI/ApiMenu.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"

namespace {

// Checks that the players' icon hook fills the icon list only on the menu page that matches the
// level's kind, hub or not. SetUp installs the hooks and links WorldInfo_Current to a world, its
// level and its area; each case then changes the area flags and the pushed page.
struct IconHookPlayersTest : ::testing::Test {
    AreaData area = {};
    LevelData level = {};
    WorldInfo world = {};
    std::unique_ptr<GameObject> wren = std::make_unique<GameObject>();

    void SetUp() override {
        // Has to come first, because Reset clears the hooks and WorldInfo_Current, which the lines
        // below set.
        Reset();
        GameHooks_Install();
        level.area = &area;
        world.level = &level;
        WorldInfo_Current = &world;
        wren->typeIndex = 7;
        PlayerCharacters[0] = wren.get();
        ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        GameHooksResetForTests();
        ApiMenuResetForTests();
        PlayerSlotsResetForTests();
        WorldInfo_Current = nullptr;
    }
};

TEST_F(IconHookPlayersTest, OnlyThePlayersPageOfTheLevelsKindAnswers) {
    ASSERT_NE(IconHook_Players, nullptr);
    // On the matching page the answer is 2 and icons[0] gets the character's typeIndex, 7; on the
    // others the hook returns the page number itself and leaves the icons at -1.
    const struct {
        uint32_t areaFlags;
        int32_t page;
        int32_t answer;
        int32_t first;
    } cases[] = {
        {kAreaFlagHub, 25, 2, 7},
        {kAreaFlagHub, 26, 26, -1},
        {0, 26, 2, 7},
        {0, 25, 25, -1},
        {0, 3, 3, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        area.flags = c.areaFlags;
        ApiMenu_Reset();
        ASSERT_NE(ApiMenu_PushPage(c.page, 0), nullptr);
        int32_t icons[2] = {-1, -1};
        EXPECT_EQ(IconHook_Players(icons), c.answer);
        EXPECT_EQ(icons[0], c.first);
        EXPECT_EQ(icons[1], -1) << "no second player";
    }
}

}  // namespace
