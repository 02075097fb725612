#include "game/gizmokinds/PickupSet.h"

#include "davade/qocore/qoseams.h"

constinit PickupSet Pickups_GameSet = {nullptr, 0, -1};
constinit float Part_Gravity = kPartGravityStart;

void Part_FloatMove(FlyPart*, float) { QoSeamCall("Part_FloatMove"); }

void PickupSetResetForTests() {
    Pickups_GameSet = {nullptr, 0, -1};
    Part_Gravity = kPartGravityStart;
}
