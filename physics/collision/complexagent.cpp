/*
 * Splits a contact query against a non-convex shape into queries on small convex pieces.
 * ComplexAgent first refreshes its gathered parts through UpdateChildren and then visits the
 * children near the query box, so that order must hold in each operation. SplineAgent leaves the
 * inherited parts and children alone and reshapes stack geometry for each segment instead. The
 * mirror agents correct the records their inner agent appended, leaving earlier entries of the
 * shared list untouched.
 */
#include "physics/collision/complexagent.h"

#include "physics/collision/capsulegeom.h"
#include "physics/collision/compoundagent.h"
#include "physics/collision/dynamicmesh.h"
#include "physics/collision/pholmsettings.h"
#include "physics/collision/splinegeom.h"
#include "physics/collision/trianglegeom.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/pholmlists.h"

namespace {

using ComplexagentLinks = PholmNodeLinks<Agent>;

// Grows a box when called with a negative amount for the minimum corner and a positive one for the
// maximum; w is set to 1.
inline PholmVec complexagentGrow(const PholmVec& v, float by) {
    return {v.x + by, v.y + by, v.z + by, 1.0f};
}

// The box lies strictly inside [lo, hi] on x, y and z.
inline bool complexagentInside(const PholmVec& min, const PholmVec& max, const PholmVec& lo,
                               const PholmVec& hi) {
    return min.x > lo.x && min.y > lo.y && min.z > lo.z && max.x < hi.x && max.y < hi.y &&
           max.z < hi.z;
}

// A complex shape whose gathered parts may be kept: a static entity's, and
// not a tile map (whose heights the level builder changes).
inline bool complexagentStill(const Geom* g) {
    // A shape without a body counts as not still, so its parts are gathered again at each update.
    return g->body && (g->body->GetLayer() & kPholmLayerMotionMask) == kPholmLayerStatic &&
           g->kind != kPholmGeomTileMap;
}

}  // namespace

// ---- ComplexAgent --------------------------------------------------------------------

Agent* ComplexAgent::Create(Geom* complex, Geom* other) { return new ComplexAgent(complex, other); }

// No finite box lies inside this inverted one, so the first UpdateChildren gathers even for a
// still shape.
ComplexAgent::ComplexAgent(Geom* complex, Geom* other)
    : Agent(complex, other),
      cachedMin{kPholmFloatMax, kPholmFloatMax, kPholmFloatMax, 1.0f},
      cachedMax{-kPholmFloatMax, -kPholmFloatMax, -kPholmFloatMax, 1.0f} {
    parts.Init();
}

ComplexAgent::~ComplexAgent() {
    PholmAgentList_DeleteAll(&children);
    parts.Free();
}

// With a growth of 0.5, a query spanning 0 to 1 on an axis gathers -0.5 to 1.5. A later query of
// 0.2 to 1.2 on that axis still fits, while 0.6 to 1.6 forces a new gathering. The test is strict,
// so touching the gathered face also does.
void ComplexAgent::UpdateChildren(const PholmVec& min, const PholmVec& max) {
    if (complexagentStill(geomA) && complexagentInside(min, max, cachedMin, cachedMax))
        return;
    const float grow = g_pholmSettings.complexBoxGrowth;
    cachedMin = complexagentGrow(min, -grow);
    cachedMax = complexagentGrow(max, grow);
    // The children refer to the parts: they go first.
    PholmAgentList_DeleteAll(&children);
    parts.Clear();
    geomA->CollectInBox(cachedMin, cachedMax, &parts, geomB->auxMask);
    for (int i = 0; i < parts.count; ++i)
        PholmList_Push<ComplexagentLinks>(&children, Agent::Create(parts.items[i], geomB));
}

// The gathered box can be much larger than the query, so each part's bounds are tested again here.
// The next link is read after the visit, so a visitor must not delete the child it is given.
template <class Visit>
void ComplexAgent::ForChildrenIn(const PholmVec& min, const PholmVec& max, Visit visit) {
    for (Agent* c = children; c; c = c->next) {
        PholmVec lo, hi;
        c->geomA->GetBounds(&lo, &hi);
        if (PholmBoxesOverlap(lo, hi, min, max))
            visit(c);
    }
}

void ComplexAgent::DebugDraw() { parts.DebugDrawVisible(); }

void ComplexAgent::GenerateContacts(PholmContactList* list) {
    PholmVec min, max;
    geomB->GetBounds(&min, &max);
    const float tolerance = g_pholmSettings.contactTolerance;
    min = complexagentGrow(min, -tolerance);
    max = complexagentGrow(max, tolerance);
    UpdateChildren(min, max);
    ForChildrenIn(min, max, [list](Agent* c) { c->GenerateContacts(list); });
}

bool ComplexAgent::ProximityTest(PholmContactList* list, const PholmVec& tolerance) {
    PholmVec min, max;
    geomB->GetBounds(&min, &max);
    min = complexagentGrow(min, -tolerance.x);
    max = complexagentGrow(max, tolerance.x);
    UpdateChildren(min, max);
    bool any = false;
    // The child's call stands left of the OR, so children after the first hit still add their
    // contacts.
    ForChildrenIn(min, max, [&](Agent* c) { any = c->ProximityTest(list, tolerance) || any; });
    return any;
}

bool ComplexAgent::CastTest(const PholmVec& motionA, const PholmVec& motionB, PholmContact* contact,
                            float* timeOfImpact) {
    // The whole relative motion is given to the other shape, as if the complex one stood still:
    // motions of 1 and 3 along x sweep its box by 2.
    const PholmVec d = {motionB.x - motionA.x, motionB.y - motionA.y, motionB.z - motionA.z, 0.0f};
    PholmVec min, max;
    geomB->GetSweptBounds(&min, &max, d, g_pholmSettings.contactTolerance);
    UpdateChildren(min, max);
    // The children share one time of impact, and success means that it fell below its value at
    // entry.
    const float entry = *timeOfImpact;
    ForChildrenIn(min, max, [&](Agent* c) {
        if (c->geomA->kind == kPholmGeomTriangle) {
            PholmVec n;
            static_cast<const TriangleGeom*>(c->geomA)->GetFaceNormal(&n);
            // For a face normal of (0, 1, 0), a relative motion of (0, 2, 0) gives 2 and the
            // triangle is passed over, even when the shape comes from behind. Motion parallel to
            // the face gives 0 and is still tested.
            if (n.x * d.x + n.y * d.y + n.z * d.z > 0.0f)
                return;  // the other shape moves away from the face
        }
        // The part may be a triangle that the next gathering deletes, so the contact must name the
        // lasting shape.
        if (c->CastTest(motionA, motionB, contact, timeOfImpact))
            contact->shapeA = geomA;
    });
    return *timeOfImpact < entry;
}

// ---- SplineAgent ---------------------------------------------------------------------

Agent* SplineAgent::Create(Geom* spline, Geom* other) { return new SplineAgent(spline, other); }

void SplineAgent::GenerateContacts(PholmContactList* list) {
    auto* spline = static_cast<SplineGeom*>(geomA);
    PholmVec min, max;
    spline->GetBounds(&min, &max);
    PholmGeomList gathered;
    gathered.Init();
    gathered.AddGeomOrParts(geomB, min, max, spline->auxMask);

    TriangleGeom triangles[2];
    CapsuleGeom capsule;
    alignas(16) QoMtx pose = g_pholmSettings.identity;
    capsule.SetMatrix(&pose);
    for (int k = 0; k < gathered.count; ++k) {
        Geom* g = gathered.items[k];
        PholmVec lo, hi;
        g->GetBounds(&lo, &hi);
        // The box's x-z footprint is enclosed in a circle for the segment test: half extents of 3
        // and 4 give a squared reach of 25, a radius of 5. Height plays no part.
        const float cx = (lo.x + hi.x) * 0.5f, cz = (lo.z + hi.z) * 0.5f;
        const float ex = hi.x - cx, ez = hi.z - cz;
        const float reach2 = ex * ex + ez * ez;
        // One set of agents serves the whole spline for this part. They refer to the stack shapes,
        // which are rewritten for each segment before the agents run.
        Agent* a0 = spline->wall ? Agent::Create(&triangles[0], g) : Agent::Create(&capsule, g);
        Agent* a1 = spline->wall ? Agent::Create(&triangles[1], g) : nullptr;
        int i = 0;
        // The index advances in the loop header, so skipped segments are counted too and the ids
        // match positions along the spline.
        for (const PholmSplinePoint* p = spline->points; p && p->next; p = p->next, ++i) {
            if (!PholmSplineSegmentNear(*p, *p->next, cx, cz, reach2))
                continue;
            const PholmVec a = PholmSplinePointVec(*p), b = PholmSplinePointVec(*p->next);
            if (spline->wall) {
                spline->SetSegmentTriangles(i, a, b, triangles);
                if (a0)
                    a0->GenerateContacts(list);
                if (a1)
                    a1->GenerateContacts(list);
                continue;
            }
            if (!a0)
                continue;
            // Marks where this segment's contacts begin, so that ids and point shifts are applied
            // once to each record.
            const uint32_t first = list->count;
            spline->SetSegmentCapsule(a, b, &capsule, &pose);
            a0->GenerateContacts(list);
            for (uint32_t n = first; n < list->count; ++n) {
                PholmContact& c = list->records[n];
                c.segmentIds[0] = uint16_t(i);
                c.segmentIds[1] = uint16_t(i + 1);
                c.segmentIds[2] = 0xFFFF;
                // A radius of 0.5 and a depth of 0.1 move the point 0.4 along the normal.
                const float move = capsule.radius - c.depth;
                c.pointA.x += move * c.normal.x;
                c.pointA.y += move * c.normal.y;
                c.pointA.z += move * c.normal.z;
            }
        }
        delete a0;
        delete a1;
    }
    // Only the triangles made for the list are deleted, never the other
    // shape itself (a triangle too, perhaps).
    if (gathered.count && gathered.items[0] == geomB)
        gathered.ReleaseStorage();
    else
        gathered.Free();
}

// ---- Mirror agents -------------------------------------------------------------------

template <class Inner, class A, class B>
Agent* MirrorAgent<Inner, A, B>::Create(Geom* other, Geom* shape) {
    return new MirrorAgent(other, shape);
}

template <class Inner, class A, class B>
void MirrorAgent<Inner, A, B>::GenerateContacts(PholmContactList* list) {
    const uint32_t first = list->count;
    inner.GenerateContacts(list);
    for (uint32_t n = first; n < list->count; ++n) {
        PholmContact& c = list->records[n];
        c.pointA.x += c.depth * c.normal.x;
        c.pointA.y += c.depth * c.normal.y;
        c.pointA.z += c.depth * c.normal.z;
        c.normal = {-c.normal.x, -c.normal.y, -c.normal.z, 1.0f};
    }
}

template <class Inner, class A, class B>
bool MirrorAgent<Inner, A, B>::ProximityTest(PholmContactList* list, const PholmVec& tolerance) {
    const uint32_t first = list->count;
    if (!inner.ProximityTest(list, tolerance))
        return false;
    for (uint32_t n = first; n < list->count; ++n)
        list->records[n].Swap();
    return true;
}

// The time of impact needs no conversion, as it is the same for either order of shapes. The
// contact is swapped on a hit alone, so a miss leaves what the caller already held unturned.
template <class Inner, class A, class B>
bool MirrorAgent<Inner, A, B>::CastTest(const PholmVec& motionA, const PholmVec& motionB,
                                        PholmContact* contact, float* timeOfImpact) {
    if (!inner.CastTest(motionB, motionA, contact, timeOfImpact))
        return false;
    contact->Swap();
    return true;
}

// The member bodies live in this source file, so a pair used elsewhere needs its instantiation
// here to link.
template class MirrorAgent<ComplexAgent, Geom, Geom>;
template class MirrorAgent<SplineAgent, Geom, SplineGeom>;
template class MirrorAgent<DynamicMeshAgent, Geom, DynamicMesh>;
