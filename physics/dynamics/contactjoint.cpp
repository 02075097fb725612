/*
 * Turns one contact point into three solver rows and carries its impulses from one solve to the
 * next. Set or SetDrive stores the geometry and activates the joint, AddRows builds the rows with
 * the stored impulses as their start, and ReadResults takes the new impulses back. ReadResults
 * also records the approach term, from which a later AddRows makes the bounce.
 */
#include "physics/dynamics/contactjoint.h"

#include "physics/collision/pholmsettings.h"
#include "physics/dynamics/rigidbody.h"

#include <cmath>

namespace {

// Friction stops when the bodies are further apart than this.
constexpr float kContactJointFrictionGap = -0.001f;
// Overlap left uncorrected, and the largest correction of one step.
constexpr float kContactJointSlop = 0.001f;
constexpr float kContactJointMaxCorrection = 0.25f;

inline PholmVec contactjointVec(float x, float y, float z) { return {x, y, z, 1.0f}; }
inline PholmVec contactjointCross(const PholmVec& a, const PholmVec& b) {
    return contactjointVec(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// v / |v|; a zero vector stays zero.
inline PholmVec contactjointNormalise(const PholmVec& v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(len > 0.0f))
        return contactjointVec(0.0f, 0.0f, 0.0f);
    return contactjointVec(v.x / len, v.y / len, v.z / len);
}
inline PholmVec contactjointRow(const QoMtx& m, int r) {
    return contactjointVec(m.m[r][0], m.m[r][1], m.m[r][2]);
}

// The position error of the normal row for a depth.
float contactjointError(float depth) {
    if (depth <= 0.0f)
        return depth;  // the bodies may close the gap but not pass it
    float d = depth - kContactJointSlop;
    if (d < 0.0f)
        return 0.0f;
    if (d > kContactJointMaxCorrection)
        d = kContactJointMaxCorrection;
    // The correction grows with the square of the overlap: a depth of 0.101 gives about 0.01, and
    // depths beyond 0.251 stay at 0.0625.
    return d * d;
}

}  // namespace

// Being noexcept, a null block makes the new expression yield null without running the
// constructor, so its result needs a test.
void* ContactJoint::operator new(size_t) noexcept { return PholmContactJoint_Alloc(); }

void ContactJoint::operator delete(void* block, size_t) { PholmContactJoint_Free(block); }

// The huge approach term means that nothing is recorded yet: being positive it causes no bounce,
// and it lets the first ReadResults store a value of either sign.
ContactJoint::ContactJoint(Entity* a, Entity* b, float frictionCoefficient, int32_t thirdKey)
    : Joint(a, b),
      point{0.0f, 0.0f, 0.0f},
      depth(0.0f),
      normal{0.0f, 0.0f, 0.0f},
      friction(frictionCoefficient),
      thirdCoefficient(0.5f),
      approachTerm(kPholmFloatMax),
      restitution(0.0f),
      featureKeys{0, 0, thirdKey},
      impulses{0.0f, 0.0f, 0.0f} {}

// Impulses and approach term are left alone, so a refreshed contact still warm starts.
void ContactJoint::Set(const PholmVec& p, const PholmVec& n, float d) {
    point[0] = p.x;
    point[1] = p.y;
    point[2] = p.z;
    normal[0] = n.x;
    normal[1] = n.y;
    normal[2] = n.z;
    depth = d;
    active = 1;
}

// Keeps the pointer, and AddRows reads direction and limits through it, so the record must outlive
// its use by the joint. Only the normal is copied.
void ContactJoint::SetDrive(const PholmVec& p, const PholmContactDrive* record, float d) {
    drive = record;
    point[0] = p.x;
    point[1] = p.y;
    point[2] = p.z;
    normal[0] = record->normal[0];
    normal[1] = record->normal[1];
    normal[2] = record->normal[2];
    depth = d;
    active = 1;
}

void ContactJoint::AddRows(PholmSolver* solver) {
    const PholmVec n = contactjointVec(normal[0], normal[1], normal[2]);
    const PholmVec p = contactjointVec(point[0], point[1], point[2]);
    const PholmVec q = contactjointVec(p.x + depth * n.x, p.y + depth * n.y, p.z + depth * n.z);
    PholmDynamics* a = PholmEntity_GetDynamics(bodyA);
    PholmDynamics* b = PholmEntity_GetDynamics(bodyB);
    const PholmVec rA =
        a ? contactjointVec(p.x - a->position.x, p.y - a->position.y, p.z - a->position.z)
          : contactjointVec(0.0f, 0.0f, 0.0f);
    const PholmVec rB =
        b ? contactjointVec(q.x - b->position.x, q.y - b->position.y, q.z - b->position.z)
          : contactjointVec(0.0f, 0.0f, 0.0f);

    PholmVec t1, t2;
    if (drive) {
        const PholmVec dir =
            contactjointVec(drive->direction[0], drive->direction[1], drive->direction[2]);
        // t1 lies across the drive and t2 is the drive direction flattened into the contact plane:
        // normal (0,1,0) and direction (1,0,0) give t1 (0,0,1) and t2 (1,0,0).
        t1 = contactjointNormalise(contactjointCross(dir, n));
        t2 = contactjointNormalise(contactjointCross(n, t1));
    } else if (g_pholmSettings.contactAxesFromBody && bodyA) {
        const PholmVec y = contactjointRow(bodyA->matrix, 1);
        const float along = n.x * y.x + n.y * y.y + n.z * y.z;
        // An axis nearly parallel to the normal would make the cross product almost vanish, so row
        // 0 replaces it.
        const PholmVec axis = std::fabs(along) <= 0.9f ? y : contactjointRow(bodyA->matrix, 0);
        t2 = contactjointCross(n, axis);
        t1 = contactjointCross(t2, n);
    } else {
        PholmPlaneSpace(n, &t1, &t2);
    }

    // Zero here also rules out the bounce below.
    const float mu = depth < kContactJointFrictionGap ? 0.0f : friction;
    const float e = contactjointError(depth);

    PholmSolverRow* rows = TakeRowsToAdd(solver, 3);
    if (!rows)
        return;
    PholmSolverRow& r0 = rows[0];
    r0.SetBodies(a, b, impulses[0]);
    r0.SetLinear(n, rA, rB);
    r0.SetLimits(0.0f, kPholmFloatMax, e);
    const PholmVec* tangents[2] = {&t1, &t2};
    for (int i = 1; i <= 2; ++i) {
        PholmSolverRow& r = rows[i];
        r.SetBodies(a, b, impulses[i]);
        r.SetLinear(*tangents[i - 1], rA, rB);
        r.SetLimits(-mu, mu, 0.0f);
        r.SetFriction(mu, &r0);
    }
    // A bounce from the approach of the earlier solves.
    if (mu != 0.0f && approachTerm < 0.0f) {
        const float k = -approachTerm * restitution;
        if (k > r0.error)
            r0.error = k;
    }
    // Overrides the rows set up above. The normal row can give no impulse now, so the other two
    // drop their link to it and take fixed bounds.
    if (drive) {
        r0.SetLimits(0.0f, 0.0f, 0.0f);
        rows[1].SetFriction(drive->sideLimit, nullptr);
        rows[1].SetLimits(-drive->sideLimit, drive->sideLimit, 0.0f);
        rows[2].SetFriction(drive->driveLimit, nullptr);
        rows[2].SetLimits(-drive->driveLimit, drive->driveLimit, drive->driveTarget);
    }
}

void ContactJoint::ReadResults(PholmSolver* solver) {
    const PholmSolverRow* rows = TakeRowsToRead(solver);
    if (!rows)
        return;
    impulses[0] = drive ? 0.0f : rows[0].impulse;
    impulses[1] = rows[1].impulse;
    impulses[2] = rows[2].impulse;
    const float v = rows[0].velocityTerm;
    // A negative term is held until the bodies separate. With a bounce threshold of 1, a first
    // value of -3 is stored, a following -0.5 leaves it, and a 2 replaces it and is then cleared
    // to 0; from 0, further negative values are not taken.
    if (v > 0.0f || approachTerm > 0.0f)
        approachTerm = v;
    if (approachTerm > -g_pholmSettings.bounceThreshold)
        approachTerm = 0.0f;
}
