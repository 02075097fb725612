/*
 * Steps rigid bodies through time and keeps a body's pose in agreement between the entity matrix,
 * the dynamics record (world centre of mass and quaternion) and the shape. A step is a pair of
 * calls: BeginStep turns gravity and the accumulated force and torque into velocity and publishes
 * the world inverse inertia, and EndStep adds whatever was accumulated since, moves the pose,
 * writes it back to the matrix and decides sleep. Outside a step the pose flows the other way,
 * from the matrix into the record, through SyncDynamics. Vectors are rows multiplied from the
 * left, with the translation in matrix row 3. A mass of 0 means immovable and is stored with an
 * inverse of 0.
 */
#include "physics/dynamics/rigidbody.h"

#include "physics/collision/geom.h"
#include "physics/collision/pholmsettings.h"
#include "physics/dynamics/pholmmaterial.h"
#include "physics/pholmpool.h"

#include "davade/pc/qoreport.h"
#include "davade/qomath/qoquat.h"

#include <cmath>

namespace {

// ---- Small vector helpers (x, y, z; results carry w = 1) ----------------------

inline PholmVec rigidbodyZero() { return PholmPoint(0.0f, 0.0f, 0.0f); }
// Mapping 0 to 0 lets a zero mass or inertia mean "cannot be moved" in every product with its
// inverse, with no infinity appearing.
inline float rigidbodyRecip(float v) { return v != 0.0f ? 1.0f / v : 0.0f; }

// The row vector v times W.
inline PholmVec rigidbodyMulRow(const PholmVec& v, const PholmMatrix33& w) {
    return PholmPoint(v.x * w.row[0].x + v.y * w.row[1].x + v.z * w.row[2].x,
                      v.x * w.row[0].y + v.y * w.row[1].y + v.z * w.row[2].y,
                      v.x * w.row[0].z + v.y * w.row[1].z + v.z * w.row[2].z);
}

// The inverse of the symmetric matrix (xx, yy, zz, xy, xz, yz). Without
// products each diagonal value is inverted on its own (0 stays 0); a
// singular matrix gives zero.
void rigidbodyInvertSymmetric(const float in[6], float out[6]) {
    // The diagonal case is not just a shortcut: (2, 0, 4) has determinant 0, so the general path
    // would wipe all three axes, while this gives (0.5, 0, 0.25).
    if (in[3] == 0.0f && in[4] == 0.0f && in[5] == 0.0f) {
        out[0] = rigidbodyRecip(in[0]);
        out[1] = rigidbodyRecip(in[1]);
        out[2] = rigidbodyRecip(in[2]);
        out[3] = out[4] = out[5] = 0.0f;
        return;
    }
    const float a = in[0], b = in[1], c = in[2], d = in[3], e = in[4], f = in[5];
    // Cofactors of [[a d e] [d b f] [e f c]].
    const float cxx = b * c - f * f;
    const float cyy = a * c - e * e;
    const float czz = a * b - d * d;
    const float cxy = e * f - d * c;
    const float cxz = d * f - b * e;
    const float cyz = d * e - a * f;
    // Expansion along the first row; the cofactors already carry their signs. For a = b = 2, c =
    // 1, d = 1, e = f = 0: cxx = 2, cxy = -1, det = 2 * 2 - 1 = 3, so the inverse has xx = 2/3 and
    // xy = -1/3.
    const float det = a * cxx + d * cxy + e * cxz;
    if (det == 0.0f || !std::isfinite(det)) {
        for (int i = 0; i < 6; ++i)
            out[i] = 0.0f;
        return;
    }
    const float s = 1.0f / det;
    out[0] = cxx * s;
    out[1] = cyy * s;
    out[2] = czz * s;
    out[3] = cxy * s;
    out[4] = cxz * s;
    out[5] = cyz * s;
}

inline void rigidbodyClearAccumulators(PholmDynamics* d) {
    d->force = rigidbodyZero();
    d->torque = rigidbodyZero();
}

}  // namespace

// ---- PholmMatrix33 and PholmDynamics -----------------------------------------

void* PholmMatrix33::operator new(size_t size) noexcept {
    // Being noexcept, a null from the pool makes the new expression yield null without running the
    // constructor; Clone and MakeKinematic test for that.
    return PholmPool_Alloc(PholmPoolClassOf(size));
}

void PholmMatrix33::operator delete(void* block, size_t size) {
    // The block goes back to the class worked out from its size, so the size must be the one it
    // was allocated with.
    PholmPool_Free(block, PholmPoolClassOf(size));
}

void* PholmDynamics::operator new(size_t size) noexcept {
    return PholmPool_Alloc(PholmPoolClassOf(size));
}

void PholmDynamics::operator delete(void* block, size_t size) {
    PholmPool_Free(block, PholmPoolClassOf(size));
}

// The pointer may name the block inside the record or a separate pool matrix; only the separate
// one is owned through it. Null is harmless to delete.
PholmDynamics::~PholmDynamics() {
    if (worldInverseInertia != &worldInverseInertiaBlock)
        delete worldInverseInertia;
}

// Sets the pointer to the world inverse inertia to null without freeing it, so the record must not
// hold a separate matrix when this is called. The unit inverse inertia has no effect while the
// mass is 0, because ComputeWorldInverseInertia then returns zero.
void PholmDynamics::Init() {
    position = rigidbodyZero();
    orientation = {0.0f, 0.0f, 0.0f, 1.0f};
    linearVelocity = rigidbodyZero();
    angularVelocity = rigidbodyZero();
    localCentre = rigidbodyZero();
    force = rigidbodyZero();
    torque = rigidbodyZero();
    reserved = rigidbodyZero();
    mass = 0.0f;
    inverseMass = 0.0f;
    inverseInertia[0] = inverseInertia[1] = inverseInertia[2] = 1.0f;
    inverseInertia[3] = inverseInertia[4] = inverseInertia[5] = 0.0f;
    flags = kPholmDynamicsInitialFlags;
    solverWave = 0;
    worldInverseInertia = nullptr;
}

void PholmDynamics::SetMass(float m) {
    mass = m;
    inverseMass = rigidbodyRecip(m);
}

// Inertia grows with mass, so its inverse shrinks by old / new: going from 2 to 4 halves it. A new
// mass of 0 clears the inverse inertia, and later calls return at the first test, so this method
// cannot bring the mass back.
void PholmDynamics::SetMassScaleInertia(float m) {
    if (mass == 0.0f)
        return;
    const float factor = m != 0.0f ? mass / m : 0.0f;
    for (float& v : inverseInertia)
        v *= factor;
    SetMass(m);
}

// Takes the inertia itself and stores the reciprocals; an axis given as 0 can then not be turned.
void PholmDynamics::SetInverseInertia(float ixx, float iyy, float izz) {
    inverseInertia[0] = rigidbodyRecip(ixx);
    inverseInertia[1] = rigidbodyRecip(iyy);
    inverseInertia[2] = rigidbodyRecip(izz);
    inverseInertia[3] = inverseInertia[4] = inverseInertia[5] = 0.0f;
}

// The factor applies to the inertia, so 2 halves the stored inverse and 0 clears it.
void PholmDynamics::ScaleInverseInertia(float factor) {
    const float s = rigidbodyRecip(factor);
    for (float& v : inverseInertia)
        v *= s;
}

// Like ScaleInverseInertia but per axis, and the off-diagonal terms are dropped even for a scale
// of (1, 1, 1).
void PholmDynamics::ScaleInverseInertiaAxes(const PholmVec& s) {
    inverseInertia[0] *= rigidbodyRecip(s.x);
    inverseInertia[1] *= rigidbodyRecip(s.y);
    inverseInertia[2] *= rigidbodyRecip(s.z);
    inverseInertia[3] = inverseInertia[4] = inverseInertia[5] = 0.0f;
}

// The six values are stored in the order xx, yy, zz, xy, xz, yz. Only the upper triangle is read,
// so the matrix has to be symmetric.
void PholmDynamics::SetInverseInertiaMatrix(const QoMtx& m) {
    inverseInertia[0] = m.m[0][0];
    inverseInertia[1] = m.m[1][1];
    inverseInertia[2] = m.m[2][2];
    inverseInertia[3] = m.m[0][1];
    inverseInertia[4] = m.m[0][2];
    inverseInertia[5] = m.m[1][2];
}

void PholmDynamics::GetInverseInertiaMatrix(QoMtx* out) const {
    *out = {};
    out->m[0][0] = inverseInertia[0];
    out->m[1][1] = inverseInertia[1];
    out->m[2][2] = inverseInertia[2];
    out->m[0][1] = out->m[1][0] = inverseInertia[3];
    out->m[0][2] = out->m[2][0] = inverseInertia[4];
    out->m[1][2] = out->m[2][1] = inverseInertia[5];
}

// Only the local offset changes here; the world position of the centre is derived from it in
// SetDynamics and SyncDynamics.
void PholmDynamics::SetLocalCentre(const PholmVec& centre) {
    localCentre = PholmPoint(centre.x, centre.y, centre.z);
}

void PholmDynamics::ApplyMassProps(const PholmMassProps& props) {
    SetMass(props.mass);
    const QoMtx& i = props.inertia;
    const float inertia[6] = {i.m[0][0], i.m[1][1], i.m[2][2], i.m[0][1], i.m[0][2], i.m[1][2]};
    rigidbodyInvertSymmetric(inertia, inverseInertia);
    SetLocalCentre(props.centre);
}

// Copies the mass, centre and inertia but not the pose, velocities or accumulators;
// RigidBody::Clone fills in the pose afterwards through SetMatrix. Returns null when the pool has
// no block.
PholmDynamics* PholmDynamics::Clone() const {
    auto* copy = new PholmDynamics;
    if (!copy)
        return nullptr;
    copy->reserved = reserved;
    copy->SetMass(mass);
    copy->localCentre = localCentre;
    for (int i = 0; i < 6; ++i)
        copy->inverseInertia[i] = inverseInertia[i];
    // Only the bits within kPholmDynamicsInitialFlags come from the source; the others stay as the
    // new record had them.
    copy->flags =
        uint8_t((copy->flags & ~kPholmDynamicsInitialFlags) | (flags & kPholmDynamicsInitialFlags));
    return copy;
}

// Goes back from the inverse to the inertia, adds mass times squared distance per axis (the
// parallel axis theorem), and inverts again. With mass 2 and a shift of (1, 0, 0), xx gains 0 and
// yy and zz gain 2 each. The products of inertia are dropped. The shift is measured from the old
// centre, so that must be replaced last.
void PholmDynamics::ShiftLocalCentre(const PholmVec& centre) {
    float inertia[6];
    rigidbodyInvertSymmetric(inverseInertia, inertia);
    const float dx = centre.x - localCentre.x;
    const float dy = centre.y - localCentre.y;
    const float dz = centre.z - localCentre.z;
    inertia[0] += mass * (dy * dy + dz * dz);
    inertia[1] += mass * (dx * dx + dz * dz);
    inertia[2] += mass * (dx * dx + dy * dy);
    inertia[3] = inertia[4] = inertia[5] = 0.0f;
    rigidbodyInvertSymmetric(inertia, inverseInertia);
    SetLocalCentre(centre);
}

void PholmDynamics::GetRotationMatrix(QoMtx* out) const {
    const QoQuat q = {orientation.x, orientation.y, orientation.z, orientation.w};
    QoQuatToMtx(&q, out);
}

// Rows of R are the body's axes in world space, so a world row vector times R^T is in body axes,
// where I^-1 applies, and R turns the result back. With inverse inertia (1, 2, 3) and a quarter
// turn about z, the world diagonal becomes (2, 1, 3).
void PholmDynamics::ComputeWorldInverseInertia(PholmMatrix33* out) const {
    if (mass == 0.0f) {
        for (PholmVec& r : out->row)
            r = {0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    QoMtx r;
    GetRotationMatrix(&r);
    const float inv[3][3] = {{inverseInertia[0], inverseInertia[3], inverseInertia[4]},
                             {inverseInertia[3], inverseInertia[1], inverseInertia[5]},
                             {inverseInertia[4], inverseInertia[5], inverseInertia[2]}};
    // t = I^-1 R, then W = R^T t.
    float t[3][3];
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            t[k][j] = inv[k][0] * r.m[0][j] + inv[k][1] * r.m[1][j] + inv[k][2] * r.m[2][j];
    float w[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            w[i][j] = r.m[0][i] * t[0][j] + r.m[1][i] * t[1][j] + r.m[2][i] * t[2][j];
    for (int i = 0; i < 3; ++i)
        out->row[i] = {w[i][0], w[i][1], w[i][2], 0.0f};
}

void PholmDynamics::AddTorque(const PholmVec& t) { torque = PholmVecAdd3(torque, t); }

void PholmDynamics::AddForce(const PholmVec& f) { force = PholmVecAdd3(force, f); }

void PholmDynamics::AddVelocity(const PholmVec& v) {
    linearVelocity = PholmVecAdd3(linearVelocity, v);
}

// The lever arm runs from the centre of mass, which is what position holds, not from the body's
// origin. A force through the centre adds no torque.
void PholmDynamics::AddForceAtPoint(const PholmVec& f, const PholmVec& point) {
    force = PholmVecAdd3(force, f);
    torque = PholmVecAdd3(torque, PholmVecCross3(PholmVecSub3(point, position), f));
}

// Changes the velocity at once, whereas AddForce waits for the step to integrate it.
void PholmDynamics::ApplyImpulse(const PholmVec& j) {
    linearVelocity = PholmVecAdd3(linearVelocity, PholmVecScale3(j, inverseMass));
}

void PholmDynamics::ApplyImpulseAtPoint(const PholmVec& j, const PholmVec& point) {
    ApplyImpulse(j);
    // Computed afresh from the current orientation, so an impulse also works outside a step, when
    // worldInverseInertia is null.
    PholmMatrix33 w;
    ComputeWorldInverseInertia(&w);
    const PholmVec turn = PholmVecCross3(PholmVecSub3(point, position), j);
    angularVelocity = PholmVecAdd3(angularVelocity, rigidbodyMulRow(turn, w));
}

void PholmDynamics::GetPointVelocity(const PholmVec& point, PholmVec* out) const {
    *out = PholmVecAdd3(linearVelocity,
                        PholmVecCross3(angularVelocity, PholmVecSub3(point, position)));
}

// Bounces this body off something that is described only by its velocity and mass. The normal must
// have unit length and point towards this body; a positive d means the two are separating and
// nothing is done. Example: mass 2, other mass 0, restitution 0.5, point at the centre, d = -4.
// Then k = 0.5, j = 1.5 * 4 / 0.5 = 12, and the normal velocity changes by 6, from -4 to 2. The
// other side, with inverse mass 0, keeps its velocity.
void PholmDynamics::CollidePoint(const PholmVec& point, const PholmVec& normal,
                                 PholmVec* otherVelocity, float otherMass, float restitution,
                                 float cap) {
    if (mass == 0.0f)
        return;
    const float invOther = rigidbodyRecip(otherMass);
    const float d = PholmVecDot3(normal, PholmVecSub3(linearVelocity, *otherVelocity));
    if (d > 0.0f)
        return;
    PholmMatrix33 w;
    ComputeWorldInverseInertia(&w);
    const PholmVec r = PholmVecSub3(point, position);
    const PholmVec turn = rigidbodyMulRow(PholmVecCross3(r, normal), w);
    const float k = PholmVecDot3(normal, PholmVecCross3(turn, r)) + inverseMass + invOther;
    float j = (-1.0f - restitution) * d / k;
    // Limits the impulse from above, so a cap can leave the body still approaching after the call.
    if (j > cap)
        j = cap;
    const PholmVec jn = PholmVecScale3(normal, j);
    linearVelocity = PholmVecAdd3(linearVelocity, PholmVecScale3(jn, inverseMass));
    angularVelocity = PholmVecAdd3(angularVelocity, rigidbodyMulRow(PholmVecCross3(r, jn), w));
    *otherVelocity = PholmVecSub3(*otherVelocity, PholmVecScale3(jn, invOther));
}

void PholmDynamics::IntegrateForces(float dt, const PholmMatrix33& w) {
    // Vertical linear velocity is left undamped, so falling is not slowed. Damping comes before
    // the forces, so it does not touch what this step adds. The factor 1 - loss keeps its sign
    // only while kPholmDampingRate * dt stays below 1.
    if (flags & kPholmDynamicsDamping) {
        const float loss = kPholmDampingRate * dt;
        PholmVec& v = linearVelocity;
        v = PholmPoint(v.x - loss * v.x, v.y, v.z - loss * v.z);
        PholmVec& a = angularVelocity;
        a = PholmPoint(a.x - loss * a.x, a.y - loss * a.y, a.z - loss * a.z);
    }
    linearVelocity = PholmVecAdd3(linearVelocity, PholmVecScale3(force, dt * inverseMass));
    angularVelocity = PholmVecAdd3(angularVelocity, rigidbodyMulRow(PholmVecScale3(torque, dt), w));
    // Must be cleared here, or EndStep would add the same force and torque a second time.
    rigidbodyClearAccumulators(this);
}

// Unlike IntegrateForces, this uses neither mass nor inertia: whatever is accumulated between
// BeginStep and EndStep counts as acceleration. A force of (0, 10, 0) with dt = 0.02 adds 0.2 to
// the vertical velocity of a body of any mass.
void PholmDynamics::ApplyVelocityChanges(float dt) {
    linearVelocity = PholmVecAdd3(linearVelocity, PholmVecScale3(force, dt));
    angularVelocity = PholmVecAdd3(angularVelocity, PholmVecScale3(torque, dt));
    rigidbodyClearAccumulators(this);
}

// Uses the velocities already updated in this step, so the velocity changes have to be applied
// first.
void PholmDynamics::IntegratePosition(float dt) {
    position = PholmVecAdd3(position, PholmVecScale3(linearVelocity, dt));
    // q += dt/2 (w q): the angular velocity as a pure quaternion before q.
    const PholmVec& w = angularVelocity;
    const PholmVec qv = PholmPoint(orientation.x, orientation.y, orientation.z);
    const float qw = orientation.w;
    const PholmVec dv = PholmVecAdd3(PholmVecCross3(w, qv), PholmVecScale3(w, qw));
    const float dw = -PholmVecDot3(w, qv);
    const float h = dt * 0.5f;
    const QoQuat q = {qv.x + h * dv.x, qv.y + h * dv.y, qv.z + h * dv.z, qw + h * dw};
    QoQuat n;
    // The first-order step lengthens the quaternion, so it is normalised each time. From identity
    // with w = (0, 0, 2) and dt = 0.1 it is (0, 0, 0.1, 1) before this, and afterwards a turn of
    // about 0.1993 instead of 0.2 radians.
    QoQuatNormalise(&n, &q);  // a zero quaternion stays zero
    orientation = {n.x, n.y, n.z, n.w};
}

// The record tracks the centre of mass while the matrix places the body's origin, so the turned
// local centre is subtracted. Unrotated, with local centre (0, 1, 0) and position (5, 3, 0), the
// origin lands at (5, 2, 0). SyncDynamics does the reverse.
void PholmDynamics::WriteMatrix(QoMtx* m) const {
    GetRotationMatrix(m);
    const PholmVec c = PholmMtxTurn(localCentre, *m);
    m->m[0][3] = m->m[1][3] = m->m[2][3] = 0.0f;
    m->m[3][0] = position.x - c.x;
    m->m[3][1] = position.y - c.y;
    m->m[3][2] = position.z - c.z;
    m->m[3][3] = 1.0f;
}

// The rate is one over the time the move should take: the centre arrives after 1/rate seconds if
// nothing else changes the velocity. The centre is the target of the centre of mass in world
// space.
void PholmDynamics::SetVelocitiesTowards(const QoMtx& rotation, const PholmVec& centre,
                                         float rate) {
    linearVelocity = PholmVecScale3(PholmVecSub3(centre, position), rate);
    QoQuat target;
    QoMtxToQuat(&rotation, &target);
    const QoQuat q = {orientation.x, orientation.y, orientation.z, orientation.w};
    QoQuatAlign(&q, &target);
    QoQuatNormalise(&target, &target);
    // The turn from q to the target in world axes: q undone, then the target
    // (the engine's product order).
    const QoQuat undo = {-q.x, -q.y, -q.z, q.w};
    QoQuat r;
    QoQuatMul(&r, &undo, &target);
    // Rounding can push w just past 1, where acos and the square root below would give NaN.
    const float w = r.w < -1.0f ? -1.0f : (r.w > 1.0f ? 1.0f : r.w);
    const float angle = 2.0f * std::acos(w);
    const float s = std::sqrt(1.0f - w * w);
    // (x, y, z) of r has length s, so dividing by s leaves the unit axis. For a quarter turn at
    // rate 10, angle = 1.571 and s = 0.707, giving a speed of 15.7 radians per second. With s = 0
    // there is no axis, and the spin is set to 0.
    const float k = s != 0.0f ? angle / s * rate : 0.0f;
    angularVelocity = PholmPoint(r.x * k, r.y * k, r.z * k);
}

// ---- RigidBody ---------------------------------------------------------------

RigidBody::RigidBody(PholmDynamics* record, Geom* shape) : Entity(kPholmEntityRigidBody) {
    // The body takes ownership of the record, and the destructor deletes it. A null record makes
    // the body static.
    SetDynamics(record);
    Entity::SetGeom(shape);
}

RigidBody::~RigidBody() { delete dynamics; }

// Moves the body's origin, not its centre of mass, and leaves the velocities alone.
void RigidBody::SetPosition(const PholmVec& position) {
    matrix.m[3][0] = position.x;
    matrix.m[3][1] = position.y;
    matrix.m[3][2] = position.z;
    SyncDynamics();
}

void RigidBody::SetMatrix(const QoMtx& m) {
    matrix = m;
    SyncDynamics();
}

void RigidBody::GetBounds(PholmVec* min, PholmVec* max) const {
    if (!geom) {
        Entity::GetBounds(min, max);
        return;
    }
    geom->GetBounds(min, max);
    // Half the contact margin on every side, so that two boxes meet as soon
    // as the contact generation can see the shapes.
    const float grow = g_pholmSettings.contactTolerance * 0.5f;
    min->x -= grow;
    min->y -= grow;
    min->z -= grow;
    max->x += grow;
    max->y += grow;
    max->z += grow;
    // Only the leading side grows, by the whole velocity rather than one step's travel: (3, 0, -2)
    // adds 3 to max.x and takes 2 from min.z.
    if ((stateFlags & kPholmBodySweptBounds) && dynamics) {
        const PholmVec& v = dynamics->linearVelocity;
        (v.x > 0.0f ? max->x : min->x) += v.x;
        (v.y > 0.0f ? max->y : min->y) += v.y;
        (v.z > 0.0f ? max->z : min->z) += v.z;
    }
}

void RigidBody::DebugText() {
    Entity::DebugText();
    // D is dynamic, S static and K kinematic; the static layer bits are looked at before the
    // kinematic state.
    const char* motion = "D";
    if (GetMotionBits() == (kPholmLayerStatic >> kPholmLayerMotionShift))
        motion = "S";
    else if (IsKinematic())
        motion = "K";
    int index = -1;
    const char* materialName = "";
    if (geom) {
        index = geom->material;
        materialName = PholmMaterial_Get(index)->name;
    }
    QoDebugMsg("Mt( %s ) Mass(%.2fKG) GeomMat(%i-%s)", motion,
               double(dynamics ? dynamics->mass : 0.0f), index, materialName);
}

// The first half of a step. A kinematic body returns before the world inverse inertia is
// published, so its pointer stays null during the step as well.
void RigidBody::BeginStep(float dt) {
    if (!dynamics)
        return;
    if (IsKinematic()) {
        // Forces never move a kinematic body: what game code added is
        // dropped here, before EndStep would add it to the velocity.
        rigidbodyClearAccumulators(dynamics);
        return;
    }
    PholmMatrix33 w;
    dynamics->ComputeWorldInverseInertia(&w);
    // A separate matrix already attached is written through; otherwise the record's own block
    // serves, and no allocation is needed.
    if (!dynamics->worldInverseInertia)
        dynamics->worldInverseInertia = &dynamics->worldInverseInertiaBlock;
    *dynamics->worldInverseInertia = w;
    // Gravity is added as a force scaled by mass, so the acceleration does not depend on mass. It
    // has to go in before IntegrateForces consumes the accumulator.
    if (stateFlags & kPholmBodyGravity) {
        const float g = world ? PholmEntity_WorldGravity(this) : kPholmDefaultGravity;
        dynamics->force.y += g * dynamics->mass;
    }
    dynamics->IntegrateForces(dt, w);
}

// The second half of a step, run for kinematic bodies too: the velocities set by DriveTowards or
// MoveKinematic take effect here.
void RigidBody::EndStep(float dt) {
    if (!dynamics)
        return;
    if (dynamics->worldInverseInertia != &dynamics->worldInverseInertiaBlock)
        delete dynamics->worldInverseInertia;
    // Null marks that no step is under way; BeginStep sets the pointer again.
    dynamics->worldInverseInertia = nullptr;
    dynamics->ApplyVelocityChanges(dt);
    dynamics->IntegratePosition(dt);
    dynamics->WriteMatrix(&matrix);
    UpdateGeomMatrix();
    // Comes after the move, because it may zero the velocities. A dt of 0 passes rate 0, the
    // shortest wait before sleep.
    UpdateSleep(dt != 0.0f ? 1.0f / dt : 0.0f);
}

// Does nothing for an entity without a record. The sleep flag is left alone, unlike in
// DriveTowards, which goes on to WakeIfMoving.
void Entity::SetVelocity(const PholmVec& velocity) {
    if (PholmDynamics* d = PholmEntity_GetDynamics(this))
        d->linearVelocity = velocity;
}

QoQuat Entity::GetOrientationQuat() const {
    if (const PholmDynamics* d = PholmEntity_GetDynamics(const_cast<Entity*>(this)))
        return QoQuat{d->orientation.x, d->orientation.y, d->orientation.z, d->orientation.w};
    QoQuat q;
    QoMtxToQuat(&matrix, &q);
    return q;
}

// Does not delete a record it replaces; that is left to the caller. A non-null record leaves the
// layer bits untouched, which is why MakeKinematic and Clone set them themselves.
void RigidBody::SetDynamics(PholmDynamics* record) {
    dynamics = record;
    if (!record) {
        layer = uint8_t((layer & ~kPholmLayerDynamic) | kPholmLayerStatic);
        return;
    }
    QoQuat q;
    QoMtxToQuat(&matrix, &q);
    record->orientation = {q.x, q.y, q.z, q.w};
    record->position = PholmMtxPlace(record->localCentre, matrix);
}

// Makes the matrix the authority: its fourth column is reset, and the record, the shape and the
// broad phase follow it. The shape goes before the broad phase because GetBounds reads the shape.
// Velocities are kept.
void RigidBody::SyncDynamics() {
    matrix.m[0][3] = matrix.m[1][3] = matrix.m[2][3] = 0.0f;
    matrix.m[3][3] = 1.0f;
    if (dynamics) {
        QoQuat q;
        QoMtxToQuat(&matrix, &q);
        dynamics->orientation = {q.x, q.y, q.z, q.w};
        dynamics->position = PholmMtxPlace(dynamics->localCentre, matrix);
    }
    UpdateGeomMatrix();
    if (proxy)
        RefreshBroadPhase();
}

// Leaves the body awake but at rest, with the record's pose derived again from the matrix.
void RigidBody::StopMotion() {
    stateFlags = uint8_t(stateFlags & ~kPholmBodyAsleep);
    if (dynamics) {
        dynamics->linearVelocity = rigidbodyZero();
        dynamics->angularVelocity = rigidbodyZero();
        rigidbodyClearAccumulators(dynamics);
    }
    SyncDynamics();
}

// Turns a static body into a kinematic one by giving it a record; a body that already has one is
// left unchanged.
void RigidBody::MakeKinematic() {
    if (dynamics)
        return;
    auto* record = new PholmDynamics;
    if (!record)
        return;  // the pool is exhausted: the body stays static
    layer = uint8_t((layer & ~kPholmLayerMotionMask) | kPholmLayerDynamic);
    SetDynamics(record);
    // Read before the flag is set, so that the world is refreshed only when the state really
    // changes.
    const bool wasKinematic = IsKinematic();
    stateFlags = uint8_t(stateFlags | kPholmBodyKinematic);
    if (!wasKinematic && world)
        RefreshInWorld();
    OnDynamicsChanged();
}

bool RigidBody::IsDynamic() const { return dynamics && !IsKinematic(); }

// The limit is compared with squared speeds, and reaching it exactly is enough to wake.
void RigidBody::WakeIfMoving() {
    if (!dynamics)
        return;
    if (PholmVecDot3(dynamics->linearVelocity, dynamics->linearVelocity) >= kPholmWakeIfMoving ||
        PholmVecDot3(dynamics->angularVelocity, dynamics->angularVelocity) >= kPholmWakeIfMoving)
        Wake();
}

void RigidBody::UpdateSleep(float rate) {
    if (!dynamics)
        return;
    const float v2 = PholmVecDot3(dynamics->linearVelocity, dynamics->linearVelocity);
    const float w2 = PholmVecDot3(dynamics->angularVelocity, dynamics->angularVelocity);
    // Both limits apply to squared speeds, and both must hold for the step to count as quiet. At
    // 60 steps a second the threshold is 1 + trunc(1.5) = 2, so the third quiet step in a row puts
    // the body to sleep; at rate 0 it is the second.
    if (v2 < kPholmSleepLinear && w2 < kPholmSleepAngular) {
        if (!IsAsleep()) {
            if (sleepCounter < 255)
                ++sleepCounter;
            // Compared as floats: a huge rate never lets the body sleep.
            if (float(sleepCounter) > 1.0f + std::trunc(0.025f * rate))
                stateFlags = uint8_t(stateFlags | kPholmBodyAsleep);
        }
    } else if (!IsAsleep()) {
        // Only consecutive quiet steps count: a body passing through a turning
        // point of its motion (the top of a bounce, a pendulum's swing) starts
        // again from 0.
        sleepCounter = 0;
    } else if (v2 > kPholmWakeSpeed || w2 > kPholmWakeSpeed) {
        // Waking takes more speed than merely not being quiet: a sleeping body between the limits
        // stays asleep and has its velocities zeroed below.
        stateFlags = uint8_t(stateFlags & ~kPholmBodyAsleep);
        sleepCounter = 0;
    }
    // Covers a body that fell asleep in this very call as well, so no leftover velocity makes it
    // creep.
    if (IsAsleep()) {
        sleepCounter = 0;
        dynamics->linearVelocity = rigidbodyZero();
        dynamics->angularVelocity = rigidbodyZero();
    }
}

void RigidBody::DriveTowards(const QoMtx& rotation, const PholmVec& centre, float rate) {
    if (!dynamics)
        return;
    dynamics->SetVelocitiesTowards(rotation, centre, rate);
    // Tests the velocities just set, so a sleeping body whose target is practically where it
    // already is stays asleep.
    WakeIfMoving();
}

int RigidBody::ComputeMassFromShape(float m) {
    if (!geom || !dynamics)
        return 0;
    // Starting from zero means that a shape which fills in nothing leaves the body with mass 0 and
    // no inverse inertia, that is, immovable.
    PholmMassProps props;
    props.mass = 0.0f;
    props.inertia = {};
    props.centre = {0.0f, 0.0f, 0.0f, 1.0f};
    geom->ComputeMass(m, &props);
    dynamics->ApplyMassProps(props);
    return 1;
}

RigidBody* RigidBody::Clone() const {
    Geom* shape = geom ? geom->Clone() : nullptr;
    PholmDynamics* record = dynamics ? dynamics->Clone() : nullptr;
    auto* copy = new RigidBody(record, shape);
    // The copy would have owned both parts, so they are freed here when there is no block for it.
    if (!copy) {
        delete shape;
        delete record;
        return nullptr;
    }
    // The copy has not been added to a world, so the placed flag is dropped; the other state
    // flags, sleep included, carry over.
    copy->stateFlags = uint8_t(stateFlags & ~kPholmBodyPlaced);
    copy->layer = uint8_t((copy->layer & ~kPholmLayerMotionMask) | (layer & kPholmLayerMotionMask));
    copy->name = name;
    // Also derives the cloned record's position and orientation, which PholmDynamics::Clone does
    // not copy.
    copy->SetMatrix(matrix);
    return copy;
}

// ---- Entity operations on bodies ---------------------------------------------

void Entity::MoveKinematic(const QoMtx& target, float rate) {
    PholmDynamics* d = PholmEntity_GetDynamics(this);
    if (!d)
        return;
    auto* body = static_cast<RigidBody*>(this);
    QoMtx pose = target;
    // The quaternion conversion needs a pure rotation, so scale is taken out of the copy. The
    // terrain call below gets the original target, which still has it.
    PholmMtxOrthonormalise(&pose);
    const PholmVec centre = PholmMtxPlace(d->localCentre, pose);
    d->SetVelocitiesTowards(pose, centre, rate);
    body->WakeIfMoving();
    if (g_pholmSettings.terrainScaleFollow && geom && geom->kind == kPholmGeomKdTerrain)
        PholmEntity_FollowTerrainScale(geom, target);
}
