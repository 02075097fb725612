#include "davade/qo3d/qocamera.h"

namespace {
constinit QoCamera g_cameras[kQoCameraPoolSize] = {};
constinit uint32_t g_used = 0;
}  // namespace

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
