#include "physics/collision/convexconvexagent.h"

#include "physics/collision/convexdistance.h"
#include "physics/collision/convexgeom.h"
#include "physics/collision/pholmclip.h"
#include "physics/collision/pholmsettings.h"

#include "davade/qomath/qoangle.h"

#include <cmath>

namespace {

constexpr float kPholmCcaTouch = 1.1920929e-7f;  // squared distance of touching cores
constexpr float kPholmCcaSteepEdge = 0.707f;
constexpr float kPholmCcaEdgeOnFace = 0.00001f;
constexpr float kPholmCcaCastConverged = 0.0001f;
// The clipper's side planes and clipped points.
constexpr int kPholmCcaMaxSides = 32;
constexpr int kPholmCcaMaxPoints = 32;

inline QoSimdVec pholmccaSplat(float f) { return QoSimdVec(_mm_set1_ps(f)); }

// The fields contact generation clears before a shape fills its record.
void pholmccaClearFeature(PholmContactFeature* f, const PholmVec& reference) {
    f->faceNormal = PholmVecZero();
    f->referencePoint = reference;
    f->material = 0;
    f->innerEdges = 0;
    f->furtherEdges = 0;
    f->shape = nullptr;
    f->featureId = 0;
    f->vertexCount = 0;
    f->flip = 0;
    f->margin = 0.0f;
}

inline int pholmccaVertexCount(const PholmContactFeature* f) {
    return f->vertexCount < kPholmFeatureMaxVertices ? f->vertexCount : kPholmFeatureMaxVertices;
}

// Clipped points are named after the features they stem from, so that a
// contact keeps its name (and so its joint and warm start) while the shapes
// shift a little: a point near a corner of the clipped feature is that
// corner, else a point near a corner of the reference face is that corner,
// else it is the crossing of an edge of the clipped feature with a side of
// the reference face. "Near" is within this fraction of the corner's shorter
// edge, measured across the contact normal (the two faces lie apart along
// it by the margins). Of two points near one corner the nearer keeps the
// corner's name; the other is dropped when the two are closer together than
// the second fraction of that edge (nearly coincident corners of the clipped
// polygon, where the faces' edges line up), and otherwise is named as a
// crossing.
constexpr float kPholmCcaNearCorner = 0.1f;
constexpr float kPholmCcaSamePoint = 0.01f;
constexpr uint32_t kPholmCcaIdClippedCorner = 0x1000;
constexpr uint32_t kPholmCcaIdReferenceCorner = 0x2000;
constexpr uint32_t kPholmCcaIdCrossing = 0x4000;
constexpr uint32_t kPholmCcaIdRepeat = 0x8000;  // a crossing named twice
constexpr uint32_t kPholmCcaIdDropped = 0;

// Squared distance of q from p across the unit normal n.
inline float pholmccaAcross(const QoSimdVec& q, const QoSimdVec& p, const QoSimdVec& n) {
    const QoSimdVec v = q - p;
    const float along = PholmDot3(v, n);
    return PholmLengthSq3(v) - along * along;
}

// The squared length of the shorter edge at corner i of a polygon of count
// corners (a segment for count 2).
float pholmccaShorterEdgeSq(const PholmVec* corners, int count, int i) {
    const QoSimdVec c = PholmLoad(corners[i]);
    const float before = PholmLengthSq3(c - PholmLoad(corners[i > 0 ? i - 1 : count - 1]));
    const float after = PholmLengthSq3(PholmLoad(corners[i + 1 < count ? i + 1 : 0]) - c);
    return before < after ? before : after;
}

// The corner of the polygon (count at least 2) that q lies near, or -1;
// distanceSq gets q's squared distance from it across the normal.
int pholmccaNearCorner(const PholmVec* corners, int count, const QoSimdVec& q, const QoSimdVec& n,
                       float* distanceSq) {
    int best = 0;
    float bestD = pholmccaAcross(q, PholmLoad(corners[0]), n);
    for (int i = 1; i < count; ++i) {
        const float d = pholmccaAcross(q, PholmLoad(corners[i]), n);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    *distanceSq = bestD;
    const float shorter = pholmccaShorterEdgeSq(corners, count, best);
    return bestD <= kPholmCcaNearCorner * kPholmCcaNearCorner * shorter ? best : -1;
}

// The edge of the polygon (a segment for count 2) that q lies closest to.
int pholmccaNearestEdge(const PholmVec* corners, int count, const QoSimdVec& q) {
    const int edges = count == 2 ? 1 : count;
    int best = 0;
    float bestD = kPholmFloatMax;
    for (int i = 0; i < edges; ++i) {
        const QoSimdVec a = PholmLoad(corners[i]);
        const QoSimdVec e = PholmLoad(corners[i + 1 < count ? i + 1 : 0]) - a;
        const float ee = PholmLengthSq3(e);
        float t = ee > 0.0f ? PholmDot3(q - a, e) / ee : 0.0f;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        const float d = PholmLengthSq3(q - (a + e * pholmccaSplat(t)));
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// The side plane that q lies closest to.
int pholmccaNearestSide(const PholmVec* planes, int count, const QoSimdVec& q) {
    int best = 0;
    float bestD = kPholmFloatMax;
    for (int i = 0; i < count; ++i) {
        const QoSimdVec pl = PholmLoad(planes[i]);
        const float lengthSq = PholmLengthSq3(pl);
        const float g = PholmDot3(pl, q) - planes[i].w;
        const float d = lengthSq > 0.0f ? g * g / lengthSq : kPholmFloatMax;
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// Names the k clipped points of p against r's side planes (see above), n
// being the unit contact normal; tags are the clipper's: a corner of p kept
// as it is carries its index in the top byte and no plane bits. Each name is
// non-zero and differs from the others, or is kPholmCcaIdDropped.
void pholmccaNamePoints(const PholmContactFeature* p, int pn, const PholmContactFeature* r, int rn,
                        const PholmVec* planes, const PholmVec* points, const uint32_t* tags, int k,
                        const QoSimdVec& n, uint32_t* names) {
    float nearness[kPholmCcaMaxPoints];  // squared distance from the named corner
    const auto crossing = [&](const QoSimdVec& q) {
        return kPholmCcaIdCrossing | uint32_t(pholmccaNearestEdge(p->vertices, pn, q)) << 6 |
               uint32_t(pholmccaNearestSide(planes, rn, q));
    };
    for (int j = 0; j < k; ++j) {
        const uint32_t kept = tags[j] >> 24;
        if ((tags[j] & 0xFFFFFFu) == 0 && int(kept) < pn &&
            PholmVecEqual3(points[j], p->vertices[kept])) {
            names[j] = kPholmCcaIdClippedCorner | kept;
            nearness[j] = 0.0f;
            continue;
        }
        const QoSimdVec q = PholmLoad(points[j]);
        int corner = pholmccaNearCorner(p->vertices, pn, q, n, &nearness[j]);
        uint32_t name = kPholmCcaIdClippedCorner;
        if (corner < 0) {
            corner = pholmccaNearCorner(r->vertices, rn, q, n, &nearness[j]);
            name = kPholmCcaIdReferenceCorner;
        }
        names[j] = corner >= 0 ? name | uint32_t(corner) : crossing(q);
    }
    for (int j = 0; j < k; ++j) {
        if (!(names[j] & kPholmCcaIdCrossing))
            continue;
        for (int i = 0; i < j; ++i)
            if (names[i] == names[j]) {
                names[j] = kPholmCcaIdRepeat | uint32_t(j + 1);
                break;
            }
    }
    // Two points near one corner.
    for (int j = 0; j < k; ++j) {
        if (names[j] == kPholmCcaIdDropped ||
            (names[j] & (kPholmCcaIdCrossing | kPholmCcaIdRepeat)))
            continue;
        for (int i = 0; i < j; ++i) {
            if (names[i] != names[j])
                continue;
            const int keep = nearness[i] <= nearness[j] ? i : j;
            const int other = keep == i ? j : i;
            const int corner = int(names[j] & 0xFFFu);
            const float edgeSq = (names[j] & kPholmCcaIdClippedCorner)
                                     ? pholmccaShorterEdgeSq(p->vertices, pn, corner)
                                     : pholmccaShorterEdgeSq(r->vertices, rn, corner);
            const QoSimdVec q = PholmLoad(points[other]);
            const float apart = pholmccaAcross(q, PholmLoad(points[keep]), n);
            if (apart <= kPholmCcaSamePoint * kPholmCcaSamePoint * edgeSq) {
                names[other] = kPholmCcaIdDropped;
            } else {
                uint32_t name = crossing(q);
                for (int m = 0; m < k; ++m)
                    if (m != other && names[m] == name)
                        name = kPholmCcaIdRepeat | uint32_t(other + 1);
                names[other] = name;
            }
            break;
        }
    }
}

}  // namespace

Agent* ConvexConvexAgent::Create(Geom* a, Geom* b) { return new ConvexConvexAgent(a, b); }

bool ConvexConvexAgent::TestOverlap() {
    const auto* a = static_cast<const ConvexGeom*>(geomA);
    const auto* b = static_cast<const ConvexGeom*>(geomB);
    QoMtx relative;
    PholmMtxRelative(&relative, *a->matrix, *b->matrix);
    PholmSimplex s;
    s.Init();
    return PholmConvexDistance(relative, a, b, &s, 0.0f) <= kPholmCcaTouch;
}

bool ConvexConvexAgent::ProximityTest(PholmContactList* list, const PholmVec& tolerance) {
    auto* a = static_cast<ConvexGeom*>(geomA);
    auto* b = static_cast<ConvexGeom*>(geomB);
    const float marginA = a->GetMargin(), marginB = b->GetMargin();
    const float margins = marginA + marginB;
    const float reach = tolerance.x + margins;
    const float limit = reach * reach;
    QoMtx relative;
    PholmMtxRelative(&relative, *a->matrix, *b->matrix);
    PholmSimplex s;
    s.Init();
    s.Reset(hintA, hintB);
    const float d2 = PholmConvexDistance(relative, a, b, &s, limit);
    if (d2 > limit) {
        hintA = s.hintA;
        hintB = s.hintB;
        return false;
    }
    const QoSimdMtx world = PholmLoadMtx(*a->matrix);
    if (d2 > kPholmCcaTouch) {
        PholmVec pa = PholmVecZero(), pb = PholmVecZero();
        s.ClosestPoints(&pa, &pb);
        const QoSimdVec wa = PholmTransform(world, PholmLoad(pa));
        const QoSimdVec wb = PholmTransform(world, PholmLoad(pb));
        const QoSimdVec n = PholmNormalize3(wb - wa).WithW1();
        if (PholmContact* c = list->Append()) {
            c->Set(PholmStorePoint(wa + n * pholmccaSplat(marginA)),
                   PholmStorePoint(wb - n * pholmccaSplat(marginB)), PholmStore(n), a, b,
                   margins - std::sqrt(d2));
            int32_t idsA[3], idsB[3];
            s.GetFeatureIds(idsA, idsB);
            for (int i = 0; i < 3; ++i) {
                c->simplexIds[i] = static_cast<uint16_t>(idsA[i]);
                c->simplexIds[3 + i] = static_cast<uint16_t>(idsB[i]);
            }
        }
        hintA = s.hintA;
        hintB = s.hintB;
        return true;
    }
    // The cores meet: the penetration of the first core into the second
    // shape grown by a skin.
    const float skinExtra = g_pholmSettings.skinRadius;
    GhkSkin skin(b, marginB + skinExtra);
    s.Reset(s.hintA, s.hintB);
    PholmConvexDistance(relative, a, &skin, &s, kPholmFloatMax);
    PholmVec penetration, pa, pb;
    if (!PholmPenetrationDepth(relative, a, &skin, &s, &penetration, &pa, &pb))
        return false;
    const QoSimdVec p = PholmLoad(penetration);
    const QoSimdVec n = PholmNormalize3(PholmRotate(world, p)).WithW1();
    if (PholmContact* c = list->Append()) {
        const QoSimdVec wa = PholmTransform(world, PholmLoad(pa));
        const QoSimdVec wb = PholmTransform(world, PholmLoad(pb));
        c->Set(PholmStorePoint(wa + n * pholmccaSplat(marginA)),
               PholmStorePoint(wb + n * pholmccaSplat(skinExtra)), PholmStore(n), a, b,
               std::sqrt(PholmLengthSq3(p)));
    }
    hintA = s.hintA;
    hintB = s.hintB;
    return true;
}

void ConvexConvexAgent::GenerateContacts(PholmContactList* list) {
    PholmContact closest;
    PholmContactList one;
    one.Init(&closest, 1);
    const PholmVec tolerance = {g_pholmSettings.contactTolerance, 0.0f, 0.0f, 0.0f};
    if (!ProximityTest(&one, tolerance))
        return;
    auto* a = static_cast<ConvexGeom*>(geomA);
    auto* b = static_cast<ConvexGeom*>(geomB);
    PholmVec n = closest.normal;
    if (!a->AcceptsNormal(&n, 1) || !b->AcceptsNormal(&n, 0))
        return;
    n.w = 1.0f;
    PholmContactFeature fa, fb;
    pholmccaClearFeature(&fa, closest.pointA);
    pholmccaClearFeature(&fb, closest.pointB);
    a->FillShapeRecord(n, &hintA, &fa);
    b->FillShapeRecord(PholmStorePoint(PholmLoad(n).Negated()), &hintB, &fb);
    ClipFeatures(list, &fa, &fb, &n);
}

void ConvexConvexAgent::ClipFeatures(PholmContactList* list, const PholmContactFeature* fa,
                                     const PholmContactFeature* fb, PholmVec* normal) {
    const float tolerance = g_pholmSettings.contactTolerance;
    QoSimdVec n = PholmLoad(*normal);
    const PholmVec out = PholmStorePoint(n.Negated());
    const PholmContactFeature* p = fa;
    const PholmContactFeature* r = fb;
    if (fa->vertexCount > fb->vertexCount) {
        p = fb;
        r = fa;
        n = n.Negated();
    }
    *normal = PholmStorePoint(n);
    // One contact at the first feature's reference point, when the reference
    // points are not further apart along the normal than the tolerance.
    const auto single = [&]() {
        const float depth =
            PholmDot3(PholmLoad(p->referencePoint) - PholmLoad(r->referencePoint), n);
        if (depth < -tolerance)
            return;
        if (PholmContact* c = list->Append())
            c->SetFromFeatures(fa->referencePoint, out, depth, *p, *r, 0);
    };
    const int pn = pholmccaVertexCount(p), rn = pholmccaVertexCount(r);
    if (pn <= 1 || (pn == 2 && rn == 2)) {
        single();
        return;
    }
    bool clip = rn >= 3 && rn <= kPholmCcaMaxSides;
    const QoSimdVec faceNormal = PholmLoad(r->faceNormal);
    if (clip && pn == 2) {
        const QoSimdVec e = PholmNormalize3(PholmLoad(p->vertices[1]) - PholmLoad(p->vertices[0]));
        if (QoFabs(PholmDot3(e, faceNormal)) > kPholmCcaSteepEdge)
            clip = false;
    }
    const float dn = PholmDot3(faceNormal, n);
    int k = 0;
    if (clip && QoFabs(dn) >= kPholmCcaEdgeOnFace) {
        const QoSimdVec side = r->flip ? n : n.Negated();
        PholmVec planes[kPholmCcaMaxSides];
        for (int i = 0; i < rn; ++i) {
            const QoSimdVec vi = PholmLoad(r->vertices[i]);
            const QoSimdVec vj = PholmLoad(r->vertices[i + 1 < rn ? i + 1 : 0]);
            const QoSimdVec pl = PholmCross(side, vj - vi);
            planes[i] = PholmStore(pl);
            planes[i].w = PholmDot3(pl, vi);
        }
        PholmVec points[kPholmCcaMaxPoints];
        uint32_t tags[kPholmCcaMaxPoints], names[kPholmCcaMaxPoints];
        k = PholmClipPolygon(rn, pn, p->vertices, planes, points, tags, kPholmCcaMaxPoints);
        pholmccaNamePoints(p, pn, r, rn, planes, points, tags, k, n, names);
        const QoSimdVec origin = PholmLoad(r->vertices[0]);
        const float margins = p->margin + r->margin;
        const QoSimdVec toR = n * pholmccaSplat(p->margin);
        for (int j = 0; j < k; ++j) {
            if (names[j] == kPholmCcaIdDropped)
                continue;
            const QoSimdVec q = PholmLoad(points[j]);
            const float depth = PholmDot3(q - origin, faceNormal) / dn + margins;
            if (depth < -tolerance)
                continue;
            const QoSimdVec qp = q + toR;
            const QoSimdVec at = p == fa ? qp : qp - n * pholmccaSplat(depth);
            if (PholmContact* c = list->Append())
                c->SetFromFeatures(PholmStorePoint(at), out, depth, *p, *r, names[j]);
        }
    }
    if (g_pholmSettings.clipFallback && k == 0)
        single();
}

bool ConvexConvexAgent::CastTest(const PholmVec& motionA, const PholmVec& motionB,
                                 PholmContact* contact, float* timeOfImpact) {
    const QoSimdVec d =
        QoSimdVec(_mm_and_ps((PholmLoad(motionA) - PholmLoad(motionB)).v, QoSimdVec::MaskXYZ.v));
    const PholmVec tolerance = {std::sqrt(PholmLengthSq3(d)), 0.0f, 0.0f, 0.0f};
    const float best = *timeOfImpact;
    // The first shape is moved by pointing it at a moved copy of its matrix
    // for each proximity query; the matrix itself is never written.
    const QoMtx* own = geomA->matrix;
    alignas(16) QoMtx moved = *own;
    const QoSimdVec start = QoSimdVec(_mm_loadu_ps(own->m[3]));
    PholmContact closest;
    PholmContactList one;
    float s = 0.0f;
    for (;;) {
        _mm_storeu_ps(moved.m[3], (start + d * pholmccaSplat(s)).v);
        geomA->matrix = &moved;
        one.Init(&closest, 1);
        const bool near = ProximityTest(&one, tolerance);
        geomA->matrix = own;
        if (!near)
            return false;
        const QoSimdVec n = PholmLoad(closest.normal);
        const float c = PholmDot3(n, d);
        if (!(c > 0.0f))
            return false;
        float step = -closest.depth / c;
        if (!(step > 0.0f))
            step = 0.0f;
        const float next = s + step;
        if (!(next < best))
            return false;
        if (step < kPholmCcaCastConverged) {
            *timeOfImpact = next;
            const QoSimdVec back = d * pholmccaSplat(next);
            contact->Set(PholmStorePoint(PholmLoad(closest.pointA) - back),
                         PholmStorePoint(PholmLoad(closest.pointB) - back),
                         PholmStorePoint(n.Negated()), geomA, geomB, closest.depth);
            return true;
        }
        if (next == s)  // too small a step for the float to move
            return false;
        s = next;
    }
}
