// Joint: the base of every constraint between two entities (either may be
// null, standing for the fixed world), and the geometric helpers the joint
// kinds share.
//
// While an island is solved, each active joint takes its rows from the
// solver's row store and fills them (AddRows); after the iterations it takes
// the same rows again, in the same order as every other joint of the
// island, and keeps their impulses for the next step (ReadResults). A joint
// records how many rows it got: when the store is full it gets none, and
// then reads none.
#pragma once

#include "physics/collision/pholmlistnode.h"
#include "physics/collision/pholmmaths.h"
#include "physics/dynamics/pholmsolver.h"

#include "davade/qomath/qotypes.h"

#include <cstddef>
#include <cstdint>

class Entity;
struct PholmDynamics;

class Joint : public ListNode<Joint> {
public:
    // Pool blocks in the size class of the object (null when the pool is
    // exhausted: then nothing is constructed).
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    // Links null, bodies stored, inactive, bodies collide.
    Joint(Entity* a, Entity* b) : bodyA(a), bodyB(b) {}
    Joint(const Joint&) = delete;
    Joint& operator=(const Joint&) = delete;

    // ---- The virtual operations, in slot order ----------------------------

    virtual ~Joint() = default;
    // Brings the world-space anchors up to date with the bodies.
    virtual void UpdateAnchors() {}
    // Takes rows from the solver and fills them.
    virtual void AddRows(PholmSolver* solver) = 0;
    // Takes the rows AddRows filled and keeps their impulses.
    virtual void ReadResults(PholmSolver* solver) = 0;

    void SetBodies(Entity* a, Entity* b) {
        bodyA = a;
        bodyB = b;
    }
    Entity* GetBodyA() const { return bodyA; }
    Entity* GetBodyB() const { return bodyB; }
    // The two bodies' matrices; the identity for a missing body.
    void GetBodyMatrices(QoMtx* a, QoMtx* b) const;

    Entity* bodyA;
    Entity* bodyB;
    uint8_t active = 0;  // rows are added only while set
    // When clear, the joint's owner keeps the world from colliding the two
    // bodies.
    uint8_t bodiesCollide = 1;
    uint8_t rowsTaken = 0;  // by the last AddRows whose rows are not read yet

protected:
    // AddRows' rows: n rows of the store, or null (recorded as none).
    PholmSolverRow* TakeRowsToAdd(PholmSolver* solver, int n);
    // ReadResults' rows: as many as AddRows took, or null when it took none.
    PholmSolverRow* TakeRowsToRead(PholmSolver* solver);
};

// Two unit vectors perpendicular to the unit normal n and to each other
// (q = n x p), with w = 1.
void PholmPlaneSpace(const PholmVec& n, PholmVec* p, PholmVec* q);
// The angle between unit vectors a and b, negative when axis . (a x b) is.
float PholmSignedAngle(const PholmVec& axis, const PholmVec& a, const PholmVec& b);
// The rotation that carries unit vector f onto unit vector t as a column
// vector (M f = t; as a row vector t M = f), written into the 3x3 part of
// the matrix; the other elements are kept. Nearly parallel or opposite
// vectors use the reflection form.
void PholmRotationFromTo(QoMtx* out, const PholmVec& f, const PholmVec& t);
// The twist of w about the twist axis t, measured from v, after the turn
// that carries u back onto t.
float PholmTwistAngle(const PholmVec& t, const PholmVec& u, const PholmVec& v, const PholmVec& w);
// How far the angle asin(axis . (a x b)) lies outside [lower, upper]: the
// correction towards the range (positive below it), else 0.
float PholmAngleOvershoot(const PholmVec& axis, const PholmVec& a, const PholmVec& b, float lower,
                          float upper);

// ---- What the joint kinds share ---------------------------------------------

// v moved towards 0 by `zone`, never past it: max(v - zone, 0) for a
// positive v, min(v + zone, 0) for a negative one.
float PholmDeadZone(float v, float zone);
// The world point the solver turns a body about: its record's centre of
// mass; without a record its translation (the origin for a missing body).
PholmVec PholmJoint_Centre(const Entity* body);
// The lever arm of a world point on a body: the point minus the record's
// centre of mass, zero for a body without a record.
PholmVec PholmJoint_LeverArm(const Entity* body, const PholmVec& point);
// A frame (rows 0 to 2 its axes, row 3 its point) kept in a body's local
// space, placed by the body's matrix; the frame itself for a missing body.
void PholmJoint_WorldFrame(const Entity* body, const QoMtx& local, QoMtx* out);
// The local frame that the body's matrix carries to the world frame; the
// frame itself for a missing body.
void PholmJoint_LocalFrame(const Entity* body, const QoMtx& world, QoMtx* out);
// Row 0 normalised, row 2 = unit(row 0 x row 1), row 1 = row 2 x row 0, the
// fourth column (0, 0, 0, 1), row 3 kept.
void PholmJoint_OrthonormalFrame(QoMtx* m);
// Three rows holding a point of A (lever arm rA) on a point of B (rB) along
// x, y and z: the bodies' records, impulses[k] as the warm start, errors[k],
// impulse bounds -bound and +bound.
void PholmJoint_PointRows(PholmSolverRow* rows, PholmDynamics* a, PholmDynamics* b,
                          const PholmVec& rA, const PholmVec& rB, const float* impulses,
                          const float* errors, float bound);
