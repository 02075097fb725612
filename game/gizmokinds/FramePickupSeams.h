// What the characters' frame asks of the gizmo kinds before they exist: the
// pick-up of pickups near a character, the coin purse's frame step and idle,
// and the door system's frame step. Each call notes itself in the seam log
// (davade/qocore/qoseams.h); the last collector is kept in FramePickup_Record.
#pragma once

#include <cstdint>

struct GameObject;
struct Purse;
struct WorldInfo;

// Collects the pickups near the character (mode 1).
void Pickups_CollectNear(WorldInfo* world, GameObject* character, int32_t mode);
// The purse's frame step for a player-controlled character or not, of the
// slot; its idle step.
void Purse_Update(Purse* purse, int32_t playerControlled, int32_t slot);
void Purse_Idle(Purse* purse);
// The door system's frame step of dt seconds.
void Doors_Update(float dt);

struct FramePickupRecord {
    GameObject* collector = nullptr;
};
extern FramePickupRecord FramePickup_Record;

void FramePickupSeamsResetForTests();
