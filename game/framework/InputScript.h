// A scripted player for tests and demonstrations: the file QO_INPUT_SCRIPT
// names presses keys, mouse buttons and pads of the headless input backend
// (platform/input_headless.h) frame by frame. Lines:
//
//   <frame> key <code> down|up         key codes 1 to 255 (W is 17)
//   <frame> mouse <button> down|up     buttons 0 to 7 (0 the left one)
//   <frame> pad <user> <field> <value> users 0 to 3; fields buttons (0 to
//       65535), leftTrigger, rightTrigger (0 to 255), thumbLX, thumbLY,
//       thumbRX, thumbRY (-32768 to 32767) and connected (0 or 1); a pad is
//       plugged in by its first line
//   <frame> until <x|y|z> <|> <metres>
//       from its frame the clock stands until player 0's position has that
//       coordinate below (<) or above (>) the value (to the millimetre); the
//       lines after it count their frames on from then, so that a script
//       steers by where the player got to however fast the frames came
//
// '#' starts a comment; frames never go back. Frame 0 is the first frame of
// the language page when the boot shows it; else the first frame of level
// play when the game boots into a level, else the game's first frame.
// A line's events happen at the end of its frame, as a key pressed during
// that frame: the game reads them from the next frame on.
#pragma once

#include <cstdint>

// What a line does.
enum : uint8_t {
    kInputScriptKey = 1,
    kInputScriptMouse = 2,
    kInputScriptPad = 3,
    kInputScriptUntil = 4,
};
// Pad fields.
enum : uint8_t {
    kInputScriptButtons,
    kInputScriptLeftTrigger,
    kInputScriptRightTrigger,
    kInputScriptThumbLX,
    kInputScriptThumbLY,
    kInputScriptThumbRX,
    kInputScriptThumbRY,
    kInputScriptConnected,
};

struct InputScriptEvent {
    int32_t frame;
    uint8_t kind;
    uint8_t field;  // pads
    int32_t index;  // the key, the mouse button or the pad's user; until: 1 above, 0 below
    int32_t value;  // 1 down, 0 up; a pad field's value; until: millimetres
};

// Reads a script's text (name for the messages). On a bad line nothing is
// kept, "name:line: reason" goes to error (cut to capacity) and the result
// is -1; else the number of events.
int32_t InputScript_Parse(const char* name, const char* text, char* error, int32_t capacity);
// The event of the parsed script; null outside it.
const InputScriptEvent* InputScript_Event(int32_t index);

// Reads the file QO_INPUT_SCRIPT names. 1 when the variable is unset or the
// script was read; 0 after writing the error to the standard error stream
// (the game then does not start).
int32_t InputScript_LoadFromEnvironment();
// QO_FRAME_TIME=<seconds> (more than 0, at most 0.1): every frame steps the
// game by that time however long it took, so that a scripted run plays the
// same on a slow machine as on a fast one. 1 when the variable is unset or
// was taken; 0 after writing why it was refused to the standard error
// stream (the game then does not start).
int32_t InputScript_FrameTimeFromEnvironment();
// Once per game frame, after the game's state ran: levelPlays when the
// level's frame ran; player 0's position (x, y, z), null without one. Plays
// the lines of the frame; nothing unless the input backend is the headless
// one.
void InputScript_Frame(bool levelPlays, const float* player = nullptr);
// Once per framework frame while the game thing has not run a frame yet:
// pageWaits while the boot shows a page that waits for the player (the
// language page). The clock starts at the first such frame and runs on
// through the boot from then; before it the boot frames play nothing.
void InputScript_BootFrame(bool pageWaits);

void InputScriptResetForTests();
