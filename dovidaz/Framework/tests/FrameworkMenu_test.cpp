#include "davade/pc/qopad.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "dovidaz/Framework/tests/FrameworkFixture.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiMenuPages.h"
#include "platform/os.h"

#include <gtest/gtest.h>

namespace {

using framework_test::Log;
using framework_test::RecListener;

class FrameworkMenu : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        framework->listeners.AddTail(&listener);
        ApiMenu_Reset();
    }
    void TearDown() override {
        framework->frameState.pads[0] = framework->frameState.pads[1] = nullptr;
        FrameworkTest::TearDown();
    }
    // One frame of the framework thing: its update, then its overlay draw.
    void Frame(float seconds = 0.0333f) {
        ThingUpdateData data{};
        data.frameTime = seconds;
        g_frameworkThing.Update(0, &data);
        g_frameworkThing.Render(7, nullptr);
    }
    RecListener listener{"menu", 0x4006};
};

// The boot's storage check opens, closes on its first update once drawn and
// announces framework event 0x4006 as it closes.
TEST_F(FrameworkMenu, TheStorageCheckClosesOnItsFirstUpdateAndAnnouncesIt) {
    ASSERT_NE(ApiMenu_PushPage(kApiMenuStorageCheckPage, 0), nullptr);
    EXPECT_EQ(ApiMenu_IsOpen(), 1);
    Frame();  // drawn: the next update runs the page
    EXPECT_EQ(ApiMenu_CurrentPageId(), kApiMenuStorageCheckPage);
    EXPECT_TRUE(Log().empty());
    Frame();
    EXPECT_EQ(ApiMenu_CurrentPageId(), -1);
    EXPECT_EQ(ApiMenu_GetStackDepth(), 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"menu:4006"}));
}

// The framework thing feeds the first pad's held and pressed words and the
// second's into the menu, and sets the blink flag from the clock: on for the
// first tenth of every fifth of a second.
TEST_F(FrameworkMenu, TheFrameworkThingFeedsBothPadsAndTheBlink) {
    QoPad first{};
    QoPad second{};
    framework->frameState.pads[0] = &first;
    framework->frameState.pads[1] = &second;
    ApiMenuRegisterBlankPagesForTests(1);
    ApiMenuPageState* s = ApiMenu_PushPage(1031, 0);
    ASSERT_NE(s, nullptr);
    Frame();
    first.state.buttons = 0x40;
    second.state.pressed = 0x4000;
    Frame();
    EXPECT_EQ(s->held, 0x40);
    EXPECT_EQ(s->pressed, 0x4000) << "the second pad's directions when the first has none";
    first.state.pressed = 0x1000;
    Frame();
    EXPECT_EQ(s->pressed, 0x1000);

    std::vector<int32_t> blink;
    plat::os::advanceTestClock(25'000'000ull);  // away from a switch
    for (int32_t i = 0; i < 4; ++i) {
        Frame();
        blink.push_back(ApiMenu_BlinkOn);
        plat::os::advanceTestClock(50'000'000ull);
    }
    EXPECT_NE(blink[0], blink[2]);
    EXPECT_EQ(blink[0], blink[1]);
    EXPECT_EQ(blink[2], blink[3]);
}

}  // namespace
