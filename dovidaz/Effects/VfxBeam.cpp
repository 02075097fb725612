/*
 * Keeps lists of textured beams that die out unless they are refreshed, and draws them turned to
 * the camera. A caller asks a list for a beam through a handle; the list's Update then ages each
 * beam and lays or moves its points, and Draw turns the points into strips. Beams chained end to
 * end leave their meeting sections out of the strips, and those are drawn afterwards as quads with
 * shared edges. Dead beams and their points go to spare lists for reuse. The split counter, the
 * switches and the open batch are shared by all lists.
 */
#include "dovidaz/Effects/VfxBeam.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qocurve.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/EffectVec.h"

#include <algorithm>
#include <climits>
#include <cmath>

// Zeroed at the start of each list's Update, so the split cap covers one list's beams together:
// early beams can use it up and leave later ones coarse.
constinit int32_t VfxBeam_SplitsThisFrame = 0;
constinit VfxBeamSwitches g_vfxBeamSwitches = {};
// Cleared when a list starts drawing, so it describes the last list drawn.
constinit VfxBeamDrawCounts VfxBeam_DrawCounts = {};

namespace {

// The share of the gap to the fade goal closed by each update, whatever its dt: from 0 towards 1
// the fade goes 0.7, 0.91, 0.973.
constexpr float kVfxBeamFadeSmoothing = 0.7f;
// How far an interior point of a drifting beam wanders a second.
constexpr float kVfxBeamJitter = 0.5f;
constexpr int32_t kVfxBeamFormat = 0x25;

// The material bound by the last end quad, while a batch of quads is open.
constinit QoMaterial* VfxBeam_boundMaterial = nullptr;
constinit bool VfxBeam_batchOpen = false;

float VfxBeam_between(float low, float high) { return low + (high - low) * QoRandFloat(); }

// Ends the quad batch if one is open and forgets its material, so the next quad has to begin a
// batch. With none open it ends and counts nothing.
void VfxBeam_closeBatch() {
    if (VfxBeam_batchOpen) {
        QoPrim3dEnd(0);
        ++VfxBeam_DrawCounts.batches;
    }
    VfxBeam_batchOpen = false;
    VfxBeam_boundMaterial = nullptr;
}

void VfxBeam_vertex(const QoVec& p, float u, float v, uint32_t colour) {
    QoPrimVtxColourRaw(0, colour);
    QoPrimVtxUV(0, u, v);
    QoPrimVtxPos(0, p.x, p.y, p.z);
}

// Joins the earlier beam's last quad and the later one's first quad at the
// mean of their meeting edges.
void VfxBeam_join(VfxBeam* earlier, VfxBeam* later) {
    // Corners 2 and 3 are a quad's far edge and corners 0 and 1 its near edge, so the earlier
    // beam's far edge meets the later beam's near edge.
    VfxBeamQuad& a = earlier->lastQuad;
    VfxBeamQuad& b = later->firstQuad;
    QoVec e0 = EffectVec_Mid(a.corner[2], b.corner[0]);
    QoVec e1 = EffectVec_Mid(a.corner[3], b.corner[1]);
    // Averaging two edges that meet at an angle shortens them, so the shared edge is set back to a
    // definite width: an end width of 0.2 meeting a start width of 0.4 gives 0.3.
    const float width = (later->def->startWidth + earlier->def->endWidth) * 0.5f;
    Vfx_WidenEdge(&e0, &e1, width);
    a.corner[2] = b.corner[0] = e0;
    a.corner[3] = b.corner[1] = e1;
    // With two drawn points the first and last quads are copies of one section, so the new near
    // edge goes into both.
    if (later->drawnPoints == 2) {
        later->lastQuad.corner[0] = e0;
        later->lastQuad.corner[1] = e1;
    }
    earlier->drawLastQuad = 1;
    later->drawFirstQuad = 1;
}

}  // namespace

// Reads the translation row of the current camera's matrix, or of the main camera's while none is
// current.
QoVec VfxBeam_CameraPosition() {
    const float* t = QoCameraCurrent ? QoCameraCurrent->mtx.m[3] : QoCameraMain.mtx.m[3];
    return {t[0], t[1], t[2]};
}

// Sets the edge's length to width while keeping its middle and direction: an edge from x 0 to x 2
// with width 1 becomes 0.5 to 1.5.
void Vfx_WidenEdge(QoVec* a, QoVec* b, float width) {
    const QoVec mid = EffectVec_Mid(*a, *b);
    const QoVec dir = EffectVec_Unit(EffectVec_Sub(*b, *a));
    const QoVec half = EffectVec_Scale(dir, width * 0.5f);
    *a = EffectVec_Sub(mid, half);
    *b = EffectVec_Add(mid, half);
}

void Vfx_SectionQuad(const QoVec* p0, const QoVec* p1, const QoVec* camera, float startWidth,
                     float endWidth, VfxBeamQuad* out) {
    // The quad's sides are offset at right angles to both the section and the line from the camera
    // to its middle, which turns its flat face to the viewer.
    const QoVec d = EffectVec_Sub(*p1, *p0);
    const QoVec e = EffectVec_Sub(EffectVec_Mid(*p0, *p1), *camera);
    const QoVec across = EffectVec_Unit(EffectVec_Cross(e, d));
    // A section seen side on keeps its full width; one pointing along the view narrows, down to
    // three quarters. A dot product of 0.1 gives 0.9, and 0.6 gives 0.75 rather than 0.4.
    const float f =
        std::max(0.75f, 1.0f - std::fabs(EffectVec_Dot(EffectVec_Unit(d), EffectVec_Unit(e))));
    const QoVec s = EffectVec_Scale(across, f * startWidth * 0.5f);
    const QoVec t = EffectVec_Scale(across, f * endWidth * 0.5f);
    // Corners 0 and 2 lie on one side of the beam, 1 and 3 on the other; the edge averaging and
    // the strip rely on this pairing. The U values are left for the caller to fill.
    out->corner[0] = EffectVec_Add(*p0, s);
    out->corner[1] = EffectVec_Sub(*p0, s);
    out->corner[2] = EffectVec_Add(*p1, t);
    out->corner[3] = EffectVec_Sub(*p1, t);
}

// ---------------------------------------------------------------------------
// One beam

void VfxBeam::Reset() {
    // Points go back to the owner's spares when there is an owner, so the owner has to be set
    // before the reset for them to be reused.
    if (owner) {
        while (VfxBeamPoint* p = points.Head()) {
            points.Remove(p);
            owner->KeepSparePoint(p);
        }
    } else {
        points.DeleteAll();
    }
    VfxBeamList* keptOwner = owner;
    start = prevStart = end = prevEnd = {0.0f, 0.0f, 0.0f};
    control[0] = control[1] = {0.0f, 0.0f, 0.0f};
    curved = skipFlicker = 0;
    length = 0.0f;
    id = -1;
    driftTimer = 0.0f;
    life = 0.01f;
    side = {1.0f, 0.0f, 0.0f};
    up = {0.0f, 1.0f, 0.0f};
    def = nullptr;
    fade = 0.0f;
    grey = alpha = 255;
    bendAmount = 0.0f;
    bendPoint = bend = {0.0f, 0.0f, 0.0f};
    drawFrom = 0.0f;
    drawTo = 1.0f;
    nextInChain = nullptr;
    flickerAlpha = flickerTarget = 1.0f;
    finalAlpha = 0.0f;
    firstQuad = lastQuad = {};
    drawFirstQuad = drawLastQuad = visited = 0;
    drawnPoints = 0;
    owner = keptOwner;
}

void VfxBeam::SetCurvePoints(const QoVec* startPoint, const QoVec* control1, const QoVec* endPoint,
                             const QoVec* control2) {
    // Beam() clears the curved flag on every call, so this has to follow it each time the beam is
    // refreshed, before the list's Update. The beam's length stays the straight distance from
    // start to end.
    start = *startPoint;
    control[0] = *control1;
    end = *endPoint;
    control[1] = *control2;
    curved = 1;
}

// Puts a displaced point between two neighbours and repeats on both halves, until a segment is
// shorter than the minimum, short enough for its distance from the camera, or the shared split cap
// is reached.
void VfxBeam::Split(VfxBeamPoint* a, VfxBeamPoint* b) {
    if (!a || !b || !def || !owner)
        return;
    const QoVec d = EffectVec_Sub(b->pos, a->pos);
    const float l2 = EffectVec_Dot(d, d);
    if (l2 < def->minSectionLength * def->minSectionLength)
        return;
    if (VfxBeam_SplitsThisFrame >= kVfxBeamSplitCap)
        return;
    QoVec mid = EffectVec_Mid(a->pos, b->pos);
    const QoVec camera = VfxBeam_CameraPosition();
    const QoVec toCamera = EffectVec_Sub(mid, camera);
    // Far from the camera a segment must be longer to be split.
    const float limit =
        EffectVec_Dot(toCamera, toCamera) * def->maxSectionLength * g_vfxBeamSwitches.splitFactor;
    if (!(l2 > limit * limit))
        return;
    ++VfxBeam_SplitsThisFrame;

    const float len = std::sqrt(l2);
    const float distance = a->distance + len * 0.5f;
    const float fraction = length > 0.0f ? distance / length : 0.0f;
    if (curved) {
        // On a curve the new point starts from the curve at this fraction of the length instead of
        // the middle of the chord.
        const QoVec ctrl[4] = {control[0], start, end, control[1]};
        VfxCurvePoint(ctrl, fraction, &mid);
    }
    // The offset scales with the segment, so each level of halving adds finer detail: with a
    // deviation of 0.1 a segment of 10 strays up to 1 along side and up, and one of 5 up to 0.5. A
    // cap of 0 means no cap.
    float m = def->deviation * len;
    if (def->deviationCap > 0.0f && m > def->deviationCap)
        m = def->deviationCap;
    const float r1 = 2.0f * QoRandFloat() - 1.0f;
    const float r2 = 2.0f * QoRandFloat() - 1.0f;
    QoVec pos = EffectVec_Add(
        mid, EffectVec_Add(EffectVec_Scale(side, r1 * m), EffectVec_Scale(up, r2 * m)));
    // Only a straight beam is bent; a curved one takes its shape from the control points.
    if (!curved && bendAmount > 0.0f) {
        const float k = QoSinAng(QoFtoI(fraction * 32768.0f)) * bendAmount;
        pos = EffectVec_Add(pos, EffectVec_Scale(bend, k));
    }
    VfxBeamPoint* p = owner->TakePoint(&pos, distance);
    if (!p)
        return;
    // The point has to be in the list before the halves are split, since each half inserts its own
    // point right after its first end. That keeps the list in order from start to end.
    points.InsertAfter(p, a);
    Split(a, p);
    Split(p, b);
}

void VfxBeam::RemakeSections() {
    while (VfxBeamPoint* p = points.Head()) {
        points.Remove(p);
        if (owner)
            owner->KeepSparePoint(p);
        else
            delete p;
    }
    // Points come from the owner, so a beam without one is left empty and BuildStrip draws nothing
    // for it.
    if (!owner)
        return;
    // The start goes in before the end: Update takes the tail's distance as the span, and
    // BuildStrip stops at the first point past its range.
    VfxBeamPoint* a = owner->TakePoint(&start, 0.0f);
    VfxBeamPoint* b = owner->TakePoint(&end, length);
    if (a)
        points.InsertAfter(a, nullptr);
    if (b)
        points.InsertAfter(b, nullptr);
    if (a && b)
        Split(a, b);
}

// Returns 0 for a beam with no definition or no life left, which tells the list to free it. Life
// is tested before dt is taken off, so a beam with 0.1 left and a step of 0.2 still gets this
// update and is freed on the next.
int32_t VfxBeam::Update(float dt) {
    if (!def || !(life > 0.0f))
        return 0;
    // The fade follows the life this step began with: a beam refreshed every
    // frame stays at full strength even when its fade-out is shorter than
    // the step.
    const float lifeAtStart = life;
    life -= dt;
    // A beam just chained to another skips this once, so the fade it copied from its neighbour is
    // not changed before it is first drawn.
    if (!skipFlicker) {
        if (def->alphaSeekSpeed != 0.0f) {
            const float step = dt * std::fabs(def->alphaSeekSpeed);
            const float gap = flickerTarget - flickerAlpha;
            // Within one step of the target the value lands on it exactly instead of swinging
            // past, and a new target is drawn.
            if (std::fabs(gap) <= step) {
                flickerAlpha = flickerTarget;
                flickerTarget = VfxBeam_between(def->minAlpha, def->maxAlpha);
            } else {
                flickerAlpha += gap > 0.0f ? step : -step;
            }
        }
        // Full strength until the remaining life drops below fadeOut, then in proportion: 0.5 left
        // of a fadeOut of 2 gives a goal of 0.25. The test for 0 avoids the division.
        const float goal = lifeAtStart != 0.0f && def->fadeOut != 0.0f
                               ? std::clamp(lifeAtStart / def->fadeOut, 0.0f, 1.0f)
                               : 0.0f;
        fade += (goal - fade) * kVfxBeamFadeSmoothing;
    }
    bool remake = false;
    if (driftTimer > 0.0f) {
        driftTimer -= dt;
        if (driftTimer < 0.0f) {
            remake = true;
            if (!skipFlicker) {
                driftTimer = VfxBeam_between(def->driftTimeMin, def->driftTimeMax);
                flickerAlpha = 1.0f;
                flickerTarget = 0.5f;
            }
        }
    }
    finalAlpha =
        g_vfxBeamSwitches.fullAlpha ? 1.0f : flickerTarget * fade * g_vfxBeamSwitches.alphaScale;

    // Direction, length, the across vectors and the bend.
    const QoVec along = EffectVec_Sub(end, start);
    length = std::sqrt(EffectVec_Dot(along, along));
    const QoVec direction = EffectVec_Unit(along);
    QoVec across = EffectVec_Cross(QoVec{0.0f, 1.0f, 0.0f}, direction);
    // The cross product with the world's y axis vanishes for a vertical beam and would give no
    // usable direction, so x is used instead.
    if (EffectVec_Dot(across, across) < 1e-8f)
        across = {1.0f, 0.0f, 0.0f};  // a vertical beam
    side = EffectVec_Unit(across);
    up = EffectVec_Cross(side, direction);
    const QoVec toBend = EffectVec_Sub(bendPoint, start);
    // Keeps just the part of the bend at right angles to the beam: for a beam along z from the
    // origin, a bend point of (2, 0, 4) gives (2, 0, 0).
    bend = EffectVec_Sub(toBend, EffectVec_Scale(direction, EffectVec_Dot(toBend, direction)));

    // Points are laid afresh when the type is not 0, the beam has no drift time, its drift timer
    // ran out, or it has fewer than two points. Otherwise the old points are carried along.
    if (def->type != 0 || def->driftTimeMax == 0.0f || remake || points.GetCount() < 2) {
        RemakeSections();
    } else {
        const QoVec startMove = EffectVec_Sub(start, prevStart);
        const QoVec endMove = EffectVec_Sub(end, prevEnd);
        const float span = points.Tail()->distance;
        const float wander = dt * kVfxBeamJitter;
        for (VfxBeamPoint* p = points.Head(); p; p = p->Next()) {
            // Each point follows the two ends by its share of the way along: if only the start
            // moves by 1, a point halfway moves by 0.5. The span is the length the points were
            // laid with.
            const float w = span > 0.0f ? p->distance / span : 0.0f;
            p->pos = EffectVec_Add(p->pos, EffectVec_Add(EffectVec_Scale(startMove, 1.0f - w),
                                                         EffectVec_Scale(endMove, w)));
            // The end points do not wander, so the beam stays attached to its start and end.
            if (p == points.Head() || p == points.Tail())
                continue;
            p->pos.x += (QoRandFloat() - 0.5f) * wander;
            p->pos.y += (QoRandFloat() - 0.5f) * wander;
            p->pos.z += (QoRandFloat() - 0.5f) * wander;
        }
    }
    skipFlicker = 0;
    // Stored last, because the code above needs the previous ends to work out how far they moved.
    prevStart = start;
    prevEnd = end;
    return 1;
}

uint32_t VfxBeam::Colour() const {
    // Clamped before the cast, because a value above 255 would lose its high bits in the shift and
    // a negative one cannot be converted to unsigned. A finalAlpha of 0.5 with an alpha of 255
    // gives 127.
    float a = finalAlpha * float(alpha);
    a = std::clamp(a, 0.0f, 255.0f);
    // The multiplication copies the grey byte into all three colour bytes: 0x80 becomes 0x808080.
    return (uint32_t(a) << 24) | (uint32_t(grey) * 0x010101u);
}

// Chooses the points to draw, works out an edge across each, stores the end quads and draws the
// strip between them. The caller's u runs on from beam to beam, so the texture continues along a
// chain.
void VfxBeam::BuildStrip(float* u, bool hasPrevious, bool hasNext) {
    drawnPoints = 0;
    if (points.GetCount() < 2 || !def)
        return;
    const VfxBeamPoint* drawn[kVfxBeamDrawPoints];
    int32_t n = 0;
    // Selects whole points and does not cut sections: with a length of 10 and a range of 0.25 to
    // 0.75, points at distances 2.5 to 7.5 are kept. Points beyond the array's size are not drawn.
    const float from = drawFrom * length, to = drawTo * length;
    for (const VfxBeamPoint* p = points.Head(); p && n < kVfxBeamDrawPoints; p = p->Next()) {
        if (p->distance < from)
            continue;
        if (p->distance > to)
            break;
        drawn[n++] = p;
    }
    drawnPoints = n;
    if (n < 2)
        return;
    const QoVec camera = VfxBeam_CameraPosition();
    // Edge k: the two corners across point k, and its U.
    QoVec edge[kVfxBeamDrawPoints][2];
    float edgeU[kVfxBeamDrawPoints];
    const float repeat = def->unitsPerRepeatU != 0.0f ? def->unitsPerRepeatU : 1.0f;
    const float meanWidth = (def->startWidth + def->endWidth) * 0.5f;
    edgeU[0] = *u;
    for (int32_t k = 0; k + 1 < n; ++k) {
        VfxBeamQuad q;
        Vfx_SectionQuad(&drawn[k]->pos, &drawn[k + 1]->pos, &camera, def->startWidth, def->endWidth,
                        &q);
        if (k == 0) {
            edge[0][0] = q.corner[0];
            edge[0][1] = q.corner[1];
        } else {
            // Two sections meet at this point, so its edge is the mean of the first one's far edge
            // and the second one's near edge. This closes the gap at a corner, and the widening
            // restores the width lost in averaging.
            edge[k][0] = EffectVec_Mid(edge[k][0], q.corner[0]);
            edge[k][1] = EffectVec_Mid(edge[k][1], q.corner[1]);
            Vfx_WidenEdge(&edge[k][0], &edge[k][1], meanWidth);
        }
        edge[k + 1][0] = q.corner[2];
        edge[k + 1][1] = q.corner[3];
        const QoVec d = EffectVec_Sub(drawn[k + 1]->pos, drawn[k]->pos);
        *u += std::sqrt(EffectVec_Dot(d, d)) / repeat;
        edgeU[k + 1] = *u;
    }
    // Taking the whole part of the first U off every U keeps the numbers small on a long chain: a
    // strip starting at 37.25 is drawn from 0.25. A repeating texture looks the same.
    const float whole = std::floor(edgeU[0]);
    auto quadAt = [&](int32_t k, VfxBeamQuad* q) {
        q->corner[0] = edge[k][0];
        q->corner[1] = edge[k][1];
        q->corner[2] = edge[k + 1][0];
        q->corner[3] = edge[k + 1][1];
        q->u0 = edgeU[k] - whole;
        q->u1 = edgeU[k + 1] - whole;
    };
    // Stored before the early returns below, because a neighbour's join needs these quads even
    // when no strip is drawn.
    quadAt(0, &firstQuad);
    quadAt(n - 2, &lastQuad);

    // Sections that meet a neighbour are left to the joined quads. With six points and neighbours
    // on both sides the strip runs over points 1 to 4; with two points and one neighbour there is
    // no strip.
    const int32_t first = hasPrevious ? 1 : 0;
    const int32_t last = hasNext ? n - 2 : n - 1;
    if (last - first < 1 || g_vfxBeamSwitches.lines || !def->material)
        return;
    const uint32_t colour = Colour();
    if (g_vfxBeamSwitches.wire) {
        VfxBeam_closeBatch();
        if (!QoPrim3dBegin(kQoPrimTypeLineStrip, kVfxBeamFormat, def->material, nullptr,
                           uint32_t(last - first + 1), 0, 0, nullptr))
            return;
        for (int32_t k = first; k <= last; ++k)
            VfxBeam_vertex(drawn[k]->pos, edgeU[k] - whole, 0.5f, colour);
        QoPrim3dEnd(0);
        return;
    }
    VfxBeam_closeBatch();
    if (!QoPrim3dBegin(kQoPrimTypeTriStrip, kVfxBeamFormat, def->material, nullptr,
                       uint32_t(2 * (last - first + 1)), 0, 0, nullptr))
        return;
    for (int32_t k = first; k <= last; ++k) {
        VfxBeam_vertex(edge[k][0], edgeU[k] - whole, 1.0f, colour);
        VfxBeam_vertex(edge[k][1], edgeU[k] - whole, 0.0f, colour);
    }
    QoPrim3dEnd(0);
    ++VfxBeam_DrawCounts.strips;
    VfxBeam_DrawCounts.stripPoints += last - first + 1;
}

void VfxBeam::DrawQuad(const VfxBeamQuad& quad) const {
    if (g_vfxBeamSwitches.wire || g_vfxBeamSwitches.lines || !def || !def->material)
        return;
    // Successive quads with the same material share one triangle list. If the begin fails the
    // batch stays closed, so the next quad tries again; the last batch is left for Draw to close.
    if (def->material != VfxBeam_boundMaterial || !VfxBeam_batchOpen) {
        VfxBeam_closeBatch();
        if (!QoPrim3dBegin(kQoPrimTypeTriList, kVfxBeamFormat, def->material, nullptr, 0, 0, 0,
                           nullptr))
            return;
        VfxBeam_boundMaterial = def->material;
        VfxBeam_batchOpen = true;
    }
    const float whole = std::floor(quad.u0);
    const float u0 = quad.u0 - whole, u1 = quad.u1 - whole;
    const uint32_t colour = Colour();
    const float us[4] = {u0, u0, u1, u1};
    const float vs[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    // Two triangles, 0-1-2 and 2-1-3, sharing the diagonal between corners 1 and 2.
    for (int32_t k : {0, 1, 2, 2, 1, 3})
        VfxBeam_vertex(quad.corner[k], us[k], vs[k], colour);
    ++VfxBeam_DrawCounts.quads;
}

// ---------------------------------------------------------------------------
// The beams of a thing

VfxBeamList::~VfxBeamList() { FreeAll(); }

// The returned point is in no list, so the caller has to insert it in one or hand it back.
VfxBeamPoint* VfxBeamList::TakePoint(const QoVec* pos, float distance) {
    VfxBeamPoint* p = sparePoints.Head();
    if (p)
        sparePoints.Remove(p);
    else
        p = new VfxBeamPoint;
    if (!p)
        return nullptr;
    p->pos = *pos;
    p->distance = distance;
    return p;
}

void VfxBeamList::KeepSparePoint(VfxBeamPoint* point) {
    if (point)
        sparePoints.InsertAfter(point, nullptr);
}

void VfxBeamList::KeepSpare(VfxBeam* beam) {
    if (!beam)
        return;
    // The owner is set first so that Reset returns the points to this list. Reset also sets the id
    // to -1, so an old handle no longer finds the beam.
    beam->owner = this;
    beam->Reset();
    spare.InsertAfter(beam, nullptr);
}

VfxBeam* VfxBeamList::Find(int32_t id) const {
    if (id < 0)
        return nullptr;
    for (VfxBeam* b = live.Head(); b; b = b->Next())
        if (b->id == id)
            return b;
    return nullptr;
}

VfxBeam* VfxBeamList::Beam(int32_t* handle, const QoVec* startPoint, const QoVec* endPoint,
                           const VfxBeamDef* def, bool chain) {
    if (!def || !startPoint || !endPoint)
        return nullptr;
    // A handle to a live beam refreshes it; otherwise a beam is made and its new id written back.
    // Without a handle every call makes a new one.
    VfxBeam* beam = handle ? Find(*handle) : nullptr;
    if (!beam) {
        beam = spare.Head();
        if (beam)
            spare.Remove(beam);
        else
            beam = new VfxBeam;
        if (!beam)
            return nullptr;
        beam->owner = this;
        beam->Reset();
        beam->id = nextId;
        // The counter wraps to 0 where it would turn negative.
        nextId = nextId == INT32_MAX ? 0 : nextId + 1;
        if (handle)
            *handle = beam->id;
        // Set only on creation: a refreshed beam keeps the definition it was made with. Only the
        // pointer is held, so the definition has to outlive the beam.
        beam->def = def;
        // A tiny positive time makes the timer run out in the first ordinary Update, which then
        // draws a proper drift time.
        if (def->driftTimeMax > 0.0f)
            beam->driftTimer = 0.0001f;
        live.InsertAfter(beam, nullptr);
    }
    beam->start = *startPoint;
    beam->end = *endPoint;
    beam->curved = 0;
    beam->life = def->fadeOut;
    // Links from the beam last returned, so a chain's beams have to be requested in order along
    // it. After an Update, that is the last beam still live.
    if (chain && lastMade && lastMade != beam && live.Contains(lastMade)) {
        lastMade->nextInChain = beam;
        beam->finalAlpha = lastMade->finalAlpha;
        beam->fade = lastMade->finalAlpha;
        beam->driftTimer = lastMade->driftTimer;
        beam->flickerAlpha = beam->flickerTarget = 1.0f;
        beam->skipFlicker = 1;
    }
    lastMade = beam;
    return beam;
}

void VfxBeamList::Free(VfxBeam* beam) {
    if (!beam)
        return;
    // Links to the beam are cut first; otherwise Draw would follow a chain into a spare beam.
    for (VfxBeam* b = live.Head(); b; b = b->Next())
        if (b->nextInChain == beam)
            b->nextInChain = nullptr;
    if (lastMade == beam)
        lastMade = nullptr;
    if (live.Contains(beam))
        live.Remove(beam);
    KeepSpare(beam);
}

void VfxBeamList::Update(float dt) {
    VfxBeam_SplitsThisFrame = 0;
    VfxBeam* visited = nullptr;
    for (VfxBeam* b = live.Head(); b;) {
        // Read before the update, because Free moves the beam to the spare list and its link then
        // no longer leads through the live ones.
        VfxBeam* next = b->Next();
        if (b->Update(dt))
            visited = b;
        else
            Free(b);
        b = next;
    }
    lastMade = visited;
}

void VfxBeamList::Draw(int32_t pass) {
    if (pass != 0)
        return;
    VfxBeam_DrawCounts = {};
    for (VfxBeam* b = live.Head(); b; b = b->Next())
        b->visited = b->drawFirstQuad = b->drawLastQuad = 0;
    VfxBeam_batchOpen = false;
    VfxBeam_boundMaterial = nullptr;
    for (VfxBeam* head = live.Head(); head; head = head->Next()) {
        if (head->visited)
            continue;
        float u = 0.0f;
        VfxBeam* previous = nullptr;
        // The visited mark stops the walk where a chain loops back or runs into a beam already
        // drawn.
        for (VfxBeam* b = head; b && !b->visited; b = b->nextInChain) {
            b->visited = 1;
            VfxBeam* next = b->nextInChain && !b->nextInChain->visited ? b->nextInChain : nullptr;
            b->BuildStrip(&u, previous != nullptr, next != nullptr);
            if (previous && previous->drawFrom < 1.0f && b->drawTo > 0.0f &&
                previous->drawnPoints >= 2 && b->drawnPoints >= 2)
                VfxBeam_join(previous, b);
            previous = b;
        }
    }
    // Quads wait until every strip is built, since a beam's last quad gets its final edge only
    // when the next beam in the chain is joined to it.
    for (VfxBeam* b = live.Head(); b; b = b->Next()) {
        if (b->drawFirstQuad)
            b->DrawQuad(b->firstQuad);
        if (b->drawLastQuad && !(b->drawFirstQuad && b->drawnPoints == 2))
            b->DrawQuad(b->lastQuad);
    }
    VfxBeam_closeBatch();
}

void VfxBeamList::ClearFreeList() {
    while (VfxBeam* b = spare.Head()) {
        spare.Remove(b);
        while (VfxBeamPoint* p = b->points.Head()) {
            b->points.Remove(p);
            KeepSparePoint(p);
        }
        delete b;
    }
}

void VfxBeamList::ClearSparePoints() { sparePoints.DeleteAll(); }

void VfxBeamList::FreeAll() {
    while (VfxBeam* b = live.Head())
        Free(b);
    lastMade = nullptr;
    // The spare beams go first, because clearing them hands any points they hold to the spare
    // points, which are deleted last.
    ClearFreeList();
    ClearSparePoints();
}

void VfxBeamResetForTests() {
    VfxBeam_SplitsThisFrame = 0;
    g_vfxBeamSwitches = VfxBeamSwitches{};
    VfxBeam_DrawCounts = {};
    VfxBeam_batchOpen = false;
    VfxBeam_boundMaterial = nullptr;
}
