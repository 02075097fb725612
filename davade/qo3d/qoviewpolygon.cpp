/*
 * Turns a view's clip points into ring meshes, texture-space bounds and a pixel area, all held in
 * one global state that the getters read back. QoViewPolygonBegin is the sole writer apart from
 * the test reset, so the getters describe its last accepted polygon. Two further helpers stand
 * apart from that state: one applies a view's viewport, the other replays one draw list.
 */
#include "davade/qo3d/qoviewpolygon.h"

#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qofiltermesh.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qoview.h"

#include <cmath>

namespace {

struct ViewPolygonState {
    uint8_t active;
    int32_t cursor;
    float bounds[4];
    int32_t area;
};
constinit ViewPolygonState g_viewPolygon = {};

constexpr float kViewPolygonHuge = 3.4028235e38f;

float ViewPolygonClamp(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

}  // namespace

void QoViewPolygonBegin(const float (*points)[4], int32_t count) {
    ViewPolygonState& s = g_viewPolygon;
    // Beyond 5 points the fan does not fit a level's three triangle slots.
    if (!points || count < 3 || count > kQoViewClipPoints) {
        // Clears the flag alone: cursor, bounds and area keep the previous polygon's values, so
        // check QoViewPolygonActive before using them.
        s.active = 0;
        return;
    }
    // Advances before writing, so the getters return the meshes filled below; from the start value
    // 0 the first polygon lands in slot 1.
    s.cursor = (s.cursor + 1) % kQoRndrPolygonRing;
    s.active = 1;
    float minU = kViewPolygonHuge, minV = kViewPolygonHuge;
    float maxU = -kViewPolygonHuge, maxV = -kViewPolygonHuge;
    float sumX = 0.0f, sumY = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        // Clip space to texture space with y flipped: (-1, 1) becomes (0, 0). There is no division
        // by the fourth component.
        const float u = points[i][0] * 0.5f + 0.5f, v = 0.5f - points[i][1] * 0.5f;
        minU = u < minU ? u : minU;
        minV = v < minV ? v : minV;
        maxU = u > maxU ? u : maxU;
        maxV = v > maxV ? v : maxV;
        sumX += points[i][0];
        sumY += points[i][1];
    }
    const float cx = sumX / float(count), cy = sumY / float(count);
    s.bounds[0] = minU;
    s.bounds[1] = minV;
    s.bounds[2] = maxU - minU;
    s.bounds[3] = maxV - minV;

    QoFilterPolygonLevels(QoRndrUnitMeshes.polygon[s.cursor], points, count);

    float shrunk[kQoViewClipPoints][4];
    for (int32_t i = 0; i < count; ++i) {
        // Halves the distance to the mean of the points: with cx 0.2, x 1.0 becomes 0.6.
        shrunk[i][0] = (points[i][0] - cx) * 0.5f + cx;
        shrunk[i][1] = (points[i][1] - cy) * 0.5f + cy;
        shrunk[i][2] = points[i][2];
        shrunk[i][3] = points[i][3];
    }

    const float w = float(QoScreenWidth), h = float(QoScreenHeight);
    float area = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float* a = points[i];
        const float* b = points[(i + 1) % count];
        const float ua = a[0] * 0.5f + 0.5f, ub = b[0] * 0.5f + 0.5f;
        const float va = 0.5f - a[1] * 0.5f, vb = 0.5f - b[1] * 0.5f;
        // Signed trapezoid between the edge and u = 0. A clockwise full-screen quad at 1280 x 720
        // gets 921600 from its right edge and 0 from the others.
        area += (ua + ub) * w * 0.5f * (vb - va) * h;
    }
    s.area = int32_t(std::trunc(area));

    QoFilterPolygonFan(QoRndrUnitMeshes.centre[s.cursor], shrunk, count);
}

uint8_t QoViewPolygonActive() { return g_viewPolygon.active; }

QoRenderMesh* QoViewPolygonMesh() { return QoRndrUnitMeshes.polygon[g_viewPolygon.cursor]; }

QoRenderMesh* QoViewPolygonCentreMesh() { return QoRndrUnitMeshes.centre[g_viewPolygon.cursor]; }

void QoViewPolygonBounds(float out[4]) {
    for (int32_t i = 0; i < 4; ++i)
        out[i] = g_viewPolygon.bounds[i];
}

int32_t QoViewPolygonArea() { return g_viewPolygon.area; }

int32_t QoViewPolygonRingCursor() { return g_viewPolygon.cursor; }

void QoViewApplyViewport(const QoEngineView* view) {
    if (!view)
        return;
    const float* r = view->rect;
    const float x0 = ViewPolygonClamp(r[0]), y0 = ViewPolygonClamp(r[1]);
    // Clamps edges, not sizes: x 0.75 with width 0.5 ends at 1 and leaves width 0.25.
    const float x1 = ViewPolygonClamp(r[0] + r[2]), y1 = ViewPolygonClamp(r[1] + r[3]);
    const bool full = x0 == 0.0f && y0 == 0.0f && x1 == 1.0f && y1 == 1.0f;
    QoRenderTraceAdd(kQoRopViewport, -1, full ? 1 : 0);
    QoRndrSetViewportFractions(x0, y0, x1 - x0, y1 - y0);
}

void QoViewDrawPass(const QoRndrPassMark* record) {
    if (!record || record->pass == kQoPassMarkNone)
        return;
    QoRndrDrawMode = kQoPassViewReplay;
    // An index past the last view falls back to view 0.
    const int32_t view = record->view < kQoEngineViews ? record->view : 0;
    QoDrawList** slots = QoEngineViewRenderSlots(view);
    // The phase test keeps the slot lookup within the view's array.
    if (QoRndrDrawMode != kQoPassVelocity && record->phase < kQoEngineViewSlots)
        QoDrawListReplay(view, record->phase, slots[record->phase]);
    QoD3DSetFetch4(15, 0);
}

void QoViewPolygonResetForTests() { g_viewPolygon = {}; }
