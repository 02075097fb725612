#include "davade/anim/qoskeleton.h"

QoAnimPose* g_qoAnimDefaultPose = nullptr;
QoAnimPoseOptionWords QoAnimPoseOptions = {};

namespace {

uintptr_t SkelAlign16(uintptr_t v) { return (v + 15) & ~uintptr_t(15); }

}  // namespace

QoAnimPose* QoAnimDefaultPoseCreate(int32_t capacity, uintptr_t* cursor) {
    if (!cursor || capacity < 1 || capacity > 0xFFFF)
        return nullptr;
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
        for (int32_t i = 0; i < kQoPoseJointFloats; ++i)
            v[i] = i >= kQoPoseScale0 && i < kQoPoseScale0 + 3 ? 1.0f : 0.0f;
        masks[j] = 0;
    }
    *cursor = at;
    g_qoAnimDefaultPose = pose;
    return pose;
}

void QoAnimDefaultPoseResetForTests() {
    g_qoAnimDefaultPose = nullptr;
    QoAnimPoseOptions = {};
}
