// The icon grid's drawing of a selection: a grid of six characters whose
// icons are specials of a small level scene, drawn through the recording
// draw calls, so each draw's icon, alpha, size and tint colour can be read.
#include "game/progress/IconGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qorndrswitch.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qomtx.h"
#include "game/characters/PlayerSlots.h"
#include "game/flow/GameHooks.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/gameflow.h"
#include "game/levels/CharIcons.h"
#include "game/levels/CharLists.h"
#include "game/levels/leveldata.h"
#include "game/maths/tests/drawrecorder.h"
#include "game/progress/Collection.h"

namespace {

constexpr int32_t kIconGridColoursCount = 6;
// Player 1 red, player 2 blue (bytes 1 to 3 of the word: red, green, blue).
constexpr uint32_t kIconGridColoursRed = 0x0000FF80u;
constexpr uint32_t kIconGridColoursBlue = 0xFF000080u;

// One draw as the grid made it: the icon's name, its alpha and size, and the
// tint colour in force (all 1 when untinted).
struct IconGridColoursDraw {
    std::string name;
    float alpha = 0.0f;
    float size = 0.0f;
    float rgb[3] = {1.0f, 1.0f, 1.0f};
};

struct IconGridColoursTest : ::testing::Test {
    const char* names[kIconGridColoursCount] = {"Icon0", "Icon1", "Icon2",
                                                "Icon3", "Icon4", "Icon5"};
    QoSceneSpecialEntry specials[kIconGridColoursCount] = {};
    QoSceneInstance instances[kIconGridColoursCount] = {};
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    IconTableEntry table[kIconGridColoursCount] = {};
    CharTypeInfo types[kIconGridColoursCount] = {};
    CollectionEntry items[kIconGridColoursCount] = {};
    CollectionList list = {};
    WorldInfo world = {};
    std::vector<unsigned char> arena = std::vector<unsigned char>(4096);
    uint32_t savedColours[2] = {};
    DrawRecorder recorder;

    void SetUp() override {
        Reset();
        QoMtxSetIdentity(&QoCameraCurrent->mtx);
        HudViewSettings = {1.0f, 1.0f};
        for (int32_t i = 0; i < kIconGridColoursCount; ++i) {
            specials[i] = {nullptr, names[i], &instances[i]};
            table[i] = {2, names[i]};
            types[i].typeId = int16_t(i);
            types[i].iconIndex = int16_t(i);
            items[i].character = int16_t(i);
        }
        scene.specials = specials;
        scene.specialCount = kIconGridColoursCount;
        scene.instanceInfo = &info;
        CharList_Set(types, kIconGridColoursCount);
        Icons_Setup.table = table;
        Icons_Setup.count = kIconGridColoursCount;
        Icons_Setup.defaultIcon = -1;
        Icons_Setup.exemptIcon = -1;
        world.levelScene = &scene;
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.data());
        world.arenaEnd = world.arenaCursor + arena.size();
        Icons_ResolveForLevel(&world);
        WorldInfo_Current = &world;
        // Two rows of three, every item unlocked-looking.
        list.items = items;
        list.columns = 3;
        list.count = kIconGridColoursCount;
        list.flags = kCollectionListUndimmed;
        savedColours[0] = PlayerColours[0];
        savedColours[1] = PlayerColours[1];
        PlayerColours[0] = kIconGridColoursRed;
        PlayerColours[1] = kIconGridColoursBlue;
        GameTime = 0.0f;
    }
    void TearDown() override {
        PlayerColours[0] = savedColours[0];
        PlayerColours[1] = savedColours[1];
        Reset();
    }
    static void Reset() {
        IconGridResetForTests();
        CharIconsResetForTests();
        CharListsResetForTests();
        QoCameraResetForTests();
        QoRndrSwitchResetForTests();
        WorldInfo_Current = nullptr;
        IconHook_Players = nullptr;
        GameTime = 0.0f;
    }

    // The draws of the last grid, with the tint colour each was made in; a
    // tinted draw must give the previous tint back at once.
    std::vector<IconGridColoursDraw> Draws() {
        std::vector<IconGridColoursDraw> out;
        const std::vector<DrawRecorder::Call>& calls = recorder.calls;
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].kind != DrawRecorder::kFaded)
                continue;
            IconGridColoursDraw d;
            d.name = QoSpecialGetName(calls[i].special);
            d.alpha = calls[i].alpha;
            d.size = calls[i].matrix.m[0][0];
            if (i > 0 && calls[i - 1].kind == DrawRecorder::kTintColour && calls[i - 1].on) {
                for (int32_t k = 0; k < 3; ++k)
                    d.rgb[k] = calls[i - 1].params[k];
                EXPECT_TRUE(i + 1 < calls.size() &&
                            calls[i + 1].kind == DrawRecorder::kTintColour && calls[i + 1].on == 0)
                    << d.name << ": the tint is taken away after the draw";
            }
            out.push_back(d);
        }
        recorder.calls.clear();
        return out;
    }
};

struct IconGridColoursExpect {
    const char* name;
    float alpha;
    float red, green, blue;
};

void IconGridColours_check(const std::vector<IconGridColoursDraw>& draws,
                           const std::vector<IconGridColoursExpect>& expected) {
    ASSERT_EQ(draws.size(), expected.size());
    for (size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(draws[i].name, expected[i].name);
        EXPECT_NEAR(draws[i].alpha, expected[i].alpha, 1e-4f);
        EXPECT_FLOAT_EQ(draws[i].rgb[0], expected[i].red);
        EXPECT_FLOAT_EQ(draws[i].rgb[1], expected[i].green);
        EXPECT_FLOAT_EQ(draws[i].rgb[2], expected[i].blue);
    }
}

// Cells:  0 1 2
//         3 4 5
// The first two of the selection are players 1 and 2: tinted in their
// colours and pulsing about 0.375; the third is a quarter bright and
// untinted. Each chosen cell dims its neighbours by distance, the other
// player's chosen cell included.
TEST_F(IconGridColoursTest, TheChosenCharactersTakeTheirPlayersColours) {
    const int16_t selection[] = {3, 1, 5, -1};
    EXPECT_EQ(IconGrid_Draw(&list, 0.0f, 0.0f, 1.0f, selection, 1.0f, 0, 0), 6);
    const float pulse = 0.375f;
    IconGridColours_check(Draws(), {
                                       {"Icon0", 0.333f * 0.333f, 1, 1, 1},
                                       {"Icon1", pulse * 0.5f, 0, 0, 1},
                                       {"Icon2", 0.333f, 1, 1, 1},
                                       {"Icon3", pulse * 0.5f, 1, 0, 0},
                                       {"Icon4", 0.333f * 0.333f, 1, 1, 1},
                                       {"Icon5", 0.25f * 0.666f * 0.5f, 1, 1, 1},
                                   });
    // A quarter of a second on the pulse is at its top: one period a second.
    GameTime = 0.25f;
    IconGrid_Draw(&list, 0.0f, 0.0f, 1.0f, selection, 1.0f, 0, 0);
    const std::vector<IconGridColoursDraw> later = Draws();
    ASSERT_EQ(later.size(), 6u);
    EXPECT_NEAR(later[3].alpha, 0.5f * 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(later[3].size, later[0].size) << "drawn at the cell's size";

    // Hidden, the chosen ones are left out; the rest stay dimmed round them.
    EXPECT_EQ(IconGrid_Draw(&list, 0.0f, 0.0f, 1.0f, selection, 1.0f, 1, 0), 3);
    const std::vector<IconGridColoursDraw> hidden = Draws();
    ASSERT_EQ(hidden.size(), 3u);
    EXPECT_EQ(hidden[0].name, "Icon0");
    EXPECT_EQ(hidden[1].name, "Icon2");
    EXPECT_EQ(hidden[2].name, "Icon4");

    // Without a selection nothing is tinted or dimmed.
    IconGrid_Draw(&list, 0.0f, 0.0f, 1.0f, nullptr, 1.0f, 0, 0);
    for (const IconGridColoursDraw& d : Draws()) {
        EXPECT_FLOAT_EQ(d.alpha, 0.999f) << d.name;
        EXPECT_FLOAT_EQ(d.rgb[2], 1.0f) << d.name;
    }
}

// A locked chosen character is dimmed like any other locked item.
TEST_F(IconGridColoursTest, ALockedChosenCharacterIsDimmedToo) {
    list.flags = 0;  // no collection entries: every item is locked
    const int16_t selection[] = {0, -1};
    IconGrid_Draw(&list, 0.0f, 0.0f, 1.0f, selection, 1.0f, 0, 0);
    const std::vector<IconGridColoursDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 6u);
    EXPECT_NEAR(draws[0].alpha, 0.375f * 0.333f, 1e-4f);
    EXPECT_FLOAT_EQ(draws[0].rgb[0], 1.0f);
    EXPECT_FLOAT_EQ(draws[0].rgb[1], 0.0f);
    EXPECT_NEAR(draws[5].alpha, 0.333f, 1e-4f) << "two columns and a row away";
}

// In cursor mode the chosen cells pulse between 0.8 and 1 twice a second and
// are drawn 1.25 times larger; nothing is dimmed by lock or distance, only by
// the builder's visibility test.
TEST_F(IconGridColoursTest, CursorModeEnlargesAndBrightensTheChosenCells) {
    list.flags = 0;  // locked items are not dimmed in cursor mode
    const int16_t selection[] = {4, -1};
    static const CollectionEntry* refused = nullptr;
    refused = &items[2];
    IconGrid_EntryVisible = [](const CollectionEntry* item) { return item == refused ? 0 : 1; };
    GameTime = 0.125f;  // a quarter of the cursor period: its top
    IconGrid_CursorOnce = 1;
    IconGrid_Draw(&list, 0.0f, 0.0f, 1.0f, selection, 1.0f, 0, 0);
    EXPECT_EQ(IconGrid_CursorOnce, 0) << "one-shot";
    IconGridColours_check(Draws(), {
                                       {"Icon0", 0.999f, 1, 1, 1},
                                       {"Icon1", 0.999f, 1, 1, 1},
                                       {"Icon2", 0.333f, 1, 1, 1},
                                       {"Icon3", 0.999f, 1, 1, 1},
                                       {"Icon4", 0.999f, 1, 0, 0},
                                       {"Icon5", 0.999f, 1, 1, 1},
                                   });
    // A published cursor index keeps the mode; at half its period the pulse
    // is back at 0.9. Each call is measured against the plain cell size.
    IconGrid_CursorIndex = 4;
    GameTime = 0.25f;
    IconGrid_Draw(&list, 0.0f, 0.0f, 1.0f, selection, 1.0f, 0, 0);
    std::vector<IconGridColoursDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 6u);
    EXPECT_NEAR(draws[4].alpha, 0.9f, 1e-4f);
    EXPECT_FLOAT_EQ(draws[4].size, draws[0].size * 1.25f);
    // Withdrawn, the grid is back to the plain pulse, size and dimming.
    IconGrid_CursorIndex = -1;
    IconGrid_Draw(&list, 0.0f, 0.0f, 1.0f, selection, 1.0f, 0, 0);
    draws = Draws();
    ASSERT_EQ(draws.size(), 6u);
    EXPECT_NEAR(draws[4].alpha, 0.5f * 0.333f, 1e-4f) << "locked, on the plain pulse's top";
    EXPECT_FLOAT_EQ(draws[4].size, draws[0].size);
    EXPECT_NEAR(draws[2].alpha, 0.333f * 0.5f, 1e-4f);
}

// The game's hook names the players' characters whose cells dim their
// neighbours; the colours still follow the places in the selection. The
// hook is asked only with a selection.
TEST_F(IconGridColoursTest, TheGamesPlayersDimAroundTheirOwnCells) {
    static int32_t asked = 0;
    asked = 0;
    IconHook_Players = [](int32_t* icons) {
        ++asked;
        icons[0] = 4;  // player 1 stands on the middle of the lower row
        return 2;
    };
    const int16_t selection[] = {0, -1};
    IconGrid_Draw(&list, 0.0f, 0.0f, 1.0f, selection, 1.0f, 0, 0);
    EXPECT_EQ(asked, 1);
    IconGridColours_check(Draws(), {
                                       {"Icon0", 0.375f * 0.5f, 1, 0, 0},
                                       {"Icon1", 0.333f, 1, 1, 1},
                                       {"Icon2", 0.5f, 1, 1, 1},
                                       {"Icon3", 0.333f, 1, 1, 1},
                                       {"Icon4", 0.999f, 1, 1, 1},
                                       {"Icon5", 0.333f, 1, 1, 1},
                                   });
    IconGrid_Draw(&list, 0.0f, 0.0f, 1.0f, nullptr, 1.0f, 0, 0);
    EXPECT_EQ(asked, 1);
    Draws();
}

}  // namespace
