#include "davade/qo3d/qolight.h"

#include <cstring>

QoLightSettingsRecord QoLightSettings = {0, 0, 5, 30.0f, 110.0f, 0, 0};

QoLight::~QoLight() = default;
void QoLight::set(const QoLight* from) {
    if (!from || from == this)
        return;
    const uint32_t bits = viewBits;
    *this = *from;
    viewBits = bits;
}
float QoLight::value() const { return intensity; }

QoDynamicLight::~QoDynamicLight() = default;
void QoDynamicLight::set(const QoLight* from) { QoLight::set(from); }
float QoDynamicLight::value() const { return QoLight::value(); }

void QoDynamicLightReset(QoDynamicLight*) {}
QoViewLightState* QoViewLights(QoView* view) {
    return reinterpret_cast<QoViewLightState*>(view->block);
}
void QoViewLightsFrameReset(QoView*) {}
QoCamera* QoViewCullLights(QoView*, QoCamera* camera) { return camera; }
void QoLightUpdateView(QoDynamicLight*) {}
void QoLightSetupCascades(QoDynamicLight*) {}
void QoLightSetupSphereCascades(QoDynamicLight*) {}
void QoLightSetupSpot(QoDynamicLight*) {}
int32_t QoLightPassCount(const QoDynamicLight*, int32_t) { return 0; }
QoShadowPass* QoShadowPassCreate(QoDynamicLight*, int32_t) { return nullptr; }
void QoShadowPassFinish(QoShadowPass*) {}
uint32_t QoLightAddCaster(QoDynamicLight*, const QoVec*, const QoVec*) { return 0; }
uint32_t QoLightAddCasterPerCaster(QoDynamicLight*, const QoVec*, const QoVec*, const QoVec*) { return 0; }
uint32_t QoLightAddCasterCube(QoDynamicLight*, const QoVec*, const QoVec*, const QoVec*) { return 0; }
uint32_t QoLightAddCasterHemispheres(QoDynamicLight*, const QoVec*, const QoVec*, const QoVec*) { return 0; }
void QoLightAddSceneCaster(QoDynamicLight*, const QoScene*) {}
int32_t QoShadowPassTestBox(const QoDynamicLight*, const float*, int32_t) { return 1; }
void QoShadowPassFit(QoShadowPass*, int32_t) {}
int32_t QoLightSetShaderConsts(const QoLightConstBlock*, int32_t) { return 0; }
void QoLightResetForTests() {}
