/*
 * Decides whether a sphere passes the main camera's cull test and its centre lies within a
 * distance band.
 */
#include "game/vehicles/CameraPointSeams.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qotypes.h"

constinit int32_t Camera_PointTests = 0;

bool Camera_IsPointVisible(const QoVec* point, float radius, float nearDistance,
                           float farDistance) {
    if (!point)
        return false;
    // Counted before culling, so culled points count but null ones don't.
    ++Camera_PointTests;
    if (QoCameraCullSphere(&QoCameraMain, point, radius, nullptr))
        return false;
    const float* eye = QoCameraMain.mtx.m[3];
    const float dx = point->x - eye[0], dy = point->y - eye[1], dz = point->z - eye[2];
    const float d2 = dx * dx + dy * dy + dz * dz;
    // Compares squares, ends included: limits 2 and 10 accept d2 from 4 to 100.
    return d2 >= nearDistance * nearDistance && d2 <= farDistance * farDistance;
}

void CameraPointSeamsResetForTests() { Camera_PointTests = 0; }
