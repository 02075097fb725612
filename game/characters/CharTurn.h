// The quick turn about: the state "Turn", in which a walker spins on the spot
// and a flyer pitches up and rolls over onto the opposite heading, and what
// starts it: a stick pulled back against the facing, and in side-view
// sections the formation rule that turns a player about to face the same way
// as the other player.
#pragma once

#include <cstdint>

struct GameObject;
struct PadInput;

// The length of a quick turn in seconds.
constexpr float kTurnLength = 1.0f;
// Game sound of a turn, a loop, a barrel roll and a float flip.
constexpr int32_t kTurnSound = 197;
// The least stick reversal (against the facing) that asks for a turn: about
// 160 degrees.
constexpr int32_t kTurnReversal = 29127;
// The stick's sideways axis beyond which a player's pull is no reversal.
constexpr float kTurnReverseSideLimit = 0.25f;

// areaFlags bits the turn reads and writes.
enum : uint32_t {
    kCharAreaNoManoeuvres = 0x20,  // no reversal starts a turn
    kCharAreaPartialTurn = 0x40,   // a reversal during a loop: the turn starts part-way
};
// scheduleFlags bit: the character may turn about without a player.
constexpr uint32_t kCharScheduleMayTurn = 0x10;

// Whether a stick reversal outside "Loop" starts a turn (the game's switch;
// off: only a loop turns into a turn).
extern int32_t Turn_ReversalSwitch;

// Requests "Turn" for one turn length with the character's idle anim, plays
// the turn sound at its centre and rumbles a player's pad lightly. Nothing
// for a null character.
void Char_StartTurn(GameObject* character);
// Another character that is rolling in combat, picking up a detonator, looping
// or barrel-rolling: one a quick turn or a turn manoeuvre waits for.
bool Char_BusyWithManoeuvre(const GameObject* other);

// The reversal test of the stick's world yaw e: *reversed becomes 1 when e
// lies at least kTurnReversal from the facing. In "Loop" (unless
// inLoopStart) the reversal is taken back and the turn is marked to start
// part-way (kCharAreaPartialTurn). A player character whose stick is pushed
// sideways beyond kTurnReverseSideLimit is left alone.
void Turn_ReverseTest(uint16_t e, GameObject* character, int32_t* reversed, int32_t inLoopStart);

// The turn's per-frame step: a running turn counts down (a flyer pitching
// over; the end waits while the character is still inside the player area),
// then the side-view formation rule and the stick reversal may start one
// (startAllowed 0: the state does not matter to the reversal).
void Turn_Update(GameObject* character, int32_t startAllowed, PadInput* pad);

// 1 when the character faces along its side-view axis (within a quarter turn
// of it), else 0 (also for a null character).
int32_t Char_SideViewFacing(const GameObject* character);

void CharTurnResetForTests();
