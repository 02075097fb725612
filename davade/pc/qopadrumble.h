// Pad rumble and the prompt player.
//
// The motor call drives the two vibration motors of a pad of users 0 to 3;
// the sound side times the rumble and calls it. The prompt player is the
// player whose device the menus follow and whose buttons the prompts name;
// menu code pushes and pops it around nested screens.
#pragma once

#include <cstdint>

constexpr int32_t kQoPromptStackDepth = 32;

// Slots 0 to 3: low-frequency speed = the slot's low gain x strength / 256,
// high-frequency speed = the high gain when `on`, else 0; returns the pad's
// result (0 success). Other slots do nothing and return non-zero.
uint32_t QoPadSetMotors(int32_t slot, int32_t on, int32_t strength);

// Rumble addresses a player's controller record (davade/pc/qopad.h) by its
// pad number (the record's port, 0 to 3) and its direct flag.
struct QoPad;

// The two rumble pad slots (null empty): the game puts the pads of player
// slots 0 and 1 there when it binds their pad records.
extern QoPad* QoPadRumbleSlots[2];
// Direct-index mode: a pad with its direct flag set is addressed by its pad
// number rather than by its mapped user index.
extern int32_t QoPadDirectIndexMode;
// The user index (0 to 3) mapped to each pad number, -1 none; pad n is user n
// until the controller layer maps otherwise.
extern int32_t QoPadUserIndex[4];

// The pad's device: its pad number in direct-index mode with the direct flag
// set, else its mapped user index; -1 for none (or a null record).
int32_t QoPadDeviceForPad(const QoPad* pad);
// QoPadSetMotors on the pad's device; -1 and nothing done without one.
int32_t QoPadSetMotorsForPad(const QoPad* pad, int32_t on, int32_t level);

// Rumbles a player's pad: a player whose assigned, active device is an
// XInput pad has that pad's motors set directly; otherwise the player's
// assigned device slot (active or not) is asked (QoPadSetMotors: only pads 0
// to 3 rumble). Returns the motor call's result, or -1 when the player
// (0 to 3) has no device assigned.
int32_t QoPlayerRumble(int32_t player, int32_t strength, int32_t on);

void QoInputSetPromptDevice(int32_t player);
// The prompt player; negative for none.
int32_t QoInputGetPromptDevice();
// Pushes the current prompt player and makes `player` current when the stack
// has room; returns the previous prompt player either way.
int32_t QoInputPushPromptDevice(int32_t player);
// Pops into the prompt player and returns it; an empty stack returns the
// current one unchanged.
int32_t QoInputPopPromptDevice();

// The player's device (assigned and active) is an XInput pad slot, a keyboard
// slot, a keyboard slot with the mouse; players 4 and above give false.
int32_t QoInputPlayerIsXInput(int32_t player);
int32_t QoInputPlayerIsKeyboard(int32_t player);
int32_t QoInputPlayerIsMouseKeyboard(int32_t player);
int32_t QoInputPlayerUsesMouse(int32_t player);

void QoPadRumbleResetForTests();
