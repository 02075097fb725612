#include "davade/qo3d/qocamera.h"

namespace {

constexpr QoMtx kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
constexpr QoCamera kStartCamera = {kIdentity, 1.0f, 0.75f, 1000.0f, kIdentity};

}  // namespace

constinit QoCamera QoCameraMain = kStartCamera;
constinit QoCamera* QoCameraCurrent = &QoCameraMain;

void QoCameraResetForTests() {
    QoCameraMain = kStartCamera;
    QoCameraCurrent = &QoCameraMain;
}
