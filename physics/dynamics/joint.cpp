/*
 * Supplies what the joint kinds share: pool memory, the taking of solver rows, angle and frame
 * geometry, and three rows that pin a point. A solve passes through twice: TakeRowsToAdd asks the
 * solver for rows and notes how many came, and TakeRowsToRead later asks for that same number.
 * Directions are unit vectors in world space, and a matrix keeps its axes in its rows. Sines and
 * cosines are clamped before they are inverted, since rounding can carry them just past 1, where
 * acos and asin give NaN.
 */
#include "physics/dynamics/joint.h"

#include "physics/dynamics/entity.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

#include "davade/qomath/qomtx.h"

#include <cmath>

namespace {

inline float jointDot(const PholmVec& a, const PholmVec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline PholmVec jointCross(const PholmVec& a, const PholmVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 1.0f};
}
inline float jointClamp1(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

void* Joint::operator new(size_t size) noexcept { return PholmPool_Alloc(PholmPoolClassOf(size)); }

// The size must give the same pool class as at allocation; the virtual destructor makes a delete
// through Joint pass the derived object's size.
void Joint::operator delete(void* block, size_t size) {
    PholmPool_Free(block, PholmPoolClassOf(size));
}

void Joint::GetBodyMatrices(QoMtx* a, QoMtx* b) const {
    if (bodyA)
        *a = bodyA->matrix;
    else
        QoMtxSetIdentity(a);
    if (bodyB)
        *b = bodyB->matrix;
    else
        QoMtxSetIdentity(b);
}

// n must fit the 8-bit rowsTaken. A full store is recorded as 0, so that the later read asks for
// no rows and stays in step with the other joints.
PholmSolverRow* Joint::TakeRowsToAdd(PholmSolver* solver, int n) {
    PholmSolverRow* rows = solver->TakeRows(n);
    rowsTaken = rows ? uint8_t(n) : 0;
    return rows;
}

PholmSolverRow* Joint::TakeRowsToRead(PholmSolver* solver) {
    // The count is cleared at once, so a second read without a new AddRows gets null instead of
    // another joint's rows.
    const int n = rowsTaken;
    rowsTaken = 0;
    return n ? solver->TakeRows(n) : nullptr;
}

// The branch keeps the square root away from 0: a unit n has either z² above 0.5 or x² + y² of at
// least about 0.5. For n = (0, 0, 1) k is 1, p is (0, -1, 0) and q is (1, 0, 0).
void PholmPlaneSpace(const PholmVec& n, PholmVec* p, PholmVec* q) {
    if (std::fabs(n.z) > 0.70710677f) {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        *p = {0.0f, -n.z * k, n.y * k, 1.0f};
    } else {
        const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
        *p = {-n.y * k, n.x * k, 0.0f, 1.0f};
    }
    *q = jointCross(n, *p);
}

float PholmSignedAngle(const PholmVec& axis, const PholmVec& a, const PholmVec& b) {
    const float angle = std::acos(jointClamp1(jointDot(a, b)));
    return jointDot(axis, jointCross(a, b)) < 0.0f ? -angle : angle;
}

void PholmRotationFromTo(QoMtx* out, const PholmVec& f, const PholmVec& t) {
    const float fv[3] = {f.x, f.y, f.z};
    const float tv[3] = {t.x, t.y, t.z};
    const float c = jointDot(f, t);
    // The plain form below divides by 1 + c, which vanishes for opposite vectors. Here two
    // reflections are multiplied instead, f onto the axis a and then a onto t. With f = (1, 0, 0)
    // and t = (-1, 0, 0), a is z and the result is a half turn about y.
    if (std::fabs(c) > 0.9999999f) {
        // Reflection form: through the coordinate axis furthest from f (the
        // smallest component; z before y before x on ties).
        const float ax = std::fabs(f.x), ay = std::fabs(f.y), az = std::fabs(f.z);
        float a[3] = {0.0f, 0.0f, 0.0f};
        if (az <= ay && az <= ax)
            a[2] = 1.0f;
        else if (ay <= ax)
            a[1] = 1.0f;
        else
            a[0] = 1.0f;
        float u[3], w[3];
        for (int i = 0; i < 3; ++i) {
            u[i] = a[i] - fv[i];
            w[i] = a[i] - tv[i];
        }
        // The smallest component of a unit vector is at most about 0.577 in size, so neither uu
        // nor ww comes near 0.
        const float uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
        const float ww = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
        const float uw = u[0] * w[0] + u[1] * w[1] + u[2] * w[2];
        const float c1 = 2.0f / uu, c2 = 2.0f / ww, c3 = 4.0f * uw / (uu * ww);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                out->m[i][j] =
                    (i == j ? 1.0f : 0.0f) - c1 * u[i] * u[j] - c2 * w[i] * w[j] + c3 * w[i] * u[j];
        return;
    }
    const PholmVec v = jointCross(f, t);
    const float h = 1.0f / (1.0f + c);
    out->m[0][0] = c + h * v.x * v.x;
    out->m[0][1] = h * v.x * v.y - v.z;
    out->m[0][2] = h * v.x * v.z + v.y;
    out->m[1][0] = h * v.x * v.y + v.z;
    out->m[1][1] = c + h * v.y * v.y;
    out->m[1][2] = h * v.y * v.z - v.x;
    out->m[2][0] = h * v.x * v.z - v.y;
    out->m[2][1] = h * v.y * v.z + v.x;
    out->m[2][2] = c + h * v.z * v.z;
}

float PholmTwistAngle(const PholmVec& t, const PholmVec& u, const PholmVec& v, const PholmVec& w) {
    QoMtx r;
    QoMtxSetIdentity(&r);
    PholmRotationFromTo(&r, t, u);
    const PholmVec turned = {w.x * r.m[0][0] + w.y * r.m[1][0] + w.z * r.m[2][0],
                             w.x * r.m[0][1] + w.y * r.m[1][1] + w.z * r.m[2][1],
                             w.x * r.m[0][2] + w.y * r.m[1][2] + w.z * r.m[2][2], 1.0f};
    // asin covers only a quarter turn each way, so a twist of 120 degrees reads as 60.
    return std::asin(jointClamp1(jointDot(t, jointCross(v, turned))));
}

float PholmAngleOvershoot(const PholmVec& axis, const PholmVec& a, const PholmVec& b, float lower,
                          float upper) {
    const float angle = std::asin(jointClamp1(jointDot(axis, jointCross(a, b))));
    // Both differences are limit minus angle. With limits -0.5 and 0.5, an angle of 0.7 gives
    // below = -1.2, goes on, and returns above = -0.2.
    const float below = -(angle - lower);
    if (below > 0.0f)
        return below;
    const float above = -(angle - upper);
    if (above < 0.0f)
        return above;
    return 0.0f;
}

float PholmDeadZone(float v, float zone) {
    if (v > 0.0f)
        return v - zone > 0.0f ? v - zone : 0.0f;
    return v + zone < 0.0f ? v + zone : 0.0f;
}

PholmVec PholmJoint_Centre(const Entity* body) {
    if (!body)
        return {0.0f, 0.0f, 0.0f, 1.0f};
    if (const PholmDynamics* d = PholmEntity_GetDynamics(const_cast<Entity*>(body)))
        return {d->position.x, d->position.y, d->position.z, 1.0f};
    return {body->matrix.m[3][0], body->matrix.m[3][1], body->matrix.m[3][2], 1.0f};
}

PholmVec PholmJoint_LeverArm(const Entity* body, const PholmVec& point) {
    const PholmDynamics* d = PholmEntity_GetDynamics(const_cast<Entity*>(body));
    if (!d)
        return {0.0f, 0.0f, 0.0f, 1.0f};
    return {point.x - d->position.x, point.y - d->position.y, point.z - d->position.z, 1.0f};
}

void PholmJoint_WorldFrame(const Entity* body, const QoMtx& local, QoMtx* out) {
    if (!body) {
        *out = local;
        return;
    }
    PholmMtxMul(out, &local, &body->matrix);
}

void PholmJoint_LocalFrame(const Entity* body, const QoMtx& world, QoMtx* out) {
    if (!body) {
        *out = world;
        return;
    }
    PholmMtxRelative(out, body->matrix, world);
}

void PholmJoint_OrthonormalFrame(QoMtx* m) {
    PholmMtxOrthonormalise(m);
    m->m[0][3] = m->m[1][3] = m->m[2][3] = 0.0f;
    m->m[3][3] = 1.0f;
}

// rows, impulses and errors must each hold three elements, one per world axis.
void PholmJoint_PointRows(PholmSolverRow* rows, PholmDynamics* a, PholmDynamics* b,
                          const PholmVec& rA, const PholmVec& rB, const float* impulses,
                          const float* errors, float bound) {
    for (int k = 0; k < 3; ++k) {
        PholmSolverRow& r = rows[k];
        r.SetBodies(a, b, impulses[k]);
        if (k == 0)
            r.SetLinearX(rA, rB);
        else if (k == 1)
            r.SetLinearY(rA, rB);
        else
            r.SetLinearZ(rA, rB);
        r.SetLimits(-bound, bound, errors[k]);
    }
}
