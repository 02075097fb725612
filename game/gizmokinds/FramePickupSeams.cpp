/*
 * Notes the door frame step in the seam log; the elapsed time is ignored.
 */
#include "game/gizmokinds/FramePickupSeams.h"

#include "davade/qocore/qoseams.h"

void Doors_Update(float) { QoSeamCall("Doors_Update"); }
