// The start-up settings and the small shared pieces: the PC settings go into
// the options record held to their ranges, the collision-mask words, the
// built-in options texts by index.
#include "game/hud/GameStartupSettings.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoenginehandle.h"
#include "davade/pc/qopcoptions.h"
#include "dovidaz/GUI/SaveService.h"
#include "game/flow/savegamedata.h"
#include "game/interactions/CharHookSlots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Runs the start-up code against its globals: the tests set settings or state, call the game
// function and read back the globals or the record it filled. The save store, engine handles,
// character hooks and options texts are shared by the whole program, so the fixture resets them
// both before and after a test. That keeps the order of the tests from mattering.
class GameStartupSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        GameStartupSettingsResetForTests();
        PCSettingsResetForTests();
        QoPCOptionsTextResetForTests();
        SaveGameDataResetForTests();
        SaveServiceResetForTests();
        QoEngineHandlesResetForTests();
        CharHookSlotsResetForTests();
    }
};

// The start-up registers the save layout with the store under the layout's
// own size (saved files stay readable), makes four engine handles once and
// fills the character test slots.
TEST_F(GameStartupSettingsTest, TheStartUpSetsUpTheStoreTheHandlesAndTheCharacterTests) {
    // The layout comes first, and the next check shows that it does not give the store a buffer by
    // itself; only Game_StartupSettings does.
    SaveGame_InitLayout();
    ASSERT_EQ(g_saveService.saveBuffer, nullptr);
    Game_StartupSettings();
    EXPECT_EQ(Game_SaveStoreResult, 1);
    EXPECT_EQ(g_saveService.saveBuffer, g_saveGameData->bytes);
    EXPECT_EQ(g_saveService.size, uint32_t(kSaveGameBufferSize));
    EXPECT_EQ(QoEngineHandlesLive(), kGameEngineHandles);
    for (int32_t i = 0; i < kGameEngineHandles; ++i) {
        EXPECT_NE(Game_EngineHandles[i], 0);
        EXPECT_EQ(QoEngineHandleArgument(Game_EngineHandles[i]), 0);
    }
    EXPECT_EQ(CharHook_RidingTest, Game_RidingTest);
    EXPECT_EQ(CharHook_CarryTest, Game_CarryTest);
    EXPECT_EQ(Game_RidingTest(nullptr), 0);
    // A second start-up has to reuse the handles; making them again would take the live count from
    // four to eight.
    Game_StartupSettings();
    EXPECT_EQ(QoEngineHandlesLive(), kGameEngineHandles) << "the handles are kept, not made again";
}

TEST_F(GameStartupSettingsTest, PCSettingsGoIntoTheOptionsRecordHeldToTheirRanges) {
    struct Case {
        const char* what;
        int32_t sfx, music, master;
        uint8_t enabled;
        float brightness;
        uint8_t wantSfx, wantMusic, wantMaster, wantOn;
        float wantBrightness;
    };
    // NaN compares false with every number, so a clamp made only of plain comparisons could let it
    // through. The last case expects 0 for it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Volumes are held to 0 to 10 and brightness to 0 to 20, and any nonzero enabled value becomes
    // 1. The clamp must work on the 32-bit value before it is narrowed to a byte: -1000 cut to
    // eight bits is 24, which would end as 10 and not 0.
    const Case cases[] = {
        {"in range", 3, 4, 5, 1, 12.5f, 3, 4, 5, 1, 12.5f},
        {"above", 11, 200, 1000, 7, 21.0f, 10, 10, 10, 1, 20.0f},
        {"below", -1, -50, -1000, 0, -3.0f, 0, 0, 0, 0, 0.0f},
        {"not a number", 0, 10, 10, 1, nan, 0, 10, 10, 1, 0.0f},
    };
    for (const Case& c : cases) {
        g_pcSettings.SFXVolume = c.sfx;
        g_pcSettings.MusicVolume = c.music;
        g_pcSettings.MasterVolume = c.master;
        g_pcSettings.MusicEnabled = c.enabled;
        g_pcSettings.Brightness = c.brightness;
        SaveOptions o = {};
        Game_CopyPCSettings(&o);
        EXPECT_EQ(o.sfxVolume, c.wantSfx) << c.what;
        EXPECT_EQ(o.musicVolume, c.wantMusic) << c.what;
        EXPECT_EQ(o.masterVolume, c.wantMaster) << c.what;
        EXPECT_EQ(o.musicOn, c.wantOn) << c.what;
        EXPECT_EQ(o.brightness, c.wantBrightness) << c.what;
    }
    Game_CopyPCSettings(nullptr);  // nothing to fill
}

TEST_F(GameStartupSettingsTest, TheCollisionMasksAreResetAndTheTitleRegionTakesTheLastWord) {
    const uint32_t want[kGameCollisionMasks] = {64, 128, 32, 16, 0x840, 0x120, 32};
    for (int32_t title : {0, 1}) {
        Game_TitleRegionType = title;
        // A wrong first word shows that the reset writes the table and does not lean on its
        // starting values.
        Game_CollisionMasks[0] = 0xDEAD;
        // The result is 32 for both title types, even when the last word becomes 64.
        EXPECT_EQ(Game_ResetCollisionMasks(), 32);
        for (int32_t i = 0; i < kGameCollisionMasks - 1; ++i)
            EXPECT_EQ(Game_CollisionMasks[i], want[i]) << i;
        EXPECT_EQ(Game_CollisionMasks[6], title ? 64u : 32u);
    }
}

TEST_F(GameStartupSettingsTest, OptionsTextsFillOnceAndAnIndexOutsideGivesNothing) {
    EXPECT_EQ(g_qoPCOptionsTextFilled, 0);
    EXPECT_STRNE(PCOptions_GetText(kQoPCTextAccept), "");
    EXPECT_EQ(g_qoPCOptionsTextFilled, 1);
    // Just below the range, the first index past it, and one so large that scaling it by four
    // bytes overflows 32 bits.
    for (int32_t index : {-1, kQoPCOptionsTextCount, 1 << 30})
        EXPECT_STREQ(PCOptions_GetText(index), "") << index;
}

}  // namespace
