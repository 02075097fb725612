// Skeletons and poses: what the pose routines and the joint samplers read and
// write, the default pose and the pose options.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "davade/qomath/qotypes.h"

constexpr uint8_t kQoSkelRoot = 255;     // parent index of a root joint
constexpr uint8_t kQoSkelNoJoint = 255;  // remap entry that names no joint

// Skeleton joint flag: the joint is not driven by animation.
constexpr uint8_t kQoSkelJointUndriven = 0x40;

struct QoSkelJoint {
    QoMtx bind;      // local bind matrix
    uint8_t parent;  // kQoSkelRoot for a root; joints are stored parents first
    uint8_t flags;
    uint8_t group;
    uint8_t spare;
};

struct QoSkeleton {
    int32_t jointCount;
    QoSkelJoint* joints;
    int32_t remapCount;    // entries of the remap table
    const uint8_t* remap;  // modifier joint id -> skeleton joint (255 none)
    QoVec boundsMin = {};  // the skeleton's box in its own space
    QoVec boundsMax = {};
};

// The parent of joint c, or kQoSkelRoot when it has none or names a joint
// that does not come before it (such a joint is taken as a root).
inline int32_t QoSkelParent(const QoSkeleton* s, int32_t c) {
    int32_t p = s->joints[c].parent;
    return p < c ? p : kQoSkelRoot;
}

// Radians as a 16-bit angle (x 10430.378, truncated). Values beyond the int
// range (hostile data) are first taken modulo a full turn; infinities and
// NaN give 0.
inline int32_t QoAnimRadToAngle(float radians) {
    float a = radians * 10430.378f;
    if (!(std::fabs(a) < 2147483520.0f))
        a = std::isfinite(a) ? std::fmod(a, 65536.0f) : 0.0f;
    return int32_t(a);
}

// The skeleton joint a modifier joint id names through the remap table, or
// -1 when the id is beyond the table, maps to no joint or to one the
// skeleton (or a table of `limit` entries) does not have.
inline int32_t QoSkelRemapJoint(const QoSkeleton* s, int32_t id, int32_t limit = 256) {
    if (!s->remap || id < 0 || id >= s->remapCount)
        return -1;
    int32_t joint = s->remap[id];
    return joint != kQoSkelNoJoint && joint < s->jointCount && joint < limit ? joint : -1;
}

// Per-joint channel-mask bits of a pose.
enum : uint8_t {
    kQoPoseRot = 0x01,
    kQoPoseTrans = 0x02,
    kQoPoseScale = 0x08,
    kQoPoseCancelParentScale = 0x10,
    kQoPoseRotFromBind = 0x20,
    kQoPoseScaleRestart = 0x40,
};

// Joint values: per joint three groups of four floats.
constexpr int32_t kQoPoseJointFloats = 12;
constexpr int32_t kQoPoseTrans0 = 0;
constexpr int32_t kQoPoseRot0 = 4;
constexpr int32_t kQoPoseScale0 = 8;

struct QoAnimPose {
    int32_t jointCount;
    uint16_t capacity;
    uint8_t quatForm;
    uint8_t sharedScale;
    float* values;   // capacity x 12 floats, 16-byte aligned
    uint8_t* masks;  // capacity bytes
    uint8_t pushed;  // the pose holds a scratch block (QoAnimPoseCreate)
};

// The default pose, carved once at start-up; null before.
extern QoAnimPose* g_qoAnimDefaultPose;
// Carves the default pose from the arena at `*cursor` (record aligned to 16,
// then capacity x 48 bytes of joint values aligned to 16, then capacity mask
// bytes), advances the cursor and makes it the default pose. Null for a
// capacity outside 1 to 65535 or a null cursor.
QoAnimPose* QoAnimDefaultPoseCreate(int32_t capacity, uintptr_t* cursor);
void QoAnimDefaultPoseResetForTests();

// A joint modifier of the pose routines: called with the joint's matrix.
struct QoAnimPoseModifier {
    uint8_t jointId;  // through the skeleton's remap table
    void (*apply)(QoMtx* m, int32_t joint, void* context);
    void* context;
};

// The pose options: the installed modifier list, read by the pose-to-matrix
// routines and cleared when they (and the bind-pose builder) end.
struct QoAnimPoseOptionWords {
    const QoAnimPoseModifier* modifiers;
    int32_t modifierCount;
    int32_t spare;
};
extern QoAnimPoseOptionWords QoAnimPoseOptions;

// The pose buffer under its evaluator name.
using QoPoseBuffer = QoAnimPose;
// Carves a pose buffer as QoAnimDefaultPoseCreate does, without making it the
// default; null for a capacity outside 1 to 65535 or a null cursor.
QoPoseBuffer* QoPoseBufferCreate(int32_t capacity, uintptr_t* cursor);
inline QoPoseBuffer* QoPoseBufferCreateDefault(int32_t capacity, uintptr_t* cursor) {
    return QoAnimDefaultPoseCreate(capacity, cursor);
}

// Index of the last joint before the next joint after `start` whose group
// byte equals the start joint's; the last joint when there is none; -1 for a
// start outside the skeleton.
int32_t QoSkelFindSubtreeEnd(const QoSkeleton* s, int32_t start);

// ---- Joint offsets ------------------------------------------------------------

enum : uint8_t {
    kQoJointOffsetRot = 0x01,
    kQoJointOffsetTrans = 0x02,
    kQoJointOffsetScale = 0x04,
    kQoJointOffsetClampX = 0x08,
    kQoJointOffsetClampY = 0x10,
    kQoJointOffsetClampZ = 0x20,
};

struct QoJointOffset {
    float rot[3];  // radians
    float trans[3];
    float scale[3];
    int16_t rotMax[3];  // 16-bit angles
    int16_t rotMin[3];
    uint8_t joint;  // in the model's joint numbering
    uint8_t flags;
};
static_assert(sizeof(QoJointOffset) == 52);

// Adds each entry's offsets to `pose` (the default pose when null): the
// entry's joint goes through `jointMap` (`mapCount` entries, 255 none) to a
// pose joint; entries outside the map or the pose are skipped. Rotations are
// added, taken to 16-bit angles, clamped per axis as flagged and stored back
// in radians.
void QoAnimApplyJointOffsets(QoPoseBuffer* pose, const uint8_t* jointMap, int32_t mapCount,
                             int32_t count, const QoJointOffset* entries);

// The joint-offset hook, stored during the permanent data load.
using QoAnimJointOffsetHook = void (*)(QoPoseBuffer* pose, const void* model);
void QoAnimSetJointOffsetHook(QoAnimJointOffsetHook hook);
QoAnimJointOffsetHook QoAnimGetJointOffsetHook();

// The pose hook and its two context words, stored by the character system
// before it evaluates poses.
using QoAnimPoseEvalHook = void (*)(QoPoseBuffer* pose, uintptr_t context0, uintptr_t context1);
struct QoAnimPoseHooks {
    QoAnimPoseEvalHook hook;
    uintptr_t context0;
    uintptr_t context1;
};
void QoAnimSetPoseHooks(QoAnimPoseEvalHook hook, uintptr_t context0, uintptr_t context1);
QoAnimPoseHooks QoAnimGetPoseHooks();
