// GUI event payloads and the state bits of GUI objects.
#include "dovidaz/GUI/GUIEventData.h"

#include "dovidaz/GUI/tests/gui_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using GUIEventDataTest = gui_test::GUITest;

// Payloads take the GUI's time step of their making; a clone keeps the
// kind's fields, comes from the GUI object pool and goes back to it.
TEST_F(GUIEventDataTest, PayloadsTakeTheTimeStepAndCloneTheirFields) {
    delete gui;  // no GUI thing: time 0
    gui = nullptr;
    EXPECT_EQ(EventInputData(3).time, 0.0f);
    gui = new GameGUIThing;
    ThingUpdateData data = {};
    data.frameTime = 0.04f;
    gui->Update(0, &data);
    EXPECT_EQ(gui->timeStep, 0.04f);
    gui->Update(0, nullptr);  // no data: the last step stays
    EXPECT_EQ(gui->timeStep, 0.04f);

    const int64_t before = InUse();
    GUIClip clip;
    GUIPage page;
    const EventDataFinished finished(&clip);
    const EventPlayData play(1, 2.5f, 0);
    const EventDisplayFinished display(&page);
    const EventInputData input(12);
    const EventGoToFrameData frame(7.0f);
    const EventRenderCallbackData render(nullptr, 14);
    const GUIMenuEntryEventData entry;
    EXPECT_EQ(entry.entryIndex, 0);
    EXPECT_EQ(entry.text, nullptr);
    EXPECT_EQ(entry.entryObject, nullptr);
    std::unique_ptr<EventData> clones[] = {
        std::unique_ptr<EventData>(finished.Clone()), std::unique_ptr<EventData>(play.Clone()),
        std::unique_ptr<EventData>(display.Clone()),  std::unique_ptr<EventData>(input.Clone()),
        std::unique_ptr<EventData>(frame.Clone()),    std::unique_ptr<EventData>(render.Clone()),
        std::unique_ptr<EventData>(entry.Clone()),
    };
    for (const auto& c : clones) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->time, 0.04f);
    }
    EXPECT_GT(InUse(), before);
    EXPECT_EQ(static_cast<EventDataFinished*>(clones[0].get())->clip, &clip);
    const auto* playCopy = static_cast<EventPlayData*>(clones[1].get());
    EXPECT_EQ(playCopy->force, 1);
    EXPECT_EQ(playCopy->toFrame, 2.5f);
    EXPECT_EQ(playCopy->direction, 0);
    EXPECT_EQ(static_cast<EventDisplayFinished*>(clones[2].get())->nextPage, &page);
    EXPECT_EQ(static_cast<EventInputData*>(clones[3].get())->value, 12);
    EXPECT_EQ(static_cast<EventGoToFrameData*>(clones[4].get())->frame, 7.0f);
    // Render-callback and menu-entry payloads clone as plain payloads.
    EXPECT_EQ(typeid(*clones[5]), typeid(EventData));
    EXPECT_EQ(typeid(*clones[6]), typeid(EventData));
    for (auto& c : clones)
        c.reset();
    EXPECT_EQ(InUse(), before);
}

TEST_F(GUIEventDataTest, StateBitsGoTwiceIntoBitsElevenToSixteen) {
    GUIClip o;
    const struct {
        uint32_t before, value, after;
    } cases[] = {
        {0, 5, 0x2Du << 11},                             // bits 16..11: 1 0 1 1 0 1
        {0, 13, 0x2Du << 11},                            // 13 stores 5
        {0xFFFFFFFFu, 0, 0xFFFFFFFFu & ~(0x3Fu << 11)},  // the others stay
        {0x80000401u | 0x3Fu << 11, 2, 0x80000401u | 0x12u << 11},
    };
    for (const auto& c : cases) {
        o.flags = c.before;
        o.SetStateBits(c.value);
        EXPECT_EQ(o.flags, c.after) << c.value;
    }
}

}  // namespace
