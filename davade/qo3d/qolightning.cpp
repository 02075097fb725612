/*
 * Queues lightning bolts and arcs as world-space segments, and at draw time walks each in steps,
 * emitting one textured four-vertex strip per step, widened sideways on screen and thinned by 1 /
 * w. A draw zeroes its queue's count but leaves the slots filled, so a repeat draw can show the
 * same set again and a bolt slot can pass its seed to the next frame. Bolts zig-zag by seeded
 * random offsets, while arcs bend along a half sine. The arc draw advances the frame counter that
 * decides when bolts get new seeds, so the two queues are not independent.
 */
#include "davade/qo3d/qolightning.h"

#include <cmath>

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qocore/qoscratch.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"

QoLightningBolt QoLightningQueue[kQoLightningMax];
int32_t QoLightningCount = 0;
// Slots used by the last draw. A repeat draw takes its count from here, so bolts added in between
// overwrite the slots it would show.
int32_t QoLightningCountDrawn = 0;
QoLightningStyle QoLightningBoltStyle = {};
QoLightningArc QoLightningArcQueue[kQoLightningArcMax];
int32_t QoLightningArcCount = 0;
int32_t QoLightningArcCountDrawn = 0;
QoLightningStyle QoLightningArcStyles[kQoLightningArcKinds] = {};
// QoLightningAdd looks at the lowest bit only, so a zig-zag lasts two frames: chosen on an even
// count, kept on the odd one.
uint32_t QoLightningFrameCounter = 0;

namespace {

// Smallest w a bolt or arc end may have. It keeps the divisions by w away from zero and from
// points behind the eye.
constexpr float kLightningNearW = 0.5f;
// A bolt is walked in at most this many steps, however short its segments.
constexpr float kLightningMinStep = 1.0f / 1024.0f;
constexpr int32_t kLightningFormat = 0x25;
constexpr float kLightningArcWidthScale = 200.0f;

// The working points of a draw, kept in the scratch block.
struct LightningWork {
    QoVec4 clip[2];   // both ends in clip space
    QoVec ends[2];    // the world ends after the cut at w = 0.5
    QoVec screen[2];  // the ends divided by w
    QoVec edge[4];    // near left, near right, far left, far right
};
// The draw casts a scratch block of this size to LightningWork, so a larger struct has to stop the
// build here.
static_assert(sizeof(LightningWork) <= kQoLightningScratchBytes);

// The generator state that follows x. Unsigned wrap-around does no harm, as only the low 16 bits
// are kept: x = 0 gives 65536 - 20870 = 44666.
uint32_t LightningSeedAfter(uint32_t x) { return (x * 12601u - 20870u) & 0xFFFFu; }

void LightningToClip(const QoMtx& m, const QoVec& p, QoVec4* out) {
    const QoVec4 in = {p.x, p.y, p.z, 1.0f};
    QoVec4MtxMul(out, &in, &m);
}

// The point through viewProj divided by w; returns w.
float LightningProject(const QoVec& p, QoVec* out) {
    QoVec4 c;
    LightningToClip(QoCameraCurrent->viewProj, p, &c);
    *out = {c.x / c.w, c.y / c.w, c.z / c.w};
    return c.w;
}

// The perspective factor 1 / w narrowed towards the far end.
float LightningTaper(float w, const QoLightningBolt& b, float remaining) {
    float f = 1.0f / w;
    if (remaining < b.taperLength) {
        if (remaining < 0.0f)
            f *= b.endWidthScale;
        else
            f *= 1.0f + (b.endWidthScale - 1.0f) * (b.taperLength - remaining) / b.taperLength;
    }
    return f;
}

// The step fraction: segment / length within [1/1024, 1]; 1 when it is no
// number. *uSpan gets the fraction the texture's u span stands for: the
// unclamped one when a segment is longer than the bolt, so that a short
// bolt shows only its length's part of the span.
float LightningStep(float segment, float length, float* uSpan) {
    const float q = segment / length;
    // Only a NaN differs from itself; the whole length is then drawn as one step.
    if (!(q == q)) {
        *uSpan = 1.0f;
        return 1.0f;
    }
    // Segment 10 on length 4 gives q = 2.5: one step is walked, and the caller divides by 2.5 to
    // show 40% of the u span.
    if (q > 1.0f) {
        *uSpan = q;
        return 1.0f;
    }
    *uSpan = q < kLightningMinStep ? kLightningMinStep : q;
    return *uSpan;
}

// Draws one quad from edges ordered as in LightningWork::edge. The vertices go far left, near
// left, far right, near right, the zig-zag order a triangle strip needs; swapping two of them
// would fold the quad.
void LightningStrip(QoMaterial* material, const QoVec* edge, uint32_t colour, float farU,
                    float nearU, float leftV, float rightV) {
    if (!QoPrim2dBegin(kQoPrimTypeTriStrip, kLightningFormat, material, 4, 0))
        return;
    const struct {
        const QoVec& p;
        float u, v;
    } verts[4] = {{edge[2], farU, leftV},
                  {edge[0], nearU, leftV},
                  {edge[3], farU, rightV},
                  {edge[1], nearU, rightV}};
    for (const auto& vtx : verts) {
        QoPrimVtxColour(0, colour);
        QoPrimVtxUV(0, vtx.u, vtx.v);
        QoPrimVtxPos2D(0, vtx.p.x, vtx.p.y, vtx.p.z);
    }
    QoPrim2dEnd(0);
}

void LightningDrawBolt(const QoLightningBolt& b, LightningWork& w, float aspect) {
    const QoLightningStyle& style = QoLightningBoltStyle;
    // Both ends into clip space; an end behind w = 0.5 is moved up to it.
    w.ends[0] = {b.start[0], b.start[1], b.start[2]};
    w.ends[1] = {b.end[0], b.end[1], b.end[2]};
    for (int i = 0; i < 2; ++i)
        LightningToClip(QoCameraCurrent->viewProj, w.ends[i], &w.clip[i]);
    const bool behind0 = w.clip[0].w < kLightningNearW, behind1 = w.clip[1].w < kLightningNearW;
    if (behind0 && behind1)
        return;
    if (behind0 || behind1) {
        const int kept = behind0 ? 1 : 0, cut = 1 - kept;
        // w changes linearly along the segment, so s is the share of the way from the kept end to
        // w = 0.5. Kept w 4.5 and cut w -3.5 give s = 4 / 8 = 0.5. The divisor is positive, as
        // just one end lies below 0.5.
        const float s = (w.clip[kept].w - kLightningNearW) / (w.clip[kept].w - w.clip[cut].w);
        const QoVec k = w.ends[kept], c = w.ends[cut];
        w.ends[cut] = {k.x + (c.x - k.x) * s, k.y + (c.y - k.y) * s, k.z + (c.z - k.z) * s};
    }
    const float w0 = LightningProject(w.ends[0], &w.screen[0]);
    LightningProject(w.ends[1], &w.screen[1]);

    // Both ends off the same side of the screen.
    const QoVec& s0 = w.screen[0];
    const QoVec& s1 = w.screen[1];
    if ((s0.x < -1.0f && s1.x < -1.0f) || (s0.x > 1.0f && s1.x > 1.0f) ||
        (s0.y < -1.0f && s1.y < -1.0f) || (s0.y > 1.0f && s1.y > 1.0f))
        return;

    // Perpendicular to the segment in pixels, and as wide in pixels whichever
    // way the bolt runs: aspect is the target's height over its width.
    QoVec side = {(s1.y - s0.y) * aspect, -(s1.x - s0.x), 0.0f};
    QoVecNorm(&side, &side);
    // Back from pixel proportions to the -1..1 range. On a 1280 x 640 target, width 0.1 at w = 1
    // is 0.1 * 320 = 32 pixels up and down for a level bolt, and 0.05 * 640 = 32 pixels left and
    // right for an upright one. That is the reach to each side of the centre line.
    side.x *= aspect * b.width;
    side.y *= b.width;

    const QoVec delta = {w.ends[1].x - w.ends[0].x, w.ends[1].y - w.ends[0].y,
                         w.ends[1].z - w.ends[0].z};
    // Measured after the cut, so steps, taper and texture run over the part that is left.
    const float len = QoVecMag(&delta);
    if (!(len > 0.0f))
        return;
    float uq;
    const float q = LightningStep(b.segmentLength, len, &uq);
    // Each bolt restarts the generator from its own seed, so its shape depends neither on the
    // bolts drawn before it nor on how often it is drawn.
    QoRand16SetState(b.seed);
    float remaining = len;

    float f = LightningTaper(w0, b, remaining);
    w.edge[0] = {s0.x + f * side.x, s0.y + f * side.y, s0.z};
    w.edge[1] = {s0.x - f * side.x, s0.y - f * side.y, s0.z};
    // From here on remaining belongs to the far edge of the step, and may turn negative on the
    // last one, which then takes the full end width.
    remaining -= b.segmentLength;

    for (float t = 0.0f;; t += q) {
        // A step that would reach or pass the end is the last, and uses the end point itself
        // instead of t + q.
        const bool last = t + q >= 1.0f;
        float farU = style.farU;
        QoVec farPoint;
        if (last) {
            farPoint = w.ends[1];
            // The last step shows only its share of the texture. With q = 0.3 the steps start at
            // 0, 0.3, 0.6 and 0.9, and the last covers 0.1 / 0.3, a third of the u span.
            farU = style.nearU + (style.farU - style.nearU) * (1.0f - t) / uq;
        } else {
            farPoint = {w.ends[0].x + (t + q) * delta.x, w.ends[0].y + (t + q) * delta.y,
                        w.ends[0].z + (t + q) * delta.z};
        }
        QoVec p;
        f = LightningTaper(LightningProject(farPoint, &p), b, remaining);
        float disp = 0.0f;
        // Far points within half a segment of the end stay on the line, so the bolt hits its
        // target without a sharp kink just before it. With q = 0.3 the limit is 0.55: the steps
        // from 0 and 0.3 are displaced, those from 0.6 and 0.9 are not. A zero seed gives a
        // straight bolt.
        if (t < 1.0f - 1.5f * q && b.seed != 0) {
            // r runs from -128 to 127. As side already holds the width, the offset counts in
            // half-widths of the bolt: jitter 0.05 allows up to 6.4 of them.
            const int r = (QoRand16() & 0xFF) - 128;
            disp = f * float(r) * b.jitter;
        }
        const float dx = disp * side.x, dy = disp * side.y;
        w.edge[2] = {p.x + f * side.x + dx, p.y + f * side.y + dy, p.z};
        w.edge[3] = {p.x - f * side.x + dx, p.y - f * side.y + dy, p.z};
        LightningStrip(style.material, w.edge, b.colour, farU, style.nearU, style.leftV,
                       style.rightV);
        if (last)
            break;
        // The next step starts on this far edge, displacement included, which leaves no gap
        // between strips.
        w.edge[0] = w.edge[2];
        w.edge[1] = w.edge[3];
        remaining -= b.segmentLength;
    }
}

// A point through viewProjScreen onto the 640 x 224 virtual screen; returns w.
float LightningArcProject(const QoVec& p, float width, float height, QoVec* out) {
    QoVec4 c;
    LightningToClip(QoCameraCurrent->viewProjScreen, p, &c);
    // width and height cancel out apart from rounding: the centre of the view lands on (320, 112)
    // at any target size. y is flipped to run downwards.
    const float px = (c.x / c.w + 1.0f) * 0.5f * width;
    const float py = (1.0f - c.y / c.w) * 0.5f * height;
    *out = {px * (640.0f / width), py * (224.0f / height), c.z / c.w};
    return c.w;
}

void LightningDrawArc(const QoLightningArc& a, float width, float height) {
    const QoLightningStyle& style = QoLightningArcStyles[a.kind];
    if (!style.material)
        return;
    const QoVec start = {a.start[0], a.start[1], a.start[2]};
    const QoVec delta = {a.end[0] - a.start[0], a.end[1] - a.start[1], a.end[2] - a.start[2]};
    QoVec4 c0, c1;
    const QoVec end = {a.end[0], a.end[1], a.end[2]};
    LightningToClip(QoCameraCurrent->viewProjScreen, start, &c0);
    LightningToClip(QoCameraCurrent->viewProjScreen, end, &c1);
    if (c0.w < kLightningNearW || c1.w < kLightningNearW)
        return;
    const float len = QoVecMag(&delta);
    if (!(len > 0.0f))
        return;
    float uq;
    const float q = LightningStep(a.segmentLength, len, &uq);
    QoVec edge[4];
    QoVec nearPoint;
    float nearW = LightningArcProject(start, width, height, &nearPoint);
    for (float t = 0.0f;; t += q) {
        const bool last = t + q >= 1.0f;
        const float tf = last ? 1.0f : t + q;
        // 0 at both ends and 1 halfway, so arch is the world offset of the arc's middle and the
        // ends stay in place.
        const float bend = QoSinf(kQoPi * tf);
        const QoVec world = {start.x + tf * delta.x + bend * a.arch[0],
                             start.y + tf * delta.y + bend * a.arch[1],
                             start.z + tf * delta.z + bend * a.arch[2]};
        QoVec farPoint;
        const float farW = LightningArcProject(world, width, height, &farPoint);
        // The perpendicular is taken anew for every step, since the arc turns; neighbouring strips
        // share a centre point but not their edge corners.
        QoVec side = {farPoint.y - nearPoint.y, nearPoint.x - farPoint.x, 0.0f};
        QoVecNorm(&side, &side);
        const float fn = a.width / nearW, ff = a.width / farW;
        edge[0] = {nearPoint.x + fn * side.x, nearPoint.y + fn * side.y, nearPoint.z};
        edge[1] = {nearPoint.x - fn * side.x, nearPoint.y - fn * side.y, nearPoint.z};
        edge[2] = {farPoint.x + ff * side.x, farPoint.y + ff * side.y, farPoint.z};
        edge[3] = {farPoint.x - ff * side.x, farPoint.y - ff * side.y, farPoint.z};
        const float farU =
            last ? style.nearU + (style.farU - style.nearU) * (1.0f - t) / uq : style.farU;
        LightningStrip(style.material, edge, a.colour, farU, style.nearU, style.leftV,
                       style.rightV);
        if (last)
            break;
        nearPoint = farPoint;
        nearW = farW;
    }
}

}  // namespace

// Queues a bolt from start to start + delta and returns the byte offset of its slot. Nothing is
// queued when all slots are taken.
int32_t QoLightningAdd(int32_t kind, float width, float segmentLength, float jitter,
                       const QoVec* start, const QoVec* delta, uint32_t colour, float endWidth,
                       float taperLength) {
    if (QoLightningCount >= kQoLightningMax)
        return 0;
    const int32_t index = QoLightningCount++;
    QoLightningBolt& b = QoLightningQueue[index];
    // On odd frames a slot keeps the zig-zag it had on the frame before.
    uint32_t x = QoRand16GetState();
    // The old seed stays, yet the generator still moves on. A slot with seed 0 has no zig-zag to
    // keep and gets a new seed on odd frames too.
    if ((QoLightningFrameCounter & 1u) && b.seed != 0) {
        QoRand16SetState(LightningSeedAfter(x));
    } else {
        b.seed = (x * 9421u + 1u) & 0xFFFFu;
        QoRand16SetState(LightningSeedAfter(b.seed));
    }
    b.start[0] = start->x;
    b.start[1] = start->y;
    b.start[2] = start->z;
    b.end[0] = start->x + delta->x;
    b.end[1] = start->y + delta->y;
    b.end[2] = start->z + delta->z;
    b.width = width;
    b.segmentLength = segmentLength;
    b.jitter = jitter;
    // Stored as a ratio for LightningTaper: width 4 and endWidth 1 give 0.25.
    b.endWidthScale = QoSafeDiv(endWidth, width);
    b.taperLength = taperLength;
    b.kind = uint8_t(kind);
    b.fade = 0;
    b.colour = colour;
    return index * int32_t(sizeof(QoLightningBolt));
}

// The style is read when drawing, so it also applies to bolts already queued.
void QoLightningSetStyle(QoMaterial* material, float farU, float leftV, float nearU, float rightV) {
    QoLightningBoltStyle = {material, farU, leftV, nearU, rightV};
}

// With repeat set, the count of the last draw replaces the current one. Without a material the
// queue is dropped and a later repeat finds nothing.
void QoLightningDraw(int32_t repeat) {
    if (repeat)
        QoLightningCount = QoLightningCountDrawn;
    if (!QoLightningBoltStyle.material || QoLightningCount == 0) {
        QoLightningCountDrawn = 0;
        QoLightningCount = 0;
        return;
    }
    // Every bolt reseeds the generator, so its state is put back afterwards and drawing leaves the
    // random sequence of other users unchanged.
    const uint32_t savedState = QoRand16GetState();
    void* block = QoScratchPush16(kQoLightningScratchBytes);
    if (block) {
        LightningWork& work = *static_cast<LightningWork*>(block);
        const float aspect = QoScreenWidth > 0 && QoScreenHeight > 0
                                 ? float(QoScreenHeight) / float(QoScreenWidth)
                                 : 1.0f;
        // Bolt vertices are already divided by w, in the -1..1 range; the arcs push a different
        // system for their 640 x 224 units.
        QoPrimPushCoordSys(1, 0);
        for (int32_t i = 0; i < QoLightningCount; ++i)
            LightningDrawBolt(QoLightningQueue[i], work, aspect);
        QoPrimPopCoordSys(0);
        QoScratchPop();
    }  // else the push has reported the full stack, and nothing is drawn
    QoRand16SetState(savedState);
    QoLightningCountDrawn = QoLightningCount;
    QoLightningCount = 0;
}

bool QoLightningPending() { return QoLightningCount > 0 || QoLightningArcCount > 0; }

// Queues an arc and returns the byte offset of its slot, or -1 for a kind out of range or a full
// queue. The kind check here is what lets LightningDrawArc index the styles directly.
int32_t QoLightningArcAdd(int32_t kind, float width, float segmentLength, const QoVec* start,
                          const QoVec* end, const QoVec* arch, uint32_t colour) {
    if (kind < 0 || kind >= kQoLightningArcKinds || QoLightningArcCount >= kQoLightningArcMax)
        return -1;
    const int32_t index = QoLightningArcCount++;
    QoLightningArc& a = QoLightningArcQueue[index];
    a = {};
    a.start[0] = start->x;
    a.start[1] = start->y;
    a.start[2] = start->z;
    a.end[0] = end->x;
    a.end[1] = end->y;
    a.end[2] = end->z;
    a.arch[0] = arch->x;
    a.arch[1] = arch->y;
    a.arch[2] = arch->z;
    a.width = width * kLightningArcWidthScale;
    a.segmentLength = segmentLength;
    a.kind = uint8_t(kind);
    a.colour = colour;
    return index * int32_t(sizeof(QoLightningArc));
}

void QoLightningSetKind(int32_t kind, QoMaterial* material, float farU, float leftV, float nearU,
                        float rightV) {
    if (kind < 0 || kind >= kQoLightningArcKinds)
        return;
    QoLightningArcStyles[kind] = {material, farU, leftV, nearU, rightV};
}

void QoLightningArcDraw(int32_t repeat) {
    if (repeat)
        QoLightningArcCount = QoLightningArcCountDrawn;
    else
        ++QoLightningFrameCounter;
    if (QoLightningArcCount > 0 && QoScreenWidth > 0 && QoScreenHeight > 0) {
        QoPrimPushCoordSys(0, 0);
        for (int32_t i = 0; i < QoLightningArcCount; ++i)
            LightningDrawArc(QoLightningArcQueue[i], float(QoScreenWidth), float(QoScreenHeight));
        QoPrimPopCoordSys(0);
    }
    // Runs even when the screen has no size, so undrawn arcs do not pile up, and a repeat can
    // still show them.
    QoLightningArcCountDrawn = QoLightningArcCount;
    QoLightningArcCount = 0;
}

// Clearing the slots also clears the seeds, so the next bolts draw fresh ones. The random
// generator's own state is left as it is.
void QoLightningResetForTests() {
    for (QoLightningBolt& b : QoLightningQueue)
        b = {};
    for (QoLightningArc& a : QoLightningArcQueue)
        a = {};
    QoLightningCount = QoLightningCountDrawn = 0;
    QoLightningArcCount = QoLightningArcCountDrawn = 0;
    QoLightningBoltStyle = {};
    for (QoLightningStyle& s : QoLightningArcStyles)
        s = {};
    QoLightningFrameCounter = 0;
}
