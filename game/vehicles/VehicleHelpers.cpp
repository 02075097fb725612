/*
 * Small maths, copy and lookup helpers, plus a sphere visibility test that works in the current
 * camera's view space and counts its calls.
 */
#include "game/vehicles/VehicleHelpers.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qoangle.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelPhysics.h"

#include <cstring>

constinit int32_t View_SphereTests = 0;

// A zero on either side gives 0, so 6 / 0 is 0 while 6 / 3 is 2.
float SafeDivide(float a, float b) { return a * b == 0.0f ? 0.0f : a / b; }

bool View_IsSphereVisible(const QoVec* centre, float radius, float nearDistance,
                          float farDistance) {
    if (!centre)
        return false;
    ++View_SphereTests;
    const QoCamera& c = *QoCameraCurrent;
    const QoMtx& m = c.view;
    float v[3];
    for (int j = 0; j < 3; ++j)
        v[j] = centre->x * m.m[0][j] + centre->y * m.m[1][j] + centre->z * m.m[2][j] + m.m[3][j];
    // The near test allows for the radius, but the far test looks at the centre alone: with
    // farDistance 100, a centre at 101 is rejected whatever its radius.
    if (v[2] - nearDistance < -radius || v[2] > farDistance)
        return false;
    for (const auto& p : c.viewPlanes)
        if (p[0] * v[0] + p[1] * v[1] + p[2] * v[2] + p[3] < -radius)
            return false;
    return true;
}

float Sin16(int32_t angle) { return QoSinAng(angle); }

void CopyQuad(const void* src, void* dst) { std::memmove(dst, src, 4 * sizeof(uint32_t)); }

void SetQuad(QoVec4* v, float x, float y, float z, float w) { *v = QoVec4{x, y, z, w}; }

void CopyMatrix(const QoMtx* src, QoMtx* dst) { std::memmove(dst, src, sizeof(QoMtx)); }

void CopyXyzW1(QoVec4* dst, const QoVec4* src) { *dst = QoVec4{src->x, src->y, src->z, 1.0f}; }

PholmWorld* Level_GetPhysicsWorld() {
    return WorldInfo_Current ? WorldInfo_PhysicsWorld(WorldInfo_Current) : nullptr;
}

void VehicleHelpersResetForTests() { View_SphereTests = 0; }
