// The whip's aim marker on the screen before the character drawing shows
// it: each call notes itself in the seam log and leaves what it was given in
// AimMarker_Record.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// Shows the cursor marker at the cursor, over the target's aim point (null:
// no target) with the blocked byte (1 out of reach, 2 blocked).
void AimMarker_Show(GameObject* character, const float cursor[2], const QoVec* aimPoint,
                    int32_t blocked);
void AimMarker_Hide(GameObject* character);

struct AimMarkerRecord {
    int32_t shown = 0;  // 1 after a show, 0 after a hide
    int32_t shows = 0;
    float cursor[2] = {};
    bool hasPoint = false;
    QoVec point = {};
    int32_t blocked = 0;
};
extern AimMarkerRecord AimMarker_Record;

void AimMarkerSeamsResetForTests();
