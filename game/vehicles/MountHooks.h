// The vehicle code's hooks into a character's matrices before the vehicles
// exist: the hook run on every built matrix, the adjustment of a character
// whose vehicle takes its matrices, and the hand-over of its collisions.
// Each does nothing but count its calls (the seam log notes them by name).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

void Vehicle_MatrixHook(GameObject* ch, QoMtx* matrix);
void Vehicle_AdjustMatrix(GameObject* ch, QoMtx* matrix);
void Vehicle_CollisionOff(GameObject* ch);

struct MountHooksRecord {
    int32_t hooks;
    int32_t adjusts;
    int32_t collisionOffs;
};
extern MountHooksRecord MountHooks_Record;

void MountHooksResetForTests();
