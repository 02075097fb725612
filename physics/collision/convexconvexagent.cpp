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
        k = PholmClipPolygon(rn, pn, p->vertices, planes, points, nullptr, kPholmCcaMaxPoints);
        const QoSimdVec origin = PholmLoad(r->vertices[0]);
        const float margins = p->margin + r->margin;
        const QoSimdVec toR = n * pholmccaSplat(p->margin);
        for (int j = 0; j < k; ++j) {
            const QoSimdVec q = PholmLoad(points[j]);
            const float depth = PholmDot3(q - origin, faceNormal) / dn + margins;
            if (depth < -tolerance)
                continue;
            const QoSimdVec qp = q + toR;
            const QoSimdVec at = p == fa ? qp : qp - n * pholmccaSplat(depth);
            if (PholmContact* c = list->Append())
                c->SetFromFeatures(PholmStorePoint(at), out, depth, *p, *r, uint32_t(j + 1));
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
