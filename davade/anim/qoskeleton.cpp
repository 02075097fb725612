/*
 * Carves poses out of a caller's arena and adds joint offsets to them. The default pose, the pose
 * options and the two hooks are process-wide state; the hooks are merely stored and handed back
 * here, not called.
 */
#include "davade/anim/qoskeleton.h"

QoAnimPose* g_qoAnimDefaultPose = nullptr;
QoAnimPoseOptionWords QoAnimPoseOptions = {};

namespace {

uintptr_t SkelAlign16(uintptr_t v) { return (v + 15) & ~uintptr_t(15); }

QoAnimJointOffsetHook g_skelJointOffsetHook = nullptr;
QoAnimPoseHooks g_skelPoseHooks = {};

}  // namespace

QoPoseBuffer* QoPoseBufferCreate(int32_t capacity, uintptr_t* cursor) {
    if (!cursor || capacity < 1 || capacity > 0xFFFF)
        return nullptr;
    // The cursor carries no end, so the caller must ensure there is room. Capacity 3 takes the
    // aligned record, 144 bytes of values and 3 mask bytes; the cursor may end unaligned, as the
    // next carve aligns it again.
    uintptr_t at = SkelAlign16(*cursor);
    QoAnimPose* pose = reinterpret_cast<QoAnimPose*>(at);
    at = SkelAlign16(at + sizeof(QoAnimPose));
    float* values = reinterpret_cast<float*>(at);
    at += uintptr_t(capacity) * kQoPoseJointFloats * sizeof(float);
    uint8_t* masks = reinterpret_cast<uint8_t*>(at);
    at += uintptr_t(capacity);
    *pose = {};
    pose->capacity = uint16_t(capacity);
    pose->values = values;
    pose->masks = masks;
    for (int32_t j = 0; j < capacity; ++j) {
        float* v = values + j * kQoPoseJointFloats;
        // A fresh joint has scale 1 in floats 8 to 10; the rest, including the unused float 11, is
        // 0.
        for (int32_t i = 0; i < kQoPoseJointFloats; ++i)
            v[i] = i >= kQoPoseScale0 && i < kQoPoseScale0 + 3 ? 1.0f : 0.0f;
        masks[j] = 0;
    }
    *cursor = at;
    return pose;
}

QoAnimPose* QoAnimDefaultPoseCreate(int32_t capacity, uintptr_t* cursor) {
    QoAnimPose* pose = QoPoseBufferCreate(capacity, cursor);
    // A failed carve leaves the previous default in place.
    if (pose)
        g_qoAnimDefaultPose = pose;
    return pose;
}

void QoAnimDefaultPoseResetForTests() {
    // Only the pointer is dropped; the memory stays with the arena.
    g_qoAnimDefaultPose = nullptr;
    QoAnimPoseOptions = {};
    g_skelJointOffsetHook = nullptr;
    g_skelPoseHooks = {};
}

int32_t QoSkelFindSubtreeEnd(const QoSkeleton* s, int32_t start) {
    if (!s || !s->joints || start < 0 || start >= s->jointCount)
        return -1;
    const uint8_t group = s->joints[start].group;
    // With groups 1, 2, 2, 1, start 0 gives 2, start 1 gives 1 and start 3 gives 3.
    for (int32_t j = start + 1; j < s->jointCount; ++j)
        if (s->joints[j].group == group)
            return j - 1;
    return s->jointCount - 1;
}

void QoAnimApplyJointOffsets(QoPoseBuffer* pose, const uint8_t* jointMap, int32_t mapCount,
                             int32_t count, const QoJointOffset* entries) {
    if (!pose)
        pose = g_qoAnimDefaultPose;
    if (!pose || !pose->values || !jointMap || !entries)
        return;
    constexpr float kToRadians = 6.28318530718f / 65536.0f;
    for (int32_t i = 0; i < count; ++i) {
        const QoJointOffset& e = entries[i];
        // The map bound is tested first because the other two tests index the map.
        if (e.joint >= mapCount || jointMap[e.joint] == kQoSkelNoJoint ||
            jointMap[e.joint] >= pose->capacity)
            continue;
        // Values are changed in place, so several entries for one joint add up in list order.
        float* v = pose->values + int32_t(jointMap[e.joint]) * kQoPoseJointFloats;
        if (e.flags & kQoJointOffsetRot) {
            for (int32_t a = 0; a < 3; ++a) {
                int32_t angle = QoAnimRadToAngle(v[kQoPoseRot0 + a] + e.rot[a]);
                // Shifting the X flag by the axis yields the Y and Z flags.
                if (e.flags & (kQoJointOffsetClampX << a)) {
                    // Wraps to a signed half turn so the angle is comparable with the 16-bit
                    // limits: 40000 becomes -25536, which a minimum of -8192 raises to -8192.
                    // Unclamped angles skip this wrap.
                    angle = int16_t(uint16_t(uint32_t(angle)));
                    if (angle > e.rotMax[a])
                        angle = e.rotMax[a];
                    // Tested after the maximum, so the minimum wins if the two limits cross.
                    if (angle < e.rotMin[a])
                        angle = e.rotMin[a];
                }
                v[kQoPoseRot0 + a] = float(angle) * kToRadians;
            }
        }
        if (e.flags & kQoJointOffsetScale)
            for (int32_t a = 0; a < 3; ++a)
                v[kQoPoseScale0 + a] += e.scale[a];
        if (e.flags & kQoJointOffsetTrans)
            for (int32_t a = 0; a < 3; ++a)
                v[kQoPoseTrans0 + a] += e.trans[a];
    }
}

void QoAnimSetJointOffsetHook(QoAnimJointOffsetHook hook) { g_skelJointOffsetHook = hook; }

QoAnimJointOffsetHook QoAnimGetJointOffsetHook() { return g_skelJointOffsetHook; }

void QoAnimSetPoseHooks(QoAnimPoseEvalHook hook, uintptr_t context0, uintptr_t context1) {
    g_skelPoseHooks = {hook, context0, context1};
}

QoAnimPoseHooks QoAnimGetPoseHooks() { return g_skelPoseHooks; }
