// Functions the whip strike and spin call that the whip's start selection
// and tether code build: declared here with the least bodies until those
// land. Each notes its call in the seam log (davade/qocore/qoseams.h).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// The nearest other character whose centre lies within the cone from
// `centre` along `direction` (a unit vector on the ground plane): inside the
// box of half-size `box` about centre, with a squared distance above
// minDist2 and at most maxDist2, within halfAngle (16-bit) of the direction;
// visibleOnly leaves hidden characters out. Null when none.
GameObject* Chars_FindInCone(GameObject* character, const QoVec* centre, const QoVec* direction,
                             float box, float maxDist2, float minDist2, int32_t halfAngle,
                             int32_t visibleOnly);

// After a successful item grab: shows the item-grab hint. Recorded.
void WhipGrab_ShowHint(void* subject, int32_t word);

// Ties the tied character to the whipper with a rope; 1 when a rope was
// made. Recorded; the answer is Tether_CreateAnswer (0 at start).
int32_t Tether_Create(GameObject* whipper, GameObject* tied);
extern int32_t Tether_CreateAnswer;

void WSPendingResetForTests();
