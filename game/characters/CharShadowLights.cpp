#include "game/characters/CharShadowLights.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qoview.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/interactions/StartPlaces.h"

namespace {

constexpr int32_t kCharShadowLightsModeShadowOnly = 2;
constexpr float kCharShadowLightsIntensity = 0.85f;

constinit QoDynamicLight* g_charShadowDefault = nullptr;

// Where the shadows centre: during a cutscene two units ahead of the camera,
// else the centre of the players (the camera's point when there are none).
QoVec CharShadowLightsPoint() {
    const QoMtx& m = QoCameraCurrent->mtx;
    const QoVec eye{m.m[3][0], m.m[3][1], m.m[3][2]};
    const QoVec ahead{eye.x + 2.0f * m.m[2][0], eye.y + 2.0f * m.m[2][1], eye.z + 2.0f * m.m[2][2]};
    if (Cutscene_IsPlaying(0))
        return ahead;
    QoVec centre = ahead;
    Players_GetCentre(&centre);
    return centre;
}

}  // namespace

QoDynamicLight* Lighting_DefaultShadowLight() { return g_charShadowDefault; }

void Lighting_CreateDefaultShadowLight() {
    if (g_charShadowDefault)
        return;
    QoDynamicLight* light = FreeDynamicLightRecord();
    if (!light)
        return;
    light->shadowKind = kCharShadowLightsModeShadowOnly;
    light->shadowMethod = 0;
    light->shadowIntensity = kCharShadowLightsIntensity;
    light->enabled = 0;
    g_charShadowDefault = light;
}

void Lighting_PlaceShadowLights() {
    const QoVec point = CharShadowLightsPoint();
    const int32_t v = QoViewCurrentIndex;
    if (QoLightSettings.shadowsEnabled && QoLightSettings.shadowMethod == 2) {
        for (int32_t i = 0; i < kQoDynamicLightSlots; ++i) {
            QoDynamicLight& light = QoDynamicLightPool[i];
            if (!QoDynamicLightInUse[i] || light.shadowKind == 0 || light.shadowKind == 3)
                continue;
            light.position = point;
            if (v >= 0 && v < kQoViews)
                light.focus[v] = point;
        }
    }
    if (g_charShadowDefault)
        g_charShadowDefault->enabled = 0;
}

void Lighting_ShadowLightsResetForTests() { g_charShadowDefault = nullptr; }
