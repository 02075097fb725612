#include "game/characters/CharShadowLights.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qoview.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/GameSplitView.h"
#include "game/flow/gameflow.h"
#include "game/interactions/StartPlaces.h"

#include <cstring>

namespace {

constexpr int32_t kCharShadowLightsModeShadowOnly = 2;
constexpr float kCharShadowLightsIntensity = 0.85f;
// Lighting-flag bit 1: the fine values of the shadow lights.
constexpr uint32_t kCharShadowLightsFineBit = 0x2;
constexpr int32_t kCharShadowLightsFineWord = 3;
constexpr float kCharShadowLightsFineBias = 0.005f;
constexpr int32_t kCharShadowLightsBiasSetting = 5;

constinit QoDynamicLight* g_charShadowDefault = nullptr;

// The point of the ray from `eye` along `dir` nearest to `p` (the eye for a
// point behind it or no direction).
QoVec CharShadowLightsNearestOnRay(const QoVec& eye, const QoVec& dir, const QoVec& p) {
    const float dd = dir.x * dir.x + dir.y * dir.y + dir.z * dir.z;
    const float t =
        dd > 0.0f ? ((p.x - eye.x) * dir.x + (p.y - eye.y) * dir.y + (p.z - eye.z) * dir.z) / dd
                  : 0.0f;
    if (!(t > 0.0f))
        return eye;
    return {eye.x + t * dir.x, eye.y + t * dir.y, eye.z + t * dir.z};
}

// Where the shadows centre. With the level's follow-view flag: on the view
// ray, nearest the level's shadow anchor. During a cutscene two units ahead
// of the camera (cutscenes give no shadow point of their own). Else the
// centre of the players with one player, the current view's player with
// two (the centre when the view has none); the camera's point ahead while
// there are no players.
QoVec CharShadowLightsPoint(const WorldInfo* world) {
    const QoMtx& m = QoCameraCurrent->mtx;
    const QoVec eye{m.m[3][0], m.m[3][1], m.m[3][2]};
    const QoVec forward{m.m[2][0], m.m[2][1], m.m[2][2]};
    if (world && world->shadowFollowsView)
        return CharShadowLightsNearestOnRay(eye, forward, world->shadowAnchor);
    const QoVec ahead{eye.x + 2.0f * forward.x, eye.y + 2.0f * forward.y, eye.z + 2.0f * forward.z};
    if (Cutscene_IsPlaying(0))
        return ahead;
    QoVec centre = ahead;
    Players_GetCentre(&centre);
    if (!Player2_Active)
        return centre;
    const int32_t view = GameCam_GetCurrentView();
    const GameObject* player = view == 0 || view == 1 ? CurrentPlayerChar[view] : nullptr;
    return player ? player->pos : centre;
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
    const WorldInfo* world = WorldInfo_Current;
    const QoVec point = CharShadowLightsPoint(world);
    const int32_t v = QoViewCurrentIndex;
    const bool frozen = QoViewCurrentRecord()->lightingFrozen != 0;
    const bool fine = world && (world->lightingFlags & kCharShadowLightsFineBit);
    QoDynamicLight* global = nullptr;
    QoDynamicLight* cutscene = nullptr;
    if (QoLightSettings.shadowsEnabled && QoLightSettings.shadowMethod == 2) {
        for (int32_t i = 0; i < kQoDynamicLightSlots; ++i) {
            QoDynamicLight& light = QoDynamicLightPool[i];
            if (!QoDynamicLightInUse[i] || light.shadowKind == 0 || light.shadowKind == 3)
                continue;
            if (fine) {
                light.settingInt = kCharShadowLightsFineWord;
                light.settings[kCharShadowLightsBiasSetting] = kCharShadowLightsFineBias;
            }
            const bool slot = v >= 0 && v < kQoViews;
            if (frozen) {
                if (slot)
                    light.focus[v] = light.position;
            } else {
                light.position = point;
                if (slot)
                    light.focus[v] = point;
            }
            if (const char* name = light.GetName()) {
                if (!global && std::strcmp(name, kShadowLightGlobalName) == 0)
                    global = &light;
                else if (!cutscene && std::strcmp(name, kShadowLightCutsceneName) == 0)
                    cutscene = &light;
            }
        }
    }
    for (QoDynamicLight* light : {g_charShadowDefault, global, cutscene})
        if (light)
            light->enabled = 0;
    if (Cutscene_IsPlaying(0) || (world && world->shadowFollowsView)) {
        if (cutscene)
            cutscene->enabled = 1;
    } else if (global) {
        global->enabled = 1;
    }
}

void Lighting_ShadowLightsResetForTests() { g_charShadowDefault = nullptr; }
