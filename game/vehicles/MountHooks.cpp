/*
 * The matrix hook just counts, while the other two also report their names to the seam log; none
 * of them reads its arguments.
 */
#include "game/vehicles/MountHooks.h"

#include "davade/qocore/qoseams.h"

constinit MountHooksRecord MountHooks_Record = {};

void Vehicle_MatrixHook(GameObject*, QoMtx*) { ++MountHooks_Record.hooks; }

void Vehicle_AdjustMatrix(GameObject*, QoMtx*) {
    QoSeamCall("Vehicle_AdjustMatrix");
    ++MountHooks_Record.adjusts;
}

void Vehicle_CollisionOff(GameObject*) {
    QoSeamCall("Vehicle_CollisionOff");
    ++MountHooks_Record.collisionOffs;
}

void MountHooksResetForTests() { MountHooks_Record = {}; }
