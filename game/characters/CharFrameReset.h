// The per-frame action bookkeeping of a character, brought up to date in its
// move step just before its type's action handler runs (after the movement
// controls of the frame): last frame's request bits and threat slots are
// cleared, the short timers counted, the hand colours filled in again, and
// the action, special and tag buttons turned into hold times and tap bits.
// Beside it the small per-character steps the movement controls call: the
// follow step, the side-view facing, a vehicle's speed-fraction target, the
// party's average speed fraction and the camera sock's speed.
//
// Angles: targetHeading is the facing the character turns to, heading the
// facing it moves along, heading2 the facing it is drawn with. Main thread
// only; the frame time is GameFrameTime.
#pragma once

#include <cstdint>

struct GameObject;
struct PadInput;

// areaFlags bits of the buttons: tapped this frame (let go after a short
// hold) and ignored until pressed afresh.
enum : uint32_t {
    kCharAreaActionTap = 0x800,
    kCharAreaActionIgnore = 0x1000,
    kCharAreaSpecialTap = 0x2000,
    kCharAreaSpecialIgnore = 0x4000,
    kCharAreaTagTap = 0x8000,
    kCharAreaTagIgnore = 0x10000,
};
// A press held at least this long is no tap: the action and special
// buttons, the tag button, and the tag button where the level allows the
// builder.
constexpr float kCharTapLimit = 0.25f;
constexpr float kCharTagTapLimit = 0.35f;
constexpr float kCharTagTapLimitBuilder = 0.75f;
// objectFlags: the character faces the negative side of the side-view axis.
constexpr uint32_t kCharObjectSideNegative = 0x2;

// The reset. Every call clears the one-frame requests; the rest runs only
// when the character is stepped this frame (kCharScheduleStepped), so a
// reduced-rate creature's hold times and timers stand still until its next
// stepped frame.
void Char_FrameReset(GameObject* character);

// 1 when a player-controlled character in the air presses against a steep
// face ahead of it (the heavy fall starts), else 0.
int32_t HeavyFall_WallTest(GameObject* character);

// The follow step: the first player-controlled character of the player
// table is the leader; the follower stops (both velocities zero), takes the
// leader's drawn facing (and its target facing unless that is held) and is
// moved to the leader's position; its turn delays end. Returns the leader,
// null when there is none.
GameObject* Char_FollowPlayer(GameObject* character);

// The side-view facing: the stick picks the side of the side-view axis the
// character faces (as the screen shows it), the target facing follows, and
// a change of side plays the type's turn-about anim in "SideViewTurn".
// Returns 1 while the character still faces more than 60 degrees away from
// its target, else 0.
int32_t SideView_Face(GameObject* character, PadInput* pad);

// A vehicle's speed-fraction target for the speed input: the share of
// "run_speed" it should move at (0 for a type whose run speed is not
// positive or a character without type data).
float Vehicle_SpeedFractionTarget(GameObject* character, float speedInput);

// The mean speed fraction of the player-controlled characters of the
// player table, at least 0.25; 0 outside vehicle areas.
float Players_AverageSpeedFraction();

// The camera sock's speed: sockSpeed becomes 0, and with apply set and a
// sock with a speed the character is sent along the sock (velocity and
// wanted velocity) at that speed times its speed scale. alongSock is 1 for
// every caller.
void Char_UseSockSpeed(GameObject* character, int32_t apply, int32_t alongSock);

// In "Puppet" the state timer counts down; the code that started the state
// ends it.
void Puppet_Tick(GameObject* character);
