/*
 * Turns two kinds of joint between a pair of bodies into solver rows and copies the solved
 * impulses back. The frames are stored relative to their bodies, so AddRows rebuilds the world
 * poses, measures the error between the two sides and writes one row per axis it holds. The
 * impulses kept by ReadResults are handed to the rows of the next AddRows. The two must run as a
 * pair with the limits or violation flags unchanged between them, because reading works out the
 * row layout from that state.
 */
#include "physics/dynamics/gluejoint.h"

#include "physics/collision/pholmsettings.h"
#include "physics/dynamics/rigidbody.h"

#include "davade/qomath/qoquat.h"

#include <cmath>

namespace {

// Rag-doll joint: the point's dead zone and gain, the limits' dead zone
// (0.3 degrees) and gain.
constexpr float kGluejointPointZone = 0.001f;
constexpr float kGluejointPointGain = 0.1f;
constexpr float kGluejointLimitZone = 0.005235988f;
constexpr float kGluejointLimitGain = 0.1f;
constexpr float kGluejointConeDegrees = 0.017453216f;
constexpr float kGluejointTwistDegrees = 3.14159265f / 180.0f;
// The smallest cone sine: sin(0.5 degrees).
constexpr float kGluejointMinConeSine = 0.008726535f;

inline QoQuat gluejointQuatOf(const QoMtx& m) {
    QoQuat q;
    QoMtxToQuat(&m, &q);
    return q;
}
inline PholmVec gluejointFromQuat(const QoQuat& q) { return {q.x, q.y, q.z, q.w}; }
inline QoQuat gluejointToQuat(const PholmVec& v) { return {v.x, v.y, v.z, v.w}; }

}  // namespace

// ---- GlueJoint -------------------------------------------------------------------

GlueJoint::GlueJoint(Entity* a, Entity* b) : Joint(a, b) {}

void GlueJoint::SetFrames(const QoMtx& a, const QoMtx& b) {
    orientationA = gluejointFromQuat(gluejointQuatOf(a));
    positionA = PholmPoint(a.m[3][0], a.m[3][1], a.m[3][2]);
    orientationB = gluejointFromQuat(gluejointQuatOf(b));
    positionB = PholmPoint(b.m[3][0], b.m[3][1], b.m[3][2]);
    active = 1;
}

// Unlike SetFrames this converts nothing: the orientations must already be quaternions. AddRows
// multiplies them as they are and normalises the final difference.
void GlueJoint::SetFrameParts(const PholmVec& orientA, const PholmVec& posA,
                              const PholmVec& orientB, const PholmVec& posB) {
    orientationA = orientA;
    positionA = posA;
    orientationB = orientB;
    positionB = posB;
    active = 1;
}

// Passing the same world matrix for both sides glues the bodies as they stand: the two local
// frames then meet in the world, so there is no error to correct until a body moves.
void GlueJoint::SetFramesFromWorld(const QoMtx& a, const QoMtx& b) {
    QoMtx la, lb;
    PholmJoint_LocalFrame(bodyA, a, &la);
    PholmJoint_LocalFrame(bodyB, b, &lb);
    SetFrames(la, lb);
}

void GlueJoint::GetBodyOrientations(PholmVec* a, PholmVec* b) const {
    QoMtx ma, mb;
    GetBodyMatrices(&ma, &mb);
    *a = gluejointFromQuat(gluejointQuatOf(ma));
    *b = gluejointFromQuat(gluejointQuatOf(mb));
}

// The angular group comes first, then the linear one, and a group is left out when its limit is 0,
// so 0, 3 or 6 rows are taken. The limits bound the impulse of a single row, from minus the limit
// to plus the limit, not that of the group.
void GlueJoint::AddRows(PholmSolver* solver) {
    linearGain = g_pholmSettings.glueLinearGain;
    const bool angular = angularLimit != 0.0f;
    const bool linear = linearLimit != 0.0f;
    const int n = (angular ? 3 : 0) + (linear ? 3 : 0);
    if (n == 0) {
        // No rows are taken this time, so a count from an earlier solve must not stay behind.
        rowsTaken = 0;
        return;
    }
    PholmSolverRow* rows = TakeRowsToAdd(solver, n);
    if (!rows)
        return;
    PholmDynamics* dA = PholmEntity_GetDynamics(bodyA);
    PholmDynamics* dB = PholmEntity_GetDynamics(bodyB);
    QoMtx ma, mb;
    GetBodyMatrices(&ma, &mb);
    if (angular) {
        // The glue frames' orientations in the world: the local frame turned
        // by its body.
        const QoQuat bodyQA = gluejointQuatOf(ma), bodyQB = gluejointQuatOf(mb);
        const QoQuat localA = gluejointToQuat(orientationA), localB = gluejointToQuat(orientationB);
        QoQuat qa, qb;
        QoQuatMul(&qa, &localA, &bodyQA);
        QoQuatMul(&qb, &localB, &bodyQB);
        // A quaternion and its negative are the same rotation. Flipping one side when the dot
        // product is negative makes the difference take the short way: frames 10 degrees apart
        // could otherwise read as 350.
        if (QoQuatDot(&qa, &qb) < 0.0f)
            QoQuatNeg(&qa, &qa);
        // The turn from A's frame to B's in world axes.
        const QoQuat undo = {-qa.x, -qa.y, -qa.z, qa.w};
        QoQuat qe;
        QoQuatMul(&qe, &undo, &qb);
        QoQuatNormalise(&qe, &qe);
        // Rounding can leave w just outside -1 to 1, where acos returns NaN.
        const float w = qe.w < -1.0f ? -1.0f : (qe.w > 1.0f ? 1.0f : qe.w);
        // The vector part of qe is the turn axis times the sine of half the angle, so dividing by
        // that sine and multiplying by the angle gives axis times angle. A turn of 10 degrees
        // about x has w 0.9962, x 0.0872 and angle 0.1745, so e[0] is -0.1745 times the gain. With
        // no turn the sine is 0 and k stays 0, which gives zero errors.
        const float angle = 2.0f * std::acos(w);
        const float s2 = 1.0f - w * w;
        const float s = s2 > 0.0f ? std::sqrt(s2) : 0.0f;
        const float k = s != 0.0f ? 1.0f / s : 0.0f;
        const float scale = k * angle * -g_pholmSettings.glueAngularGain;
        const float e[3] = {qe.x * scale, qe.y * scale, qe.z * scale};
        for (int i = 0; i < 3; ++i) {
            PholmSolverRow& r = rows[i];
            r.SetBodies(dA, dB, angularImpulses[i]);
            if (i == 0)
                r.SetAngularX();
            else if (i == 1)
                r.SetAngularY();
            else
                r.SetAngularZ();
            r.SetLimits(-angularLimit, angularLimit, e[i]);
        }
        rows += 3;
    }
    if (linear) {
        const PholmVec pA = PholmMtxPlace(positionA, ma);
        const PholmVec pB = PholmMtxPlace(positionB, mb);
        // The lever arms run from a body's centre to its glued point. A side without dynamics uses
        // the translation of its matrix as the centre.
        const PholmVec cA = dA ? dA->position : PholmPoint(ma.m[3][0], ma.m[3][1], ma.m[3][2]);
        const PholmVec cB = dB ? dB->position : PholmPoint(mb.m[3][0], mb.m[3][1], mb.m[3][2]);
        const PholmVec rA = PholmPoint(pA.x - cA.x, pA.y - cA.y, pA.z - cA.z);
        const PholmVec rB = PholmPoint(pB.x - cB.x, pB.y - cB.y, pB.z - cB.z);
        const float e[3] = {(pB.x - pA.x) * linearGain, (pB.y - pA.y) * linearGain,
                            (pB.z - pA.z) * linearGain};
        PholmJoint_PointRows(rows, dA, dB, rA, rB, linearImpulses, e, linearLimit);
    }
}

// Tests the same limits in the same order as AddRows: with angularLimit 0 the linear impulses
// start at the first row. Switching a limit to or from 0 between the two calls would put impulses
// into the wrong group.
void GlueJoint::ReadResults(PholmSolver* solver) {
    const PholmSolverRow* rows = TakeRowsToRead(solver);
    if (!rows)
        return;
    if (angularLimit != 0.0f) {
        for (int i = 0; i < 3; ++i)
            angularImpulses[i] = rows[i].impulse;
        rows += 3;
    }
    if (linearLimit != 0.0f)
        for (int i = 0; i < 3; ++i)
            linearImpulses[i] = rows[i].impulse;
}

// ---- RagDollJoint ----------------------------------------------------------------

RagDollJoint::RagDollJoint(Entity* a, Entity* b, const QoMtx& fa, const QoMtx& fb)
    : Joint(a, b), frameA(fa), frameB(fb) {
    active = 1;
}

// The indexes cross over: the second half-angle sets the x sine, the first the z sine. Half-angles
// of 30 and 60 degrees give coneSine2 0.5 and coneSine1 0.866. A sine stops growing at 90 degrees,
// so 120 gives the same cone as 60. The limits act once coneMode and twistMode are
// kPholmRagDollLimitOn, which is not set here.
void RagDollJoint::SetLimits(const float coneDegrees[2], const float twistDegrees[2]) {
    const float s1 = std::sin(coneDegrees[1] * kGluejointConeDegrees);
    const float s2 = std::sin(coneDegrees[0] * kGluejointConeDegrees);
    coneSine1 = s1 > kGluejointMinConeSine ? s1 : kGluejointMinConeSine;
    coneSine2 = s2 > kGluejointMinConeSine ? s2 : kGluejointMinConeSine;
    twistMin = twistDegrees[0];
    twistMax = twistDegrees[1];
}

void RagDollJoint::SetFramesFromWorld(const QoMtx& a, const QoMtx& b) {
    frameA = a;
    frameB = b;
    PholmJoint_LocalFrame(bodyA, a, &frameA);
    PholmJoint_LocalFrame(bodyB, b, &frameB);
}

void RagDollJoint::GetWorldFrames(QoMtx* a, QoMtx* b) const {
    PholmJoint_WorldFrame(bodyA, frameA, a);
    PholmJoint_WorldFrame(bodyB, frameB, b);
}

// Works in the frame's own axes, where row 1 is the middle of the cone and the rim is an ellipse
// in x and z. The violation is the sine of an angle, not an angle. For a round 30 degree cone and
// a direction leaning 45 degrees towards x, p is (0.707, 0.707, 0), the rim point q is (0.5,
// 0.866, 0) and the result is 0.259, the sine of the 15 degrees beyond. Inside the cone the axis
// is not written.
float RagDollJoint::ConeViolation(const QoMtx& fa, const PholmVec& d, PholmVec* axis) const {
    // The sines are 0 until SetLimits is called, so the floor is applied again before they are
    // divided by.
    const float s1 = coneSine1 > kGluejointMinConeSine ? coneSine1 : kGluejointMinConeSine;
    const float s2 = coneSine2 > kGluejointMinConeSine ? coneSine2 : kGluejointMinConeSine;
    const PholmVec p =
        PholmPoint(PholmVecDot3(d, PholmMtxRow(fa, 0)), PholmVecDot3(d, PholmMtxRow(fa, 1)),
                   PholmVecDot3(d, PholmMtxRow(fa, 2)));
    const float k = s2 / s1;
    PholmVec q = PholmPoint(p.x * k, 0.0f, p.z);
    // With x scaled by k the ellipse is a circle of radius s2, so one comparison settles inside or
    // outside. Past it, across2 is at least s2 squared and therefore above 0, which the division
    // by its root relies on.
    const float across2 = q.x * q.x + q.z * q.z;
    if (s2 * s2 > across2)
        return -kPholmFloatMax;
    // The ellipse's point in d's direction (scaled radially).
    const float toEdge = s2 / std::sqrt(across2);
    // Dividing by k undoes the scaling of x and puts q on the ellipse itself; y then completes it
    // to a unit vector.
    q.x = q.x * toEdge / k;
    q.z = q.z * toEdge;
    const float up2 = 1.0f - (q.x * q.x + q.z * q.z);
    q.y = up2 > 0.0f ? std::sqrt(up2) : 0.0f;
    // g is the ellipse's normal at q, up to a factor. The axis square to both g and q is the one
    // about which a turn carries the direction straight across the rim.
    const PholmVec g = PholmPoint(q.x / (s1 * s1), 0.0f, q.z / (s2 * s2));
    PholmVec n = PholmVecCross3(g, q);
    const float length = std::sqrt(PholmVecDot3(n, n));
    if (length > 0.0f)
        n = PholmPoint(n.x / length, n.y / length, n.z / length);
    const float violation = PholmVecDot3(n, PholmVecCross3(p, q));
    *axis = PholmPoint(n.x * fa.m[0][0] + n.y * fa.m[1][0] + n.z * fa.m[2][0],
                       n.x * fa.m[0][1] + n.y * fa.m[1][1] + n.z * fa.m[2][1],
                       n.x * fa.m[0][2] + n.y * fa.m[1][2] + n.z * fa.m[2][2]);
    return violation;
}

void RagDollJoint::AddRows(PholmSolver* solver) {
    rowCount = 3;
    QoMtx fa, fb;
    GetWorldFrames(&fa, &fb);
    const PholmVec pA = PholmPoint(fa.m[3][0], fa.m[3][1], fa.m[3][2]);
    const PholmVec pB = PholmPoint(fb.m[3][0], fb.m[3][1], fb.m[3][2]);
    const float e[3] = {PholmDeadZone(pB.x - pA.x, kGluejointPointZone) * kGluejointPointGain,
                        PholmDeadZone(pB.y - pA.y, kGluejointPointZone) * kGluejointPointGain,
                        PholmDeadZone(pB.z - pA.z, kGluejointPointZone) * kGluejointPointGain};
    const PholmVec a0 = PholmMtxRow(fa, 0), a1 = PholmMtxRow(fa, 1);
    const PholmVec b0 = PholmMtxRow(fb, 0), b1 = PholmMtxRow(fb, 1);

    // Which limits are violated decides the rows taken, in one piece.
    twistLimited = 0;
    coneLimited = 0;
    float twistError = 0.0f, twistLower = 0.0f, twistUpper = 0.0f;
    if (twistMode == kPholmRagDollLimitOn) {
        const float angle = PholmTwistAngle(a1, b1, a0, b0);
        const float upper = twistMax * kGluejointTwistDegrees;
        const float lower = twistMin * kGluejointTwistDegrees;
        // Beyond a bound the impulse range is one-sided, because the bound not assigned stays 0:
        // the row can turn the limb back but not hold it there. With twistMax 45 and a twist of 55
        // degrees the excess is 0.1745 before the dead zone.
        if (angle > upper) {
            twistLimited = 1;
            twistError = -kGluejointLimitGain * PholmDeadZone(angle - upper, kGluejointLimitZone);
            twistLower = -kPholmFloatMax;
        } else if (angle < lower) {
            twistLimited = 1;
            twistError = -kGluejointLimitGain * PholmDeadZone(angle - lower, kGluejointLimitZone);
            twistUpper = kPholmFloatMax;
        }
    }
    PholmVec coneAxis = PholmPoint(0.0f, 0.0f, 0.0f);
    float coneError = 0.0f;
    if (coneMode == kPholmRagDollLimitOn) {
        const float v = ConeViolation(fa, b1, &coneAxis);
        if (v > 0.0f) {
            coneLimited = 1;
            // The sine v and the zone in radians are close enough to compare at small angles. A v
            // of 0.2588 leaves 0.2536 and an error of -0.0254. A v inside the zone still takes a
            // row, with no error to correct.
            const float beyond = v - kGluejointLimitZone;
            coneError = -kGluejointLimitGain * (beyond > 0.0f ? beyond : 0.0f);
        }
    }
    PholmSolverRow* rows = TakeRowsToAdd(solver, 3 + twistLimited + coneLimited);
    if (!rows)
        return;
    PholmDynamics* dA = PholmEntity_GetDynamics(bodyA);
    PholmDynamics* dB = PholmEntity_GetDynamics(bodyB);
    PholmJoint_PointRows(rows, dA, dB, PholmJoint_LeverArm(bodyA, pA),
                         PholmJoint_LeverArm(bodyB, pB), impulses, e, kPholmFloatMax);
    // The optional rows are packed, but their impulses have fixed slots: with the cone violated
    // and the twist not, the cone's row is the fourth and still uses impulses[4].
    PholmSolverRow* next = rows + 3;
    if (twistLimited) {
        next->SetBodies(dA, dB, impulses[3]);
        next->SetAngular(a1, b1);
        next->SetLimits(twistLower, twistUpper, twistError);
        ++next;
        ++rowCount;
    }
    if (coneLimited) {
        next->SetBodies(dA, dB, impulses[4]);
        next->SetAngular(coneAxis, coneAxis);
        next->SetLimits(-kPholmFloatMax, 0.0f, coneError);
        ++rowCount;
    }
}

// Finds the rows by the flags AddRows left. The impulse of a limit that was not violated keeps its
// old value, which its row is given when the limit is next violated.
void RagDollJoint::ReadResults(PholmSolver* solver) {
    rowCount = 3;
    const PholmSolverRow* rows = TakeRowsToRead(solver);
    if (!rows)
        return;
    for (int k = 0; k < 3; ++k)
        impulses[k] = rows[k].impulse;
    rows += 3;
    if (twistLimited) {
        impulses[3] = rows->impulse;
        ++rows;
        ++rowCount;
    }
    if (coneLimited) {
        impulses[4] = rows->impulse;
        ++rowCount;
    }
}
