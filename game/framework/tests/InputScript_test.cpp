// The input script: good and bad lines, and its clock driving a headless pad.
#include "game/framework/InputScript.h"

#include "davade/pc/qoframe.h"
#include "game/flow/LoadPerm.h"
#include "platform/input.h"
#include "platform/input_headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Feeds short script texts to the input script parser, checks the events or the error that come
// back, then steps the script's clock by hand and reads a headless pad to see what was applied.
// InputScript_Parse loads a script, InputScript_Event looks into the result, and InputScript_Frame
// moves the loaded script on by one game frame. The loaded script outlives a single call, so the
// fixture clears it before and after each test. The last test needs none of this: it covers the
// frame time taken from the environment.
class InputScriptTest : public ::testing::Test {
protected:
    void SetUp() override { InputScriptResetForTests(); }
    void TearDown() override {
        InputScriptResetForTests();
        // One test sets this global to 1; putting it back keeps that from leaking into the next
        // test.
        Boot_JoinedPlayer = 0;
    }
};

TEST_F(InputScriptTest, GoodLinesBecomeEvents) {
    // For an until line, field is the axis (x 0, y 1, z 2), index is 1 for > and 0 for <, and
    // value is in thousandths: 12.5 becomes 12500, and -0.0004 is less than one thousandth, so it
    // ends as 0. Rows may share a frame but must not go back, because they are joined into one
    // script.
    const struct {
        const char* line;
        int32_t frame;
        uint8_t kind, field;
        int32_t index, value;
    } cases[] = {
        {"0 key 17 down", 0, kInputScriptKey, 0, 17, 1},
        {"  5\tkey 255 up   # W let go\r", 5, kInputScriptKey, 0, 255, 0},
        {"5 mouse 0 down", 5, kInputScriptMouse, 0, 0, 1},
        {"6 mouse 7 up", 6, kInputScriptMouse, 0, 7, 0},
        {"7 pad 3 buttons 0x1000", 7, kInputScriptPad, kInputScriptButtons, 3, 0x1000},
        {"7 pad 0 thumbLY -32768", 7, kInputScriptPad, kInputScriptThumbLY, 0, -32768},
        {"7 pad 1 rightTrigger 255", 7, kInputScriptPad, kInputScriptRightTrigger, 1, 255},
        {"9 pad 2 connected 0", 9, kInputScriptPad, kInputScriptConnected, 2, 0},
        {"9 until x > 12.5", 9, kInputScriptUntil, 0, 1, 12500},
        {"10 until z < -0.0004", 10, kInputScriptUntil, 2, 0, 0},
        {"10 until y > -3e2", 10, kInputScriptUntil, 1, 1, -300000},
    };
    // The comment and the blank line make no events, so event i still belongs to cases[i].
    std::string text = "# a test\n\n";
    for (const auto& c : cases)
        text += std::string(c.line) + "\n";
    char error[128] = {};
    // The result is the number of events. The check stops the test on a mismatch, since the loop
    // below relies on it.
    ASSERT_EQ(InputScript_Parse("s", text.c_str(), error, sizeof error), int32_t(std::size(cases)))
        << error;
    for (int32_t i = 0; i < int32_t(std::size(cases)); ++i) {
        const InputScriptEvent* e = InputScript_Event(i);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->frame, cases[i].frame) << cases[i].line;
        EXPECT_EQ(e->kind, cases[i].kind) << cases[i].line;
        EXPECT_EQ(e->field, cases[i].field) << cases[i].line;
        EXPECT_EQ(e->index, cases[i].index) << cases[i].line;
        EXPECT_EQ(e->value, cases[i].value) << cases[i].line;
    }
    // One index past the last event gives null rather than stale data.
    EXPECT_EQ(InputScript_Event(int32_t(std::size(cases))), nullptr);
    // A script with no events is valid: it returns 0, while a refused one returns -1.
    EXPECT_EQ(InputScript_Parse("s", "# nothing\n\n", error, sizeof error), 0);
}

TEST_F(InputScriptTest, ABadLineIsRefusedWithItsLineAndNothingIsKept) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"0 jump 17 down", "s:1: unknown word 'jump' (key, mouse, pad or until)"},
        {"0 until w > 1", "s:1: unknown axis 'w' (x, y or z)"},
        {"0 until x >= 1", "s:1: unknown test '>=' (< or >)"},
        {"0 until x > 1m", "s:1: until value '1m' is not a number of metres"},
        {"0 until x > nan", "s:1: until value 'nan' is not a number of metres"},
        {"0 until x > 2e6", "s:1: until value '2e6' is not a number of metres"},
        {"0 until x >", "s:1: until needs an axis, < or > and a value"},
        {"0 until x > 1 now", "s:1: unexpected 'now' at the end"},
        {"5 key 17 down\n# back\n4 key 17 up", "s:3: frame 4 comes after frame 5"},
        {"0 key 0 down", "s:1: key code '0' is not 1 to 255"},
        {"0 key 256 down", "s:1: key code '256' is not 1 to 255"},
        {"0 key 0x11 down", "s:1: key code '0x11' is not 1 to 255"},
        {"0 key 17 pressed", "s:1: unknown word 'pressed' (down or up)"},
        {"0 mouse 8 down", "s:1: mouse button '8' is not 0 to 7"},
        {"0 pad 4 buttons 1", "s:1: pad user '4' is not 0 to 3"},
        {"0 pad -1 buttons 1", "s:1: pad user '-1' is not 0 to 3"},
        {"0 pad 0 buttonz 1", "s:1: unknown pad field 'buttonz'"},
        {"0 pad 0 leftTrigger 256", "s:1: pad leftTrigger value '256' is not 0 to 255"},
        {"0 pad 0 thumbLX 1.5", "s:1: pad thumbLX value '1.5' is not -32768 to 32767"},
        {"x key 17 down", "s:1: the frame 'x' is not a number from 0"},
        {"-1 key 17 down", "s:1: the frame '-1' is not a number from 0"},
        {"99999999999 key 17 down", "s:1: the frame '99999999999' is not a number from 0"},
        {"0 key 17 down now", "s:1: unexpected 'now' at the end"},
        {"0 key", "s:1: key needs a code and down or up"},
        {"0 pad 1 buttons", "s:1: pad needs a user, a field and a value"},
        {"7", "s:1: nothing after the frame"},
    };
    for (const auto& c : cases) {
        char error[128] = {};
        // A good script goes in first, so that the null event below proves a failed parse also
        // drops what was loaded before it.
        ASSERT_EQ(InputScript_Parse("s", "0 key 17 down\n", error, sizeof error), 1);
        EXPECT_EQ(InputScript_Parse("s", c.text, error, sizeof error), -1) << c.text;
        EXPECT_STREQ(error, c.error) << c.text;
        EXPECT_EQ(InputScript_Event(0), nullptr) << c.text;
    }
}

TEST_F(InputScriptTest, TheClockStartsWithLevelPlayWhenTheGameBootsIntoALevel) {
    plat::input::resetInputForTests("headless");
    plat::input::Input* input = nullptr;
    ASSERT_TRUE(plat::input::succeeded(plat::input::createInput(&input)));
    char error[128] = {};
    ASSERT_EQ(InputScript_Parse("s", "0 pad 1 buttons 0x1000\n2 pad 1 connected 0\n", error,
                                sizeof error),
              2);
    Boot_JoinedPlayer = 1;
    plat::input::PadState state;
    InputScript_Frame(false);  // boot frames do not count
    InputScript_Frame(false);
    // Had the two boot frames counted, the buttons line of frame 0 would already have plugged the
    // pad in.
    EXPECT_EQ(plat::input::padGetState(1, &state), plat::input::kPadNotConnected);
    InputScript_Frame(true);  // frame 0: plugged in with its buttons
    ASSERT_EQ(plat::input::padGetState(1, &state), plat::input::kPadSuccess);
    EXPECT_EQ(state.buttons, 0x1000);
    // Frame 1 has no line of its own, so the pad keeps the state it was given.
    InputScript_Frame(true);
    EXPECT_EQ(plat::input::padGetState(1, &state), plat::input::kPadSuccess);
    InputScript_Frame(true);  // frame 2: pulled out
    EXPECT_EQ(plat::input::padGetState(1, &state), plat::input::kPadNotConnected);
    input->release();
    plat::input::resetInputForTests(nullptr);
}

// An until line holds the clock (and the lines after it) until the player
// has got there: the later lines keep their distance in frames from it.
TEST_F(InputScriptTest, AnUntilLineHoldsTheClockUntilThePlayerGetsThere) {
    plat::input::resetInputForTests("headless");
    plat::input::Input* input = nullptr;
    ASSERT_TRUE(plat::input::succeeded(plat::input::createInput(&input)));
    char error[128] = {};
    ASSERT_EQ(InputScript_Parse("s",
                                "0 pad 0 buttons 1\n1 until z > 2\n2 pad 0 buttons 2\n"
                                "2 until x < -1\n3 pad 0 buttons 3\n",
                                error, sizeof error),
              5)
        << error;
    plat::input::PadState state;
    // Gives -1 for an unplugged pad, which no button mask in this script equals.
    auto buttons = [&] {
        return plat::input::padGetState(0, &state) == plat::input::kPadSuccess ? state.buttons : -1;
    };
    // Positions are x, y, z. The start fails both waits, north passes only z > 2 (2.5), and west
    // passes that and x < -1 (-1.5).
    const float start[3] = {0.0f, 0.0f, 0.0f};
    const float north[3] = {0.0f, 0.0f, 2.5f};
    const float west[3] = {-1.5f, 0.0f, 2.5f};
    InputScript_Frame(true, start);  // frame 0
    EXPECT_EQ(buttons(), 1);
    for (int i = 0; i < 5; ++i)
        InputScript_Frame(true, start);  // frame 1 stands: she is not north of 2
    // With no position to test, the wait cannot pass, so the clock stays on frame 1.
    InputScript_Frame(true, nullptr);    // nor without a player
    EXPECT_EQ(buttons(), 1);
    // Passing the wait uses up this call; the buttons of frame 2 come with the next one.
    InputScript_Frame(true, north);  // frame 1 passes
    EXPECT_EQ(buttons(), 1);
    // Lines of one frame run in file order: buttons 2 is applied before the wait on x stops the
    // clock.
    InputScript_Frame(true, north);  // frame 2, then it stands again
    EXPECT_EQ(buttons(), 2);
    InputScript_Frame(true, north);
    EXPECT_EQ(buttons(), 2);
    // A call moves the clock by one frame at most, so buttons 3 is not seen yet even though its
    // wait is over.
    InputScript_Frame(true, west);  // both at once: frame 2's wait passes, frame 3 next
    EXPECT_EQ(buttons(), 2);
    InputScript_Frame(true, west);
    EXPECT_EQ(buttons(), 3);
    input->release();
    plat::input::resetInputForTests(nullptr);
}

TEST(InputScriptFrameTime, AFixedFrameTimeIsTakenOnlyWhenItIsASensibleNumberOfSeconds) {
    struct Case {
        const char* value;
        int32_t taken;
        float frameTime;
    };
    // A refused value returns 0 and leaves the frame time at 0. Text after the number refuses it
    // as well, as in 0.02s, and 0.5 is too long although 0.1 is accepted.
    const Case cases[] = {
        {"", 1, 0.0f},    {"0.0333", 1, 0.0333f}, {"0.1", 1, 0.1f},
        {"0", 0, 0.0f},   {"-0.02", 0, 0.0f},     {"0.5", 0, 0.0f},
        {"nan", 0, 0.0f}, {"0.02s", 0, 0.0f},     {"seconds", 0, 0.0f},
    };
    for (const Case& c : cases) {
        // Cleared for each row, or a refused value would still show the time taken by an earlier
        // one.
        QoFixedFrameTime = 0.0f;
        // The final 1 lets setenv overwrite; without it each later row would read the first row's
        // value again.
        setenv("QO_FRAME_TIME", c.value, 1);
        EXPECT_EQ(InputScript_FrameTimeFromEnvironment(), c.taken) << c.value;
        EXPECT_FLOAT_EQ(QoFixedFrameTime, c.frameTime) << c.value;
    }
    // An unset variable is no error: the call returns 1 and the frame time stays 0.
    unsetenv("QO_FRAME_TIME");
    QoFixedFrameTime = 0.0f;
    EXPECT_EQ(InputScript_FrameTimeFromEnvironment(), 1);
    EXPECT_EQ(QoFixedFrameTime, 0.0f);
}

}  // namespace
