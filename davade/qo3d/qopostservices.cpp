/*
 * Holds small pieces of renderer state that several passes share: light vectors in world and view
 * space, the record of shadow-light box tests, the motion-blur factors and a marker stack. Both
 * light setters write into QoRndrStateRec and turn directions by the view matrix kept there, so
 * their view-space results belong to the camera at the time of the call. The camera therefore has
 * to be stored before the lights are set.
 */
#include "davade/qo3d/qopostservices.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qomath/qomtx.h"

#include <cfloat>
#include <cmath>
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
    // A null corner keeps the one recorded earlier. The box is registered only when both corners
    // are given; otherwise the result is r.answer.
    if (boxMin)
        r.boxMin = *boxMin;
    if (boxMax)
        r.boxMax = *boxMax;
    r.recompute = recompute;
    // An index outside the views leaves the bytes alone. Inside, the byte is set whether or not a
    // light is reached.
    if (QoViewCurrentIndex >= 0 && QoViewCurrentIndex < kQoViews)
        QoViewShadowResultsValid[QoViewCurrentIndex] = 1;
    // The box registered with the view's shadowed lights; `answer` stands
    // for lights the tests place.
    const uint8_t reached = boxMin && boxMax ? QoShadowAddCasterBox(boxMin, boxMax, recompute) : 0;
    return reached ? 1 : r.answer;
}

namespace {

// The view matrix of the render state's camera block; the identity before
// a camera was copied into it.
QoMtx PostServicesViewMatrix() {
    QoMtx m;
    std::memcpy(&m, QoRndrStateRec.viewMatrix, sizeof m);
    bool zero = true;
    for (float f : QoRndrStateRec.viewMatrix)
        zero = zero && f == 0.0f;
    // An all-zero matrix would turn each direction into a zero vector.
    if (zero)
        QoMtxSetIdentity(&m);
    return m;
}

// v through the matrix's rotation (row vectors), or its transpose.
void PostServicesRotate(float* out, const float* v, const QoMtx& m, bool back) {
    // The result is built in r first, so out and v may be the same array. Row 3, the translation,
    // is not used. For v = (1, 0, 0) the forward way gives row 0 and the way back column 0, which
    // is the inverse only while the matrix is a pure rotation.
    float r[3];
    for (int c = 0; c < 3; ++c)
        r[c] = back ? v[0] * m.m[c][0] + v[1] * m.m[c][1] + v[2] * m.m[c][2]
                    : v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c];
    std::memcpy(out, r, sizeof r);
}

}  // namespace

int32_t QoRndrSetDirectionalLights(const float* dir0, const float* col0, const float* dir1,
                                   const float* col1, const float* dir2, const float* col2) {
    QoRndrStateRecord& r = QoRndrStateRec;
    const QoMtx view = PostServicesViewMatrix();
    const float* d[3] = {dir0, dir1, dir2};
    const float* c[3] = {col0, col1, col2};
    for (int i = 0; i < 3; ++i) {
        if (d[i]) {
            std::memcpy(r.lightDirections[i], d[i], sizeof r.lightDirections[i]);
            PostServicesRotate(r.lightViewDirections[i], d[i], view, false);
        }
        if (c[i])
            std::memcpy(r.lightColours[i], c[i], sizeof r.lightColours[i]);
    }
    // Called once, however many of the six vectors were given.
    QoRndrStateLightsChanged();
    return 1;
}

void QoRndrSetSpecularLight(const float* direction, const float* colour) {
    QoRndrStateRecord& r = QoRndrStateRec;
    if (direction)
        std::memcpy(r.specularDirection, direction, sizeof r.specularDirection);
    if (colour)
        std::memcpy(r.specularColour, colour, sizeof r.specularColour);
    // The frame is made again from the stored direction: the view may have
    // moved since.
    const QoMtx view = PostServicesViewMatrix();
    float inView[3];
    PostServicesRotate(inView, r.specularDirection, view, false);
    // Subtracting 1 from z adds the view axis (0, 0, -1). A direction of (1, 0, 0) gives (1, 0,
    // -1), normalised to about (0.707, 0, -0.707). The direction (0, 0, 1) cancels to zero, and
    // the length test then skips the division.
    float half[3] = {inView[0], inView[1], inView[2] - 1.0f};
    const float length = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    if (length > FLT_MIN)
        for (float& h : half)
            h /= length;
    float axis[3];
    PostServicesRotate(axis, half, view, true);
    float frame[16] = {};
    const float across = std::sqrt(axis[0] * axis[0] + axis[2] * axis[2]);
    // For an axis of (0, 0, -1), side is (-1, 0, 0) and up, the cross product of axis and side, is
    // (0, 1, 0).
    if (across > FLT_MIN) {
        const float side[3] = {axis[2] / across, 0.0f, -axis[0] / across};
        const float up[3] = {axis[1] * side[2] - axis[2] * side[1],
                             axis[2] * side[0] - axis[0] * side[2],
                             axis[0] * side[1] - axis[1] * side[0]};
        std::memcpy(frame, side, sizeof side);
        std::memcpy(frame + 4, up, sizeof up);
    }
    std::memcpy(frame + 8, axis, sizeof axis);
    frame[15] = 1.0f;
    QoRndrSetSpecularFrame(inView, frame, r.specularColour);
}

// ---------------------------------------------------------------------------
// The marker stack

void QoRndrMarkerPush(int32_t marker) {
    QoRenderTraceAdd(kQoRopMarkerPush, -1, marker);
    if (g_postServicesMarkerDepth < kPostServicesMarkers)
        g_postServicesMarkers[g_postServicesMarkerDepth++] = marker;
}

void QoRndrMarkerPop() {
    // The top is read before the depth drops, so the trace names the marker being removed, or -1
    // on an empty stack.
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
    // The stored markers can stay: QoRndrMarkerTop reads only below the depth.
    g_postServicesMarkerDepth = 0;
    for (int32_t i = 0; i < kQoViews; ++i) {
        QoViewShadowMapLights[i] = 0;
        QoViewShadowResultsValid[i] = 0;
    }
    QoShadowLightTests = {};
    QoPostMotionBlurFactors[0] = 1.0f / 120.0f;
    QoPostMotionBlurFactors[1] = 1.0f / 120.0f;
}
