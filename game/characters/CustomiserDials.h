// The pieces of the customiser editor that work on their own: the input
// action read from a player's pad, the text dial that renames a custom
// character or types its code letter by letter, and the ring of menu items
// that turns around the character.
#pragma once

#include <cstdint>

struct QoPadState;

// ---- Input actions ------------------------------------------------------------
// One action per frame: the first stick axis (or its two pad buttons) gives
// 1 (negative) and 2 (positive), the second axis (or its two buttons) 3 and
// 4; then the pressed buttons, each overriding what came before: 5 accept,
// 7 back, 6 toggle, 8 swap.
enum : int32_t {
    kCustomiserActionNone = 0,
    kCustomiserActionFirstNeg = 1,
    kCustomiserActionFirstPos = 2,
    kCustomiserActionSecondNeg = 3,
    kCustomiserActionSecondPos = 4,
    kCustomiserActionAccept = 5,
    kCustomiserActionToggle = 6,
    kCustomiserActionBack = 7,
    kCustomiserActionSwap = 8,
};

// The pad buttons behind the actions.
enum : uint32_t {
    kCustomiserPadFirstNeg = 0x80,   // left
    kCustomiserPadFirstPos = 0x20,   // right
    kCustomiserPadSecondNeg = 0x10,  // up
    kCustomiserPadSecondPos = 0x40,  // down
    kCustomiserPadAccept = 0x4000,   // the accept face button
    kCustomiserPadBack = 0x1000,     // the back face button
    kCustomiserPadToggle = 0x2000,   // the special face button
    kCustomiserPadSwap = 0x8000,     // the swap face button
};

constexpr float kCustomiserDeadZone = 0.3f;
constexpr float kCustomiserRepeatTime = 0.2f;  // seconds between taken inputs

// A stick byte (0 to 255, 128 at rest) as -1 to 1: value / 128 - 1.
float CustomiserInput_Axis(uint8_t value);
// The action of the pad this frame (0 for a null pad). The axes read the left
// stick bytes; the axis and direction buttons count while held, the four face
// buttons only on the frame they are pressed.
int32_t CustomiserInput_Action(const QoPadState* pad);

// ---- Text dial ----------------------------------------------------------------
// flags bits.
enum : uint32_t {
    kTextDialConsonants = 0x1,  // only the letters of the code alphabet
    kTextDialNoCase = 0x2,      // the toggle action changes no letter's case
    kTextDialNoDelete = 0x4,    // the accept action clears nothing
};

// Results of CustomiserTextDial::Input.
enum : int32_t {
    kTextDialNothing = 0,
    kTextDialChanged = 1,
    kTextDialMoved = 2,
    kTextDialClose = 3,
};

// Letters that are not of the code alphabet (the vowels) are skipped by a
// consonants-only dial; the alphabet is the character code's.
bool CustomiserText_IsConsonant(char c);
// Every character of the first length - 1 bytes that is not a letter becomes
// a space and everything after the last letter becomes 0 (the last byte
// always 0). Only letters and the spaces between them stay.
void CustomiserText_Trim(char* text, int32_t length);

// A row of letters edited one at a time: the buffer (length bytes with the
// terminator), the cursor (0 to length - 2), the flags, the case new letters
// take, and the seconds since the last taken action (the cursor's pulse and
// the repeat window).
struct CustomiserTextDial {
    char* buffer;
    int32_t length;
    int32_t cursor;
    uint32_t flags;
    uint8_t upperCase;
    float time;

    void Init(char* text, int32_t bytes, uint32_t dialFlags, bool upper);
    // Takes this frame's action; within kCustomiserRepeatTime of the last
    // taken action none is taken. Returns kTextDial... . The cursor is kept
    // within the text whatever it held before.
    int32_t Input(float dt, int32_t action);
};

// ---- Item ring ----------------------------------------------------------------
constexpr float kCustomiserRingRadius = 0.3f;
constexpr float kCustomiserRingMaxSpeed = 5.0f;
constexpr int32_t kCustomiserRingClick = 112;  // the ring's click
constexpr float kCustomiserRingClickVolume = 0.5f;

// The ring of menu items around the character: its turn in items (0: item 0
// in front), its turning speed factor (1 to 5), the item it turns toward, the
// seconds since the last taken input, its height, the item in front (-1
// while it turns), the item count and this frame's action; the ring faces
// the camera with its yaw.
struct CustomiserItemRing {
    float radius;
    float position;
    float speed;
    float target;
    float repeatTime;
    float height;
    int8_t selected;
    int32_t count;
    int32_t action;
    uint16_t yaw;

    void Reset(int32_t items, float characterHeight);
    // Keeps the action when it may pass: within kCustomiserRepeatTime of the
    // last taken input only the two turning actions (3 and 4) do. A taken
    // action restarts the repeat time. Returns the action kept (0 none).
    int32_t Filter(float dt, int32_t raw);
    // Turns the ring for this frame's action: 3 and 4 set the target one item
    // back or on (a new whole item clicks: returns true then) and speed the
    // turn up; the position moves toward the target at dt x speed. On
    // arrival the speed drops to 1, the position wraps into 0..count and the
    // item in front is selected; while it moves none is.
    bool Turn(float dt, int32_t turnAction);
    // The 16-bit angle of the ring's current turn (item i at i / count of a
    // turn).
    uint16_t Angle() const;
};
