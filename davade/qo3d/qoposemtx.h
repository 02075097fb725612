// Poses into joint matrices, and one joint of an animation into a local
// matrix.
//
// Poses live on the scratch stack (davade/qocore/qoscratch.h): pushed by
// QoAnimPoseCreate before sampling and popped by QoAnimPoseRelease. Every
// matrix written here is mirrored in z: conjugated by the mirror that negates
// z (elements [0][2], [1][2], [2][0], [2][1], [2][3] and [3][2] negated).
#pragma once

#include <cstdint>

#include "davade/anim/qoskeleton.h"
#include "davade/qomath/qotypes.h"

// Called once per conversion, for the first joint converted, with its matrix
// and its pose translation.
using QoAnimRootCallback = void (*)(QoMtx* m, const QoVec* translation, void* arg);

// Pushes an empty pose (joint count 0, capacity that of the default pose) on
// the scratch stack: capacity x 48 + 48 bytes of joint values aligned to 16,
// then the mask bytes (capacity rounded up to 4). Returns the joint values;
// null, with the pose left at capacity 0, when there is no default pose or
// the stack is full.
float* QoAnimPoseCreate(QoAnimPose* pose);
// Returns the scratch stack to where it was before the matching create (does
// nothing for a pose whose push failed).
void QoAnimPoseRelease(QoAnimPose* pose);

// Turns the pose (null: the default pose) into one matrix per skeleton joint:
// the quaternion routine when the pose's quaternion-form and shared-scale
// bytes are both set, else the angle routine. A joint whose mask has no
// channel (no rotation, translation or scale) takes its bind local matrix.
// Joints from the pose's joint count on get the identity; a pose without
// joint values gives identities everywhere and is reported.
void QoAnimPoseToMtx(const QoMtx* root, const QoAnimPose* pose, const QoSkeleton* skel, QoMtx* out,
                     QoAnimRootCallback callback, void* arg);
void QoAnimPoseToMtxAngles(const QoMtx* root, const QoAnimPose* pose, const QoSkeleton* skel,
                           QoMtx* out, QoAnimRootCallback callback, void* arg);
void QoAnimPoseToMtxQuat(const QoMtx* root, const QoAnimPose* pose, const QoSkeleton* skel,
                         QoMtx* out, QoAnimRootCallback callback, void* arg);

// Mirrors z of a matrix in place.
void QoAnimMirrorZ(QoMtx* m);

// Sampled values of one joint.
struct QoAnimJointValues {
    float trans[3];
    float rot[3];  // radians
    float scale[3];
    float fade;
};

// One joint of a sampled animation at `time` (one-based; evaluated at
// time - 1) as a local matrix. The fade output is 1 for versions below 10,
// else the joint's fade value x 1.01 clamped to 0 .. 1. Without a value
// record the default pose's joint values receive the sampled values.
// Returns 1, or 0 (identity written) for a joint outside the animation.
int32_t QoAnimJointSample(const void* anim, int32_t joint, float time, QoMtx* out, float* fade,
                          QoAnimJointValues* values);

// A joint modifier of the older format: rotation offsets (radians),
// translation and scale offsets, 16-bit angle limits, the joint id and its
// flags (0x01 add the rotation offsets, 0x08 clamp the x angle between
// minimum and maximum).
struct QoAnimJointModifier {
    float rot[3];
    float trans[3];
    float scale[3];
    int16_t rotMax[3];
    int16_t rotMin[3];
    uint8_t joint;
    uint8_t flags;
};

// Local transform of an older-format joint: values are 9 floats (translation,
// rotation angles in radians, scale), channel flags 0x01 rotation and 0x08
// scale as in QoAnimJointSample; the modifier may be null. Writes the local
// matrix (z mirrored) and, when asked, the angles used (16-bit).
void QoAnimJointLocal(const float* values, uint32_t flags, const QoAnimJointModifier* modifier,
                      QoMtx* out, int32_t* anglesOut);
