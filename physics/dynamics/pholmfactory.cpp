#include "physics/dynamics/pholmfactory.h"

#include "physics/collision/boxgeom.h"
#include "physics/collision/capsulegeom.h"
#include "physics/collision/ellipsoidgeom.h"
#include "physics/collision/spheregeom.h"
#include "physics/dynamics/rigidbody.h"

namespace {

// A fresh record (PholmDynamics::Init) with mass m and the inertia diagonal
// (ixx, iyy, izz), stored as its inverses; null when the pool has no block.
PholmDynamics* pholmfactoryRecord(float m, float ixx, float iyy, float izz) {
    auto* record = new PholmDynamics;
    if (!record)
        return nullptr;
    record->SetMass(m);
    record->SetInverseInertia(ixx, iyy, izz);
    return record;
}

// The body of (record, shape); the two go back to the pool when the body
// cannot be had. A null shape or record (one the caller could not have)
// gives null after the other is given back.
RigidBody* pholmfactoryBody(PholmDynamics* record, Geom* shape, bool wantRecord) {
    if (!shape || (wantRecord && !record)) {
        delete record;
        delete shape;
        return nullptr;
    }
    auto* body = new RigidBody(record, shape);
    if (!body) {
        delete record;
        delete shape;
    }
    return body;
}

}  // namespace

RigidBody* PholmMakeSphereBody(float mass, float radius) {
    Geom* shape = new SphereGeom(radius);
    if (!shape)
        return nullptr;
    const float i = 0.4f * mass * radius * radius;
    return pholmfactoryBody(pholmfactoryRecord(mass, i, i, i), shape, true);
}

RigidBody* PholmMakeCapsuleBody(float mass, float radius, float halfLength) {
    auto* shape = new CapsuleGeom(radius, halfLength);
    if (!shape)
        return nullptr;
    PholmMassProps props;
    props.mass = 0.0f;
    props.inertia = {};
    props.centre = {0.0f, 0.0f, 0.0f, 1.0f};
    shape->ComputeMass(mass, &props);
    auto* record = new PholmDynamics;
    if (record)
        record->ApplyMassProps(props);
    return pholmfactoryBody(record, shape, true);
}

RigidBody* PholmMakeEllipsoidBody(float mass, const PholmVec& radii) {
    Geom* shape = new EllipsoidGeom(radii);
    if (!shape)
        return nullptr;
    const float a2 = radii.x * radii.x, b2 = radii.y * radii.y, c2 = radii.z * radii.z;
    PholmDynamics* record = pholmfactoryRecord(mass, 0.2f * mass * (b2 + c2),
                                               0.2f * mass * (a2 + c2), 0.2f * mass * (a2 + b2));
    return pholmfactoryBody(record, shape, true);
}

RigidBody* PholmMakeBoxBody(float mass, const PholmVec& halfSizes) {
    auto* shape = new BoxGeom(halfSizes);
    if (!shape)
        return nullptr;
    if (mass == 0.0f)
        return pholmfactoryBody(nullptr, shape, false);
    const float x2 = halfSizes.x * halfSizes.x, y2 = halfSizes.y * halfSizes.y,
                z2 = halfSizes.z * halfSizes.z;
    const float third = mass / 3.0f;
    PholmDynamics* record =
        pholmfactoryRecord(mass, third * (y2 + z2), third * (x2 + z2), third * (x2 + y2));
    return pholmfactoryBody(record, shape, true);
}
