/*
 * Turns two kinds of joint into solver rows: one pins two anchors together, the other holds them
 * at a distance. In each solve AddRows works out the world anchors from the present body matrices,
 * computes an error and fills the rows, and ReadResults later stores the impulses found. Those
 * impulses are passed into the rows of the next solve, so the two calls have to alternate. Bodies
 * without a dynamics record take part as fixed points.
 */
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

// The local anchor of a world point on a body with a record (relative to
// its centre of mass, in its axes); zero otherwise.
PholmVec balljointLocal(const Entity* body, const PholmVec& world) {
    const PholmDynamics* d = PholmEntity_GetDynamics(const_cast<Entity*>(body));
    if (!d)
        return PholmPoint(0.0f, 0.0f, 0.0f);
    // This undoes what UpdateAnchors does: there the local anchor is turned and then moved by the
    // position, so here the position comes off first and the turn second.
    const PholmVec rel =
        PholmPoint(world.x - d->position.x, world.y - d->position.y, world.z - d->position.z);
    return PholmMtxUnturn(rel, body->matrix);
}

}  // namespace

// ---- BallJoint -------------------------------------------------------------------

BallJoint::BallJoint(Entity* a, Entity* b) : Joint(a, b) {}

void BallJoint::SetAnchor(const PholmVec& world) { SetAnchors(world, world); }

void BallJoint::SetAnchors(const PholmVec& worldA, const PholmVec& worldB) {
    // For a body without a record this value stays in use, since UpdateAnchors leaves it alone. If
    // the two points differ, the gap between them is what the rows will try to close.
    worldAnchorA = PholmPoint(worldA.x, worldA.y, worldA.z);
    worldAnchorB = PholmPoint(worldB.x, worldB.y, worldB.z);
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
        *locals[i] = PholmPoint(p.x, p.y, p.z);
        *worlds[i] = PholmPoint(p.x, p.y, p.z);
        // Shifts the point from the body's origin to its centre of mass: a point at height 1 on a
        // body whose centre is at 0.25 is kept as 0.75.
        if (const PholmDynamics* d = PholmEntity_GetDynamics(bodies[i]))
            *locals[i] =
                PholmPoint(p.x - d->localCentre.x, p.y - d->localCentre.y, p.z - d->localCentre.z);
        else if (bodies[i])
            *worlds[i] = PholmMtxPlace(p, bodies[i]->matrix);
    }
    active = 1;
    // The loop leaves the unplaced body point as world anchor of a body with a record; this call
    // replaces it with the real position.
    UpdateAnchors();
}

void BallJoint::UpdateAnchors() {
    if (const PholmDynamics* d = PholmEntity_GetDynamics(bodyA)) {
        const PholmVec r = PholmMtxTurn(localAnchorA, bodyA->matrix);
        worldAnchorA = PholmPoint(r.x + d->position.x, r.y + d->position.y, r.z + d->position.z);
    }
    if (const PholmDynamics* d = PholmEntity_GetDynamics(bodyB)) {
        const PholmVec r = PholmMtxTurn(localAnchorB, bodyB->matrix);
        worldAnchorB = PholmPoint(r.x + d->position.x, r.y + d->position.y, r.z + d->position.z);
    }
}

void BallJoint::AddRows(PholmSolver* solver) {
    // The bodies may have moved since the last solve, so the gap below would be stale without
    // this.
    UpdateAnchors();
    PholmDynamics* dA = PholmEntity_GetDynamics(bodyA);
    PholmDynamics* dB = PholmEntity_GetDynamics(bodyB);
    // The local anchor is relative to the centre of mass, so turning it gives the lever arm
    // directly. A body without a record gets a zero arm.
    const PholmVec rA = dA ? PholmMtxTurn(localAnchorA, bodyA->matrix) : PholmPoint(0, 0, 0);
    const PholmVec rB = dB ? PholmMtxTurn(localAnchorB, bodyB->matrix) : PholmPoint(0, 0, 0);
    // Measured from A to B on each axis separately. A gap of 0.01 lies inside the dead zone and
    // gives no error, which keeps tiny offsets from being corrected over and over.
    const float e[3] = {
        PholmDeadZone(worldAnchorB.x - worldAnchorA.x, kBalljointDeadZone) * kBalljointGain,
        PholmDeadZone(worldAnchorB.y - worldAnchorA.y, kBalljointDeadZone) * kBalljointGain,
        PholmDeadZone(worldAnchorB.z - worldAnchorA.z, kBalljointDeadZone) * kBalljointGain};
    PholmSolverRow* rows = TakeRowsToAdd(solver, 3);
    if (!rows)
        return;
    PholmJoint_PointRows(rows, dA, dB, rA, rB, impulses, e, kPholmFloatMax);
}

void BallJoint::ReadResults(PholmSolver* solver) {
    // Without rows from this solve the old impulses stay. The fourth element is padding and is not
    // written.
    if (const PholmSolverRow* rows = TakeRowsToRead(solver))
        for (int k = 0; k < 3; ++k)
            impulses[k] = rows[k].impulse;
}

// ---- DistanceJoint ---------------------------------------------------------------

DistanceJoint::DistanceJoint(Entity* a, Entity* b, const PholmVec& pointA, const PholmVec& pointB)
    : Joint(a, b),
      anchorA(PholmPoint(pointA.x, pointA.y, pointA.z)),
      anchorB(PholmPoint(pointB.x, pointB.y, pointB.z)) {
    active = 1;
    PholmVec wA, wB;
    // Needs the bodies and both anchors, which the initialiser list has already set. Anchors 3
    // apart on x and 4 on y give a rest length of 5.
    GetWorldAnchors(&wA, &wB);
    const float dx = wB.x - wA.x, dy = wB.y - wA.y, dz = wB.z - wA.z;
    restLength = std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Unlike the ball joint, anchors here are relative to the body's origin, so the full matrix places
// them, with or without a dynamics record.
void DistanceJoint::GetWorldAnchors(PholmVec* a, PholmVec* b) const {
    *a = bodyA ? PholmMtxPlace(anchorA, bodyA->matrix) : anchorA;
    *b = bodyB ? PholmMtxPlace(anchorB, bodyB->matrix) : anchorB;
}

void DistanceJoint::UpdateAnchors() {}

void DistanceJoint::AddRows(PholmSolver* solver) {
    PholmVec wA, wB;
    GetWorldAnchors(&wA, &wB);
    const PholmVec d = PholmPoint(wB.x - wA.x, wB.y - wA.y, wB.z - wA.z);
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Written as a negation so that a NaN length also ends here, before the division below.
    if (!(length > kBalljointCoincident)) {
        // Clears the count of an earlier solve, so ReadResults does not take a row that was not
        // added this time.
        rowsTaken = 0;  // no direction to hold the distance along
        return;
    }
    const PholmVec n = PholmPoint(d.x / length, d.y / length, d.z / length);
    PholmSolverRow* rows = TakeRowsToAdd(solver, 1);
    if (!rows)
        return;
    rows->SetBodies(PholmEntity_GetDynamics(bodyA), PholmEntity_GetDynamics(bodyB), impulse);
    rows->SetLinear(n, PholmJoint_LeverArm(bodyA, wA), PholmJoint_LeverArm(bodyB, wB));
    // The error is positive when the joint is stretched: a rest length of 2 and a distance of 2.5
    // give 0.5 * 0.5 = 0.25.
    rows->SetLimits(lowerBound, upperBound, kBalljointDistanceGain * (length - restLength));
}

void DistanceJoint::ReadResults(PholmSolver* solver) {
    if (const PholmSolverRow* rows = TakeRowsToRead(solver))
        impulse = rows->impulse;
}
