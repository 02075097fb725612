// The end of a carryable item's flight after a throw or a drop (the item
// flies as a part of the flying-parts pool, ItemFlightParts.h): it comes to
// rest on the ground, where it may be picked up again.
//
// Game thread only.
#pragma once

class GizItem;

// The item came to rest after a throw or a drop: its flight ends, it lies at
// its current position with its angles, shown, and may be picked up again.
// While the camera records are on (CameraRecords.h) it writes
//   item rests: <gizmo name> at X Y Z
// to the log. Nothing for null or an item that is not flying.
void GizItem_OnRest(GizItem* item);
