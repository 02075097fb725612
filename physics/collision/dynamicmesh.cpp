/*
 * Holds a pool-allocated array of moving vertices and collides the triangles over it with one
 * other shape. The shape's methods change the positions in place, while the polygons stay in the
 * mesh record and are read again on each walk. The agent sends its overlap, contact, proximity and
 * cast queries through ForTrianglesNear, which filters triangles by box and hands each survivor to
 * a visitor. The visitor runs a ConvexConvexAgent on that triangle, and the contacts go back
 * stamped with mesh vertex ids.
 */
#include "physics/collision/dynamicmesh.h"

#include "physics/collision/convexconvexagent.h"
#include "physics/collision/pholmsettings.h"
#include "physics/collision/trianglegeom.h"
#include "physics/pholmpool.h"

#include <cmath>

namespace {

// Contacts one triangle can give (the clipper's most points).
constexpr int kDynamicmeshTriangleContacts = 32;

// Allocation and release must name the same pool class, so vertexCount has to keep its allocated
// value until the destructor runs.
inline uint32_t dynamicmeshVerticesClass(int32_t count) {
    return PholmPoolClassOf(size_t(count) * sizeof(PholmVec));
}

// Corner order picks the side: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and swapping the last two
// gives (0,0,-1).
inline PholmVec dynamicmeshUnitCross(const PholmVec& a, const PholmVec& b, const PholmVec& c) {
    return PholmVecUnit3(PholmVecCross3(PholmVecSub3(b, a), PholmVecSub3(c, a)));
}

// Boxes that only touch count as meeting; a NaN bound makes the test false.
inline bool dynamicmeshBoxesMeet(const PholmVec& minA, const PholmVec& maxA, const PholmVec& minB,
                                 const PholmVec& maxB) {
    return minA.x <= maxB.x && maxA.x >= minB.x && minA.y <= maxB.y && maxA.y >= minB.y &&
           minA.z <= maxB.z && maxA.z >= minB.z;
}

inline void dynamicmeshGrow(PholmVec* min, PholmVec* max, float by) {
    *min = PholmPoint(min->x - by, min->y - by, min->z - by);
    *max = PholmPoint(max->x + by, max->y + by, max->z + by);
}

// Copies the triangle's contacts into the caller's list with the corner ids.
void dynamicmeshCopyContacts(const PholmContactList& from, const uint16_t ids[3],
                             PholmContactList* to) {
    for (uint32_t n = 0; n < from.count; ++n) {
        // A null record ends the copy, so the triangle's remaining contacts are dropped.
        PholmContact* c = to->Append();
        if (!c)
            return;
        *c = from.records[n];
        // Every contact of the triangle gets the same three ids, replacing whatever the record
        // copy brought along.
        for (int k = 0; k < 3; ++k)
            c->segmentIds[k] = ids[k];
    }
}

}  // namespace

// ---- DynamicMesh -------------------------------------------------------------------

DynamicMesh::DynamicMesh(const PholmMeshData* data)
    : Geom(kPholmGeomDynamicMesh), mesh(data), vertexCount(0), vertices(nullptr), sceneValue(0) {
    flags = 2;
    const int32_t count =
        data && data->vertexCount > 0 && data->restPositions ? data->vertexCount : 0;
    if (count > 0)
        vertices = static_cast<PholmVec*>(PholmPool_Alloc(dynamicmeshVerticesClass(count)));
    if (!vertices)
        return;
    // Set only once the block exists. Otherwise the count stays 0, the vertex loops do nothing and
    // ForEachPolygon finds no index in range.
    vertexCount = count;
    for (int32_t i = 0; i < count; ++i) {
        const float* p = data->restPositions + 3 * size_t(i);
        vertices[i] = PholmPoint(p[0], p[1], p[2]);
    }
}

DynamicMesh::~DynamicMesh() {
    if (vertices)
        PholmPool_Free(vertices, dynamicmeshVerticesClass(vertexCount));
}

void DynamicMesh::SetVertex(int index, const PholmVec& position) {
    if (index >= 0 && index < vertexCount)
        vertices[index] = position;
}

// Works on the present positions, so calls compound: 2 and then 3 scales by 6.
void DynamicMesh::SetScale(float x, float y, float z) {
    for (int32_t i = 0; i < vertexCount; ++i) {
        vertices[i].x *= x;
        vertices[i].y *= y;
        vertices[i].z *= z;
    }
}

// Each triangle weighs the same whatever its area, and the mean is not made unit length again:
// (0,0,1) and (1,0,0) average to (0.5, 0, 0.5).
bool DynamicMesh::ComputeVertexNormals(PholmVec out[kPholmMeshNormalCount]) const {
    if (vertexCount > kPholmMeshNormalCount)
        return false;
    int uses[kPholmMeshNormalCount] = {};
    for (int i = 0; i < kPholmMeshNormalCount; ++i)
        out[i] = PholmVecZero();
    // The visited indices are below vertexCount, which is at most 128 here, so both arrays can be
    // indexed without another check.
    ForEachTriangle([&](int i0, int i1, int i2) {
        const PholmVec n = dynamicmeshUnitCross(vertices[i0], vertices[i1], vertices[i2]);
        for (const int v : {i0, i1, i2}) {
            out[v] = {out[v].x + n.x, out[v].y + n.y, out[v].z + n.z, out[v].w + 1.0f};
            ++uses[v];
        }
    });
    for (int32_t i = 0; i < vertexCount; ++i) {
        // Without this skip an unused vertex would turn into 0/0.
        if (uses[i] == 0)
            continue;
        const float count = float(uses[i]);
        out[i].x /= count;
        out[i].y /= count;
        out[i].z /= count;
    }
    return true;
}

// The transform is baked into the positions: a shift by (1,0,0) applied twice moves the mesh by 2.
void DynamicMesh::SetMatrix(const QoMtx* m) {
    if (!m)
        return;
    for (int32_t i = 0; i < vertexCount; ++i)
        vertices[i] = PholmMtxPlace(vertices[i], *m);
}

void DynamicMesh::GetBounds(PholmVec* min, PholmVec* max) const {
    *min = PholmPoint(kPholmFloatMax, kPholmFloatMax, kPholmFloatMax);
    *max = PholmPoint(-kPholmFloatMax, -kPholmFloatMax, -kPholmFloatMax);
    // The box starts inverted, so the first vertex sets both ends; fmin and fmax pass over a NaN
    // coordinate.
    for (int32_t i = 0; i < vertexCount; ++i) {
        const PholmVec& v = vertices[i];
        *min = PholmPoint(std::fmin(min->x, v.x), std::fmin(min->y, v.y), std::fmin(min->z, v.z));
        *max = PholmPoint(std::fmax(max->x, v.x), std::fmax(max->y, v.y), std::fmax(max->z, v.z));
    }
}

// ---- DynamicMeshAgent --------------------------------------------------------------

Agent* DynamicMeshAgent::Create(Geom* mesh, Geom* other) {
    return new DynamicMeshAgent(mesh, other);
}

template <class Visit>
bool DynamicMeshAgent::ForTrianglesNear(const PholmVec& min, const PholmVec& max, Visit visit) {
    const auto* mesh = static_cast<const DynamicMesh*>(geomA);
    const PholmVec centre =
        PholmPoint(0.5f * (min.x + max.x), 0.5f * (min.y + max.y), 0.5f * (min.z + max.z));
    bool any = false;
    int index = 0;
    mesh->ForEachTriangle([&](int i0, int i1, int i2) {
        // Counted before any filter, so a triangle's number does not depend on the query box. A
        // quad followed by a triangle gives 0 and 1, then 2.
        const int number = index++;
        const PholmVec& a = mesh->vertices[i0];
        PholmVec b = mesh->vertices[i1];
        PholmVec c = mesh->vertices[i2];
        const PholmVec lo =
            PholmPoint(std::fmin(a.x, std::fmin(b.x, c.x)), std::fmin(a.y, std::fmin(b.y, c.y)),
                       std::fmin(a.z, std::fmin(b.z, c.z)));
        const PholmVec hi =
            PholmPoint(std::fmax(a.x, std::fmax(b.x, c.x)), std::fmax(a.y, std::fmax(b.y, c.y)),
                       std::fmax(a.z, std::fmax(b.z, c.z)));
        if (!dynamicmeshBoxesMeet(lo, hi, min, max))
            return;
        const PholmVec n = PholmVecCross3(PholmVecSub3(b, a), PholmVecSub3(c, a));
        // Only an exactly zero cross product is dropped; thin triangles still go on.
        if (PholmVecDot3(n, n) == 0.0f)
            return;  // a collapsed triangle has no face
        uint16_t ids[3] = {uint16_t(i0), uint16_t(i1), uint16_t(i2)};
        // With a = (0,0,0), n = (0,0,1) and centre (0,0,-2) the product is -2, so b and c trade
        // places and the normal turns to -z. The ids are swapped too, so that ids[k] still names
        // corner k. A centre in the plane keeps the order.
        if (PholmVecDot3(PholmVecSub3(centre, a), n) < 0.0f) {
            const PholmVec t = b;
            b = c;
            c = t;
            ids[1] = uint16_t(i2);
            ids[2] = uint16_t(i1);
        }
        // Lives only until the visit returns, so a visitor must not keep its address. The fields
        // copied below let it stand in for the mesh.
        TriangleGeom triangle;
        triangle.SetVertices(a, b, c);
        triangle.owner = geomA;
        triangle.material = geomA->material;
        triangle.userByte = geomA->userByte;
        triangle.category = geomA->category;
        triangle.body = geomA->body;
        triangle.userId = number;
        // The visit stands first in the OR; the other way round, the first hit would stop later
        // triangles from being visited.
        any = visit(&triangle, ids) || any;
    });
    return any;
}

bool DynamicMeshAgent::TestOverlap() {
    PholmVec min, max;
    geomB->GetBounds(&min, &max);
    bool overlap = false;
    ForTrianglesNear(min, max, [&](TriangleGeom* t, const uint16_t*) {
        // The walk cannot be cut short, so after a hit the remaining triangles are passed over
        // here.
        if (overlap)
            return false;
        ConvexConvexAgent inner(t, geomB);
        overlap = inner.TestOverlap();
        return overlap;
    });
    return overlap;
}

void DynamicMeshAgent::GenerateContacts(PholmContactList* list) {
    PholmVec min, max;
    geomB->GetBounds(&min, &max);
    // Triangles within the tolerance but not touching must reach the inner agent too.
    dynamicmeshGrow(&min, &max, g_pholmSettings.contactTolerance);
    ForTrianglesNear(min, max, [&](TriangleGeom* t, const uint16_t* ids) {
        PholmContact storage[kDynamicmeshTriangleContacts];
        // A list per triangle keeps the ids on this triangle's contacts alone.
        PholmContactList own;
        own.Init(storage, kDynamicmeshTriangleContacts);
        ConvexConvexAgent inner(t, geomB);
        inner.GenerateContacts(&own);
        dynamicmeshCopyContacts(own, ids, list);
        return own.count > 0;
    });
}

bool DynamicMeshAgent::ProximityTest(PholmContactList* list, const PholmVec& tolerance) {
    PholmVec min, max;
    geomB->GetBounds(&min, &max);
    dynamicmeshGrow(&min, &max, tolerance.x);
    return ForTrianglesNear(min, max, [&](TriangleGeom* t, const uint16_t* ids) {
        PholmContact storage[kDynamicmeshTriangleContacts];
        PholmContactList own;
        own.Init(storage, kDynamicmeshTriangleContacts);
        ConvexConvexAgent inner(t, geomB);
        const bool hit = inner.ProximityTest(&own, tolerance);
        dynamicmeshCopyContacts(own, ids, list);
        // The inner agent's answer is returned, not whether contacts were written.
        return hit;
    });
}

bool DynamicMeshAgent::CastTest(const PholmVec& motionA, const PholmVec& motionB,
                                PholmContact* contact, float* timeOfImpact) {
    PholmVec min, max;
    geomB->GetBounds(&min, &max);
    const PholmVec relative = PholmVecSub3(motionB, motionA);
    // Stretches the box only towards the motion: relative (3,-2,0) lowers min.y by 2 and raises
    // max.x by 3.
    min = PholmPoint(min.x + std::fmin(relative.x, 0.0f), min.y + std::fmin(relative.y, 0.0f),
                     min.z + std::fmin(relative.z, 0.0f));
    max = PholmPoint(max.x + std::fmax(relative.x, 0.0f), max.y + std::fmax(relative.y, 0.0f),
                     max.z + std::fmax(relative.z, 0.0f));
    return ForTrianglesNear(min, max, [&](TriangleGeom* t, const uint16_t* ids) {
        ConvexConvexAgent inner(t, geomB);
        // Contact and time are shared by all the casts. Ids are written only after a cast returns
        // true, so a miss leaves the earlier hit's ids alone.
        if (!inner.CastTest(motionA, motionB, contact, timeOfImpact))
            return false;
        for (int k = 0; k < 3; ++k)
            contact->segmentIds[k] = ids[k];
        return true;
    });
}
