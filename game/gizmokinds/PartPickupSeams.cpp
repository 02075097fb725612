/*
 * Keeps the latest part and character as plain pointers, never read through here, while the count
 * grows until the reset.
 */
#include "game/gizmokinds/PartPickupSeams.h"

#include "davade/qocore/qoseams.h"

constinit PartPickupRecord Pickups_PartRecord = {};

void Pickups_FromThrownPart(FlyingPart* part, GameObject* character) {
    QoSeamCall("Pickups_FromThrownPart");
    ++Pickups_PartRecord.calls;
    Pickups_PartRecord.part = part;
    Pickups_PartRecord.character = character;
}

void PartPickupSeamsResetForTests() { Pickups_PartRecord = {}; }
