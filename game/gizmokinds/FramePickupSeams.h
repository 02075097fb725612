// What the characters' frame asks of the gizmo kinds before they exist: the
// door system's frame step. The call notes itself in the seam log
// (davade/qocore/qoseams.h). (The pick-up of pickups near a character and
// the coin purse's steps are the pickups' own,
// game/gizmokinds/pickups/PickupCollect.h.)
#pragma once

#include "game/gizmokinds/pickups/PickupCollect.h"

// The door system's frame step of dt seconds.
void Doors_Update(float dt);
