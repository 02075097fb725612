/*
 * Chooses the agent for a pair of shapes and holds the overlap test of two boxes. The choice is
 * worked out for all pairs of kinds at compile time and kept in a constant table; at run time
 * Agent::Create reads the kinds of both shapes, looks up the creator and calls it. Agents' memory
 * comes from the physics pool through the class's own new and delete. The box test stands apart
 * from the table and works on plain matrices and half sizes.
 */
#include "physics/collision/agent.h"

#include "physics/collision/complexagent.h"
#include "physics/collision/compoundagent.h"
#include "physics/collision/convexconvexagent.h"
#include "physics/collision/dynamicmesh.h"
#include "physics/collision/geom.h"
#include "physics/pholmpool.h"

#include "davade/qomath/qoangle.h"

namespace {

constexpr int kPholmAgentKinds = kPholmGeomKindCount;

// Stored row by row with the first kind as the row: with 15 kinds, the pair (2, 3) is entry 2 * 15
// + 3 = 33.
struct PholmAgentTable {
    PholmAgentCreator creators[kPholmAgentKinds * kPholmAgentKinds];
};

// The kinds whose shapes are ConvexGeoms.
constexpr bool pholmagentIsConvex(int kind) {
    return kind == kPholmGeomTriangle || kind == kPholmGeomConvexMesh || kind == kPholmGeomBox ||
           kind == kPholmGeomEllipsoid || kind == kPholmGeomSphere || kind == kPholmGeomCapsule ||
           kind == kPholmGeomGhkSkin;
}

// The kinds whose shapes hand out triangles to box gathers.
constexpr bool pholmagentIsComplex(int kind) {
    return kind == kPholmGeomKdTerrain || kind == kPholmGeomTileMap;
}

// Kinds 9 and 10 have no shape class.
constexpr bool pholmagentHasClass(int kind) { return kind != 9 && kind != 10; }

// The creator of a pair: a transform shape on either side is unwrapped
// first, then a compound split into its parts, so that the pair of parts
// finds its own row; then terrains, tile maps and splines against any other
// shape, in either order (two of them never collide); a cloth mesh against
// a convex shape, in either order; last the convex pairs.
constexpr PholmAgentCreator pholmagentCreatorFor(int a, int b) {
    // The first match wins, so the order of the tests is part of the rule. A transform against a
    // compound goes to the transform agent, because the wrapper is tested first; the compound is
    // split once the wrapped shape is looked up again.
    if (!pholmagentHasClass(a) || !pholmagentHasClass(b))
        return nullptr;
    if (a == kPholmGeomTransform && b == kPholmGeomTransform)
        return &TransformAgent::CreateTransformTransform;
    if (a == kPholmGeomTransform)
        return &TransformAgent::CreateTransformShape;
    if (b == kPholmGeomTransform)
        return &TransformAgent::CreateShapeTransform;
    if (a == kPholmGeomCompound && b == kPholmGeomCompound)
        return &CompoundAgent::CreateCompoundCompound;
    if (a == kPholmGeomCompound)
        return &CompoundAgent::CreateCompoundShape;
    if (b == kPholmGeomCompound)
        return &CompoundAgent::CreateShapeCompound;
    // Past this point neither side is a transform or a compound. A terrain against a spline is
    // wide on both sides and gets no agent; box against terrain gets the mirror agent, terrain
    // against box the plain one.
    const bool wideA = pholmagentIsComplex(a) || a == kPholmGeomSpline;
    const bool wideB = pholmagentIsComplex(b) || b == kPholmGeomSpline;
    if (wideA && wideB)
        return nullptr;
    if (pholmagentIsComplex(a))
        return &ComplexAgent::Create;
    if (pholmagentIsComplex(b))
        return &ComplexMirrorAgent::Create;
    if (a == kPholmGeomSpline)
        return &SplineAgent::Create;
    if (b == kPholmGeomSpline)
        return &SplineMirrorAgent::Create;
    // Only a convex partner counts here, so two cloth meshes fall through to null.
    if (a == kPholmGeomDynamicMesh && pholmagentIsConvex(b))
        return &DynamicMeshAgent::Create;
    if (b == kPholmGeomDynamicMesh && pholmagentIsConvex(a))
        return &DynamicMeshMirrorAgent::Create;
    if (pholmagentIsConvex(a) && pholmagentIsConvex(b))
        return &ConvexConvexAgent::Create;
    return nullptr;
}

constexpr PholmAgentTable pholmagentBuildTable() {
    PholmAgentTable t{};
    for (int a = 0; a < kPholmAgentKinds; ++a)
        for (int b = 0; b < kPholmAgentKinds; ++b)
            t.creators[a * kPholmAgentKinds + b] = pholmagentCreatorFor(a, b);
    return t;
}

// Constant initialisation fills the table before any dynamic initialiser runs, so lookups during
// start-up already work.
constinit const PholmAgentTable g_pholmAgentFactory = pholmagentBuildTable();

// The overlap of two boxes' projections on axis l (not necessarily unit)
// less the distance of their centres along it; negative when l separates.
float pholmagentOverlapOn(const QoSimdVec& l, const QoSimdVec axesA[3], const float halfA[3],
                          const QoSimdVec axesB[3], const float halfB[3], const QoSimdVec& t) {
    // A longer l scales all three terms alike: the sign holds for any length, but sizes compare
    // only between unit axes. Two boxes of half size 1 with centres 1.5 apart along l give 1 + 1 -
    // 1.5 = 0.5.
    float ra = 0.0f, rb = 0.0f;
    for (int i = 0; i < 3; ++i) {
        ra += QoFabs(PholmDot3(l, axesA[i])) * halfA[i];
        rb += QoFabs(PholmDot3(l, axesB[i])) * halfB[i];
    }
    return ra + rb - QoFabs(PholmDot3(l, t));
}

}  // namespace

void* Agent::operator new(size_t size) noexcept { return PholmPool_Alloc(PholmPoolClassOf(size)); }

// The destructor is virtual, so size is that of the object's real class and the block returns to
// the size class it came from.
void Agent::operator delete(void* block, size_t size) {
    PholmPool_Free(block, PholmPoolClassOf(size));
}

PholmAgentCreator PholmAgent_GetCreator(int kindA, int kindB) {
    // Each kind is checked by itself, as the flat index alone would not show a bad one: (0, 15)
    // would read entry 15, which belongs to (1, 0).
    if (kindA < 0 || kindA >= kPholmAgentKinds || kindB < 0 || kindB >= kPholmAgentKinds)
        return nullptr;
    return g_pholmAgentFactory.creators[kindA * kPholmAgentKinds + kindB];
}

Agent* Agent::Create(Geom* a, Geom* b) {
    if (!a || !b)
        return nullptr;
    const PholmAgentCreator create = PholmAgent_GetCreator(a->kind, b->kind);
    return create ? create(a, b) : nullptr;
}

bool PholmBoxBoxTest(const QoMtx& a, const QoMtx& b, const PholmVec& halfA, const PholmVec& halfB,
                     PholmVec* normal) {
    const QoSimdMtx ma = PholmLoadMtx(a), mb = PholmLoadMtx(b);
    const QoSimdVec t = QoSimdVec(_mm_and_ps((ma.r3 - mb.r3).v, QoSimdVec::MaskXYZ.v));
    // With no distance between the centres there is no direction to turn the normal by.
    if (PholmLengthSq3(t) == 0.0f)
        return false;
    const QoSimdVec axesA[3] = {QoSimdVec(_mm_and_ps(ma.r0.v, QoSimdVec::MaskXYZ.v)),
                                QoSimdVec(_mm_and_ps(ma.r1.v, QoSimdVec::MaskXYZ.v)),
                                QoSimdVec(_mm_and_ps(ma.r2.v, QoSimdVec::MaskXYZ.v))};
    const QoSimdVec axesB[3] = {QoSimdVec(_mm_and_ps(mb.r0.v, QoSimdVec::MaskXYZ.v)),
                                QoSimdVec(_mm_and_ps(mb.r1.v, QoSimdVec::MaskXYZ.v)),
                                QoSimdVec(_mm_and_ps(mb.r2.v, QoSimdVec::MaskXYZ.v))};
    const float ha[3] = {halfA.x, halfA.y, halfA.z};
    const float hb[3] = {halfB.x, halfB.y, halfB.z};
    float least = kPholmFloatMax;
    QoSimdVec best = axesA[0];
    // Face axes are unit length, so their overlaps compare as depths. An overlap of exactly 0
    // still counts as touching, and on a tie the earlier axis stays, A's before B's.
    for (int i = 0; i < 6; ++i) {
        const QoSimdVec& l = i < 3 ? axesA[i] : axesB[i - 3];
        const float o = pholmagentOverlapOn(l, axesA, ha, axesB, hb, t);
        if (o < 0.0f)
            return false;
        if (o < least) {
            least = o;
            best = l;
        }
    }
    // Edge axes can only separate; they are not unit length, so they never become the normal.
    // Parallel edges give a zero axis, whose overlap is 0 and so never separates.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (pholmagentOverlapOn(PholmCross(axesA[i], axesB[j]), axesA, ha, axesB, hb, t) < 0.0f)
                return false;
    // t runs from B's centre to A's.
    if (PholmDot3(best, t) < 0.0f)
        best = best.Negated();
    *normal = PholmStorePoint(best);
    return true;
}
