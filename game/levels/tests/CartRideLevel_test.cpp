/*
 * Checks the cart ride level's callbacks against three counter messages whose values hold the
 * progress. The update raises a message found at 1 to 2 and puts up an "n/3" text for it, so a
 * message is announced once; the HUD call reads the same values and draws one green or red icon
 * for each. The callbacks reach messages, icons and players through global tables, which the
 * fixture fills with its own objects and empties again afterwards. The last test checks which
 * level table binds these callbacks.
 */
#include "game/levels/CartRideLevel.h"

#include "game/characters/PlayerSlots.h"
#include "game/flow/LevelLogic.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/MessageBoard.h"
#include "game/hud/GameMessages.h"
#include "game/hud/HudSeams.h"
#include "game/levels/LevelCallbacks.h"
#include "game/levels/ScreenFade.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CartRideLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clean();
        arena.resize(sizeof(GameMessage) * (kGameMessageSlots + 1) + 64);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
        uintptr_t end = cursor + arena.size();
        GameMessages_InitPerm(&cursor, &end);
        // The global slots point into this fixture, so Clean has to null them in TearDown before
        // the messages are destroyed.
        for (int32_t i = 0; i < kCounterMessageSlots; ++i)
            CounterMessageSlots[i] = &messages[i];
        IconSpecialSlots[0].instance = &green;
        IconSpecialSlots[1].instance = &red;
    }
    void TearDown() override { Clean(); }
    void Clean() {
        GameMessagesResetForTests();
        HudSeamsResetForTests();
        ScreenFadeResetForTests();
        Players_ClearSlots();
        // Taken by reference, so that the global slot itself is cleared and not a copy of its
        // pointer.
        for (ZUBOMessage*& slot : CounterMessageSlots)
            slot = nullptr;
        IconSpecialSlots[0] = IconSpecialSlots[1] = QoHSpecial{};
        AllCharactersFocusSwitch = 0;
    }
    void Set(float a, float b, float c) {
        messages[0].value = a;
        messages[1].value = b;
        messages[2].value = c;
    }
    // The texts of the counters shown, in slot order.
    std::vector<std::string> Counters() const {
        std::vector<std::string> out;
        for (int32_t i = 0; GameMessages_Table && i < kGameMessageSlots; ++i) {
            const GameMessage& m = GameMessages_Table[i];
            if (m.active) {
                // The colour is checked while collecting, so each test that reads the texts checks
                // it as well.
                EXPECT_EQ(m.red, kCartCounterRed);
                EXPECT_EQ(m.green, kCartCounterGreen);
                EXPECT_EQ(m.blue, kCartCounterBlue);
                out.push_back(m.text);
            }
        }
        return out;
    }

    std::vector<uint8_t> arena;
    ZUBOMessage messages[kCounterMessageSlots];
    int32_t green = 0, red = 0;
    WorldInfo world{};
};

TEST_F(CartRideLevelTest, UpdateCountsEachMessageFoundAtOne) {
    // The number shown counts the values above zero, with those just raised included: two messages
    // at 1 both read "2/3", not "1/3" and "2/3". So 0.5 and 3 count, but -1 does not. Only an
    // exact 1 is raised, and the focus switch is set even when nothing is new.
    struct Case {
        const char* what;
        float in[3];
        float out[3];
        std::vector<std::string> counters;
    } cases[] = {
        {"third reached", {2.0f, 0.0f, 1.0f}, {2.0f, 0.0f, 2.0f}, {"2/3"}},
        {"two at once", {1.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 0.0f}, {"2/3", "2/3"}},
        {"all at once", {1.0f, 1.0f, 1.0f}, {2.0f, 2.0f, 2.0f}, {"3/3", "3/3", "3/3"}},
        {"other values", {0.5f, 3.0f, 1.0f}, {0.5f, 3.0f, 2.0f}, {"3/3"}},
        {"negative", {-1.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 2.0f}, {"1/3"}},
        {"nothing new", {2.0f, 0.5f, 0.0f}, {2.0f, 0.5f, 0.0f}, {}},
    };
    for (const Case& c : cases) {
        GameMessages_ClearAll();
        Set(c.in[0], c.in[1], c.in[2]);
        AllCharactersFocusSwitch = 0;
        CartRideLevel_Update(&world);
        EXPECT_EQ(AllCharactersFocusSwitch, 1) << c.what;
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(messages[i].value, c.out[i]) << c.what << " slot " << i + 1;
        EXPECT_EQ(Counters(), c.counters) << c.what;
    }
    // An empty slot is never raised and counts as not reached.
    GameMessages_ClearAll();
    Set(1.0f, 0.0f, 1.0f);
    CounterMessageSlots[1] = nullptr;
    CartRideLevel_Update(&world);
    EXPECT_EQ(Counters(), (std::vector<std::string>{"2/3", "2/3"}));
}

TEST_F(CartRideLevelTest, HudShowsGreenForEveryMessageNotZero) {
    // The icons test for not zero, unlike the counter text, which wants a value above zero: -2
    // gives a green icon here but would not add to the "n/3" count.
    Set(0.5f, 0.0f, -2.0f);
    CartRideLevel_DrawHud(&world);
    const GamePanelIconRow& row = GamePanel_IconRow;
    ASSERT_EQ(row.rows, 1);
    ASSERT_EQ(row.count, 3);
    EXPECT_EQ(row.drawn[0], &IconSpecialSlots[0]);
    EXPECT_EQ(row.drawn[1], &IconSpecialSlots[1]);
    EXPECT_EQ(row.drawn[2], &IconSpecialSlots[0]);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(row.icons[i], -1);
        EXPECT_EQ(row.scales[i], 1.0f);
    }
    // Without a green special every entry is red; an empty slot is red.
    IconSpecialSlots[0] = QoHSpecial{};
    CounterMessageSlots[0] = nullptr;
    // The third message is still -2, so its red icon comes from the missing green special, not
    // from its value.
    CartRideLevel_DrawHud(&world);
    EXPECT_EQ(row.drawn[0], &IconSpecialSlots[1]);
    EXPECT_EQ(row.drawn[2], &IconSpecialSlots[1]);
    // Nothing while a screen transition runs.
    Fade_Select(0);
    Fade_SetLevel(0.5f);
    CartRideLevel_DrawHud(&world);
    EXPECT_EQ(row.rows, 2);
}

TEST_F(CartRideLevelTest, EndLeavesAPlayerTableWithoutRidersAsItIs) {
    GameObject rider{};
    // The slot holds the address of a local, which is gone after the test; Clean empties the
    // player slots before another test can read it.
    PlayerCharacters[3] = &rider;
    rider.typeIndex = 5;
    CartRideLevel_End(&world);  // no rail-ride record
    EXPECT_EQ(rider.typeIndex, 5);
    CartRideLevel_End(nullptr);
    EXPECT_EQ(PlayerCharacters[3], &rider);
}

TEST_F(CartRideLevelTest, OnlyVariantOneBindsTheCallbacks) {
    for (int32_t variant : {1, 2, 3}) {
        LevelLogic_Variant1CartRideName = "CartRide";
        int32_t rows = 0;
        // The table ends at a row with neither a level name nor a variable; a row with just one of
        // them is still a valid entry.
        for (const LevelCallbackRow* row = LevelLogic_Table(variant);
             row->levelName || row->variable; ++row) {
            if (row->callbacks[kLevelCallbackOverlay] != CartRideLevel_DrawHud)
                continue;
            ++rows;
            EXPECT_STREQ(row->levelName, "CartRide");
            EXPECT_EQ(row->callbacks[kLevelCallbackUpdate2], CartRideLevel_Update);
            EXPECT_EQ(row->callbacks[kLevelCallbackDraw], CartRideLevel_Draw);
            EXPECT_EQ(row->callbacks[kLevelCallbackLeave], CartRideLevel_End);
            for (int32_t slot : {1, 2, 4, 6, 10})
                EXPECT_EQ(row->callbacks[slot], nullptr) << slot;
        }
        EXPECT_EQ(rows, variant == 1 ? 1 : 0) << variant;
    }
    // Clean does not reset the level tables, so the name set above is undone here.
    LevelLogicResetForTests();
}

}  // namespace
