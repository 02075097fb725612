// Small maths, view and level helpers that sit with the vehicle code: a
// guarded division, the view test of a sphere, the 16-bit sine, the copies
// of quads and matrices, and the current level's physics world.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class PholmWorld;

// a / b, or 0 when a x b is 0.
float SafeDivide(float a, float b);
// True when the sphere lies at least partly in the current view: its
// centre's view depth z, less `near`, is not below -radius and z does not
// pass `far`; and its distance to each of the view's four side planes is
// at least -radius. False for a null centre.
bool View_IsSphereVisible(const QoVec* centre, float radius, float nearDistance, float farDistance);
// How many spheres have been tested (tests read it).
extern int32_t View_SphereTests;
// The engine's folded sine polynomial of a 16-bit angle.
float Sin16(int32_t angle);
// Four words from src to dst.
void CopyQuad(const void* src, void* dst);
void SetQuad(QoVec4* v, float x, float y, float z, float w);
void CopyMatrix(const QoMtx* src, QoMtx* dst);
// x, y and z of src, and w 1.
void CopyXyzW1(QoVec4* dst, const QoVec4* src);
// The physics world of the current level; null without a level or without
// physics.
PholmWorld* Level_GetPhysicsWorld();

void VehicleHelpersResetForTests();
