// GlueJoint fixes two bodies to each other: three angular rows hold their
// relative orientation and three linear rows a point, each group bounded by
// its own impulse limit (a limit of 0 drops the group's rows). Game code
// glues its objects together with it; rag dolls hold their limbs in a pose
// with it while getting up.
//
// RagDollJoint is a rag doll's shoulder or hip: a ball joint whose relative
// rotation can be limited by a twist range about the limb axis (frame row 1)
// and by an elliptical cone for the swing of that axis. Each limit adds its
// row only while it is violated.
//
// Both are blocks of the physics pool.
#pragma once

#include "physics/dynamics/joint.h"

class GlueJoint : public Joint {
public:
    // Unlimited groups, linear gain 0.05, spare coefficient 0.01; frames
    // unset; inactive.
    GlueJoint(Entity* a, Entity* b);

    // Local frames: each matrix's rotation as a quaternion and its row 3 as
    // the point; active.
    void SetFrames(const QoMtx& frameA, const QoMtx& frameB);
    void SetFrameParts(const PholmVec& orientA, const PholmVec& posA, const PholmVec& orientB,
                       const PholmVec& posB);
    // World frames, kept as the local frames the bodies' matrices (the
    // identity for a missing body) carry to them; active.
    void SetFramesFromWorld(const QoMtx& frameA, const QoMtx& frameB);
    void SetLimits(float linear, float angular) {
        linearLimit = linear;
        angularLimit = angular;
    }
    // The linear gain is replaced again at the next AddRows.
    void SetCoefficients(float gain, float spare) {
        linearGain = gain;
        spareCoefficient = spare;
    }
    // The quaternions of the bodies' matrices (the identity for a missing
    // body).
    void GetBodyOrientations(PholmVec* a, PholmVec* b) const;

    // Three angular rows against minus half the turn from A's frame to B's
    // (world axes), then three linear rows against the gap of the points.
    void AddRows(PholmSolver* solver) override;
    void ReadResults(PholmSolver* solver) override;

    PholmVec orientationA = {0.0f, 0.0f, 0.0f, 1.0f};
    PholmVec positionA = {0.0f, 0.0f, 0.0f, 1.0f};
    PholmVec orientationB = {0.0f, 0.0f, 0.0f, 1.0f};
    PholmVec positionB = {0.0f, 0.0f, 0.0f, 1.0f};
    float linearImpulses[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float angularImpulses[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float angularLimit = kPholmFloatMax;
    float linearLimit = kPholmFloatMax;
    float spareCoefficient = 0.01f;
    float linearGain = 0.05f;
};

// Limit modes of a rag-doll joint.
enum : int32_t {
    kPholmRagDollLimitOn = 2,
    kPholmRagDollLimitOff = 3,
};

class RagDollJoint : public Joint {
public:
    // The frames as given (local); both limits off; active.
    RagDollJoint(Entity* a, Entity* b, const QoMtx& frameA, const QoMtx& frameB);

    // Cone half-angles (degrees, the first for the frame's z direction, the
    // second for its x direction) and the twist range (degrees). A cone sine
    // is never below sin(0.5 degrees): a cone of 0 holds the limb nearly
    // still instead of dividing by zero.
    void SetLimits(const float coneDegrees[2], const float twistDegrees[2]);
    void SetFramesFromWorld(const QoMtx& frameA, const QoMtx& frameB);
    void GetWorldFrames(QoMtx* a, QoMtx* b) const;
    // How far the direction d (world) lies outside the cone of the world
    // frame: -3.4028235e38 inside; else the violation, with the axis (world)
    // to turn it back about.
    float ConeViolation(const QoMtx& worldFrameA, const PholmVec& d, PholmVec* axis) const;

    // Three point rows, then a twist row and a cone row while violated.
    void AddRows(PholmSolver* solver) override;
    void ReadResults(PholmSolver* solver) override;

    alignas(16) QoMtx frameA;
    alignas(16) QoMtx frameB;
    float coneSine1 = 0.0f;  // the cone's x direction
    float coneSine2 = 0.0f;  // the cone's z direction
    float twistMin = 0.0f;   // degrees
    float twistMax = 0.0f;
    uint8_t twistLimited = 0;
    uint8_t coneLimited = 0;
    int32_t coneMode = kPholmRagDollLimitOff;
    int32_t twistMode = kPholmRagDollLimitOff;
    float spareCoefficient = 0.3f;
    int32_t rowCount = 3;
    float impulses[5] = {};
};
