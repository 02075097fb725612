// The world's queries: ray, sphere and shape casts and box gathers over the
// broad phase's candidates, and the clip-buffer fill of a box.
#include "physics/collision/geom.h"
#include "physics/collision/geomlist.h"
#include "physics/collision/pholmclip.h"
#include "physics/collision/trianglegeom.h"
#include "physics/dynamics/character.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/pholmbroadphase.h"
#include "physics/dynamics/pholmworld.h"

#include "davade/qo3d/qotimebar.h"

#include <cmath>

namespace {

// More overlaps than this are not tested, so a cast through a very crowded region answers only
// from the candidates gathered.
constexpr int kWorldqueryCandidates = 1024;
// The touch records whose shapes a ray through a character's surroundings
// tests first.
constexpr int kWorldqueryTouchShapes = 128;
// The frame time bar's section of the physics.
constexpr int32_t kWorldqueryTimeBarRow = -1;
constexpr int32_t kWorldqueryTimeBarSection = 9;

using WorldqueryCandidates = PholmLocalArray<PholmProxy*, kWorldqueryCandidates>;

// The candidate's shape when it passes the casts' filter, else null.
inline Geom* worldqueryShape(const PholmProxy* proxy, const PholmRayQuery& query) {
    // Both failures, an entity with no shape and a shape the query does not accept, end as null,
    // so the cast loops need a single test.
    Geom* g = proxy->entity->geom;
    return g && query.Accepts(g) ? g : nullptr;
}

// Opens the physics section of the frame time bar for the life of a cast.
struct WorldqueryTimeBar {
    // The destructor closes the section, so each early return of a cast still leaves start and
    // stop paired.
    WorldqueryTimeBar() {
        QoTimeBarStart(kWorldqueryTimeBarRow, kWorldqueryTimeBarSection, "Physics");
    }
    ~WorldqueryTimeBar() { QoTimeBarStop(kWorldqueryTimeBarRow, kWorldqueryTimeBarSection); }
};

}  // namespace

// The caller sets hit->distance before the call, since it is the limit to beat. With 1 on entry
// and a hit at 0.4 the answer is true; with nothing nearer found the distance stays as it was, and
// the strict comparison gives false.
bool PholmWorld::RayCast(const PholmRayQuery& query, PholmRayHit* hit) {
    WorldqueryTimeBar bar;
    const float entry = hit->distance;
    if (!broadPhase)
        return false;
    WorldqueryCandidates candidates;
    broadPhase->GatherRay(query, query.direction, &candidates, true);
    for (int i = 0; i < candidates.count; ++i)
        if (Geom* g = worldqueryShape(candidates.items[i], query))
            g->RayTest(query, hit);
    return hit->distance < entry;
}

bool PholmWorld::RayCastWithShapes(Character* character, const PholmRayQuery& query,
                                   PholmRayHit* hit) {
    WorldqueryTimeBar bar;
    const float entry = hit->distance;
    if (character) {
        // The shapes being touched go first: a near hit among them shortens the walk through the
        // broad phase below.
        PholmLocalArray<Geom*, kWorldqueryTouchShapes> shapes;
        character->touchList.ListOtherShapes(&shapes);
        for (int i = 0; i < shapes.count; ++i) {
            Geom* g = shapes.items[i];
            if (g && g->body && query.Accepts(g))
                g->RayTest(query, hit);
        }
    }
    if (!broadPhase)
        return hit->distance < entry;
    // Only what lies before the best hit so far can still be nearer.
    const float best = hit->distance < 1.0f ? hit->distance : 1.0f;
    // A hit at 0.25 on a direction of x = 10 leaves a segment of x = 2.5 to walk. A distance above
    // 1 on entry is capped, so the segment is never lengthened. Only the gathering uses the
    // shortened direction: the shapes are still tested with the full query, which keeps all
    // distances fractions of the same length and so comparable.
    const PholmVec shortened = {query.direction.x * best, query.direction.y * best,
                                query.direction.z * best, query.direction.w};
    WorldqueryCandidates candidates;
    broadPhase->GatherRay(query, shortened, &candidates, false);
    for (int i = 0; i < candidates.count; ++i)
        if (Geom* g = worldqueryShape(candidates.items[i], query))
            g->RayTest(query, hit);
    return hit->distance < entry;
}

// Works in two stages: a coarse gather over the box around the whole sweep, then a slab test per
// candidate, so that the costly SweepTest runs only where the path comes near.
bool PholmWorld::SweepCast(const PholmRayQuery& query, PholmRayHit* hit) {
    WorldqueryTimeBar bar;
    const float entry = hit->distance;
    if (!broadPhase)
        return false;
    const PholmVec& d = query.direction;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The slab test takes a unit direction with the length as its limit. A zero-length sweep gets
    // a zero direction here instead of a division by zero.
    const float unit[3] = {length > 0.0f ? d.x / length : 0.0f, length > 0.0f ? d.y / length : 0.0f,
                           length > 0.0f ? d.z / length : 0.0f};
    const float start[3] = {query.start.x, query.start.y, query.start.z};
    PholmVec min, max;
    query.GetSweptBounds(&min, &max);
    const PholmVec centre = {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f,
                             1.0f};
    const PholmVec half = {max.x - centre.x, max.y - centre.y, max.z - centre.z, 0.0f};
    WorldqueryCandidates candidates;
    broadPhase->GatherBox(centre, half, &candidates);
    const float r = query.radius;
    for (int i = 0; i < candidates.count; ++i) {
        Geom* g = worldqueryShape(candidates.items[i], query);
        if (!g)
            continue;
        PholmVec lo, hi;
        candidates.items[i]->entity->GetBounds(&lo, &hi);
        // Growing the box by the radius lets the sphere be treated as a point: a side from 2 to 4
        // with radius 0.5 becomes 1.5 to 4.5. The grown box has square corners, so it may let
        // through a sphere that passes just off a corner, but it rejects none that touches the
        // box.
        const float grownLo[3] = {lo.x - r, lo.y - r, lo.z - r};
        const float grownHi[3] = {hi.x + r, hi.y + r, hi.z + r};
        if (PholmRayBoxSlab(start, unit, grownLo, grownHi, length) != kPholmFloatMax)
            g->SweepTest(query, hit);
    }
    return hit->distance < entry;
}

// Unlike the other casts, the answer compares with 1 and not with the distance on entry, so a
// record that comes in below 1 gives true even when this cast adds nothing.
bool PholmWorld::ShapeCast(const PholmRayQuery& query, PholmRayHit* hit) {
    WorldqueryTimeBar bar;
    if (!broadPhase || !query.shape)
        return false;
    PholmVec min, max;
    query.shape->GetSweptBounds(&min, &max, query.direction, 0.0f);
    const PholmVec centre = {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f,
                             1.0f};
    const PholmVec half = {max.x - centre.x, max.y - centre.y, max.z - centre.z, 0.0f};
    WorldqueryCandidates candidates;
    broadPhase->GatherSweptBox(centre, half, query.direction, &candidates);
    for (int i = 0; i < candidates.count; ++i)
        if (Geom* g = worldqueryShape(candidates.items[i], query))
            g->CastTest(query, hit);
    return hit->distance < 1.0f;
}

// Appends without clearing the list. The result counts the candidates before the motion and shape
// tests, so it can differ from the number of shapes appended.
int PholmWorld::GatherGeomsInBox(const PholmVec& min, const PholmVec& max, PholmGeomList* list,
                                 uint16_t categoryMask, int motionMask) {
    if (!broadPhase)
        return 0;
    const PholmVec centre = {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f,
                             1.0f};
    const PholmVec half = {max.x - centre.x, max.y - centre.y, max.z - centre.z, 0.0f};
    WorldqueryCandidates candidates;
    broadPhase->GatherBox(centre, half, &candidates);
    for (int i = 0; i < candidates.count; ++i) {
        Entity* e = candidates.items[i]->entity;
        if ((e->GetMotionBits() & motionMask) && e->geom)
            list->AddGeomOrParts(e->geom, min, max, categoryMask);
    }
    return candidates.count;
}

bool PholmWorld::ClipTrianglesInBox(const QoMtx& box, PholmClipBuffer* buffer,
                                    uint16_t categoryMask) {
    PholmVec planes[6];
    PholmBoxClipPlanes(box, planes);
    // The world box of the oriented box: its centre, and per axis the sum of
    // the axes' extents along it.
    PholmVec min, max;
    const float* c = box.m[3];
    float* lo = &min.x;
    float* hi = &max.x;
    for (int a = 0; a < 3; ++a) {
        // For a box with half extents of 1 turned 45 degrees about y, the x extent is 0.707 + 0 +
        // 0.707 = 1.414.
        const float e = std::fabs(box.m[0][a]) + std::fabs(box.m[1][a]) + std::fabs(box.m[2][a]);
        lo[a] = c[a] - e;
        hi[a] = c[a] + e;
    }
    min.w = max.w = 1.0f;
    // The buffer may already hold polygons, so the answer compares with the count on entry.
    const int before = buffer->polygonCount;
    PholmGeomList list;
    list.Init();
    GatherGeomsInBox(min, max, &list, categoryMask, 3);
    // The kind test also guards the cast to TriangleGeom: the list can hold convex primitives,
    // which are passed over.
    for (int i = 0; i < list.count; ++i)
        if (list.items[i]->kind == kPholmGeomTriangle && !(list.items[i]->category & categoryMask))
            buffer->AddTriangle(static_cast<const TriangleGeom*>(list.items[i]), planes);
    list.Free();
    return buffer->polygonCount > before;
}
