#include "davade/qo3d/qoinsthandle.h"

#include "davade/qo3d/qoscene.h"

#include <cstring>

constinit QoFadedDrawRecord QoFadedDraws = {};

namespace {

constinit uint8_t g_qoSceneLayerEnabled[kQoSceneLayers] = {};

QoSceneInstance* QoSpecialHandle_instance(const QoHSpecial* handle) {
    return handle ? static_cast<QoSceneInstance*>(handle->instance) : nullptr;
}

bool QoSpecialHandle_animSet(const QoSceneInstance* instance) {
    return instance->anim && reinterpret_cast<uintptr_t>(instance->anim) != ~uintptr_t(0);
}

void QoSpecialHandle_setFlag(const QoHSpecial* handle, uint32_t bit, int32_t on) {
    if (QoSceneInstance* instance = QoSpecialHandle_instance(handle))
        instance->flags = on ? (instance->flags | bit) : (instance->flags & ~bit);
}

}  // namespace

int32_t QoSpecialExists(const QoHSpecial* handle) {
    return QoSpecialHandle_instance(handle) ? 1 : 0;
}

int32_t QoSpecialIsSame(const QoHSpecial* a, const QoHSpecial* b) {
    return a && b && a->instance && a->instance == b->instance ? 1 : 0;
}

void QoSpecialClear(QoHSpecial* handle) {
    if (handle)
        *handle = QoHSpecial{};
}

QoSceneInstance* QoSpecialGetInstance(const QoHSpecial* handle) {
    return QoSpecialHandle_instance(handle);
}

float* QoSpecialGetPos(const QoHSpecial* handle) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    return instance ? instance->matrix.m[3] : nullptr;
}

void QoSpecialSetPos(const QoHSpecial* handle, float x, float y, float z) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    if (!instance)
        return;
    instance->matrix.m[3][0] = x;
    instance->matrix.m[3][1] = y;
    instance->matrix.m[3][2] = z;
    const QoSceneInstanceInfo* info = handle->scene ? handle->scene->instanceInfo : nullptr;
    if (info && (info->flags & kQoSceneInfoTrackMoves))
        instance->moved = 1;
}

const QoMtx* QoSpecialGetMtx(const QoHSpecial* handle) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    if (!instance)
        return nullptr;
    return QoSpecialHandle_animSet(instance) ? instance->anim : &instance->baseMatrix;
}

const QoMtx* QoSpecialGetBaseMtx(const QoHSpecial* handle) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    return instance ? &instance->baseMatrix : nullptr;
}

void QoSpecialSetMtx(const QoHSpecial* handle, const QoMtx* matrix) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    if (instance && matrix)
        instance->matrix = *matrix;
}

const QoMtx* QoSpecialGetAnim(const QoHSpecial* handle) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    return instance && QoSpecialHandle_animSet(instance) ? instance->anim : nullptr;
}

int32_t QoSpecialHasAnim(const QoHSpecial* handle) { return QoSpecialGetAnim(handle) ? 1 : 0; }

void QoSpecialSetAnimFrame(const QoHSpecial* handle, int32_t frame) {
    if (QoSceneInstance* instance = QoSpecialHandle_instance(handle))
        instance->animFrame = frame;
}

void QoSpecialGetBounds(const QoHSpecial* handle, QoVec* min, QoVec* max) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    if (!instance)
        return;
    if (min)
        *min = instance->boundsMin;
    if (max)
        *max = instance->boundsMax;
}

void QoSpecialSetBounds(const QoHSpecial* handle, const QoVec* min, const QoVec* max) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    if (!instance)
        return;
    if (min)
        instance->boundsMin = *min;
    if (max)
        instance->boundsMax = *max;
}

void QoSpecialGetBoundSphere(const QoHSpecial* handle, QoVec* centre, float* radius) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    if (!instance)
        return;
    if (centre)
        *centre = instance->sphereCentre;
    if (radius)
        *radius = instance->sphereRadius;
}

void* QoSpecialGetOwner(const QoHSpecial* handle) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    return instance ? instance->owner : nullptr;
}

void QoSpecialSetOwner(const QoHSpecial* handle, void* owner) {
    if (QoSceneInstance* instance = QoSpecialHandle_instance(handle))
        instance->owner = owner;
}

int32_t QoSpecialIsVisible(const QoHSpecial* handle) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    return instance && (instance->flags & kQoInstanceVisible) ? 1 : 0;
}

QoSceneInstance* QoSpecialSetVisible(const QoHSpecial* handle, int32_t on, int32_t bit14) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    if (!instance)
        return nullptr;
    QoSpecialHandle_setFlag(handle, kQoInstanceVisiblePair, on);
    const QoSceneInstanceInfo* info = handle->scene ? handle->scene->instanceInfo : nullptr;
    const int32_t index = instance->visibilityIndex;
    if (info && (info->flags & kQoSceneInfoVisibilityBytes) && info->visibility && index >= 0 &&
        index < info->visibilityCount)
        info->visibility[index] =
            uint8_t(on ? (info->visibility[index] | 1u) : (info->visibility[index] & ~1u));
    QoSpecialHandle_setFlag(handle, kQoInstanceFlag14, bit14);
    return instance;
}

int32_t QoSpecialTestFlag15(const QoHSpecial* handle) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    return instance && (instance->flags & kQoInstanceFlag15) ? 1 : 0;
}

void QoSpecialSetFlag2(const QoHSpecial* handle, int32_t on) {
    QoSpecialHandle_setFlag(handle, kQoInstanceFlag2, on);
}

void QoSpecialSetFlag7(const QoHSpecial* handle, int32_t on) {
    QoSpecialHandle_setFlag(handle, kQoInstanceFlag7, on);
}

int32_t QoSpecialGetIndex(const QoHSpecial* handle) {
    QoSceneInstance* instance = QoSpecialHandle_instance(handle);
    return instance ? instance->visibilityIndex : -1;
}

void QoSpecialNextInstance(QoHSpecial* handle) {
    if (QoSceneInstance* instance = QoSpecialHandle_instance(handle))
        handle->instance = instance + 1;
}

void QoSceneSetLayerVisible(int32_t layer, int32_t on) {
    if (layer >= 0 && layer < kQoSceneLayers)
        g_qoSceneLayerEnabled[layer] = on ? 1 : 0;
}

int32_t QoSceneIsLayerVisible(int32_t layer) {
    return layer >= 0 && layer < kQoSceneLayers ? g_qoSceneLayerEnabled[layer] : 0;
}

void QoRndrDrawInstanceFaded(const QoHSpecial* handle, const QoMtx*, float fade) {
    ++QoFadedDraws.calls;
    QoFadedDraws.handle = handle ? *handle : QoHSpecial{};
    QoFadedDraws.fade = fade;
}

void QoSpecialHandlesResetForTests() {
    std::memset(g_qoSceneLayerEnabled, 0, sizeof g_qoSceneLayerEnabled);
    QoFadedDraws = QoFadedDrawRecord{};
}
