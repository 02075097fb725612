#include "davade/qo3d/qopostservices.h"

#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoscreenquad.h"

constinit uint8_t QoViewShadowMapLights[kQoViews] = {};
constinit uint8_t QoViewShadowResultsValid[kQoViews] = {};
constinit QoShadowLightTestRecord QoShadowLightTests = {};
constinit float QoPostMotionBlurFactors[2] = {1.0f / 120.0f, 1.0f / 120.0f};

void QoFilterDrawQuad() {
    const plat::gfx::Viewport& v = QoDeviceRecord.viewport;
    QoRndrDrawScreenQuad(float(v.x), float(v.y), 0.0f, float(v.width), float(v.height), 0.0f, 0.0f,
                         1.0f, 1.0f, 0xFFFFFFFFu);
}

int32_t QoShadowLightBoxTest(const QoVec* boxMin, const QoVec* boxMax, int32_t recompute) {
    QoShadowLightTestRecord& r = QoShadowLightTests;
    ++r.calls;
    if (boxMin)
        r.boxMin = *boxMin;
    if (boxMax)
        r.boxMax = *boxMax;
    r.recompute = recompute;
    if (QoViewCurrentIndex >= 0 && QoViewCurrentIndex < kQoViews)
        QoViewShadowResultsValid[QoViewCurrentIndex] = 1;
    return r.answer;
}

void QoPostServicesResetForTests() {
    for (int32_t i = 0; i < kQoViews; ++i) {
        QoViewShadowMapLights[i] = 0;
        QoViewShadowResultsValid[i] = 0;
    }
    QoShadowLightTests = {};
    QoPostMotionBlurFactors[0] = 1.0f / 120.0f;
    QoPostMotionBlurFactors[1] = 1.0f / 120.0f;
}
