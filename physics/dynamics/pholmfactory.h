// One-call makers of primitive rigid bodies: a shape, a dynamics record with
// the mass properties of a solid of that shape, and the body that owns both.
//
// Every part comes from the physics pool. When a part cannot be had, the
// maker returns null and gives back the parts it already took.
#pragma once

#include "physics/collision/pholmmaths.h"

class RigidBody;

// A sphere with the inertia 0.4 m r^2 on every axis.
RigidBody* PholmMakeSphereBody(float mass, float radius);
// A capsule (along its matrix's y axis) with the mass properties the capsule
// shape gives for the mass.
RigidBody* PholmMakeCapsuleBody(float mass, float radius, float halfLength);
// An ellipsoid of the radii (x, y, z) with the inertia 0.2 m (b^2 + c^2),
// 0.2 m (a^2 + c^2), 0.2 m (a^2 + b^2).
RigidBody* PholmMakeEllipsoidBody(float mass, const PholmVec& radii);
// A box of the half sizes with the inertia m/3 (y^2 + z^2), m/3 (x^2 + z^2),
// m/3 (x^2 + y^2); a mass of exactly 0 gives a static body (no dynamics
// record).
RigidBody* PholmMakeBoxBody(float mass, const PholmVec& halfSizes);
