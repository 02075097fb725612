// Keeping a co-op party together in the shared view. Each frame
// (Party_UpdateDropInOut): a player slot whose character has left the level
// is given a party member; when the straggler timer runs out, a party member
// that fell behind is carried to the leader (player 1's current character);
// a player asking to join is queued; a waiting player is placed at a party
// character in view; and a player held at an edge of the view drops out
// quietly, keeping its controller, to come back at a character in view.
// Main thread only.
#pragma once

#include <cstdint>

struct GameObject;

constexpr float kStragglerDelay = 2.0f;  // seconds
constexpr float kInnerView = 0.85f;      // the inner view: |x| and |y| strictly below
constexpr float kEdgeHoldLimit = 2.0f;   // seconds held at an edge before a drop-out
constexpr float kLeaderSafeNudge = 0.01f;
constexpr int32_t kSfxPlayerLeaves = 50;

// GameObject::statusFlags bits used here.
constexpr uint32_t kCharStatusNotPlaceable = 0x1u;
constexpr uint32_t kCharStatusStraggler = 0x8000000u;

// The straggler timer: 0 idle, else seconds left.
extern float Party_StragglerTimer;

// Each player slot below the player count whose character is not in the
// level is tagged to the first free party member present (slots 2 to 31).
void Party_FillPlayerSlots();
// Moves an off-screen party member to the leader's last safe position (0.01
// along z when the leader stands on it) when that point is in view; 1 when
// it moved it.
int32_t Party_TeleportToLeader(GameObject* ch);
// The player of `slot` leaves; its character stays in the party, steered by
// its AI.
void Player_DropOut(int32_t slot, int32_t unpause, int32_t keepController, int32_t restartTimer);
// The grow ("DropIn") or shrink ("DropOut") scale; 1.0 in any other state.
float Char_DropScale(const GameObject* ch);
// The per-frame rule; returns 0.
int32_t Party_UpdateDropInOut();

void CoopDropResetForTests();
