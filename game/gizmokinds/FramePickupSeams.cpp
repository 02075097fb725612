#include "game/gizmokinds/FramePickupSeams.h"

#include "davade/qocore/qoseams.h"

constinit FramePickupRecord FramePickup_Record;

void Pickups_CollectNear(WorldInfo*, GameObject* character, int32_t) {
    QoSeamCall("Pickups_CollectNear");
    FramePickup_Record.collector = character;
}

void Purse_Update(Purse*, int32_t, int32_t) { QoSeamCall("Purse_Update"); }

void Purse_Idle(Purse*) { QoSeamCall("Purse_Idle"); }

void Doors_Update(float) { QoSeamCall("Doors_Update"); }

void FramePickupSeamsResetForTests() { FramePickup_Record = FramePickupRecord{}; }
