/*
 * Stands in for two HUD services by logging and counting calls, keeping the last slab type.
 */
#include "game/hud/PickupHudSeams.h"

#include "davade/qocore/qoseams.h"

constinit PickupHudRecord PickupHud_Record = {};

void RewardGrid_CollectSlab(WorldInfo*, const QoVec*, int32_t type) {
    QoSeamCall("RewardGrid_CollectSlab");
    ++PickupHud_Record.slabCalls;
    PickupHud_Record.slabType = type;
}

void Pickups_RandomThrow(QoVec* out, const QoVec* direction, float spread) {
    QoSeamCall("Pickups_RandomThrow");
    ++PickupHud_Record.throws;
    if (!out)
        return;
    // A null direction throws straight up: spread 2 gives {0, 2, 0}. The call is counted even
    // without an output.
    const QoVec d = direction ? *direction : QoVec{0.0f, 1.0f, 0.0f};
    *out = {d.x * spread, d.y * spread, d.z * spread};
}

void PickupHudSeamsResetForTests() { PickupHud_Record = PickupHudRecord{}; }
