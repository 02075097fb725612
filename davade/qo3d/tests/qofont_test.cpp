/*
 * Checks the text state that a print takes along: position, colour, scale and flags, with the
 * screen mode beside them. Modes and flags each have their own push and pop stack. A print reaches
 * the tests as a record through a hook, and Record keeps it for comparison with what was set. The
 * state is global, so the fixture resets it on both sides of a test.
 */
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qoprim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TextState : ::testing::Test {
    void SetUp() override {
        QoPrimResetForTests();
        QoFontResetForTests();
    }
    void TearDown() override {
        QoPrimResetForTests();
        QoFontResetForTests();
    }
};

TEST_F(TextState, ScreenModesGiveTheSizeOfOnePixel) {
    const struct {
        int32_t mode;
        float invX, invY;
    } cases[] = {
        {1, 16.0f, 16.0f}, {0, 16.0f, 16.0f}, {2, 1.0f, 1.0f}, {3, 1.0f / 320.0f, -1.0f / 112.0f},
        {4, 1.0f, -1.0f},
    };
    EXPECT_EQ(QoPrimGetScreenMode(), 1);
    for (const auto& c : cases) {
        QoPrimSetScreenMode(c.mode);
        EXPECT_EQ(QoPrimGetInvScaleX(), c.invX) << c.mode;
        EXPECT_EQ(QoPrimGetInvScaleY(), c.invY) << c.mode;
    }
}

// A mode push answers the mode it replaces: 1 at first, then i + 1. The sixteenth push saved mode
// 16 and flags 114, which one pop after seventeen pushes brings back. Of the twenty further pops,
// fifteen empty the stacks and the rest change nothing.
TEST_F(TextState, StacksHoldSixteenEntries) {
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(QoPrimPushScreenMode(i + 2), i == 0 ? 1 : i + 1);
        QoQFntPushFlags(uint32_t(i + 100));
    }
    // The seventeenth pushes saved nothing: the pops restore the sixteenth's.
    QoPrimPopScreenMode();
    QoQFntPopFlags();
    EXPECT_EQ(QoPrimGetScreenMode(), 16);
    EXPECT_EQ(QoQFntGetFlags(), 114u);
    for (int i = 0; i < 20; ++i) {
        QoPrimPopScreenMode();
        QoQFntPopFlags();
    }
    EXPECT_EQ(QoPrimGetScreenMode(), 1);
    EXPECT_EQ(QoQFntGetFlags(), 0u);
}

std::vector<QoFontPrintRecord> g_prints;
std::vector<std::string> g_texts;
void Record(const QoFontPrintRecord* p) {
    g_prints.push_back(*p);
    // The text is copied into a string, so the checks do not need the record's pointer after the
    // hook returns.
    g_texts.push_back(p->text);
}

TEST_F(TextState, PrintsCarryPositionColourAndScale) {
    g_prints.clear();
    g_texts.clear();
    QoFontPrint("unheard");  // no hook: nothing drawn
    QoFontSetPrintHook(Record);
    QoQFnt record{};  // a font without a draw block: the text state keeps the scale
    QoQFnt* font = &record;
    EXPECT_EQ(QoQFntSetCurrent(font), font);
    EXPECT_EQ(QoQFntSetCurrent(nullptr), font);
    QoQFntSetScale(nullptr, 2.0f, 3.0f);  // 2-D: y halved
    QoQFntSetPos(nullptr, 1.0f, 2.0f, 3.0f);
    QoFontSetColour(0x11223344u);
    QoFontPrint("a");
    QoQFntPushFlags(kQoQFntFlag3D);
    // With the 3-D flag pushed the same 3.0 stays whole, where the first print carries 3.0 / 2 =
    // 1.5.
    QoQFntSetScale(font, 2.0f, 3.0f);
    QoFontPrint("b");
    QoFontPrint(nullptr);
    ASSERT_EQ(g_prints.size(), 2u);
    EXPECT_EQ(g_texts, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(g_prints[0].x, 1.0f);
    EXPECT_EQ(g_prints[0].z, 3.0f);
    EXPECT_EQ(g_prints[0].colour, 0x11223344u);
    EXPECT_EQ(g_prints[0].scaleX, 2.0f);
    EXPECT_EQ(g_prints[0].scaleY, 1.5f);
    EXPECT_EQ(g_prints[1].scaleY, 3.0f);
}

}  // namespace
