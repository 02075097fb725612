#include "davade/qo3d/qoribbon.h"

#include <cmath>

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qocore/qosettingswords.h"
#include "davade/qomath/qotypes.h"
#include "davade/qomath/qoxform.h"

namespace {

constexpr int32_t kRibbonFormat = 0x26;
constexpr float kRibbonNoCut = 1000000.0f;
constexpr float kRibbonUWrap = 4.0f;

void RibbonVertex(const QoRibbonWriter& w, const float* side, float v, float u) {
    QoPrimVtxColourRaw(w.slot, w.colour);
    QoPrimVtxUV(w.slot, v, u);
    QoPrimVtxScreenPosW(w.slot, side[0], side[1], side[2], side[3]);
}

float RibbonDist(const QoVec& a, const QoVec& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

QoVec RibbonMid(const QoVec4& a, const QoVec4& b) {
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

QoVec4 RibbonProject(const QoMtx* m, const QoVec& p) {
    QoVec4 h;
    QoVecMtxTransform4(&h, &p, m);
    return h;
}

// The quadratic Bezier blend of three homogeneous points.
QoVec4 RibbonBezier(const QoVec4& a, const QoVec4& c, const QoVec4& b, float t) {
    const float s = 1.0f - t, ka = s * s, kc = 2.0f * t * s, kb = t * t;
    return {ka * a.x + kc * c.x + kb * b.x, ka * a.y + kc * c.y + kb * b.y,
            ka * a.z + kc * c.z + kb * b.z, ka * a.w + kc * c.w + kb * b.w};
}

// Feeds the samples in order: each sample is handed to QoRibbonSegment once
// the next one is known; Finish hands over the last two.
struct RibbonFeed {
    QoRibbonWriter* writer;
    QoVec4 pending;
    float pendingLength;
    bool havePending = false;
    bool started = false;

    void Emit(const QoVec4& h, float lengthAfter) {
        if (havePending) {
            QoRibbonSegment(writer, &pending, &h, pendingLength, started, false);
            started = true;
        }
        pending = h;
        pendingLength = lengthAfter;
        havePending = true;
    }
    // The sample before the last point, then the last point itself.
    void Finish(const QoVec4& last) {
        if (!havePending)
            return;
        QoRibbonSegment(writer, &pending, &last, pendingLength, started, false);
        QoRibbonSegment(writer, &pending, &last, pendingLength, true, true);
    }
};

}  // namespace

bool QoRibbonSegment(QoRibbonWriter* w, const QoVec4* p, const QoVec4* q, float length, bool draw,
                     bool last) {
    const float step = w->textureLength > 0.0f ? length / w->textureLength : 0.0f;
    // 1. The points divided by |w|: a piece with an end at or behind the
    // eye, or of no length, only moves the texture on.
    const float pw = std::fabs(p->w), qw = std::fabs(q->w);
    const bool behind = !(pw > 0.0f) || !(qw > 0.0f) || !(p->z / pw > 0.0f) || !(q->z / qw > 0.0f);
    if (behind || length == 0.0f) {
        w->u += step;
        w->prevValid = false;
        return false;
    }
    const float px = p->x / pw, py = p->y / pw, qx = q->x / qw, qy = q->y / qw;
    // 2. The screen direction and the side direction across it.
    float dx = qx - px, dy = qy - py;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (!(d > 0.0f))
        return false;  // no direction on the screen: nothing changes
    dx /= d;
    dy /= d;
    float sx = -dy, sy = dx * w->aspect;
    const float s = std::sqrt(sx * sx + sy * sy);
    sx /= s;
    sy /= s;
    // 3. v across the ribbon.
    float v[2];
    if (sy > 0.0f) {
        v[0] = sy * w->skew;
        v[1] = 1.0f;
    } else {
        v[0] = 0.0f;
        v[1] = 1.0f + sy * w->skew;
    }
    // 4. The side points around the sample, in homogeneous space so that the
    // width shrinks with distance after the divide by w.
    const float halfWidth = last ? std::fabs(w->endWidth)
                                 : std::fabs(w->startWidth + (w->endWidth - w->startWidth) *
                                                                 w->distance / w->taperLength);
    const QoVec4& c = last ? *q : *p;
    float side[2][4] = {{c.x + halfWidth * sx, c.y + halfWidth * sy, c.z, c.w},
                        {c.x - halfWidth * sx, c.y - halfWidth * sy, c.z, c.w}};
    float u = w->u;
    // 5. The quad from the previous sample, cut at the maximum length.
    if (draw && w->prevValid) {
        float k = (w->maxLength - w->prevDistance) / w->prevLength;
        if (!(k >= 0.0f)) {
            w->prevValid = false;
            return false;
        }
        if (k < 1.0f) {
            for (int32_t i = 0; i < 2; ++i)
                for (int32_t j = 0; j < 4; ++j)
                    side[i][j] = w->prevSide[i][j] + (side[i][j] - w->prevSide[i][j]) * k;
            u = w->prevU + (u - w->prevU) * k;
        }
        RibbonVertex(*w, w->prevSide[0], w->prevV[0], w->prevU);
        RibbonVertex(*w, side[0], v[0], u);
        RibbonVertex(*w, w->prevSide[1], w->prevV[1], w->prevU);
        RibbonVertex(*w, w->prevSide[1], w->prevV[1], w->prevU);
        RibbonVertex(*w, side[0], v[0], u);
        RibbonVertex(*w, side[1], v[1], u);
    }
    // 6. This sample becomes the previous one.
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t j = 0; j < 4; ++j)
            w->prevSide[i][j] = side[i][j];
    w->prevU = u;
    w->prevV[0] = v[0];
    w->prevV[1] = v[1];
    w->prevDistance = w->distance;
    w->prevLength = length;
    w->prevValid = true;
    w->u += step;
    w->distance += length;
    if (w->u > kRibbonUWrap && !last) {
        w->u -= kRibbonUWrap;
        w->prevU -= kRibbonUWrap;
    }
    return true;
}

void QoPrimRibbon(const QoMtx* projection, const QoVec4* points, int32_t n, int32_t subdivisions,
                  float startWidth, float endWidth, float textureLength, QoMaterial* material,
                  uint32_t colour, float maxLength, float taperLength, float vSkew) {
    if (!projection || !points || n < 2)
        return;
    const int32_t a = subdivisions < 1 ? 1 : subdivisions;
    const int64_t budget = 6 * ((int64_t(n) - 1) * a + 1);
    if (budget > int64_t(kQoPrimBufferBytes))
        return;  // more than a prim buffer can hold
    QoRibbonWriter w{};
    w.slot = 0;
    w.maxLength = maxLength > 0.0f ? maxLength : kRibbonNoCut;
    w.taperLength = taperLength > 0.0f ? taperLength : w.maxLength;
    w.skew = vSkew * 0.5f;
    w.startWidth = startWidth / 320.0f;
    w.endWidth = endWidth / 320.0f;
    w.textureLength = textureLength;
    w.aspect = QoGetAspectRatio();
    QoPrimPushCoordSys(1, w.slot);
    if (!QoPrim2dBegin(kQoPrimTypeTriList, kRibbonFormat, material, uint32_t(budget), w.slot)) {
        QoPrimPopCoordSys(w.slot);
        return;
    }
    w.colour = QoPrimConvertColour(colour, QoPrimSlots[w.slot].halveColours);

    // The world point of point i and the midpoints between neighbours.
    auto point = [&](int32_t i) { return QoVec{points[i].x, points[i].y, points[i].z}; };
    auto mid = [&](int32_t i) { return RibbonMid(points[i], points[i + 1]); };
    // The world length of each step after midpoint i.
    auto afterMid = [&](int32_t i) {
        return i < n - 2 ? RibbonDist(mid(i), mid(i + 1)) / float(a)
                         : RibbonDist(mid(n - 2), point(n - 1));
    };
    RibbonFeed feed{&w, {}, 0.0f};
    feed.Emit(RibbonProject(projection, point(0)), RibbonDist(point(0), mid(0)));
    feed.Emit(RibbonProject(projection, mid(0)), afterMid(0));
    for (int32_t i = 1; i <= n - 2; ++i) {
        const QoVec4 from = RibbonProject(projection, mid(i - 1));
        const QoVec4 control = RibbonProject(projection, point(i));
        const QoVec4 to = RibbonProject(projection, mid(i));
        const float step = RibbonDist(mid(i - 1), mid(i)) / float(a);
        for (int32_t j = 1; j < a; ++j)
            feed.Emit(RibbonBezier(from, control, to, float(j) / float(a)), step);
        feed.Emit(to, afterMid(i));
    }
    feed.Finish(RibbonProject(projection, point(n - 1)));

    // Vertices reserved and not written draw nothing.
    const QoPrimSlot& slot = QoPrimSlots[w.slot];
    while (slot.write && slot.vertexCount < slot.reservedCount) {
        QoPrimVtxColourRaw(w.slot, 0);
        QoPrimVtxUV(w.slot, 0.0f, 0.0f);
        QoPrimVtxScreenPosW(w.slot, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    QoPrim2dEnd(w.slot);
    QoPrimPopCoordSys(w.slot);
}

void QoPrimRibbonView(const QoVec4* points, int32_t n, int32_t subdivisions, float startWidth,
                      float endWidth, float textureLength, QoMaterial* material, uint32_t colour,
                      float maxLength, float taperLength, float vSkew) {
    QoPrimRibbon(&QoCameraCurrent->viewProj, points, n, subdivisions, startWidth, endWidth,
                 textureLength, material, colour, maxLength, taperLength, vSkew);
}
