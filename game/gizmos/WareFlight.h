// The carryable items' per-frame step: items flying after a throw or a drop
// move along their arcs and come to rest on the ground, where they may be
// picked up again.
//
// Game thread only.
#pragma once

class GizItem;

// Fall speed gained per second by a flying item (the throw aims with it).
constexpr float kItemFlightGravity = 6.0f;

// Every flying item of the current world moves one frame (GameFrameTime):
// its velocity falls by the flight's gravity, its position follows, and an
// item whose base reaches the ground below it comes to rest there
// (GizItem_OnRest). An item that falls below the level's floor with no
// ground under it is dropped (GizItem::Drop). Called once a frame by the
// level update; nothing without a world or its item manager.
void CarryItems_Step();

// The item came to rest after a throw or a drop: its flight ends, it lies at
// its current position with its angles, shown, and may be picked up again.
// While the camera records are on (CameraRecords.h) it writes
//   item rests: <gizmo name> at X Y Z
// to the log. Nothing for null or an item that is not flying.
void GizItem_OnRest(GizItem* item);
