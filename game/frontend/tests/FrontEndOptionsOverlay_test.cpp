// The options menu's controller set-up overlay as the front end's update runs
// it: the overlay's answer settles a pad choice that waits on it, and the
// menu comes back once the overlay has closed.
#include "game/frontend/FrontEndMenus.h"

#include "davade/pc/qoinputbind.h"
#include "davade/pc/qopad.h"
#include "game/frontend/GWizMenu.h"
#include "game/hud/ControlsOverlay.h"
#include "game/hud/tests/controlsoverlay_fixture.h"
#include "game/levels/GamePause.h"

#include <gtest/gtest.h>

namespace {

constexpr float kFrontEndOptionsOverlayFrame = 0.0625f;
constexpr int32_t kFrontEndOptionsOverlayPad = 3;

struct FrontEndOptionsOverlayTest : ControlsOverlayFixture {
    void ResetMore() override {
        FrontEndMenusResetForTests();
        GWizMenuResetForTests();
    }
    void SetUp() override {
        ControlsOverlayFixture::SetUp();
        Controls_Configure(nullptr);
    }
    void TearDown() override {
        FrontEndMenusResetForTests();
        GWizMenuResetForTests();
        Game_Paused = 0;
        ControlsOverlayFixture::TearDown();
    }
    int32_t Update() {
        return FrontEndOptions_UpdateOverlay(&pad, nullptr, kFrontEndOptionsOverlayFrame);
    }
};

TEST_F(FrontEndOptionsOverlayTest, TheAnswerSettlesAWaitingPadChoiceAndTheMenuComesBack) {
    struct Case {
        int32_t pending;  // the player whose pad waits (-1 none)
        int32_t answer;   // kControlsCancelled or kControlsAccepted
        int32_t padAfter;
        bool unpaused;
    };
    for (const Case& c : {Case{1, kControlsCancelled, -1, true},
                          Case{1, kControlsAccepted, kFrontEndOptionsOverlayPad, true},
                          Case{-1, kControlsCancelled, kFrontEndOptionsOverlayPad, false}}) {
        SCOPED_TRACE(testing::Message() << "pending " << c.pending << " answer " << c.answer);
        QoInputAssignPlayerPad(0, 2);
        QoInputAssignPlayerPad(1, kFrontEndOptionsOverlayPad);
        FrontEnd_MenuWords.pendingPadPlayer = c.pending;
        Game_Paused = 1;
        FrontEndFlags2 = kFE2ControllerSetUp;
        Controls_Open(2, -1, -1, 0);
        ASSERT_EQ(Controls_IsOpen(), 1);
        for (int32_t i = 0; i < 20; ++i)
            ASSERT_EQ(Update(), 1);
        // The player's answer, then the fade-out.
        ControlsOverlay.result = c.answer;
        ControlsOverlay.mode = kControlsClosing;
        int32_t result = 1, frames = 0;
        while (result == 1 && frames++ < 40)
            result = Update();
        ASSERT_EQ(result, c.answer);
        EXPECT_EQ(FrontEnd_MenuWords.pendingPadPlayer, -1);
        EXPECT_EQ(QoPadForPlayer(1, 1), c.padAfter);
        EXPECT_EQ(Game_Paused == 0, c.unpaused);
        // Without a waiting choice the menu comes back on the closed frame
        // that follows.
        EXPECT_EQ((FrontEndFlags2 & kFE2ControllerSetUp) == 0, c.pending >= 0);
        EXPECT_EQ(Update(), 0);
        EXPECT_EQ(FrontEndFlags2 & kFE2ControllerSetUp, 0u);
        EXPECT_EQ(Update(), 0) << "nothing runs once the menu is back";
    }
}

}  // namespace
