/*
 * Checks the input side of the character customiser: pad state turned into one action, the text
 * dial that edits a name or code, and the item ring that turns to a chosen slot. An action code
 * from the pad drives the dial through Input and the ring through Filter and Turn. Dial and ring
 * each keep a clock that refuses actions arriving too soon after the last accepted one, so the
 * size of each dt here decides the outcome as much as the action does. The dial edits the caller's
 * buffer in place, and Init must run before Input, just as Reset must run before the ring is used.
 */
#include "game/characters/CustomiserDials.h"

#include "davade/pc/qopad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// ---- Input actions ------------------------------------------------------------

TEST(CustomiserInput, AxisScalesTheStickByte) {
    EXPECT_FLOAT_EQ(CustomiserInput_Axis(0), -1.0f);
    EXPECT_FLOAT_EQ(CustomiserInput_Axis(128), 0.0f);
    // There are 128 steps below the centre byte but 127 above it, so full deflection this way
    // stops just short of 1: (255 - 128) / 128.
    EXPECT_FLOAT_EQ(CustomiserInput_Axis(255), 127.0f / 128.0f);
}

// One action comes out per call, so the table also fixes the priority: a pressed button beats the
// stick, and among buttons Swap beats Toggle, Toggle beats Back and Back beats Accept. Directions
// react to held buttons, the other actions to the press itself.
TEST(CustomiserInput, ActionsFromSticksAndButtons) {
    struct Case {
        uint8_t x, y;
        uint32_t held, pressed;
        int32_t action;
    };
    const Case cases[] = {
        {128, 128, 0, 0, kCustomiserActionNone},
        {89, 128, 0, 0, kCustomiserActionFirstNeg},  // -0.305: just past the dead zone
        {90, 166, 0, 0, kCustomiserActionNone},      // -0.297 and 0.297: both inside it
        {80, 128, 0, 0, kCustomiserActionFirstNeg},
        {180, 128, 0, 0, kCustomiserActionFirstPos},
        {128, 40, 0, 0, kCustomiserActionSecondNeg},
        {128, 220, 0, 0, kCustomiserActionSecondPos},
        {80, 220, 0, 0, kCustomiserActionSecondPos},  // the second axis wins
        {128, 128, kCustomiserPadFirstNeg, 0, kCustomiserActionFirstNeg},
        {128, 128, kCustomiserPadSecondPos, 0, kCustomiserActionSecondPos},
        {128, 128, kCustomiserPadAccept, 0, kCustomiserActionNone},  // held, not pressed
        {80, 128, 0, kCustomiserPadAccept, kCustomiserActionAccept},
        {128, 128, 0, kCustomiserPadAccept | kCustomiserPadBack, kCustomiserActionBack},
        {128, 128, 0, kCustomiserPadBack | kCustomiserPadToggle, kCustomiserActionToggle},
        {128, 128, 0, kCustomiserPadToggle | kCustomiserPadSwap, kCustomiserActionSwap},
    };
    for (const Case& c : cases) {
        QoPadState pad = {};
        pad.sticks[0] = c.x;
        pad.sticks[1] = c.y;
        // A button pressed this frame is also down this frame, so both masks go into buttons.
        pad.buttons = c.held | c.pressed;
        pad.pressed = c.pressed;
        // The casts make a failure print the stick bytes as numbers; a uint8_t would be streamed
        // as a character.
        EXPECT_EQ(CustomiserInput_Action(&pad), c.action) << int(c.x) << "," << int(c.y);
    }
    EXPECT_EQ(CustomiserInput_Action(nullptr), kCustomiserActionNone);
}

// ---- Text dial ----------------------------------------------------------------

TEST(CustomiserText, TrimKeepsLettersAndTheSpacesBetween) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A digit turns into a space, and trailing spaces are then cut: "Ab 3c" keeps two spaces
    // before the "c", while "Custom 1" loses both its digit and the space before it. Leading
    // spaces stay.
    const Case cases[] = {
        {"Custom 1", "Custom"},         {"Ab 3c", "Ab  c"}, {" Ab", " Ab"}, {"12", ""},
        {"Abcdefghijk", "Abcdefghijk"},
    };
    for (const Case& c : cases) {
        char text[12] = {};
        std::strncpy(text, c.in, sizeof text - 1);
        CustomiserText_Trim(text, sizeof text);
        EXPECT_STREQ(text, c.out) << c.in;
        // The whole tail must be zero, not just the terminator, so no old letters remain behind
        // the shortened text.
        for (size_t i = std::strlen(c.out); i < sizeof text; ++i)
            EXPECT_EQ(text[i], 0) << c.in << " byte " << i;
    }
}

// One dial step: the starting text, cursor and settings, the action, then the expected text,
// return code and cursor.
struct DialCase {
    const char* text;
    int32_t cursor;
    uint32_t flags;
    // Case given to a letter that is dialled where there was none, such as past the end.
    bool upper;
    int32_t action;
    const char* after;
    int32_t result;
    int32_t cursorAfter;
};

// Runs a single action on a freshly initialised dial and returns the resulting text. The result
// code and cursor are checked here, the text by the caller.
std::string RunDial(const DialCase& c, CustomiserTextDial* dialOut = nullptr) {
    // Static because a dial copied to dialOut still refers to this buffer after the return. The
    // next call overwrites it.
    static char text[12];
    std::memset(text, 0, sizeof text);
    std::strncpy(text, c.text, sizeof text - 1);
    CustomiserTextDial dial;
    dial.Init(text, sizeof text, c.flags, c.upper);
    // Set after Init so that a case can start anywhere, even outside the valid range.
    dial.cursor = c.cursor;
    // 0.25 s is longer than the repeat window, so the action is not swallowed.
    const int32_t result = dial.Input(0.25f, c.action);
    EXPECT_EQ(result, c.result) << c.text << " action " << c.action;
    EXPECT_EQ(dial.cursor, c.cursorAfter) << c.text << " action " << c.action;
    if (dialOut)
        *dialOut = dial;
    return text;
}

// FirstNeg steps forward through the alphabet and FirstPos backward. On a blank, forward starts at
// "A" and backward at "Z", in the current case. Dialling beyond the end fills the gap with spaces:
// "A" with the cursor at 3 becomes "A  A". Deleting inside the text leaves a space, while deleting
// the last letter shortens it.
TEST(CustomiserTextDial, LettersStepAndWrap) {
    const uint32_t kCode = kTextDialConsonants | kTextDialNoCase | kTextDialNoDelete;
    const DialCase cases[] = {
        {"Abc", 0, 0, true, kCustomiserActionFirstNeg, "Bbc", kTextDialChanged, 0},
        {"Abc", 0, 0, true, kCustomiserActionFirstPos, "Zbc", kTextDialChanged, 0},
        {"Abz", 2, 0, true, kCustomiserActionFirstNeg, "Aba", kTextDialChanged, 2},
        {"Ab", 2, 0, true, kCustomiserActionFirstNeg, "AbA", kTextDialChanged, 2},  // end: "A" up
        {"Ab", 2, 0, false, kCustomiserActionFirstPos, "Abz", kTextDialChanged,
         2},  // end: "z" down
        {"A", 3, 0, true, kCustomiserActionFirstNeg, "A  A", kTextDialChanged, 3},
        {"A c", 1, 0, false, kCustomiserActionFirstNeg, "Aac", kTextDialChanged, 1},
        // Consonants only: the vowels are skipped, "B" and "Z" wrap.
        {"BBBBBBBBBB", 0, kCode, false, kCustomiserActionFirstNeg, "CBBBBBBBBB", kTextDialChanged,
         0},
        {"DBBBBBBBBB", 0, kCode, false, kCustomiserActionFirstNeg, "FBBBBBBBBB", kTextDialChanged,
         0},
        {"ZBBBBBBBBB", 0, kCode, false, kCustomiserActionFirstNeg, "BBBBBBBBBB", kTextDialChanged,
         0},
        {"BBBBBBBBBB", 0, kCode, false, kCustomiserActionFirstPos, "ZBBBBBBBBB", kTextDialChanged,
         0},
        {"bBBBBBBBBB", 0, kCode, false, kCustomiserActionFirstPos, "zBBBBBBBBB", kTextDialChanged,
         0},
        {"B", 1, kCode, false, kCustomiserActionFirstNeg, "Bb", kTextDialChanged, 1},
        // Deletion and case.
        {"Abc", 1, 0, true, kCustomiserActionAccept, "A c", kTextDialChanged, 1},
        {"Abc", 2, 0, true, kCustomiserActionAccept, "Ab", kTextDialChanged, 2},
        {"Abc", 4, 0, true, kCustomiserActionAccept, "Abc", kTextDialNothing, 4},
        {"BCD", 1, kCode, false, kCustomiserActionAccept, "BCD", kTextDialNothing, 1},
        {"Abc", 1, 0, false, kCustomiserActionToggle, "ABc", kTextDialChanged, 1},
        {"Abc", 0, 0, true, kCustomiserActionToggle, "abc", kTextDialChanged, 0},
        {"BCD", 0, kCode, false, kCustomiserActionToggle, "BCD", kTextDialNothing, 0},
        {"Abc", 0, 0, true, kCustomiserActionBack, "Abc", kTextDialClose, 0},
    };
    for (const DialCase& c : cases)
        EXPECT_EQ(RunDial(c), c.after)
            << c.text << " cursor " << c.cursor << " action " << c.action;
}

TEST(CustomiserTextDial, CaseToggleSetsTheCaseOfNewLetters) {
    CustomiserTextDial dial;
    EXPECT_EQ(
        RunDial({"Abc", 1, 0, false, kCustomiserActionToggle, "ABc", kTextDialChanged, 1}, &dial),
        "ABc");
    // The dial was initialised with lower case, so this value comes from the letter just toggled
    // to "B".
    EXPECT_EQ(dial.upperCase, 1);
    EXPECT_EQ(
        RunDial({"Abc", 0, 0, true, kCustomiserActionToggle, "abc", kTextDialChanged, 0}, &dial),
        "abc");
    EXPECT_EQ(dial.upperCase, 0);
    const uint32_t kNoCase = kTextDialNoCase;
    EXPECT_EQ(
        RunDial({"abc", 0, kNoCase, false, kCustomiserActionToggle, "abc", kTextDialNothing, 0},
                &dial),
        "abc");
    // The flag flips from false even though kTextDialNoCase leaves the letter alone and the result
    // is kTextDialNothing.
    EXPECT_EQ(dial.upperCase, 1);
}

TEST(CustomiserTextDial, CursorWrapsWithinTheLetters) {
    // Length 12: the cursor runs over 0..10; length 11 over 0..9.
    const DialCase cases[] = {
        {"Ab", 0, 0, true, kCustomiserActionSecondNeg, "Ab", kTextDialMoved, 10},
        {"Ab", 10, 0, true, kCustomiserActionSecondPos, "Ab", kTextDialMoved, 0},
        {"Ab", 4, 0, true, kCustomiserActionSecondPos, "Ab", kTextDialMoved, 5},
        {"Ab", 4, 0, true, kCustomiserActionSecondNeg, "Ab", kTextDialMoved, 3},
        // A cursor outside the letters (hostile pad data) starts at 0.
        {"Ab", 11, 0, true, kCustomiserActionSecondPos, "Ab", kTextDialMoved, 1},
        {"Ab", -7, 0, true, kCustomiserActionFirstNeg, "Bb", kTextDialChanged, 0},
    };
    for (const DialCase& c : cases)
        EXPECT_EQ(RunDial(c), c.after) << "cursor " << c.cursor << " action " << c.action;

    char code[11] = "BBBBBBBBBB";
    CustomiserTextDial dial;
    // The size counts the terminator: 11 bytes hold 10 letters, so moving back from 0 lands on 9.
    dial.Init(code, sizeof code, kTextDialConsonants, false);
    EXPECT_EQ(dial.Input(0.3f, kCustomiserActionSecondNeg), kTextDialMoved);
    EXPECT_EQ(dial.cursor, 9);
    EXPECT_EQ(dial.Input(0.3f, kCustomiserActionSecondPos), kTextDialMoved);
    EXPECT_EQ(dial.cursor, 0);
}

// Refused calls still add their dt. The first two add up to 0.25 s and let the letter change,
// which restarts the clock. After that 0.19 and 0.195 s are too early, and Back passes at 0.206 s.
TEST(CustomiserTextDial, NoActionPassesWithinTheRepeatWindow) {
    char text[12] = "Abc";
    CustomiserTextDial dial;
    dial.Init(text, sizeof text, 0, true);
    EXPECT_EQ(dial.Input(0.1f, kCustomiserActionFirstNeg), kTextDialNothing);  // 0.1 s since start
    EXPECT_EQ(dial.Input(0.15f, kCustomiserActionFirstNeg), kTextDialChanged);
    EXPECT_STREQ(text, "Bbc");
    EXPECT_FLOAT_EQ(dial.time, 0.0f);
    EXPECT_EQ(dial.Input(0.19f, kCustomiserActionSecondPos), kTextDialNothing);
    EXPECT_EQ(dial.Input(0.005f, kCustomiserActionBack), kTextDialNothing);  // 0.195 s: none
    EXPECT_EQ(dial.Input(0.001f, kCustomiserActionNone), kTextDialNothing);
    EXPECT_EQ(dial.Input(0.01f, kCustomiserActionBack), kTextDialClose);
}

TEST(CustomiserTextDial, ADigitAtTheEndOfANameIsRemoved) {
    char text[12] = "Custom 1";
    CustomiserTextDial dial;
    dial.Init(text, sizeof text, 0, true);
    EXPECT_STREQ(text, "Custom");
    // One past the end of "Custom", so the new letter needs a space at index 6. Deleting that
    // letter later removes the space as well.
    dial.cursor = 7;
    EXPECT_EQ(dial.Input(0.5f, kCustomiserActionFirstNeg), kTextDialChanged);
    EXPECT_STREQ(text, "Custom A");
    EXPECT_EQ(dial.Input(0.5f, kCustomiserActionAccept), kTextDialChanged);
    EXPECT_STREQ(text, "Custom");
}

// ---- Item ring ----------------------------------------------------------------

TEST(CustomiserItemRing, TurnsToTheTargetAndSelectsIt) {
    CustomiserItemRing ring;
    ring.Reset(13, 2.0f);
    EXPECT_FLOAT_EQ(ring.radius, 0.3f);
    EXPECT_FLOAT_EQ(ring.height, 0.4f);
    EXPECT_EQ(ring.selected, 0);

    EXPECT_TRUE(ring.Turn(0.1f, kCustomiserActionSecondPos));
    EXPECT_FLOAT_EQ(ring.target, 1.0f);
    EXPECT_FLOAT_EQ(ring.speed, 2.0f);
    // The speed is raised before the move, so this step covers 2.0 * 0.1; the next covers 3.0 *
    // 0.1 and reaches 0.5.
    EXPECT_FLOAT_EQ(ring.position, 0.2f);
    // -1 means that no item is in front while the ring is between two of them.
    EXPECT_EQ(ring.selected, -1);

    // Held on: the target stays one ahead of the nearest item; no new click
    // while the whole part stays.
    EXPECT_FALSE(ring.Turn(0.1f, kCustomiserActionSecondPos));
    EXPECT_FLOAT_EQ(ring.speed, 3.0f);
    EXPECT_FLOAT_EQ(ring.position, 0.5f);
    EXPECT_EQ(ring.selected, -1);

    // Let go: it arrives, the speed drops and item 1 is in front.
    for (int32_t i = 0; i < 20 && ring.selected < 0; ++i)
        EXPECT_FALSE(ring.Turn(0.05f, kCustomiserActionNone));
    EXPECT_EQ(ring.selected, 1);
    EXPECT_FLOAT_EQ(ring.position, 1.0f);
    EXPECT_FLOAT_EQ(ring.speed, 1.0f);
}

TEST(CustomiserItemRing, WrapsBothWaysAndCapsItsSpeed) {
    CustomiserItemRing ring;
    ring.Reset(13, 1.0f);
    EXPECT_TRUE(ring.Turn(0.02f, kCustomiserActionSecondNeg));
    // The target may lie outside 0..12 while turning; the position is brought back into range, so
    // the ring ends at 12 and not at -1.
    EXPECT_FLOAT_EQ(ring.target, -1.0f);
    // The step limit lets a ring that never arrives fail the checks below instead of looping
    // forever.
    for (int32_t i = 0; i < 200 && ring.selected < 0; ++i)
        ring.Turn(0.02f, kCustomiserActionNone);
    EXPECT_EQ(ring.selected, 12);
    EXPECT_FLOAT_EQ(ring.position, 12.0f);

    EXPECT_TRUE(ring.Turn(0.02f, kCustomiserActionSecondPos));
    for (int32_t i = 0; i < 200 && ring.selected < 0; ++i)
        ring.Turn(0.02f, kCustomiserActionNone);
    EXPECT_EQ(ring.selected, 0);
    EXPECT_FLOAT_EQ(ring.position, 0.0f);

    for (int32_t i = 0; i < 10; ++i)
        ring.Turn(0.1f, kCustomiserActionSecondPos);
    EXPECT_FLOAT_EQ(ring.speed, kCustomiserRingMaxSpeed);
    EXPECT_GE(ring.position, 0.0f);
    // The upper bound is exclusive, since position 13 is item 0 again.
    EXPECT_LT(ring.position, 13.0f);
}

TEST(CustomiserItemRing, OnlyTurningPassesWithinTheRepeatWindow) {
    CustomiserItemRing ring;
    ring.Reset(13, 1.0f);
    struct Step {
        float dt;
        int32_t raw;
        int32_t kept;
    };
    // SecondPos passes after just 0.16 s because turning is exempt from the window, but it still
    // restarts the clock. That is why Swap is refused 0.19 s later, although 0.35 s have gone by
    // since FirstNeg, and accepted at 0.21 s. The last row shows that turning passes even with no
    // time elapsed.
    const Step steps[] = {
        {0.25f, kCustomiserActionFirstNeg, kCustomiserActionFirstNeg},
        {0.1f, kCustomiserActionFirstNeg, kCustomiserActionNone},
        {0.05f, kCustomiserActionAccept, kCustomiserActionNone},
        {0.01f, kCustomiserActionSecondPos, kCustomiserActionSecondPos},
        {0.19f, kCustomiserActionSwap, kCustomiserActionNone},
        {0.02f, kCustomiserActionSwap, kCustomiserActionSwap},
        {0.0f, kCustomiserActionSecondNeg, kCustomiserActionSecondNeg},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(ring.Filter(s.dt, s.raw), s.kept) << s.raw;
        // The filtered action is stored too, so a refused one leaves kCustomiserActionNone behind.
        EXPECT_EQ(ring.action, s.kept);
    }
}

// A full turn is 0x10000 spread over the item count, so with 4 items each is 0x4000 apart. The
// 16-bit result wraps: -1 gives 0xC000, and 4.5 is half an item past a full turn, 0x2000.
TEST(CustomiserItemRing, AngleFollowsThePosition) {
    CustomiserItemRing ring;
    ring.Reset(4, 1.0f);
    const struct {
        float position;
        uint16_t angle;
    } cases[] = {{0.0f, 0}, {1.0f, 0x4000}, {2.0f, 0x8000}, {-1.0f, 0xC000}, {4.5f, 0x2000}};
    for (const auto& c : cases) {
        ring.position = c.position;
        EXPECT_EQ(ring.Angle(), c.angle) << c.position;
    }
}

}  // namespace
