#include "physics/dynamics/balljoint.h"

#include "physics/dynamics/rigidbody.h"

#include <cmath>

namespace {

// The ball joint corrects the gap between its anchors outside this dead
// zone on each axis, by this share per solve.
constexpr float kBalljointDeadZone = 0.015f;
constexpr float kBalljointGain = 0.05f;
// The distance joint corrects this share of its length error.
constexpr float kBalljointDistanceGain = 0.5f;
// Anchors closer than this have no direction between them.
constexpr float kBalljointCoincident = 1.1920929e-7f;

inline PholmVec balljointVec(float x, float y, float z) { return {x, y, z, 1.0f}; }

// v turned by the matrix's rotation, and into its axes.
inline PholmVec balljointRotate(const PholmVec& v, const QoMtx& m) {
    return balljointVec(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
                        v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                        v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
}
inline PholmVec balljointUnrotate(const PholmVec& v, const QoMtx& m) {
    return balljointVec(v.x * m.m[0][0] + v.y * m.m[0][1] + v.z * m.m[0][2],
                        v.x * m.m[1][0] + v.y * m.m[1][1] + v.z * m.m[1][2],
                        v.x * m.m[2][0] + v.y * m.m[2][1] + v.z * m.m[2][2]);
}
inline PholmVec balljointPlace(const PholmVec& p, const QoMtx& m) {
    const PholmVec r = balljointRotate(p, m);
    return balljointVec(r.x + m.m[3][0], r.y + m.m[3][1], r.z + m.m[3][2]);
}

// The local anchor of a world point on a body with a record (relative to
// its centre of mass, in its axes); zero otherwise.
PholmVec balljointLocal(const Entity* body, const PholmVec& world) {
    const PholmDynamics* d = PholmEntity_GetDynamics(const_cast<Entity*>(body));
    if (!d)
        return balljointVec(0.0f, 0.0f, 0.0f);
    const PholmVec rel =
        balljointVec(world.x - d->position.x, world.y - d->position.y, world.z - d->position.z);
    return balljointUnrotate(rel, body->matrix);
}

}  // namespace

// ---- BallJoint -------------------------------------------------------------------

BallJoint::BallJoint(Entity* a, Entity* b) : Joint(a, b) {}

void BallJoint::SetAnchor(const PholmVec& world) { SetAnchors(world, world); }

void BallJoint::SetAnchors(const PholmVec& worldA, const PholmVec& worldB) {
    worldAnchorA = balljointVec(worldA.x, worldA.y, worldA.z);
    worldAnchorB = balljointVec(worldB.x, worldB.y, worldB.z);
    localAnchorA = balljointLocal(bodyA, worldA);
    localAnchorB = balljointLocal(bodyB, worldB);
    active = 1;
}

void BallJoint::SetBodyAnchors(const PholmVec& pointA, const PholmVec& pointB) {
    Entity* const bodies[2] = {bodyA, bodyB};
    const PholmVec points[2] = {pointA, pointB};
    PholmVec* locals[2] = {&localAnchorA, &localAnchorB};
    PholmVec* worlds[2] = {&worldAnchorA, &worldAnchorB};
    for (int i = 0; i < 2; ++i) {
        const PholmVec& p = points[i];
        *locals[i] = balljointVec(p.x, p.y, p.z);
        *worlds[i] = balljointVec(p.x, p.y, p.z);
        if (const PholmDynamics* d = PholmEntity_GetDynamics(bodies[i]))
            *locals[i] = balljointVec(p.x - d->localCentre.x, p.y - d->localCentre.y,
                                      p.z - d->localCentre.z);
        else if (bodies[i])
            *worlds[i] = balljointPlace(p, bodies[i]->matrix);
    }
    active = 1;
    UpdateAnchors();
}

void BallJoint::UpdateAnchors() {
    if (const PholmDynamics* d = PholmEntity_GetDynamics(bodyA)) {
        const PholmVec r = balljointRotate(localAnchorA, bodyA->matrix);
        worldAnchorA = balljointVec(r.x + d->position.x, r.y + d->position.y, r.z + d->position.z);
    }
    if (const PholmDynamics* d = PholmEntity_GetDynamics(bodyB)) {
        const PholmVec r = balljointRotate(localAnchorB, bodyB->matrix);
        worldAnchorB = balljointVec(r.x + d->position.x, r.y + d->position.y, r.z + d->position.z);
    }
}

void BallJoint::AddRows(PholmSolver* solver) {
    UpdateAnchors();
    PholmDynamics* dA = PholmEntity_GetDynamics(bodyA);
    PholmDynamics* dB = PholmEntity_GetDynamics(bodyB);
    const PholmVec rA = dA ? balljointRotate(localAnchorA, bodyA->matrix) : balljointVec(0, 0, 0);
    const PholmVec rB = dB ? balljointRotate(localAnchorB, bodyB->matrix) : balljointVec(0, 0, 0);
    const float e[3] = {
        PholmDeadZone(worldAnchorB.x - worldAnchorA.x, kBalljointDeadZone) * kBalljointGain,
        PholmDeadZone(worldAnchorB.y - worldAnchorA.y, kBalljointDeadZone) * kBalljointGain,
        PholmDeadZone(worldAnchorB.z - worldAnchorA.z, kBalljointDeadZone) * kBalljointGain};
    PholmSolverRow* rows = TakeRowsToAdd(solver, 3);
    if (!rows)
        return;
    for (int k = 0; k < 3; ++k) {
        PholmSolverRow& r = rows[k];
        r.SetBodies(dA, dB, impulses[k]);
        if (k == 0)
            r.SetLinearX(rA, rB);
        else if (k == 1)
            r.SetLinearY(rA, rB);
        else
            r.SetLinearZ(rA, rB);
        r.SetLimits(-kPholmFloatMax, kPholmFloatMax, e[k]);
    }
}

void BallJoint::ReadResults(PholmSolver* solver) {
    if (const PholmSolverRow* rows = TakeRowsToRead(solver))
        for (int k = 0; k < 3; ++k)
            impulses[k] = rows[k].impulse;
}

// ---- DistanceJoint ---------------------------------------------------------------

DistanceJoint::DistanceJoint(Entity* a, Entity* b, const PholmVec& pointA, const PholmVec& pointB)
    : Joint(a, b),
      anchorA(balljointVec(pointA.x, pointA.y, pointA.z)),
      anchorB(balljointVec(pointB.x, pointB.y, pointB.z)) {
    active = 1;
    PholmVec wA, wB;
    GetWorldAnchors(&wA, &wB);
    const float dx = wB.x - wA.x, dy = wB.y - wA.y, dz = wB.z - wA.z;
    restLength = std::sqrt(dx * dx + dy * dy + dz * dz);
}

void DistanceJoint::GetWorldAnchors(PholmVec* a, PholmVec* b) const {
    *a = bodyA ? balljointPlace(anchorA, bodyA->matrix) : anchorA;
    *b = bodyB ? balljointPlace(anchorB, bodyB->matrix) : anchorB;
}

void DistanceJoint::UpdateAnchors() {}

void DistanceJoint::AddRows(PholmSolver* solver) {
    PholmVec wA, wB;
    GetWorldAnchors(&wA, &wB);
    const PholmVec d = balljointVec(wB.x - wA.x, wB.y - wA.y, wB.z - wA.z);
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(length > kBalljointCoincident)) {
        rowsTaken = 0;  // no direction to hold the distance along
        return;
    }
    const PholmVec n = balljointVec(d.x / length, d.y / length, d.z / length);
    PholmSolverRow* rows = TakeRowsToAdd(solver, 1);
    if (!rows)
        return;
    rows->SetBodies(PholmEntity_GetDynamics(bodyA), PholmEntity_GetDynamics(bodyB), impulse);
    rows->SetLinear(n, PholmJoint_LeverArm(bodyA, wA), PholmJoint_LeverArm(bodyB, wB));
    rows->SetLimits(lowerBound, upperBound, kBalljointDistanceGain * (length - restLength));
}

void DistanceJoint::ReadResults(PholmSolver* solver) {
    if (const PholmSolverRow* rows = TakeRowsToRead(solver))
        impulse = rows->impulse;
}
