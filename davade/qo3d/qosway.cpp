/*
 * Builds the table of sway vectors and hands it to an effect's parameter slot. A build call first
 * decides whether the frame is new, which moves the shared sway time on, then whether the table
 * still fits the frame and the settings, and refills it if not. Time, strength and matrix live in
 * QoSwayState; the record of the last build keeps the time from advancing twice in a frame.
 */
#include "davade/qo3d/qosway.h"

#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qoeffectparam.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qoxform.h"

constinit QoSwayGlobal QoSwayState = {{{{1.0f, 0.0f, 0.0f, 0.0f},
                                        {0.0f, 1.0f, 0.0f, 0.0f},
                                        {0.0f, 0.0f, 1.0f, 0.0f},
                                        {0.0f, 0.0f, 0.0f, 1.0f}}},
                                      1.0f,
                                      0.0f};
constinit float QoSwayTable[kQoSwayEntries][4] = {};

namespace {

// What the table was last built for.
struct SwayBuilt {
    bool built;
    uint32_t frame;
    const QoSwaySettings* settings;
};
constinit SwayBuilt g_swayBuilt = {};

void SwayFill(const QoSwaySettings& settings) {
    const QoSwayGlobal& g = QoSwayState;
    QoMtx m;
    QoMtxTranspose3x3(&m, &g.matrix);
    const QoVec half{0.5f, 0.5f, 0.5f};
    QoMtxPostScale(&m, &half);
    const float scale = settings.amplitude * 0.1f * g.strength;
    const float t = g.time;
    // Restarting from the same seed gives entry i the same six values in each fill, so its rates
    // and phases stay put and its motion follows t. The order of the draws is part of that result.
    uint32_t seed = kQoSwaySeed;
    for (float* entry : QoSwayTable) {
        const float r1 = QoRandFloatSeed(&seed), r2 = QoRandFloatSeed(&seed);
        const float r3 = QoRandFloatSeed(&seed), r4 = QoRandFloatSeed(&seed);
        const float r5 = QoRandFloatSeed(&seed), r6 = QoRandFloatSeed(&seed);
        const float ax = (r1 * 0.4f + 0.8f) * t + r2 * 6.283f;
        const float ay = (r3 * 0.8f + 0.6f) * t + r4 * 5.717f;
        const float az = (r5 * 0.4f + 0.7f) * t + r6 * 6.283f;
        const QoVec v{QoSinAng(QoAngFromUnits(ax * kQoRadToAng)) * scale,
                      QoCosAng(QoAngFromUnits(ay * kQoRadToAng)) * scale,
                      QoSinAng(QoAngFromUnits(az * kQoRadToAng)) * scale};
        QoVec turned;
        QoVecMtxRotate(&turned, &v, &m);
        entry[0] = turned.x;
        entry[1] = turned.y;
        entry[2] = turned.z;
        entry[3] = g.strength != 0.0f ? v.x / g.strength : 0.0f;
    }
}

}  // namespace

void QoSwayBuild(QoEffect* effect, const QoSwaySettings* settings) {
    if (!effect || !settings || (effect->flags & kQoEffectNoSway))
        return;
    SwayBuilt& b = g_swayBuilt;
    const bool newFrame = !b.built || b.frame != QoFrameCount;
    if (newFrame)
        QoSwayState.time += settings->speed * QoFrameTime;
    // Settings are compared by address, so values changed in place show from the next frame on. A
    // second settings object in the same frame refills the table at the sway time that the first
    // one's speed advanced.
    if (newFrame || settings != b.settings) {
        SwayFill(*settings);
        b.built = true;
        b.frame = QoFrameCount;
        b.settings = settings;
    }
    const QoEffectParamValues values{0, kQoSwayEntries, &QoSwayTable[0][0]};
    QoShaderConstApply(&effect->params[kQoEffectParamSway], &values);
}

void QoSwayResetForTests() {
    QoSwayState = QoSwayGlobal{};
    QoMtxSetIdentity(&QoSwayState.matrix);
    QoSwayState.strength = 1.0f;
    for (float* entry : QoSwayTable)
        entry[0] = entry[1] = entry[2] = entry[3] = 0.0f;
    g_swayBuilt = SwayBuilt{};
}
