// Joining and leaving a running game: the queue of controllers waiting to
// join (at most four, each once, in arrival order), the join itself, the
// short "DropIn" and "DropOut" states and their per-frame step, and the poll
// that finds a pad whose start button asks to join.
//
// A controller is one of the game's pad records (Game_Pads); a character's
// controller is its joinPad. Main thread only.
#pragma once

#include "game/characters/PlayerSlots.h"

#include <cstdint>

struct GameObject;
struct QoPad;

constexpr int32_t kDropInQueueSize = 4;
constexpr float kDropInOutTime = 0.5f;    // seconds of "DropIn" and of "DropOut"
constexpr float kDropInFallSpeed = 0.1f;  // downward speed after either
constexpr int32_t kSfxDropIn = 49;        // played at a join
constexpr int32_t kDropInJoinBlockBytes = 1584;
constexpr uint32_t kDropInStartButton = 0x800;

// ---- The join queue ---------------------------------------------------------------
// Empties the queue.
void DropIn_ResetQueue();
// Appends the controller unless it is null, already queued or the queue is full.
void DropIn_Enqueue(QoPad* controller);
// The first controller, the others moving up; null for an empty queue, whose
// count stays 0.
QoPad* DropIn_Dequeue();
int32_t DropIn_QueueCount();

// The hit points each player slot's player kept when it dropped out (0
// none); a join gives them back.
extern uint8_t Player_SavedHealth[kPlayerSlots];

// Set by a request and cleared by a join: a player has asked to join.
extern int32_t DropIn_JoinPending;

// Hands the value to the controller (it becomes the player number the pad
// record reads when it is 0 to 3) and queues it; a join is then pending.
void DropIn_Request(QoPad* controller, int32_t value);

// The drop-in poll: the first of the game's pads whose start button went down
// this frame, that no player-controlled character reads and that is not
// queued. Writes it and its pad number; false (nothing written) when none.
bool Players_PollDropIn(QoPad** controller, int32_t* value);

// ch becomes player i's character: it gets the controller c (or, for null, the
// first queued one) unless it still holds one, is steered by that pad, takes
// the player's saved hit points and plays the drop-in (in builder levels) or
// blends its camera to it. Returns true.
bool DropIn_Join(GameObject* ch, int32_t player, QoPad* controller);

// Zeroes the character's join block when it has one.
void Char_ClearJoinBlock(GameObject* ch);

// Enter "DropIn" ("fall", "idle" for vehicles) or "DropOut" (the anim it
// shows), each for 0.5 s.
void DropIn_Start(GameObject* ch);
void DropOut_Start(GameObject* ch);

// In "DropIn" or "DropOut": the timer runs; at its end a dropped-out
// character moves to player 1's current character (player 2's when it is
// player 1's), the state ends and a character that is not a vehicle starts
// falling.
void DropInOut_Update(GameObject* ch);

void DropInOutResetForTests();
