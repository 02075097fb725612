// Helpers around the game's screen drawing: cameras for the framework and
// the GUI.
#pragma once

struct QoCamera;

// The first free record of the engine's camera pool, marked used and filled
// for drawing: identity matrix, field of view 0.75, perspective and the
// screen's aspect (both words 0), near clip 0.15, far clip 10000, no near or
// far override. Null when every record is in use.
QoCamera* Camera_Alloc();
