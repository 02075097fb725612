/*
 * Answers support, bounds, mass, buoyancy and contact-face queries for a convex polyhedron whose
 * arrays belong to a PholmHullData and are only pointed to by each ConvexMesh. The w of every hull
 * vertex holds no coordinate but a packed range into the neighbour and vertex-face lists.
 * BuildNeighbours writes those words and the list, and has to run before a mesh is made from the
 * hull, because the mesh copies the pointers. Support climbs along the neighbours and leaves its
 * vertex in the cache, from which FillShapeRecord picks the face. The scale is applied during the
 * queries, so the stored vertices stay unscaled.
 */
#include "physics/collision/convexmesh.h"

#include "physics/collision/pholmdebug.h"
#include "physics/collision/pholmsettings.h"
#include "physics/pholmpool.h"

#include <cmath>
#include <cstring>

namespace {

// A climb moves only for an improvement above this.
constexpr float kConvexmeshClimbStep = 1.1920929e-7f;
// Offsets and counts are packed into 16 bits each, so a list cannot hold more entries than this.
constexpr uint32_t kConvexmeshMaxEntries = 0xFFFF;

// Reads the bits of w as an integer: the high half is the first entry of the vertex's range, the
// low half the number of entries. 0x00060003 means entries 6, 7 and 8. As a float the value has no
// meaning, so arithmetic on w would destroy the range.
inline uint32_t convexmeshWord(const PholmVec& v) {
    uint32_t w;
    std::memcpy(&w, &v.w, sizeof w);
    return w;
}

inline void convexmeshSetWord(PholmVec* v, uint32_t w) { std::memcpy(&v->w, &w, sizeof w); }

inline float convexmeshDot(const PholmVec& v, float x, float y, float z) {
    return v.x * x + v.y * y + v.z * z;
}

// Vertex i scaled (w = 1).
inline QoSimdVec convexmeshScaled(const PholmVec& v, const PholmVec& s) {
    return QoSimdVec(_mm_setr_ps(v.x * s.x, v.y * s.y, v.z * s.z, 1.0f));
}

}  // namespace

// ---- PholmHullData -------------------------------------------------------------

bool PholmHullData::FacesValid() const {
    // A null array is accepted only while its count is zero.
    if ((vertexCount && !vertices) || (faceCount && (!faces || !faceIndices || !facePlanes)))
        return false;
    for (int f = 0; f < faceCount; ++f) {
        const PholmHullFace& face = faces[f];
        // The range of the loop is checked before any of its indices is read below.
        if (face.vertexCount < kPholmHullMinFaceVertices ||
            face.vertexCount > kPholmHullMaxFaceVertices ||
            uint32_t(face.firstIndex) + face.vertexCount > faceIndexCount)
            return false;
        for (int k = 0; k < face.vertexCount; ++k)
            if (faceIndices[face.firstIndex + k] >= vertexCount)
                return false;
    }
    return true;
}

bool PholmHullData::IsValid() const {
    if (!FacesValid())
        return false;
    // The vertex words describe ranges for both lists, so vertex faces without neighbours are
    // refused.
    if (!neighbours)
        return !vertexFaces;
    for (int v = 0; v < vertexCount; ++v) {
        const uint32_t word = convexmeshWord(vertices[v]);
        const uint32_t first = word >> 16, count = word & 0xFFFF;
        if (first + count > neighbourCount)
            return false;
        for (uint32_t k = 0; k < count; ++k)
            if (neighbours[first + k] >= vertexCount)
                return false;
        if (!vertexFaces)
            continue;
        // The same range has to fit the second list too, since FillShapeRecord indexes it with the
        // same word.
        if (first + count > vertexFaceCount)
            return false;
        for (uint32_t k = 0; k < count; ++k)
            if (vertexFaces[first + k] >= faceCount)
                return false;
    }
    return true;
}

// Builds the list either in the caller's buffer, moving the cursor past it, or in a pool block
// when cursor is null. The vertex words are rewritten but vertexFaces is not, so an existing
// vertexFaces must have the same layout: grouped by ascending vertex, one entry per face corner.
bool PholmHullData::BuildNeighbours(PholmHullData* hull, uint8_t** cursor, const uint8_t* end) {
    if (!hull->FacesValid())
        return false;
    uint32_t total = 0;
    // One entry per face corner: a cube has 6 * 4 = 24, three for each vertex, which takes 48
    // bytes.
    for (int f = 0; f < hull->faceCount; ++f)
        total += hull->faces[f].vertexCount;
    if (total > kConvexmeshMaxEntries)
        return false;
    const size_t bytes = size_t(total) * sizeof(uint16_t);
    uint16_t* list = nullptr;
    if (cursor) {
        // Rounds the cursor up to a multiple of 16, for example 0x1004 to 0x1010.
        const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + 15) & ~uintptr_t(15);
        // The rounding can pass the end, so that is tested first; otherwise the unsigned
        // subtraction would wrap and look like ample room.
        if (at > reinterpret_cast<uintptr_t>(end) || bytes > reinterpret_cast<uintptr_t>(end) - at)
            return false;
        list = reinterpret_cast<uint16_t*>(at);
        *cursor = reinterpret_cast<uint8_t*>(at + bytes);
    } else if (total) {
        list = static_cast<uint16_t*>(PholmPool_Alloc(PholmPoolClassOf(bytes)));
        if (!list)
            return false;
    }
    // The old list goes only once the new one is secured, so every failure above leaves the hull
    // as it was. It must also go before neighbourCount changes, because that count gives the size
    // class of the block.
    hull->FreeNeighbours();
    // A list in the caller's buffer is never marked as owned and so never reaches the pool.
    hull->ownsNeighbours = !cursor && list;

    // Each vertex's entries follow its incidences in face order, so a count
    // and a running place per vertex give the list of a scan of every face
    // for each vertex in one pass.
    const int nv = hull->vertexCount;
    uint32_t place = 0;
    // For the first pass the whole word serves as a plain counter.
    for (int v = 0; v < nv; ++v)
        convexmeshSetWord(&hull->vertices[v], 0);
    for (int f = 0; f < hull->faceCount; ++f) {
        const PholmHullFace& face = hull->faces[f];
        for (int k = 0; k < face.vertexCount; ++k) {
            PholmVec& v = hull->vertices[hull->faceIndices[face.firstIndex + k]];
            convexmeshSetWord(&v, convexmeshWord(v) + 1);
        }
    }
    // Turns the counts into starting places: with three entries per vertex, vertex 0 starts at 0,
    // vertex 1 at 3 (word 0x00030000) and vertex 2 at 6. The limit on the total keeps each place
    // within the high half.
    for (int v = 0; v < nv; ++v) {
        const uint32_t count = convexmeshWord(hull->vertices[v]);
        convexmeshSetWord(&hull->vertices[v], place << 16);  // filled below
        place += count;
    }
    for (int f = 0; f < hull->faceCount; ++f) {
        const PholmHullFace& face = hull->faces[f];
        const uint16_t* loop = hull->faceIndices + face.firstIndex;
        for (int k = 0; k < face.vertexCount; ++k) {
            PholmVec& v = hull->vertices[loop[k]];
            const uint32_t word = convexmeshWord(v);
            // The low half is the fill position and ends up as the count. Only the following
            // corner is stored: the loop 4 7 2 gives 7 to vertex 4, 2 to vertex 7 and 4 to vertex
            // 2. On a closed hull the two faces at an edge run along it in opposite directions, so
            // each end still gets the other once.
            list[(word >> 16) + (word & 0xFFFF)] = loop[(k + 1) % face.vertexCount];
            convexmeshSetWord(&v, word + 1);
        }
    }
    hull->neighbours = list;
    hull->neighbourCount = uint16_t(total);
    return true;
}

// The size class is worked out again from neighbourCount, which therefore must not change while
// the list is owned. A borrowed list keeps its pointer and count, and a second call does nothing.
void PholmHullData::FreeNeighbours() {
    if (ownsNeighbours && neighbours)
        PholmPool_Free(neighbours, PholmPoolClassOf(size_t(neighbourCount) * sizeof(uint16_t)));
    if (ownsNeighbours) {
        neighbours = nullptr;
        neighbourCount = 0;
    }
    ownsNeighbours = 0;
}

// ---- ConvexMesh ----------------------------------------------------------------

ConvexMesh::ConvexMesh()
    : ConvexGeom(kPholmGeomConvexMesh),
      scale{1.0f, 1.0f, 1.0f, 1.0f},
      extents{0.0f, 0.0f, 0.0f, 1.0f},
      hull(nullptr),
      vertices(nullptr),
      faces(nullptr),
      faceIndices(nullptr),
      facePlanes(nullptr),
      vertexFaces(nullptr),
      neighbours(nullptr),
      vertexFaceCount(0),
      neighbourCount(0),
      faceCount(0),
      vertexCount(0),
      furtherCount(0),
      spare(0) {}

// The mesh takes copies of the pointers and counts and no ownership, so the hull's arrays must
// outlive it.
ConvexMesh::ConvexMesh(PholmHullData* h) : ConvexMesh() {
    hull = h;
    vertices = h->vertices;
    faces = h->faces;
    faceIndices = h->faceIndices;
    facePlanes = h->facePlanes;
    vertexFaces = h->vertexFaces;
    neighbours = h->neighbours;
    vertexFaceCount = h->vertexFaceCount;
    neighbourCount = h->neighbourCount;
    faceCount = h->faceCount;
    vertexCount = h->vertexCount;
    furtherCount = h->furtherCount;
    UpdateExtents();
}

ConvexMesh::ConvexMesh(const ConvexMesh& other)
    : ConvexGeom(other),
      scale{1.0f, 1.0f, 1.0f, 1.0f},
      extents(other.extents),
      hull(other.hull),
      vertices(other.vertices),
      faces(other.faces),
      faceIndices(other.faceIndices),
      facePlanes(other.facePlanes),
      vertexFaces(other.vertexFaces),
      neighbours(other.neighbours),
      vertexFaceCount(other.vertexFaceCount),
      neighbourCount(other.neighbourCount),
      faceCount(other.faceCount),
      vertexCount(other.vertexCount),
      furtherCount(other.furtherCount),
      spare(other.spare) {}

Geom* ConvexMesh::Clone() const { return new ConvexMesh(*this); }

void ConvexMesh::SetScale(const PholmVec& s) {
    scale.x = s.x;
    scale.y = s.y;
    scale.z = s.z;
    // The extents have the scale multiplied in and would be stale without this.
    UpdateExtents();
}

void ConvexMesh::SetHull(PholmHullData* other) {
    hull = other;
    UpdateExtents();
}

// Half sizes of a box centred on the hull's centroid, or on the local origin without a hull. The
// box need not be tight: vertices from x 0 to 4 with the centroid at 1 give max(1, 3) = 3, so it
// spans -2 to 4.
void ConvexMesh::UpdateExtents() {
    const float cx = hull ? hull->frame.m[3][0] : 0.0f;
    const float cy = hull ? hull->frame.m[3][1] : 0.0f;
    const float cz = hull ? hull->frame.m[3][2] : 0.0f;
    float ex = 0.0f, ey = 0.0f, ez = 0.0f;
    for (int i = 0; i < vertexCount; ++i) {
        ex = std::fmax(ex, std::fabs(vertices[i].x - cx));
        ey = std::fmax(ey, std::fabs(vertices[i].y - cy));
        ez = std::fmax(ez, std::fabs(vertices[i].z - cz));
    }
    extents = {ex * scale.x, ey * scale.y, ez * scale.z, scale.w};
}

// Prefers the hull's stored centroid, then the average of the vertices; an empty mesh without a
// hull gives the origin and avoids a division by zero.
void ConvexMesh::GetCentre(PholmVec* out) const {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (hull) {
        x = hull->frame.m[3][0];
        y = hull->frame.m[3][1];
        z = hull->frame.m[3][2];
    } else if (vertexCount) {
        for (int i = 0; i < vertexCount; ++i) {
            x += vertices[i].x;
            y += vertices[i].y;
            z += vertices[i].z;
        }
        x /= vertexCount;
        y /= vertexCount;
        z /= vertexCount;
    }
    *out = {x * scale.x, y * scale.y, z * scale.z, 1.0f};
}

void ConvexMesh::GetBounds(PholmVec* min, PholmVec* max) const {
    // The extents lie about the scaled centroid, so the box does too.
    PholmVec centre = {0.0f, 0.0f, 0.0f, 1.0f};
    // Without a hull the centre must stay at the origin, where UpdateExtents measured from;
    // GetCentre would return the vertex average instead.
    if (hull)
        GetCentre(&centre);
    const QoSimdMtx m = PholmLoadMtx(*matrix);
    const QoSimdVec c = PholmTransform(m, PholmLoad(centre));
    const __m128 abs = QoSimdVec::AbsMask.v;
    // Each local axis adds its absolute world components times its half size, which bounds the
    // rotated box. Turned by 45 degrees about z, half sizes 1 and 1 give 0.707 + 0.707 = 1.414
    // along x.
    const QoSimdVec e = QoSimdVec(_mm_and_ps(m.r0.v, abs)) * QoSimdVec(_mm_set1_ps(extents.x)) +
                        QoSimdVec(_mm_and_ps(m.r1.v, abs)) * QoSimdVec(_mm_set1_ps(extents.y)) +
                        QoSimdVec(_mm_and_ps(m.r2.v, abs)) * QoSimdVec(_mm_set1_ps(extents.z));
    const QoSimdVec ext = QoSimdVec(_mm_and_ps(e.v, QoSimdVec::MaskXYZ.v));
    *min = PholmStorePoint(c - ext);
    *max = PholmStorePoint(c + ext);
}

// Splits each face into a fan of triangles and sums the signed tetrahedra they form with the local
// origin. The parts outside the hull cancel, so the origin may lie anywhere. In a right-handed
// frame the sum is positive for loops that run clockwise seen from outside.
float ConvexMesh::GetVolume() const {
    float volume = 0.0f;
    for (int f = 0; f < faceCount; ++f) {
        const PholmHullFace& face = faces[f];
        const uint16_t* loop = faceIndices + face.firstIndex;
        const QoSimdVec p = convexmeshScaled(vertices[loop[0]], scale);
        for (int j = 1; j + 1 < face.vertexCount; ++j) {
            const QoSimdVec q = convexmeshScaled(vertices[loop[j + 1]], scale);
            const QoSimdVec r = convexmeshScaled(vertices[loop[j]], scale);
            volume += PholmDot3(p, PholmCross(q, r)) / 6.0f;
        }
    }
    return volume;
}

void ConvexMesh::ComputeMass(float mass, PholmMassProps* out) const {
    // A negative mass asks for the mass to be derived from density and scaled volume.
    if (mass < 0.0f)
        mass = GetDensity() * GetVolume();
    out->mass = mass;
    PholmVec centre;
    GetCentre(&centre);
    out->MoveTo(centre);
    out->inertia = {};
    out->inertia.m[3][3] = 1.0f;
    if (!hull) {
        out->inertia.m[0][0] = out->inertia.m[1][1] = out->inertia.m[2][2] = mass;
        return;
    }
    // The upper 3x3 of the hull's frame is used as second moments per unit mass, so entry i, j
    // grows with both scales: a scale of 2 on x turns 1 into 4 on the diagonal.
    const float s[3] = {scale.x, scale.y, scale.z};
    float cs[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            cs[i][j] = hull->frame.m[i][j] * s[i] * s[j];
    const float trace = cs[0][0] + cs[1][1] + cs[2][2];
    // Inertia is the trace on the diagonal minus the moments, times the mass: moments 1, 2, 3 with
    // mass 2 give (6 - 1) * 2 = 10, then 8 and 6.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out->inertia.m[i][j] = ((i == j ? trace : 0.0f) - cs[i][j]) * mass;
}

// Hands over the same triangles as GetVolume, in world space and in the same cyclic order, so the
// winding agrees between the two.
void ConvexMesh::AccumulateSubmerged(float waterHeight, PholmVec* weightedCentroid,
                                     float* volume) const {
    const QoSimdMtx m = PholmLoadMtx(*matrix);
    const auto world = [&](uint16_t i) {
        return PholmStorePoint(PholmTransform(m, convexmeshScaled(vertices[i], scale)));
    };
    for (int f = 0; f < faceCount; ++f) {
        const PholmHullFace& face = faces[f];
        const uint16_t* loop = faceIndices + face.firstIndex;
        const PholmVec p = world(loop[0]);
        for (int j = 1; j + 1 < face.vertexCount; ++j)
            PholmSubmergedTriangle(world(loop[j + 1]), world(loop[j]), p, waterHeight,
                                   weightedCentroid, volume);
    }
}

void ConvexMesh::Support(const PholmVec& direction, PholmVec* point, int32_t* cache) const {
    if (!vertexCount) {
        *point = {0.0f, 0.0f, 0.0f, 1.0f};
        return;
    }
    // Scaling the direction gives the same dot products as scaling every vertex: direction (1, 1,
    // 0), scale (2, 1, 1) and vertex (3, 0, 0) give 6 either way.
    const float dx = direction.x * scale.x, dy = direction.y * scale.y, dz = direction.z * scale.z;
    // The last answer is a good start when the direction has changed little; -1 or an index
    // outside this mesh falls back to vertex 0.
    int current = cache && *cache >= 0 && *cache < vertexCount ? *cache : 0;
    float best = convexmeshDot(vertices[current], dx, dy, dz);
    int previous = -1;
    // Each move gains more than the step, so no vertex is visited twice.
    for (bool moved = neighbours != nullptr; moved;) {
        moved = false;
        const uint32_t word = convexmeshWord(vertices[current]);
        const uint16_t* around = neighbours + (word >> 16);
        for (uint32_t k = 0, n = word & 0xFFFF; k < n; ++k) {
            const int next = around[k];
            if (next == previous)
                continue;
            const float d = convexmeshDot(vertices[next], dx, dy, dz);
            // Takes the first neighbour that improves rather than the best one. On a convex hull a
            // vertex with no better neighbour is the furthest overall, up to the step.
            if (d - best > kConvexmeshClimbStep) {
                previous = current;
                current = next;
                best = d;
                moved = true;
                break;
            }
        }
    }
    const PholmVec& v = vertices[current];
    *point = {v.x * scale.x, v.y * scale.y, v.z * scale.z, 1.0f};
    if (cache)
        *cache = current;
}

void ConvexMesh::FillShapeRecord(const PholmVec& direction, int32_t* cache,
                                 PholmContactFeature* record) {
    const QoSimdMtx m = PholmLoadMtx(*matrix);
    // The transpose serves as the inverse, which relies on the matrix holding a pure rotation.
    const PholmVec local = PholmStore(PholmRotate(PholmTransposeRotation(m), PholmLoad(direction)));
    int32_t own = -1;
    if (!cache)
        cache = &own;
    // Only -1 starts a search. Any other value is taken as the supporting vertex, so the cache has
    // to come from a Support call for the same direction.
    if (vertexFaces && *cache == -1) {
        PholmVec ignored;
        Support(local, &ignored, cache);
    }
    record->material = static_cast<uint8_t>(material);
    record->margin = GetMargin();
    record->featureId = 0;
    record->shape = this;
    record->vertexCount = 0;
    record->flip = 0;
    // The fields above are filled in even here; a vertexCount of 0 tells the caller that there is
    // no face, and faceNormal is left unwritten.
    if (!vertexFaces || *cache < 0 || *cache >= vertexCount)
        return;
    const float dx = local.x * scale.x, dy = local.y * scale.y, dz = local.z * scale.z;
    const uint32_t word = convexmeshWord(vertices[*cache]);
    int face = -1;
    float best = -kPholmFloatMax;
    // Only the faces that meet at the cached vertex compete; on a tie the first one listed wins.
    for (uint32_t k = 0, n = word & 0xFFFF; k < n; ++k) {
        const int f = vertexFaces[(word >> 16) + k];
        const float d = convexmeshDot(facePlanes[f], dx, dy, dz);
        if (d > best) {
            best = d;
            face = f;
        }
    }
    if (face < 0)
        return;
    const PholmVec& plane = facePlanes[face];
    // Normals take the inverse scale, so no component of the scale may be zero. With scale (2, 1,
    // 1), a normal along (1, 1, 0) becomes (0.5, 1, 0), still at right angles to the stretched
    // face.
    const QoSimdVec n =
        QoSimdVec(_mm_setr_ps(plane.x / scale.x, plane.y / scale.y, plane.z / scale.z, 0.0f));
    record->faceNormal = PholmStorePoint(PholmNormalize3(PholmRotate(m, n)));
    record->featureId = static_cast<uint16_t>(face);
    const PholmHullFace& f = faces[face];
    // The record has a fixed capacity, so a larger face contributes only its first corners, in
    // loop order.
    const int count =
        f.vertexCount < kPholmFeatureMaxVertices ? f.vertexCount : kPholmFeatureMaxVertices;
    for (int k = 0; k < count; ++k)
        record->vertices[k] = PholmStorePoint(
            PholmTransform(m, convexmeshScaled(vertices[faceIndices[f.firstIndex + k]], scale)));
    record->vertexCount = count;
}

void ConvexMesh::DebugDraw() {
    // Category 0 is drawn whatever the mask says; others need a common bit, so category 4 is
    // skipped under mask 3.
    if (category != 0 && !(category & g_pholmSettings.debugMask))
        return;
    if (!vertices || !faces || !faceIndices)
        return;
    PholmDebugBegin(kPholmDebugTriangles, matrix);
    PholmDebugSetColour(0x7f7fu);
    // The triangles below are passed unscaled, so the scale has to be set before them.
    PholmDebugSetScale(scale);
    for (int f = 0; f < faceCount; ++f) {
        const PholmHullFace& face = faces[f];
        const uint16_t* loop = faceIndices + face.firstIndex;
        for (int j = 1; j + 1 < face.vertexCount; ++j)
            PholmDebugTriangle(vertices[loop[0]], vertices[loop[j]], vertices[loop[j + 1]]);
    }
    PholmDebugEnd();
}
