// Joints that hold two bodies together at a point while letting them turn
// about one axis.
//
// LimitedHinge: doors, flaps and levers. Five rows hold the point and the
// axis; with a limit mode other than 3 a sixth keeps the hinge angle between
// its minimum and maximum and brakes the turning inside them by its friction.
// Frames: row 1 the hinge axis, rows 0 and 2 span the plane of rotation, row
// 3 the hinge point.
//
// WheelJoint: a wheel on a vehicle body. A soft suspension row along frame
// A's row 0 (with a rest offset), two rows holding the wheel centre in the
// plane across it, two keeping the wheel's axis (frame B's row 1) parallel to
// frame A's row 1, and a motor row about the wheel's axis. A steering angle
// turns frame A about its row 1. The suspension and motor rows start every
// step without a warm start.
//
// HingeJoint: an abstract hinge of an axis and a point, which fills five rows
// for a derived joint (BuildRows) and reads them back (ReadRows).
//
// Frames are kept in the bodies' local spaces and placed by the bodies'
// matrices at each use (the frame itself for a missing body). All are blocks
// of the physics pool.
#pragma once

#include "physics/dynamics/joint.h"

class LimitedHinge : public Joint {
public:
    // Limits of +-1.5707895 rad, friction 0, limit mode 3; inactive.
    LimitedHinge(Entity* a, Entity* b);

    // Local frames, orthonormalised; active.
    void SetFrames(const QoMtx& frameA, const QoMtx& frameB);
    // World frames, orthonormalised and kept as the local frames the bodies'
    // matrices carry to them; active.
    void SetFramesFromWorld(const QoMtx& frameA, const QoMtx& frameB);
    // Degrees, kept in radians.
    void SetLimits(float minimumDegrees, float maximumDegrees);
    // 3: no angle row; any other value but 1 adds it (1 keeps the mode).
    void SetLimitMode(int32_t mode);
    void SetFriction(float value) { friction = value; }
    // The frames placed by the bodies' present matrices.
    void GetWorldFrames(QoMtx* a, QoMtx* b) const;

    void AddRows(PholmSolver* solver) override;
    void ReadResults(PholmSolver* solver) override;

    alignas(16) QoMtx frameA;
    alignas(16) QoMtx frameB;
    float minAngle;
    float maxAngle;
    float friction = 0.0f;
    float impulses[6] = {};
    int32_t limitMode = 3;
};

class WheelJoint : public Joint {
public:
    // Softness 0.0006, stiffness 0.3, rest offset 0.25, an unlimited motor at
    // speed 0, no steering; inactive.
    WheelJoint(Entity* a, Entity* b);

    void SetFrames(const QoMtx& frameA, const QoMtx& frameB);
    void SetFramesFromWorld(const QoMtx& frameA, const QoMtx& frameB);
    void SetSteerAngle(float degrees) { steerAngle = degrees; }
    void SetMotorSpeed(float speed) { motorSpeed = speed; }
    void SetMotorLimit(float limit) { motorLimit = limit; }
    // The frames placed by the bodies' present matrices, frame A turned by
    // the steering angle about its row 1.
    void GetWorldFrames(QoMtx* a, QoMtx* b) const;

    void UpdateAnchors() override {}
    void AddRows(PholmSolver* solver) override;
    void ReadResults(PholmSolver* solver) override;

    alignas(16) QoMtx frameA;
    alignas(16) QoMtx frameB;
    float suspensionSoftness = 0.0006f;
    float suspensionStiffness = 0.3f;
    float restOffset = 0.25f;
    float motorLimit = kPholmFloatMax;
    float motorSpeed = 0.0f;
    float steerAngle = 0.0f;  // degrees
    float impulses[6] = {};
};

class HingeJoint : public Joint {
public:
    // Gains 1.5 and 0.8, then SetPointAndAxis.
    HingeJoint(Entity* a, Entity* b, const PholmVec& point, const PholmVec& axis);

    // The bodies; the unit axis in each present body's axes and the point
    // relative to its centre of mass in its axes (the world values for a
    // missing body); impulses 0; active.
    void SetPointAndAxis(Entity* a, Entity* b, const PholmVec& point, const PholmVec& axis);
    // Five rows: the point along x, y and z and the axes' misalignment about
    // two directions across the axis; returns 5.
    int BuildRows(PholmSolverRow* rows);
    // The five rows' impulses; returns 5.
    int ReadRows(const PholmSolverRow* rows);

    PholmVec axisA;
    PholmVec axisB;
    PholmVec pointA;
    PholmVec pointB;
    float impulses[5] = {};
    float linearGain = 1.5f;
    float angularGain = 0.8f;
};
