#include "davade/qo3d/qocamera.h"

namespace {

constexpr QoMtx kCameraIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
constexpr QoCamera kStartCamera = {kCameraIdentity, 1.0f, 0.75f, 1000.0f, kCameraIdentity, -1};

constinit QoCamera g_cameras[kQoCameraPoolSize] = {};
constinit uint32_t g_used = 0;

}  // namespace

constinit QoCamera QoCameraMain = kStartCamera;
constinit QoCamera* QoCameraCurrent = &QoCameraMain;

QoCamera* QoCameraCreate() {
    for (int32_t i = 0; i < kQoCameraPoolSize; ++i) {
        if (!(g_used & (1u << i))) {
            g_used |= 1u << i;
            g_cameras[i] = QoCamera{};
            g_cameras[i].poolIndex = i;
            return &g_cameras[i];
        }
    }
    return nullptr;
}

void QoCameraPoolRelease(QoCamera* camera) {
    if (camera && camera->poolIndex >= 0 && camera->poolIndex < kQoCameraPoolSize)
        g_used &= ~(1u << camera->poolIndex);
}

uint32_t QoCameraPoolBitmap() { return g_used; }

void QoCameraPoolResetForTests() { g_used = 0; }

void QoCameraResetForTests() {
    QoCameraMain = kStartCamera;
    QoCameraCurrent = &QoCameraMain;
}
