// Whether a point is in view of the game camera, as the vehicle code will
// answer it: until then through the main camera's sphere cull and the
// distance from the camera's position. The tests are counted.
#pragma once

#include <cstdint>

struct QoVec;

// True when a sphere of the radius about the point is not culled by the
// main camera and the point lies between the near and far distances of the
// camera's position; false for a null point.
bool Camera_IsPointVisible(const QoVec* point, float radius, float nearDistance, float farDistance);

// How many points have been tested (tests read it).
extern int32_t Camera_PointTests;

void CameraPointSeamsResetForTests();
