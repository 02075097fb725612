// BallJoint holds a point of body A on a point of body B (three linear rows;
// the rotation stays free): rope segments and rag-doll limbs. DistanceJoint
// keeps two points of the bodies at a distance (one row), and with one-sided
// impulse bounds acts as a rope (pulls only) or a strut (pushes only).
//
// Either body may be null, standing for the fixed world. Both are blocks of
// the physics pool.
#pragma once

#include "physics/dynamics/joint.h"

class BallJoint : public Joint {
public:
    // Impulses 0; inactive until an anchor is set.
    BallJoint(Entity* a, Entity* b);

    // SetAnchors with the point for both bodies.
    void SetAnchor(const PholmVec& world);
    // World anchors = the points; each body with a dynamics record keeps its
    // anchor relative to its centre of mass in its own axes, the others a
    // zero local anchor. Active.
    void SetAnchors(const PholmVec& worldA, const PholmVec& worldB);
    // Anchors given in the bodies' coordinates (relative to their origins);
    // a body with a record keeps its anchor relative to its centre of mass.
    // The world anchor of a present body without a record is the point
    // placed by its matrix; for a missing body the point itself. Active.
    void SetBodyAnchors(const PholmVec& bodyA, const PholmVec& bodyB);

    // The world anchors of the bodies with a dynamics record from their
    // local anchors.
    void UpdateAnchors() override;
    // Three rows along x, y and z: the anchors' gap outside a dead zone of
    // 0.015 on each axis, times 0.05.
    void AddRows(PholmSolver* solver) override;
    void ReadResults(PholmSolver* solver) override;

    PholmVec localAnchorA = {0.0f, 0.0f, 0.0f, 1.0f};
    PholmVec localAnchorB = {0.0f, 0.0f, 0.0f, 1.0f};
    PholmVec worldAnchorA = {0.0f, 0.0f, 0.0f, 1.0f};
    PholmVec worldAnchorB = {0.0f, 0.0f, 0.0f, 1.0f};
    float impulses[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

class DistanceJoint : public Joint {
public:
    // Anchors in the bodies' coordinates (world points for a null body); the
    // rest length is their present distance, the bounds unlimited. Active.
    DistanceJoint(Entity* a, Entity* b, const PholmVec& anchorA, const PholmVec& anchorB);

    // Each anchor placed by its body's matrix (the anchor itself for a null
    // body).
    void GetWorldAnchors(PholmVec* a, PholmVec* b) const;
    void SetLength(float length) { restLength = length; }
    // Bounds of the row's impulse: lower 0 pulls only, upper 0 pushes only.
    void SetLimits(float lower, float upper) {
        lowerBound = lower;
        upperBound = upper;
    }

    // Computes the world anchors and keeps nothing.
    void UpdateAnchors() override;
    // One row along the anchors' direction with error 0.5 x (distance - rest
    // length); none (and no row read back) while the anchors coincide.
    void AddRows(PholmSolver* solver) override;
    void ReadResults(PholmSolver* solver) override;

    PholmVec anchorA;
    PholmVec anchorB;
    float impulse = 0.0f;
    float restLength = 0.0f;
    float lowerBound = -kPholmFloatMax;
    float upperBound = kPholmFloatMax;
};
