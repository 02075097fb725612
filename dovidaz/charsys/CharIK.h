// Limb solvers on a character's joint matrices, run between the pose and the
// draw: the two-bone leg chain (find, measure, bend hip and knee so that the
// ankle lands where it was moved to, tilt the foot to the ground, shift a
// foot and everything below it), the foot placement of a character's two
// legs against the physics world (slope under both feet, slope along the
// stride), the two-bone reach chain of an arm (target search by a fan of
// probes, hand alignment, elbow solve) and the joint-block operations that
// move or turn a joint with its descendants.
//
// Joint matrices are one per skeleton joint (rows 0 to 2 the axes, row 3
// the position), in the model's space. Joints are stored parents first: the
// descendants of joint j are the joints after j up to the first one whose
// parent comes before j (a second root ends the walk too). Indices outside
// the scene's skeleton are never touched. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class CharInst;
class Entity;
class PholmWorld;
struct PholmRayHit;
struct QoScene;

// ---- Joint blocks ----------------------------------------------------------
// Every one takes the scene whose skeleton the joint matrices follow and does
// nothing without one (or for a start joint outside it). Each touched matrix
// gets the fourth column 0, 0, 0, 1.

// Moves the start joint and its descendants by the offset.
void CharPose_ShiftJoints(const QoScene* scene, int32_t start, const QoVec& offset, QoMtx* joints);
// Turns the joint and its descendants by the rotation (rows of `rotation`,
// applied to each axis row) about the joint's position.
void CharPose_RotateJoints(const QoScene* scene, int32_t joint, const QoMtx& rotation,
                           QoMtx* joints);
// The same, stopping after `last`.
void CharPose_RotateJointsUpTo(const QoScene* scene, int32_t joint, int32_t last,
                               const QoMtx& rotation, QoMtx* joints);
// Joints first to last (both included): y += slope x the joint's horizontal
// distance from the centre (on x and z).
void CharPose_RaiseJointsBySlope(const QoScene* scene, int32_t first, int32_t last, float slope,
                                 const QoVec& centre, QoMtx* joints);
// Joints first to last: y += height.
void CharPose_RaiseJoints(const QoScene* scene, int32_t first, int32_t last, float height,
                          QoMtx* joints);
// The start joint and its descendants, as the two above.
void CharPose_RaiseJointTreeBySlope(const QoScene* scene, int32_t start, float slope,
                                    const QoVec& centre, QoMtx* joints);
void CharPose_RaiseJointTree(const QoScene* scene, int32_t start, float height, QoMtx* joints);

// ---- Leg chain -------------------------------------------------------------

constexpr uint8_t kCharIKNoJoint = 255;
constexpr float kCharIKNoHeight = 3.4028235e38f;

// One leg: hip, knee, ankle and (optionally) toe, consecutive joints.
struct CharLegIK {
    float shinLength;   // ankle to knee, measured
    float thighLength;  // knee to hip, measured
    int8_t boneAxis;    // the hip row most aligned with the thigh
    int8_t sideAxis;    // 3 - bone - bend
    int8_t bendAxis;    // the hip row most aligned with the knee's bend axis
    int8_t startLocator;
    int8_t jointOffset;             // added to the locator's joint to give the hip
    uint8_t hip, knee, ankle, toe;  // 255 when absent (all four: not found)
    uint8_t contactJoint;           // the toe when it stands above 0.05, else the ankle
    float contactHeight;            // the contact joint's y as measured
    uint32_t ownerWord;             // 0 after Init; the owner's
    float boneSign;                 // direction of the bone axis along the thigh
    float bendSign;                 // direction of the bend axis
    float groundBlendRange;         // height range over which the foot turns to the ground
    float ankleRestHeight;
    float toeRestHeight;  // kCharIKNoHeight without a toe

    CharLegIK() { Reset(); }
    // Bone axis 0, side 1, bend 2, joint offset 0, both signs 1, blend range
    // 1; not found, nothing measured.
    void Reset();
    // Owner word 0; FindJoints from the locator, Measure when found.
    bool Init(int32_t locator, const QoScene* scene, const QoMtx* joints);
    // Hip = the start locator's joint through the scene's joint-to-matrix map
    // plus the joint offset, then knee, ankle, toe. False (and every joint
    // 255) unless the knee and ankle exist and are child of hip and of knee;
    // the toe is 255 unless it exists and is the ankle's child.
    bool FindJoints(const QoScene* scene);
    // Lengths, axes, signs, contact joint and rest heights from the matrices.
    void Measure(const QoMtx* joints);
    // Bends hip and knee so that the chain reaches the ankle's current
    // position (stretched straight toward it when out of reach, at least
    // |shin - thigh| apart when folded tighter); the ankle is not moved.
    void Solve(QoMtx* joints) const;
    // Turns the ankle's y axis toward the world ground normal: fully at the
    // ankle's rest height, not at all a blend range above it (without a
    // positive range: fully at or below rest height, else not at all). A
    // zero normal changes nothing.
    void AlignFootToGround(const QoVec& groundNormal, const QoMtx& world, QoMtx* joints) const;
    // The ankle and its descendants moved by the offset, or up by the height.
    void ShiftFoot(const QoScene* scene, const QoVec& offset, QoMtx* joints) const;
    void RaiseFoot(const QoScene* scene, float height, QoMtx* joints) const;

    bool Found() const { return ankle != kCharIKNoJoint; }
    void SetShinLength(float length) { shinLength = length; }
    void SetBoneAxis(int8_t axis) { boneAxis = axis; }
    void SetSideAxis(int8_t axis) { sideAxis = axis; }
    void SetBendAxis(int8_t axis) { bendAxis = axis; }
};

// ---- Foot placement ----------------------------------------------------------

// The group mask of the ground probes; ProbeGround clears bit 15 in it.
extern uint32_t g_charFootProbeMask;

// The two legs of one character.
struct CharFootPlacement {
    float ownerValue;
    CharLegIK legs[2];
    float smoothedSlope;
    int32_t stanceLeg;    // -1: none
    QoVec4 stanceGround;  // w 1 when the ground under the stance foot was found
    CharInst* instance;
    // The skeleton the legs and the shifts follow; null: the instance's model.
    const QoScene* scene;

    CharFootPlacement() { Reset(); }
    // Both legs Reset, slope 0, no instance or scene, no stance leg, no
    // ground.
    void Reset();
    // FindJoints of both legs on the scene; false without an instance or
    // when either leg is not found.
    bool FindLegs();
    // Rays straight down (4) from both contact joints, carried to world space
    // by the instance's matrix, into the two results; the slope between the
    // two hits (at most 0.8 either way) lowers each foot by slope x its
    // horizontal distance from the model's origin. Nothing while the base
    // state's "Speed Frame Rate" is below 0.01, or when either ray misses.
    void AdaptToSlope(QoMtx* joints, PholmWorld* world, PholmRayHit* hit0, PholmRayHit* hit1);
    // Follows the stride of the base state: the leg standing now, the ground
    // under it and where the other foot will land give a slope (at most 0.4
    // either way, flat below 0.01) that the smoothed slope moves 70 % toward;
    // each foot then goes down by smoothed slope x its contact joint's z.
    // "Speed Frame Rate" below 0.01 (or a cycle count of 0) ends the stance.
    void UpdateStride(const QoMtx& world, QoMtx* joints, PholmWorld* physics);
    // A sphere sweep 5 down from the foot raised by leg 0's length: the
    // ground's depth below the foot (also in result->distance), or
    // -3.4028235e38 when nothing is hit, the hit is a character or a moving
    // body, or the ground is steeper than a normal y of 0.1.
    float ProbeGround(const QoVec& foot, float radius, PholmRayHit* result, PholmWorld* world);
    // Raises joints 1 to 6 by the slope about joint 6 and the joint trees
    // just above the contact joints.
    void TiltBody(QoMtx* joints, float slope);
};

// ---- Reach chain -------------------------------------------------------------

// One arm: shoulder, elbow, wrist and hand joints.
struct CharReachIK {
    float bendSign;
    float weight;  // 0 to 1, how far the hand has moved onto the target
    float rate;    // weight added per update
    uint8_t valid;
    float upperLengthSq, lowerLengthSq, reach;
    uint8_t shoulder, elbow, wrist, hand;              // 255: not given
    uint8_t shoulderIdx, elbowIdx, wristIdx, handIdx;  // matrix indices
    uint8_t defaultFlag;
    uint8_t useStoredTarget;  // 0: search every update
    uint8_t targetStored;
    QoVec storedPosition;  // in the target object's space
    QoVec storedNormal;

    CharReachIK() { Reset(); }
    // Bend sign 1, invalid, rate 0.05, stored target in use, default flag 1.
    void Reset();
    // The rate, weight 0.
    void Start(float newRate);
    // Stores and maps the joints (-1: none; a hand without a matrix takes the
    // wrist's) and measures the bind pose; valid when all four are given,
    // inside the skeleton and mapped.
    bool Init(const QoScene* scene, int32_t shoulderJoint, int32_t elbowJoint, int32_t wristJoint,
              int32_t handJoint);
    // Moves the hand toward the stored target (or one searched for, and then
    // stored, when the stored one is not in use).
    void Update(Entity* target, const QoScene* scene, const QoMtx& world, QoMtx* joints);
    // Toward the matrix's position with its x axis as the surface normal.
    void UpdateTo(const QoMtx& target, const QoScene* scene, const QoMtx& world, QoMtx* joints);
    // A fan of 15 probes around the shoulder: the nearest surface point of
    // the object within reach, and the normal toward the probe. False (and
    // the outputs untouched) when nothing is found.
    bool FindTarget(Entity* target, const QoMtx& world, const QoMtx* joints, QoVec* position,
                    QoVec* normal) const;
    void StoreTarget(Entity* target, const QoVec& position, const QoVec& normal);
    // The stored target in world space; returns targetStored.
    uint8_t GetTarget(Entity* target, QoVec* position, QoVec* normal) const;
    bool ClearTarget();

private:
    void MoveHand(const QoScene* scene, const QoMtx& world, const QoVec& position,
                  const QoVec& normal, QoMtx* joints) const;
};
