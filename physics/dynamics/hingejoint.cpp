/*
 * Builds solver rows for three joints that let two bodies turn about a shared axis, and stores the
 * impulses the solver finds. LimitedHinge and WheelJoint keep a local frame per body with row 1 as
 * the axis, and their AddRows and ReadResults do nothing while active is 0. HingeJoint keeps a
 * point and an axis per body and works on rows its caller supplies, through BuildRows and
 * ReadRows. In all three the misalignment is the cross product of the two axes, split over two
 * directions across A's axis. Impulses from one solve go into the rows of the next.
 */
#include "physics/dynamics/hingejoint.h"

#include "physics/collision/pholmsettings.h"
#include "physics/dynamics/rigidbody.h"

#include <cmath>

namespace {

// Limited hinge: the point's dead zone and gain, the axes' dead zone (half a
// degree) and gain, the limit's gain.
constexpr float kHingejointPointZone = 0.01f;
constexpr float kHingejointPointGain = 0.4f;
constexpr float kHingejointAngleZone = 0.008726646f;
constexpr float kHingejointAngleGain = 0.1f;
constexpr float kHingejointDegrees = 0.017453292f;
// Wheel joint: the gain of the centre across the suspension axis, the
// 16-bit angle of a degree.
constexpr float kHingejointWheelGain = 0.4f;
// A full turn is 65536 units, so 90 degrees is 16384.
constexpr float kHingejointAngleUnits = 182.04445f;
// The abstract hinge's gains while it builds its rows.
constexpr float kHingejointBuildLinear = 0.8f;
constexpr float kHingejointBuildAngular = 0.5f;

// Local frames stored orthonormalised.
void hingejointSetLocal(const QoMtx& a, const QoMtx& b, QoMtx* frameA, QoMtx* frameB) {
    *frameA = a;
    *frameB = b;
    // The frame rows serve as row axes and in dot products read as sines, which needs them to be
    // unit length and square to each other.
    PholmJoint_OrthonormalFrame(frameA);
    PholmJoint_OrthonormalFrame(frameB);
}

// Local frames from world ones, orthonormalised first.
void hingejointFromWorld(const Entity* a, const Entity* b, const QoMtx& worldA, const QoMtx& worldB,
                         QoMtx* localA, QoMtx* localB) {
    QoMtx fa = worldA, fb = worldB;
    PholmJoint_OrthonormalFrame(&fa);
    PholmJoint_OrthonormalFrame(&fb);
    PholmJoint_LocalFrame(a, fa, localA);
    PholmJoint_LocalFrame(b, fb, localB);
}

}  // namespace

// ---- LimitedHinge ------------------------------------------------------------------

LimitedHinge::LimitedHinge(Entity* a, Entity* b)
    : Joint(a, b),
      frameA(g_pholmSettings.identity),
      frameB(g_pholmSettings.identity),
      minAngle(-g_pholmSettings.hingeDefaultLimit),
      maxAngle(g_pholmSettings.hingeDefaultLimit) {}

void LimitedHinge::SetFrames(const QoMtx& a, const QoMtx& b) {
    hingejointSetLocal(a, b, &frameA, &frameB);
    active = 1;
}

void LimitedHinge::SetFramesFromWorld(const QoMtx& a, const QoMtx& b) {
    hingejointFromWorld(bodyA, bodyB, a, b, &frameA, &frameB);
    active = 1;
}

// Kept in radians, the unit AddRows compares in: 90 degrees becomes 1.5708.
void LimitedHinge::SetLimits(float minimumDegrees, float maximumDegrees) {
    minAngle = minimumDegrees * kHingejointDegrees;
    maxAngle = maximumDegrees * kHingejointDegrees;
}

// Mode 1 leaves the current mode in place. Mode 3 makes AddRows drop the sixth row, and with it
// both the angle limits and the friction.
void LimitedHinge::SetLimitMode(int32_t mode) {
    if (mode != 1)
        limitMode = mode;
}

void LimitedHinge::GetWorldFrames(QoMtx* a, QoMtx* b) const {
    PholmJoint_WorldFrame(bodyA, frameA, a);
    PholmJoint_WorldFrame(bodyB, frameB, b);
}

// Rows 0 to 2 hold the two frame points together, rows 3 and 4 keep the axes parallel, and the
// optional row 5 acts on the one turn left, about a1.
void LimitedHinge::AddRows(PholmSolver* solver) {
    if (!active)
        return;
    QoMtx fa, fb;
    GetWorldFrames(&fa, &fb);
    const PholmVec pA = PholmPoint(fa.m[3][0], fa.m[3][1], fa.m[3][2]);
    const PholmVec pB = PholmPoint(fb.m[3][0], fb.m[3][1], fb.m[3][2]);
    const float e[3] = {PholmDeadZone(pB.x - pA.x, kHingejointPointZone) * kHingejointPointGain,
                        PholmDeadZone(pB.y - pA.y, kHingejointPointZone) * kHingejointPointGain,
                        PholmDeadZone(pB.z - pA.z, kHingejointPointZone) * kHingejointPointGain};
    const PholmVec a0 = PholmMtxRow(fa, 0), a1 = PholmMtxRow(fa, 1), a2 = PholmMtxRow(fa, 2);
    const PholmVec b0 = PholmMtxRow(fb, 0), b1 = PholmMtxRow(fb, 1);
    // c is square to a1, so its parts along a0 and a2 describe it fully, and its length is the
    // sine of the angle between the axes. If b1 leans 5 degrees from a1 about a0, a0 dot c is
    // 0.087 and a2 dot c is 0.
    const PholmVec c = PholmVecCross3(a1, b1);
    const bool limited = limitMode != 3;
    PholmSolverRow* rows = TakeRowsToAdd(solver, limited ? 6 : 5);
    if (!rows)
        return;
    PholmDynamics* dA = PholmEntity_GetDynamics(bodyA);
    PholmDynamics* dB = PholmEntity_GetDynamics(bodyB);
    PholmJoint_PointRows(rows, dA, dB, PholmJoint_LeverArm(bodyA, pA),
                         PholmJoint_LeverArm(bodyB, pB), impulses, e, kPholmFloatMax);
    rows[3].SetBodies(dA, dB, impulses[3]);
    rows[3].SetAngular(a0, a0);
    rows[3].SetLimits(
        -kPholmFloatMax, kPholmFloatMax,
        -kHingejointAngleGain * PholmDeadZone(PholmVecDot3(a0, c), kHingejointAngleZone));
    rows[4].SetBodies(dA, dB, impulses[4]);
    rows[4].SetAngular(a2, a2);
    rows[4].SetLimits(
        -kPholmFloatMax, kPholmFloatMax,
        -kHingejointAngleGain * PholmDeadZone(PholmVecDot3(a2, c), kHingejointAngleZone));
    if (!limited)
        return;
    PholmSolverRow& r = rows[5];
    r.SetBodies(dA, dB, impulses[5]);
    r.SetAngular(a1, a1);
    // Within the range the row is friction: no error, and an impulse of at most friction either
    // way. Beyond a limit the later SetLimits call replaces this, so friction and a limit do not
    // act together.
    r.SetLimits(-friction, friction, 0.0f);
    // Measured about a1 from a0 to b0. With maxAngle at 90 degrees and an angle of 100, the excess
    // is 0.1745 before the dead zone and the impulse may not rise above 0. Below minAngle the
    // signs are reversed.
    const float angle = PholmSignedAngle(a1, a0, b0);
    if (angle > maxAngle)
        r.SetLimits(-kPholmFloatMax, 0.0f,
                    -kHingejointAngleGain * PholmDeadZone(angle - maxAngle, kHingejointAngleZone));
    else if (angle < minAngle)
        r.SetLimits(0.0f, kPholmFloatMax,
                    kHingejointAngleGain * PholmDeadZone(minAngle - angle, kHingejointAngleZone));
}

void LimitedHinge::ReadResults(PholmSolver* solver) {
    if (!active)
        return;
    // Read before TakeRowsToRead, so the loop does not depend on what that call leaves in
    // rowsTaken. With five rows, impulses[5] keeps its old value.
    const int n = rowsTaken;
    if (const PholmSolverRow* rows = TakeRowsToRead(solver))
        for (int k = 0; k < n; ++k)
            impulses[k] = rows[k].impulse;
}

// ---- WheelJoint --------------------------------------------------------------------

WheelJoint::WheelJoint(Entity* a, Entity* b)
    : Joint(a, b), frameA(g_pholmSettings.identity), frameB(g_pholmSettings.identity) {}

void WheelJoint::SetFrames(const QoMtx& a, const QoMtx& b) {
    hingejointSetLocal(a, b, &frameA, &frameB);
    active = 1;
}

void WheelJoint::SetFramesFromWorld(const QoMtx& a, const QoMtx& b) {
    hingejointFromWorld(bodyA, bodyB, a, b, &frameA, &frameB);
    active = 1;
}

// Frame A comes back with the steering turn applied, so AddRows measures against the turned axes;
// frame B is not steered.
void WheelJoint::GetWorldFrames(QoMtx* a, QoMtx* b) const {
    PholmJoint_WorldFrame(bodyA, frameA, a);
    PholmJoint_WorldFrame(bodyB, frameB, b);
    // Ry applied first: rows 0 and 2 turn about row 1.
    QoMtx ry = g_pholmSettings.identity;
    // trunc cuts towards zero, so opposite angles give opposite units: 10 and -10 degrees become
    // 1820 and -1820.
    PholmMtxRotY(&ry, int(std::trunc(steerAngle * kHingejointAngleUnits)));
    const float c = ry.m[0][0], s = ry.m[2][0];
    for (int k = 0; k < 3; ++k) {
        // Both new rows need both old ones, so the old values are saved before either is
        // overwritten. With c 0 and s 1, row 0 becomes minus the old row 2 and row 2 the old row
        // 0.
        const float r0 = a->m[0][k], r2 = a->m[2][k];
        a->m[0][k] = c * r0 - s * r2;
        a->m[2][k] = s * r0 + c * r2;
    }
}

void WheelJoint::AddRows(PholmSolver* solver) {
    if (!active)
        return;
    QoMtx fa, fb;
    GetWorldFrames(&fa, &fb);
    const PholmVec p = PholmPoint(fb.m[3][0], fb.m[3][1], fb.m[3][2]);
    // Both arms reach to B's point, not each to its own frame's point, since B may have travelled
    // along a0 away from A's.
    const PholmVec rA = PholmJoint_LeverArm(bodyA, p);
    const PholmVec rB = PholmJoint_LeverArm(bodyB, p);
    // In A's axes x is the travel along the suspension, while y and z are the drift that rows 1
    // and 2 correct.
    const PholmVec offset =
        PholmMtxUnturn(PholmPoint(p.x - fa.m[3][0], p.y - fa.m[3][1], p.z - fa.m[3][2]), fa);
    const PholmVec a0 = PholmMtxRow(fa, 0), a1 = PholmMtxRow(fa, 1), a2 = PholmMtxRow(fa, 2);
    const PholmVec b1 = PholmMtxRow(fb, 1);
    const PholmVec c = PholmVecCross3(a1, b1);
    PholmSolverRow* rows = TakeRowsToAdd(solver, 6);
    if (!rows)
        return;
    PholmDynamics* dA = PholmEntity_GetDynamics(bodyA);
    PholmDynamics* dB = PholmEntity_GetDynamics(bodyB);
    for (int k = 0; k < 6; ++k)
        rows[k].SetBodies(dA, dB, impulses[k]);
    // The suspension spring: its error grows with the distance from rest. With restOffset 0.2,
    // offset.x 0.25 and stiffness 0.1 it is 0.005.
    rows[0].SetLinear(a0, rA, rB);
    rows[0].SetLimits(-kPholmFloatMax, kPholmFloatMax,
                      (offset.x - restOffset) * suspensionStiffness);
    rows[0].softness = suspensionSoftness;
    rows[1].SetLinear(a1, rA, rB);
    rows[1].SetLimits(-kPholmFloatMax, kPholmFloatMax, kHingejointWheelGain * offset.y);
    rows[2].SetLinear(a2, rA, rB);
    rows[2].SetLimits(-kPholmFloatMax, kPholmFloatMax, kHingejointWheelGain * offset.z);
    rows[3].SetAngular(a0, a0);
    // The full error is used here, without a gain, while row 4 corrects a tenth of its own.
    rows[3].SetLimits(-kPholmFloatMax, kPholmFloatMax, -PholmVecDot3(a0, c));
    rows[4].SetAngular(a2, a2);
    rows[4].SetLimits(-kPholmFloatMax, kPholmFloatMax, -kHingejointAngleGain * PholmVecDot3(a2, c));
    // The motor row turns about B's own axis and aims at motorSpeed. motorLimit bounds its
    // impulse, so a limit of 0 leaves the turn free.
    rows[5].SetAngular(b1, b1);
    rows[5].SetLimits(-motorLimit, motorLimit, motorSpeed);
}

void WheelJoint::ReadResults(PholmSolver* solver) {
    if (!active)
        return;
    if (const PholmSolverRow* rows = TakeRowsToRead(solver)) {
        for (int k = 1; k < 5; ++k)
            impulses[k] = rows[k].impulse;
        // The suspension and motor rows start the next solve from zero, while the other four carry
        // their impulses on.
        impulses[0] = 0.0f;
        impulses[5] = 0.0f;
    }
}

// ---- HingeJoint --------------------------------------------------------------------

HingeJoint::HingeJoint(Entity* a, Entity* b, const PholmVec& point, const PholmVec& axis)
    : Joint(a, b) {
    SetPointAndAxis(a, b, point, axis);
}

// Takes a world point and axis and stores them in each body's axes as the bodies stand now. The
// point is kept relative to the body's centre, so that BuildRows gets the lever arm by a plain
// turn: (3, 0, 0) on an unturned body centred at (1, 0, 0) is stored as (2, 0, 0).
void HingeJoint::SetPointAndAxis(Entity* a, Entity* b, const PholmVec& point,
                                 const PholmVec& axis) {
    SetBodies(a, b);
    // An axis of zero length stays zero instead of being divided by its length.
    const float l = std::sqrt(PholmVecDot3(axis, axis));
    const PholmVec n =
        l > 0.0f ? PholmPoint(axis.x / l, axis.y / l, axis.z / l) : PholmPoint(0.0f, 0.0f, 0.0f);
    Entity* const bodies[2] = {a, b};
    PholmVec* axes[2] = {&axisA, &axisB};
    PholmVec* points[2] = {&pointA, &pointB};
    for (int i = 0; i < 2; ++i) {
        *axes[i] = n;
        *points[i] = PholmPoint(point.x, point.y, point.z);
        // A missing body keeps the world values, which BuildRows then uses unchanged.
        if (!bodies[i])
            continue;
        const QoMtx& m = bodies[i]->matrix;
        *axes[i] = PholmMtxUnturn(n, m);
        const PholmVec centre = PholmJoint_Centre(bodies[i]);
        *points[i] = PholmMtxUnturn(
            PholmPoint(point.x - centre.x, point.y - centre.y, point.z - centre.z), m);
    }
    // Impulses solved for an earlier point or axis do not fit the new rows.
    for (float& i : impulses)
        i = 0.0f;
    active = 1;
}

// The caller supplies room for five rows: three for the point and two for the axis. The turn about
// the axis gets no row, so it has no limit, friction or motor.
int HingeJoint::BuildRows(PholmSolverRow* rows) {
    PholmVec aA = axisA, aB = axisB, pA = pointA, pB = pointB;
    PholmVec rA = PholmPoint(0.0f, 0.0f, 0.0f), rB = rA;
    if (bodyA) {
        aA = PholmMtxTurn(axisA, bodyA->matrix);
        rA = PholmMtxTurn(pointA, bodyA->matrix);
        const PholmVec centre = PholmJoint_Centre(bodyA);
        // Adding the centre to the lever arm gives the world point again: the stored (2, 0, 0)
        // returns to (3, 0, 0).
        pA = PholmPoint(rA.x + centre.x, rA.y + centre.y, rA.z + centre.z);
    }
    if (bodyB) {
        aB = PholmMtxTurn(axisB, bodyB->matrix);
        rB = PholmMtxTurn(pointB, bodyB->matrix);
        const PholmVec centre = PholmJoint_Centre(bodyB);
        pB = PholmPoint(rB.x + centre.x, rB.y + centre.y, rB.z + centre.z);
    }
    const PholmVec c = PholmVecCross3(aA, aB);
    // Both gains are written at each build, so values set earlier do not reach the rows. A gap of
    // 0.05 gives an error of 0.04.
    linearGain = kHingejointBuildLinear;
    angularGain = kHingejointBuildAngular;
    const float e[3] = {linearGain * (pB.x - pA.x), linearGain * (pB.y - pA.y),
                        linearGain * (pB.z - pA.z)};
    PholmVec p, q;
    // p and q lie across aA, as c does, so these two directions cover the whole misalignment.
    PholmPlaneSpace(aA, &p, &q);
    p.w = q.w = 0.0f;
    PholmDynamics* dA = PholmEntity_GetDynamics(bodyA);
    PholmDynamics* dB = PholmEntity_GetDynamics(bodyB);
    PholmJoint_PointRows(rows, dA, dB, rA, rB, impulses, e, kPholmFloatMax);
    rows[3].SetBodies(dA, dB, impulses[3]);
    rows[3].SetAngular(p, p);
    rows[3].SetLimits(-kPholmFloatMax, kPholmFloatMax, -angularGain * PholmVecDot3(p, c));
    rows[4].SetBodies(dA, dB, impulses[4]);
    rows[4].SetAngular(q, q);
    rows[4].SetLimits(-kPholmFloatMax, kPholmFloatMax, -angularGain * PholmVecDot3(q, c));
    return 5;
}

// Expects the rows in the order BuildRows filled them, starting at the first point row, and
// returns the same count.
int HingeJoint::ReadRows(const PholmSolverRow* rows) {
    for (int k = 0; k < 5; ++k)
        impulses[k] = rows[k].impulse;
    return 5;
}
