// GUI event payloads and the state bits of GUI objects.
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GUIClip.h"
#include "dovidaz/GUI/GameGUIThing.h"

#include <gtest/gtest.h>

namespace {

TEST(GUIEventData, PayloadsStartWithTheGUIThingsLastFrameTime) {
    EXPECT_EQ(EventInputData(3).frameTime, 0.0f);  // no GUI thing
    {
        GameGUIThing gui(nullptr);
        ThingUpdateData data = {};
        data.frameTime = 0.04f;
        gui.Update(0, &data);
        EXPECT_EQ(gui.frameTime, 0.04f);
        gui.Update(0, nullptr);  // no data: the last time stays
        EXPECT_EQ(gui.frameTime, 0.04f);

        GUIClip clip;
        const EventDataFinished finished(&clip);
        EXPECT_EQ(finished.frameTime, 0.04f);
        EXPECT_EQ(finished.clip, &clip);
        const EventPlayData play(7, 2.5f, -9);
        EXPECT_EQ(play.frameTime, 0.04f);
        EXPECT_EQ(play.value, 7);
        EXPECT_EQ(play.amount, 2.5f);
        EXPECT_EQ(play.value2, -9);
        const EventDisplayFinished display(11);
        EXPECT_EQ(display.value, 11);
        const EventInputData input(12);
        EXPECT_EQ(input.value, 12);
        const EventRenderCallbackData render(13, 14);
        EXPECT_EQ(render.frameTime, 0.04f);
        EXPECT_EQ(render.value, 13);
        EXPECT_EQ(render.value2, 14);
        const GUIMenuEntryEventData entry;
        EXPECT_EQ(entry.frameTime, 0.04f);
        for (int32_t w : entry.words)
            EXPECT_EQ(w, 0);
    }
    EXPECT_EQ(g_gameGUIThing, nullptr);
}

TEST(GUIEventData, StateBitsGoTwiceIntoBitsElevenToSixteen) {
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
