// Skeletal animation sampling: a sampled animation at a time into a pose, a
// second animation blended into a pose, and poses or older-format keyed
// animations into a skeleton's joint matrices.
//
// Sampled animations must have passed QoAnimCheck (davade/anim/qoanim.h)
// when they were loaded or copied; the walks here trust their counts, codes
// and offsets. Poses come from the scratch stack, never from the heap. Main
// thread only.
#pragma once

#include <cstdint>

#include "davade/anim/qoskeleton.h"
#include "davade/qo3d/qoposemtx.h"

// Optional output of a blend: the root joint's sampled transform.
struct QoAnimRootRecord {
    float trans[4];
    float rot[4];
    float scale[3];
};

// Rotations of QoAnimSample are taken as quaternions while this is set.
extern int32_t g_qoAnimQuatSwitch;
// Called with the pose, the skeleton and the modifiers before a pose becomes
// matrices, when modifiers are given.
using QoAnimPoseHookFn = void (*)(QoAnimPose* pose, const QoSkeleton* skel, int32_t count,
                                  const QoAnimJointModifier* modifiers);
extern QoAnimPoseHookFn QoAnimPoseHook;
// The largest skeleton joint count the older-format path has seen.
extern int32_t g_qoAnimMaxJointsSeen;
void QoAnimSampleResetForTests();

// Key position of a time: key k, fraction u (a time span of 1 samples key 0).
void QoAnimSampleKey(const void* anim, float time, int32_t* key, float* fraction);

// Samples joints startJoint .. startJoint + min(joint count, maxJoints) - 1
// (within the animation and the pose's capacity) at `time` into the pose;
// `wanted` (a byte per joint, 0 skips) and the skeleton's undriven flag skip
// joints. Returns 0.
int32_t QoAnimSample(const void* anim, float time, QoAnimPose* pose, int32_t maxJoints,
                     int32_t startJoint, const uint8_t* wanted, const QoSkeleton* skel);
int32_t QoAnimSampleQuat(const void* anim, float time, QoAnimPose* pose, int32_t maxJoints,
                         int32_t startJoint, const uint8_t* wanted, const QoSkeleton* skel);
// Blends the animation at `time` into the pose with weight w (rotation
// angles the short way). Returns 0.
int32_t QoAnimBlend(const void* anim, float time, QoAnimPose* pose, float weight, int32_t maxJoints,
                    int32_t startJoint, QoAnimRootRecord* root);
int32_t QoAnimBlendQuat(const void* anim, float time, QoAnimPose* pose, float weight,
                        int32_t maxJoints, int32_t startJoint, QoAnimRootRecord* root);

// One matrix per skeleton joint from a sampled animation at time - 1.
void QoAnimPoseToMatrices(const QoSkeleton* skel, const void* anim, float time,
                          int32_t modifierCount, const QoAnimJointModifier* modifiers,
                          QoMtx* matrices, QoAnimRootCallback callback, void* arg);
// The first n joints only (without an animation: the bind pose); 1 when
// done, 0 when the counts do not allow it.
int32_t QoAnimPoseToMatricesPart(const QoSkeleton* skel, const void* anim, float time,
                                 QoMtx* matrices, int32_t n);
// Either format. Older-format (keyed) animations are evaluated joint by
// joint through QoAnimJointLocal with the modifiers.
void QoAnimJointMatrices(const QoSkeleton* skel, const void* anim, float time,
                         int32_t modifierCount, const QoAnimJointModifier* modifiers,
                         QoMtx* matrices, QoAnimRootCallback callback, void* arg);
// Animation A sampled at timeA, B blended in at timeB with the weight.
void QoAnimBlendToMatrices(const QoSkeleton* skel, const void* animA, float timeA,
                           const void* animB, float timeB, float weight, int32_t modifierCount,
                           const QoAnimJointModifier* modifiers, QoMtx* matrices,
                           QoAnimRootCallback callback, void* arg);
// Does nothing unless animation A is a sampled animation.
void QoAnimBlendToMatricesChecked(const QoSkeleton* skel, const void* animA, float timeA,
                                  const void* animB, float timeB, float weight,
                                  int32_t modifierCount, const QoAnimJointModifier* modifiers,
                                  QoMtx* matrices, QoAnimRootCallback callback, void* arg);
void QoAnimJointMatricesNoRoot(const QoSkeleton* skel, const void* anim, float time,
                               int32_t modifierCount, const QoAnimJointModifier* modifiers,
                               QoMtx* matrices);
void QoAnimBlendToMatricesNoRoot(const QoSkeleton* skel, const void* animA, float timeA,
                                 const void* animB, float timeB, float weight,
                                 int32_t modifierCount, const QoAnimJointModifier* modifiers,
                                 QoMtx* matrices);

// Copies the animation held by *holder to the buffer at *cursor (aligned up to
// 4, not past `end`). A sampled animation is checked, *holder points at the
// copy and the cursor moves past it; a keyed one is checked through
// QoAnimRelocateOld and the cursor moves by the size it reports (*holder
// unchanged). Returns the copy; null, with nothing changed, when the holder
// is empty, the copy does not fit or is refused.
void* QoAnimCopyToBuffer(const void** holder, uintptr_t* cursor, uintptr_t end);

// QoAnimJointSample with a value record of its own.
int32_t QoAnimJointSampleSimple(const void* anim, int32_t joint, float time, QoMtx* out,
                                float* fade);

// Sets the pose's (null: the default pose's) joint count to the animation's;
// with `sample` set samples at time - 1 over the joints of the start joint's
// subtree (all joints from joint 0) and, with a root record, copies joint 0's
// translation (z negated), rotation and scale into it; else blends with the
// weight. Returns 0.
int32_t QoAnimSampleJoints(QoAnimPose* pose, const void* anim, float time, int32_t sample,
                           float weight, int32_t startJoint, const QoSkeleton* skel,
                           QoAnimRootRecord* root);

// Samples only the listed joints (a list ended by kQoSkelNoJoint; joints the
// skeleton does not have are skipped, at most 256 entries read) and their
// parents: the skeleton's joint count is the highest listed joint + 1 for
// the call, the default pose samples the animation at frame - 1 for those
// joints, and the pose becomes that many matrices at `out` under the matrix
// (QoAnimPoseToMtx: its two form bytes choose the routine). 1 when done; 0
// for no listed joint, no default pose or an unversioned animation.
int32_t QoAnimSampleJointSubset(const uint8_t* joints, QoSkeleton* skel, QoMtx* out,
                                const QoMtx* matrix, const void* anim, float frame);
