// RigidBody, the entity of kind 1, and PholmDynamics, the motion record of a
// simulated body.
//
// A body without a dynamics record is static; with one it is simulated, or,
// with its kinematic bit set, moved by game code at velocities it is given.
// The island solver drives a step through the two entity hooks: BeginStep
// applies gravity, damping and the accumulated forces to the velocities and
// clears the accumulators; while the island is solved the accumulators
// collect the constraint accelerations (the solver's velocity changes);
// EndStep adds them, integrates the pose, writes the body matrix and decides
// whether the body sleeps.
//
// Vectors of the record are four floats; the operations write 1 into w.
// Angular quantities use world axes; the world inverse inertia W multiplies
// row vectors (w = v W), as every matrix of the engine does.
#pragma once

#include "physics/dynamics/entity.h"

#include <cstddef>
#include <cstdint>

struct PholmMassProps;

// State flags of a rigid body.
enum : uint8_t {
    kPholmBodyAsleep = 0x01,
    kPholmBodySweptBounds = 0x02,  // the bounds include the linear velocity
    kPholmBodyPlaced = 0x04,       // for framework code
    kPholmBodyConstructed = 0x08,  // set at construction
    kPholmBodyGravity = 0x10,
    kPholmBodyKinematic = 0x20,
    kPholmBodyPositionOnly = 0x40,  // for the scene instance and the manager
    kPholmBodyLarge = 0x80,         // treated specially by the broad phase
};

// Flags of a dynamics record.
enum : uint8_t {
    kPholmDynamicsDamping = 0x01,
    kPholmDynamicsInitialFlags = 0x07,
};

// Library-wide constants of body motion.
constexpr float kPholmSleepLinear = 0.0002f;   // squared linear speed
constexpr float kPholmSleepAngular = 0.0001f;  // squared angular speed
constexpr float kPholmWakeSpeed = 0.00001f;    // squared speeds that wake a sleeper
constexpr float kPholmWakeIfMoving = 0.001f;   // squared speeds of WakeIfMoving
constexpr float kPholmDampingRate = 0.5f;      // per second
constexpr float kPholmDefaultGravity = -9.8f;

// A 3x3 matrix as three rows of four floats (the fourth is 0).
struct PholmMatrix33 {
    PholmVec row[3];

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);
};

struct PholmDynamics {
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    PholmDynamics() { Init(); }
    // Returns the world-inverse-inertia block when one is still attached.
    ~PholmDynamics();
    PholmDynamics(const PholmDynamics&) = delete;
    PholmDynamics& operator=(const PholmDynamics&) = delete;

    // Position (0, 0, 0), identity orientation, zero velocities, centre and
    // accumulators, mass 0, inverse inertia (1, 1, 1) with zero products,
    // flags 7, no world inverse inertia.
    void Init();
    float GetMass() const { return mass; }
    // Mass and inverse mass (0 for mass 0); the inertia is kept.
    void SetMass(float m);
    // Scales the inverse inertia by old mass / new mass, then sets the mass;
    // nothing when the present mass is 0.
    void SetMassScaleInertia(float m);
    // Inverse inertia 1/Ixx, 1/Iyy, 1/Izz (0 for 0) with zero products.
    void SetInverseInertia(float ixx, float iyy, float izz);
    // All six values times 1/factor (0 for factor 0).
    void ScaleInverseInertia(float factor);
    // The diagonal times 1/s.x, 1/s.y, 1/s.z (0 for 0); products zeroed.
    void ScaleInverseInertiaAxes(const PholmVec& s);
    // The diagonal and the upper products of m's 3x3 part.
    void SetInverseInertiaMatrix(const QoMtx& m);
    // The symmetric 3x3 in the upper-left corner, everything else 0.
    void GetInverseInertiaMatrix(QoMtx* out) const;
    void SetLocalCentre(const PholmVec& centre);
    // Mass, inverse inertia (the inverse of the record's inertia) and the
    // local centre from a mass record.
    void ApplyMassProps(const PholmMassProps& props);
    // A new initialised record with this one's reserved vector, mass, local
    // centre, inverse inertia and flags; null when the pool has no block.
    PholmDynamics* Clone() const;
    // Moves the centre of mass by the parallel-axis rule: the inertia grows
    // by the offset, its products are dropped.
    void ShiftLocalCentre(const PholmVec& centre);
    // The rotation matrix of the orientation (rows the body axes), with zero
    // translation.
    void GetRotationMatrix(QoMtx* out) const;
    // W = R^T I^-1 R, R the rotation matrix above: a world row vector is
    // turned into body axes, scaled by the inverse inertia and turned back.
    // A body of mass 0 is immovable: its W is zero.
    void ComputeWorldInverseInertia(PholmMatrix33* out) const;

    void AddTorque(const PholmVec& t);
    // force += F: a force at the centre of mass for this step.
    void AddForce(const PholmVec& f);
    // linear velocity += v.
    void AddVelocity(const PholmVec& v);
    // force += F; torque += (p - position) x F.
    void AddForceAtPoint(const PholmVec& f, const PholmVec& point);
    // linear velocity += inverse mass x J.
    void ApplyImpulse(const PholmVec& j);
    // As ApplyImpulse, and angular velocity += ((p - position) x J) W.
    void ApplyImpulseAtPoint(const PholmVec& j, const PholmVec& point);
    // linear velocity + angular velocity x (p - position).
    void GetPointVelocity(const PholmVec& point, PholmVec* out) const;
    // A collision of the body with a point mass moving at *otherVelocity:
    // when they approach along n, the impulse of restitution e (at most
    // `cap`) goes to both.
    void CollidePoint(const PholmVec& point, const PholmVec& normal, PholmVec* otherVelocity,
                      float otherMass, float restitution, float cap);

    // The step's parts (BeginStep and EndStep of the body run them).
    // Damping, then dt x the accumulators into the velocities (through W),
    // then the accumulators cleared.
    void IntegrateForces(float dt, const PholmMatrix33& w);
    // velocity += dt x accumulator, both accumulators cleared.
    void ApplyVelocityChanges(float dt);
    void IntegratePosition(float dt);
    // The body matrix of the pose: rotation of the orientation, translation
    // position - local centre rotated, fourth column (0, 0, 0, 1).
    void WriteMatrix(QoMtx* m) const;
    // Velocities that carry the pose to the target rotation (3x3 part of
    // `rotation`) and centre of mass over one step at `rate` steps per second.
    void SetVelocitiesTowards(const QoMtx& rotation, const PholmVec& centre, float rate);

    PholmVec position;
    PholmVec orientation;  // unit quaternion (x, y, z, w)
    PholmVec linearVelocity;
    PholmVec angularVelocity;
    PholmVec localCentre;
    PholmVec force;   // also the solver's linear velocity changes
    PholmVec torque;  // also the solver's angular velocity changes
    PholmVec reserved;
    float mass;
    float inverseMass;
    float inverseInertia[6];  // xx, yy, zz, xy, xz, yz in body axes
    uint8_t flags;
    // The solver's wave of the last row that changed this record's velocity
    // changes; scratch of one island solve.
    int32_t solverWave;
    PholmMatrix33* worldInverseInertia;  // only between BeginStep and EndStep
    // The block BeginStep attaches, kept with the record so that a step takes
    // nothing from the pool.
    PholmMatrix33 worldInverseInertiaBlock;
};

class RigidBody : public Entity {
public:
    // Kind 1, state flags 0x18, then the record (SetDynamics) and the shape.
    RigidBody(PholmDynamics* record, Geom* shape);
    // Returns the record, then the entity deletes the shape.
    ~RigidBody() override;

    void SetPosition(const PholmVec& position) override;
    void SetMatrix(const QoMtx& m) override;
    // The shape's bounds grown by half the contact margin on every side,
    // and with the swept bit by the linear velocity (unscaled).
    void GetBounds(PholmVec* min, PholmVec* max) const override;
    // The entity's line, then "Mt( %s ) Mass(%.2fKG) GeomMat(%i-%s)".
    void DebugText() override;
    void OnDynamicsChanged() override {}
    // Gravity, damping and forces into the velocities; nothing without a
    // record; a kinematic body only loses its accumulated forces.
    void BeginStep(float dt) override;
    // The solver's velocity changes, the new pose, the matrix and sleep.
    void EndStep(float dt) override;

    // Stores the record; a record takes its pose from the matrix, null makes
    // the body static.
    void SetDynamics(PholmDynamics* record);
    // Fourth column (0, 0, 0, 1); the record's pose from the matrix; the
    // shape pointed at the matrix; the broad phase told.
    void SyncDynamics();
    // Awake, both velocities and accumulators zero, then SyncDynamics.
    void StopMotion();
    // Turns a static body into a kinematic one with a new record; nothing
    // for a body that has a record.
    void MakeKinematic();
    // A record and the kinematic bit clear.
    bool IsDynamic() const;
    // Wakes the body when either squared speed is at least 0.001.
    void WakeIfMoving();
    // Counts quiet steps towards sleep and wakes a sleeper that moves;
    // `rate` is steps per second.
    void UpdateSleep(float rate);
    // The velocities towards a target rotation and centre of mass, then
    // WakeIfMoving.
    void DriveTowards(const QoMtx& rotation, const PholmVec& centre, float rate);
    // Mass, inertia and centre from the shape for the given mass (negative:
    // density x volume); 0 without a shape or a record, else 1.
    int ComputeMassFromShape(float m);
    // A body with a copy of the shape and of the record, in no world; null
    // when the pool has no block.
    RigidBody* Clone() const;

    bool IsAsleep() const { return (stateFlags & kPholmBodyAsleep) != 0; }
    bool IsKinematic() const { return (stateFlags & kPholmBodyKinematic) != 0; }
    // Sets or clears the kinematic bit, refreshing the body in its world on a change.
    void SetKinematic(bool on) {
        if (on == IsKinematic())
            return;
        stateFlags =
            uint8_t(on ? (stateFlags | kPholmBodyKinematic) : (stateFlags & ~kPholmBodyKinematic));
        RefreshInWorld();
    }

    uint8_t stateFlags = kPholmBodyConstructed | kPholmBodyGravity;
    uint8_t sleepCounter = 0;
    PholmDynamics* dynamics = nullptr;  // owned
};

// The dynamics record of an entity that is a rigid body, else null.
inline PholmDynamics* PholmEntity_GetDynamics(Entity* e) {
    return e && e->kind == kPholmEntityRigidBody ? static_cast<RigidBody*>(e)->dynamics : nullptr;
}
