#include "davade/qo3d/qopostservices.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qorenderstate.h"

#include <cstring>

constinit uint8_t QoViewShadowMapLights[kQoViews] = {};
constinit uint8_t QoViewShadowResultsValid[kQoViews] = {};
constinit QoShadowLightTestRecord QoShadowLightTests = {};
constinit float QoPostMotionBlurFactors[2] = {1.0f / 120.0f, 1.0f / 120.0f};

namespace {

constexpr int32_t kPostServicesMarkers = 16;

constinit int32_t g_postServicesMarkers[kPostServicesMarkers] = {};
constinit int32_t g_postServicesMarkerDepth = 0;

}  // namespace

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

int32_t QoRndrSetDirectionalLights(const float* dir0, const float* col0, const float* dir1,
                                   const float* col1, const float* dir2, const float* col2) {
    QoRndrStateRecord& r = QoRndrStateRec;
    const float* d[3] = {dir0, dir1, dir2};
    const float* c[3] = {col0, col1, col2};
    for (int i = 0; i < 3; ++i) {
        if (d[i])
            std::memcpy(r.lightDirections[i], d[i], sizeof r.lightDirections[i]);
        if (c[i])
            std::memcpy(r.lightColours[i], c[i], sizeof r.lightColours[i]);
    }
    QoRndrStateLightsChanged();
    return 1;
}

void QoRndrSetSpecularLight(const float* direction, const float* colour) {
    QoRndrStateRecord& r = QoRndrStateRec;
    if (direction)
        std::memcpy(r.specularDirection, direction, sizeof r.specularDirection);
    if (colour)
        std::memcpy(r.specularColour, colour, sizeof r.specularColour);
    QoRndrStateLightsChanged();
}

// ---------------------------------------------------------------------------
// The marker stack

void QoRndrMarkerPush(int32_t marker) {
    QoRenderTraceAdd(kQoRopMarkerPush, -1, marker);
    if (g_postServicesMarkerDepth < kPostServicesMarkers)
        g_postServicesMarkers[g_postServicesMarkerDepth++] = marker;
}

void QoRndrMarkerPop() {
    QoRenderTraceAdd(kQoRopMarkerPop, -1, QoRndrMarkerTop());
    if (g_postServicesMarkerDepth > 0)
        --g_postServicesMarkerDepth;
}

int32_t QoRndrMarkerDepth() { return g_postServicesMarkerDepth; }

int32_t QoRndrMarkerTop() {
    return g_postServicesMarkerDepth > 0 ? g_postServicesMarkers[g_postServicesMarkerDepth - 1]
                                         : -1;
}

void QoPostServicesResetForTests() {
    g_postServicesMarkerDepth = 0;
    for (int32_t i = 0; i < kQoViews; ++i) {
        QoViewShadowMapLights[i] = 0;
        QoViewShadowResultsValid[i] = 0;
    }
    QoShadowLightTests = {};
    QoPostMotionBlurFactors[0] = 1.0f / 120.0f;
    QoPostMotionBlurFactors[1] = 1.0f / 120.0f;
}
