/*
 * Keeps the frame's render switches in global records and derives sway, box and light data.
 * Setters store their value and then publish it: copy mode and fog through RndrSwitchBump, tint
 * through QoRndrSetGlobalFade, while wind values are simply read at the next sway. The camera box
 * comes from the current or held camera matrix. Light preparation rewrites the loaded words in
 * place, so it has to run exactly once for a loaded scene.
 */
#include "davade/qo3d/qorndrswitch.h"

#include "davade/pc/qorenderthread.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {
constexpr QoRndrSwitchState kRndrSwitchDefaults = {
    0, 0.0f, 0, 0, {1.0f, 1.0f, 1.0f}, {0, 0}, 0, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f};
}

constinit QoRndrSwitchState QoRndrSwitches = kRndrSwitchDefaults;
constinit QoParticleCamBoxState QoParticleCamBox = {};
constinit QoLightManagerRecord QoLightManagerCalls = {0, nullptr, 0};

namespace {

// Called after the new value is stored. The fog count has 16 bits and wraps from 65535 to 0, so it
// shows that something changed, not how often.
void RndrSwitchBump() {
    QoRndrStateRecord& r = QoRndrStateRec;
    QoRndrStateLightsChanged();
    r.fogChangeCount = uint16_t(r.fogChangeCount + 1);
    r.fogSnapshot = nullptr;
}

void RndrSwitchPassFade() {
    const QoRndrSwitchState& s = QoRndrSwitches;
    QoRndrSetGlobalFade(uint8_t(s.tintActive), uint8_t(s.tintMode), s.tintFactor, s.tintColour);
}

}  // namespace

void QoRndrEnableTint(int32_t on, float factor) {
    QoRndrSwitchState& s = QoRndrSwitches;
    if (on) {
        s.tintFlags |= kQoRndrTintActive;
        s.tintFactor = factor;
    } else {
        s.tintFlags &= ~kQoRndrTintActive;
    }
    s.tintActive = on ? 1 : 0;
    RndrSwitchPassFade();
}

// A non-zero mode without a colour counts as mode 0. That path leaves the old colour in
// tintColour, so only the flag and the mode tell whether it applies.
void QoRndrSetTintColour(int32_t mode, const float* colour) {
    QoRndrSwitchState& s = QoRndrSwitches;
    if (mode != 0 && colour) {
        s.tintMode = mode;
        std::memcpy(s.tintColour, colour, sizeof s.tintColour);
        s.tintFlags |= kQoRndrTintColourSet;
    } else {
        s.tintFlags &= ~kQoRndrTintColourSet;
        s.tintMode = 0;
    }
    RndrSwitchPassFade();
}

void QoRndrSetCopyMode(int32_t mode) {
    QoRndrSwitches.copyMode[0] = QoRndrSwitches.copyMode[1] = mode;
    RndrSwitchBump();
}

void QoRndrSetCopyModeB(int32_t mode) {
    QoRndrSwitches.copyMode[1] = mode;
    RndrSwitchBump();
}

// The argument outlives QoRndrEndReflection, which resets the mode only. Pairs do not nest: the
// first end sets both mode words back to 0.
int32_t QoRndrBeginReflection(int32_t argument) {
    QoRndrSwitches.copyArg = argument;
    QoRndrSetCopyMode(1);
    return 1;
}

int32_t QoRndrEndReflection() {
    QoRndrSetCopyMode(0);
    return 1;
}

int32_t QoRndrGetCopyArg() { return QoRndrSwitches.copyArg; }

int32_t QoRndrGetPostEffectFlag() {
    const int32_t view =
        QoViewCurrentIndex >= 0 && QoViewCurrentIndex < kQoEngineViews ? QoViewCurrentIndex : 0;
    return QoEngineViews[view].postEffectSettings.bloom.request;
}

void QoRndrSetFogEnable(int32_t enable) {
    QoRndrStateRec.fogEnable = enable;
    RndrSwitchBump();
}

int32_t QoRndrGetFogEnable() { return QoRndrStateRec.fogEnable; }

void QoRndrSetFogRange(float a, float b, float c) {
    QoRndrSwitches.fogRange[0] = a;
    QoRndrSwitches.fogRange[1] = b;
    QoRndrSwitches.fogRange[2] = c;
    RndrSwitchBump();
}

void QoRndrGetFogRange(float* a, float* b, float* c) {
    const float* r = QoRndrSwitches.fogRange;
    *a = r[0] <= 0.0f ? 30000.0f : r[0];
    *b = r[1];
    *c = r[2];
}

void QoRndrSetWindSway(float speed, float amplitude) {
    QoRndrSwitches.windSpeed = speed;
    QoRndrSwitches.windAmplitude = amplitude;
}

void QoRndrSetFactorClamped(float* factor, float x) { *factor = std::min(std::max(x, 0.2f), 5.0f); }

// ---------------------------------------------------------------------------
// Wind sway

namespace {

float RndrSwitchSin(float angle) { return QoSinAng(int(int32_t(angle * kQoRadToAng))); }
float RndrSwitchCos(float angle) { return QoCosAng(int(int32_t(angle * kQoRadToAng))); }

}  // namespace

void QoWindSwayOffset(uint16_t a, uint16_t b, float* u, float* w) {
    const uint32_t bits = uint32_t(b) * 1664525u - 1117345u;
    // The low 23 bits under the exponent of 1.0 make a float from 1 up to 2, and less 1 that gives
    // r from 0 up to 1. For b = 0 those bits are 7271263, so r is about 0.867 and the phase below
    // about 5.45.
    const float r = std::bit_cast<float>((bits & 0x7FFFFFu) | 0x3F800000u) - 1.0f;
    const QoRndrSwitchState& s = QoRndrSwitches;
    // b sets the pace and, through r, a fixed phase, so objects with different b start at
    // different points of the swing. With b = 0 or wind speed 0 only the phase is left and the
    // bend stays constant.
    const float t = (float(b) / 62500.0f * s.windSpeed) *
                        (QoRenderClock.load(std::memory_order_relaxed) * 30.0f) +
                    r * 3.142f * 2.0f;
    // a = 62500 takes the full wind amplitude. The three weights below sum to 1.75, so neither
    // offset exceeds 1.75 times amp.
    const float amp = float(a) / 62500.0f * s.windAmplitude;
    *u =
        amp * (0.25f * RndrSwitchSin(4.2f * t) + RndrSwitchSin(t) + 0.5f * RndrSwitchSin(2.1f * t));
    *w = amp * (0.25f * RndrSwitchCos(4.4f * t) + RndrSwitchCos(1.1f * t) +
                0.5f * RndrSwitchCos(2.3f * t));
}

void QoWindSwayMtx(QoMtx* out, const QoMtx* m, uint16_t a, uint16_t b) {
    float u, w;
    QoWindSwayOffset(a, b, &u, &w);
    // The copy lets out and m be the same matrix.
    const QoMtx src = *m;
    *out = src;
    for (int i = 0; i < 4; ++i)
        out->m[1][i] = src.m[1][i] + u * src.m[0][i] + w * src.m[2][i];
}

// ---------------------------------------------------------------------------
// The camera box

void QoParticleCamBoxFit(const float* size) {
    QoParticleCamBoxState& box = QoParticleCamBox;
    if (!box.held)
        box.matrix = QoCameraCurrent->mtx;
    // A truncated pyramid in camera space, in fractions of the size: 0.4 wide at z = -0.05 and 1.0
    // wide at z = 0.8.
    static constexpr float kTemplate[8][3] = {
        {-0.2f, -0.2f, -0.05f}, {0.2f, -0.2f, -0.05f}, {-0.2f, 0.2f, -0.05f}, {0.2f, 0.2f, -0.05f},
        {-0.5f, -0.5f, 0.8f},   {0.5f, -0.5f, 0.8f},   {-0.5f, 0.5f, 0.8f},   {0.5f, 0.5f, 0.8f},
    };
    const QoMtx& m = box.matrix;
    float lo[3], hi[3];
    for (int k = 0; k < 8; ++k) {
        float p[3];
        for (int i = 0; i < 3; ++i)
            p[i] = kTemplate[k][0] * size[0] * m.m[0][i] + kTemplate[k][1] * size[1] * m.m[1][i] +
                   kTemplate[k][2] * size[2] * m.m[2][i] + m.m[3][i];
        for (int i = 0; i < 3; ++i) {
            lo[i] = k == 0 ? p[i] : std::min(lo[i], p[i]);
            hi[i] = k == 0 ? p[i] : std::max(hi[i], p[i]);
        }
    }
    box.size = {size[0], size[1], size[2]};
    // The corners' bounds give only the centre; the box has exactly the asked size and lies along
    // the world axes. With size 10 on each axis and an identity matrix, z spans -0.5 to 8, the
    // centre is 3.75 and origin z becomes -1.25.
    box.origin = {(lo[0] + hi[0]) * 0.5f - size[0] * 0.5f, (lo[1] + hi[1]) * 0.5f - size[1] * 0.5f,
                  (lo[2] + hi[2]) * 0.5f - size[2] * 0.5f};
    // Each size component has to be non-zero for its reciprocal to be finite.
    box.invSize = {1.0f / size[0], 1.0f / size[1], 1.0f / size[2]};
}

// ---------------------------------------------------------------------------
// Scene lights
//
// The stored light, 32-bit words: 0-15 the placement matrix (floats, rows:
// the three axes, then the position), 16-31 its inverse (built here), then
// the parameters as unsigned integers that become floats in place. The third
// kind holds the scales of its three axis rows (floats) in words 32-34 and
// its parameters after them.

namespace {

constexpr int32_t kRndrLightMatrixWords = 16;
constexpr int32_t kRndrLightInverseAt = 16;
constexpr int32_t kRndrLightParamsAt = 32;

// The scales are divided out of the axis rows before the inversion, so the stored placement and
// its inverse both belong to the unscaled axes.
void RndrLightPrepare(uint32_t* words, int32_t count, int32_t paramsAt, bool scaled) {
    QoMtx placement;
    std::memcpy(&placement, words, sizeof placement);
    if (scaled)
        for (int row = 0; row < 3; ++row) {
            const float s = std::bit_cast<float>(words[kRndrLightParamsAt + row]);
            // A zero or broken scale would spoil the row: it is kept as stored.
            if (std::isfinite(s) && s != 0.0f)
                for (int i = 0; i < 4; ++i)
                    placement.m[row][i] /= s;
        }
    std::memcpy(words, &placement, sizeof placement);
    QoMtx inverse = {};
    for (int i = 0; i < 4; ++i)
        inverse.m[i][i] = 1.0f;  // a singular placement leaves the identity
    QoMtxInv(&inverse, &placement);
    std::memcpy(words + kRndrLightInverseAt, &inverse, sizeof inverse);
    // The value is kept while the bits change: 3 becomes the bits of 3.0f. A second run would read
    // those bits as a large integer. Words before paramsAt are skipped, which keeps the third
    // kind's scales as the floats they already are.
    for (int32_t i = paramsAt; i < count; ++i)
        words[i] = std::bit_cast<uint32_t>(float(words[i]));
}

template <typename Light>
void RndrLightsPrepare(Light* lights, int32_t count, bool scaled) {
    constexpr int32_t words = int32_t(sizeof(Light) / 4);
    static_assert(words >= kRndrLightParamsAt + 3 && kRndrLightMatrixWords == 16);
    if (!lights)
        return;
    for (int32_t i = 0; i < count; ++i)
        RndrLightPrepare(lights[i].words, words,
                         scaled ? kRndrLightParamsAt + 3 : kRndrLightParamsAt, scaled);
}

}  // namespace

void QoSceneLightsPrepare(QoScene* scene) {
    if (!scene)
        return;
    // A scene without a draw block has no lights to convert but still reaches the light manager.
    if (QoSceneDrawBlock* d = scene->draw) {
        RndrLightsPrepare(d->lightsA, d->lightACount, false);
        RndrLightsPrepare(d->lightsB, d->lightBCount, false);
        RndrLightsPrepare(d->lightsC, d->lightCCount, true);
    }
    QoLightManagerUpdateScene(scene, 0);
}

void QoLightManagerUpdateScene(QoScene* scene, int32_t mode) {
    ++QoLightManagerCalls.updates;
    QoLightManagerCalls.lastScene = scene;
    QoLightManagerCalls.lastMode = mode;
}

void QoRndrSwitchResetForTests() {
    QoRndrSwitches = kRndrSwitchDefaults;
    QoParticleCamBox = {};
    QoLightManagerCalls = {0, nullptr, 0};
}
