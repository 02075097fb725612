/*
 * Builds a mass-spring cloth from a mesh or a spline and carries it through a physics step.
 * SetGeom makes one particle per shape point, with the point's number as its id, and joins them by
 * springs looked up through those ids. BeginStep changes velocities and clears accelerations;
 * EndStep integrates what was added to the accelerations in between and passes the new positions
 * to UpdateShape. The id index is a cache over the particle list, which AddParticle invalidates
 * and the next FindParticle rebuilds.
 */
#include "physics/dynamics/cloth.h"

#include "physics/collision/dynamicmesh.h"
#include "physics/collision/pholmsettings.h"
#include "physics/collision/splinegeom.h"
#include "physics/dynamics/pholmlists.h"
#include "physics/dynamics/pholmsolver.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using ClothParticles = PholmNodeLinks<PholmClothParticle>;
using ClothSprings = PholmNodeLinks<PholmClothSpring>;

// A spline cloth takes at most this many control points; UpdateShape hands
// a spline at most this many positions.
constexpr int kClothSplinePoints = 128;
// Entries of the stack array in UpdateShape, indexed by particle id. SetGeom gives a spline cloth
// ids up to 127 at most, so they all fit.
constexpr int kClothGatherCapacity = 512;
// The cross springs' edge list starts with room for this many edges.
constexpr int kClothFirstEdges = 512;
// Ids up to this bound are looked up through the cloth's index.
constexpr int32_t kClothIndexedIds = 65536;
constexpr float kClothSplineRadius = 0.05f;

// A face edge: its vertices in increasing order and the face it belongs to.
struct ClothEdge {
    int32_t lower;
    int32_t higher;
    int32_t face;
};

// Used for both allocating and freeing the index, so the size passed on release must be the one
// the block was allocated with.
inline uint32_t clothIndexClass(int32_t size) {
    return PholmPoolClassOf(size_t(size) * sizeof(PholmClothParticle*));
}

inline float clothDistance(const PholmVec& a, const PholmVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The neighbour of v along the face's corners that is not `other`; -1 when
// the face has no such corner.
int32_t clothFaceNeighbour(const int32_t* corners, int n, int32_t v, int32_t other) {
    for (int k = 0; k < n; ++k) {
        if (corners[k] != v)
            continue;
        // The corners form a ring, and adding n before the subtraction keeps the remainder from
        // going negative at k = 0. In the face 4, 7, 9 with v = 4 and other = 7, `after` is 7, so
        // `before`, 9, is the answer.
        const int32_t after = corners[(k + 1) % n];
        const int32_t before = corners[(k + n - 1) % n];
        if (after != other)
            return after;
        if (before != other)
            return before;
        // Both neighbours are `other`, as in a face of two corners.
        return -1;
    }
    return -1;
}

// The growable edge list of AddCrossSprings, from the physics pool.
struct ClothEdgeList {
    ClothEdge* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    ~ClothEdgeList() {
        // The pool class follows from the capacity, not from the count of edges in use.
        if (items)
            PholmPool_Free(items, PholmPoolClassOf(size_t(capacity) * sizeof(ClothEdge)));
    }
    bool Add(const ClothEdge& e) {
        if (count == capacity) {
            const int32_t grown = capacity ? capacity * 2 : kClothFirstEdges;
            // The new block is obtained before the old one is released, so a failed allocation
            // leaves the list as it was. No constructors run; edges are three plain integers and
            // are copied as bytes.
            auto* fresh = static_cast<ClothEdge*>(
                PholmPool_Alloc(PholmPoolClassOf(size_t(grown) * sizeof(ClothEdge))));
            if (!fresh)
                return false;
            if (count)
                std::memcpy(fresh, items, size_t(count) * sizeof(ClothEdge));
            if (items)
                PholmPool_Free(items, PholmPoolClassOf(size_t(capacity) * sizeof(ClothEdge)));
            items = fresh;
            capacity = grown;
        }
        items[count++] = e;
        return true;
    }
};

}  // namespace

// ---- Pool blocks -------------------------------------------------------------------

void* PholmClothParticle::operator new(size_t size) noexcept {
    // Being noexcept, a null result makes the new expression yield null without constructing
    // anything, which is why callers test the pointer. The same holds for springs and attachments.
    return PholmPool_Alloc(PholmPoolClassOf(size));
}
void PholmClothParticle::operator delete(void* block, size_t size) {
    // The size is that of the type being deleted, so the block goes back to the class it was taken
    // from.
    PholmPool_Free(block, PholmPoolClassOf(size));
}
void* PholmClothSpring::operator new(size_t size) noexcept {
    return PholmPool_Alloc(PholmPoolClassOf(size));
}
void PholmClothSpring::operator delete(void* block, size_t size) {
    PholmPool_Free(block, PholmPoolClassOf(size));
}
void* PholmClothAttachment::operator new(size_t size) noexcept {
    return PholmPool_Alloc(PholmPoolClassOf(size));
}
void PholmClothAttachment::operator delete(void* block, size_t size) {
    PholmPool_Free(block, PholmPoolClassOf(size));
}

// ---- Construction ------------------------------------------------------------------

Cloth::Cloth() : Entity(kPholmEntityCloth) { layer = kPholmLayerDynamic; }

Cloth::~Cloth() {
    // Done first, while the particles and the attachment still exist, so the solver gives up its
    // records of this cloth before their targets are freed.
    if (world && world->solver)
        world->solver->ForgetCloth(this);
    // Each pass relies on the unlink to move the list head on; the particle is deleted only once
    // it is out of the list.
    while (PholmClothParticle* p = particles) {
        PholmList_Unlink<ClothParticles>(&particles, p);
        delete p;
    }
    while (PholmClothSpring* s = springs) {
        PholmList_Unlink<ClothSprings>(&springs, s);
        delete s;
    }
    delete attachment;
    attachment = nullptr;
    // The index still holds pointers to deleted particles here, but freeing it releases the block
    // without following them.
    FreeIndex();
}

void Cloth::Free(void* destroyed) { PholmPool_Free(destroyed, PholmPoolClassOf(sizeof(Cloth))); }

// ---- Particles and springs -----------------------------------------------------------

PholmClothParticle* Cloth::AddParticle(const PholmVec& position, int32_t id) {
    auto* p = new PholmClothParticle;
    if (!p)
        return nullptr;
    // The struct has no default values, so every field other than the links is set here.
    p->velocity = {0.0f, 0.0f, 0.0f, 1.0f};
    p->position = PholmPoint(position.x, position.y, position.z);
    p->acceleration = {0.0f, 0.0f, 0.0f, 1.0f};
    p->mass = 1.0f;
    p->inverseMass = 1.0f;
    p->id = id;
    p->key = -1;
    PholmList_Push<ClothParticles>(&particles, p);
    // The old index block is kept for possible reuse. A lookup between two additions rebuilds the
    // whole index, so it is cheaper to add all particles first.
    indexValid = 0;
    return p;
}

PholmClothSpring* Cloth::AddSpring(PholmClothParticle* a, PholmClothParticle* b, int32_t kind) {
    // Ids that FindParticle does not know arrive here as null from AddSpringByIds. A spring
    // between two pinned particles could move neither end.
    if (!a || !b || (a->inverseMass == 0.0f && b->inverseMass == 0.0f))
        return nullptr;
    auto* s = new PholmClothSpring;
    if (!s)
        return nullptr;
    s->a = a;
    s->b = b;
    // Measured now, so both particles must already be at their rest positions.
    s->restLength = clothDistance(a->position, b->position);
    s->impulse = 0.0f;
    s->target = 0.0f;
    s->kind = kind;
    s->direction = {0.0f, 0.0f, 0.0f, 1.0f};
    PholmList_Push<ClothSprings>(&springs, s);
    return s;
}

PholmClothSpring* Cloth::AddSpringByIds(int32_t idA, int32_t idB, int32_t kind) {
    return AddSpring(FindParticle(idA), FindParticle(idB), kind);
}

// Matches the two ids in either order and ignores the spring's kind. It walks the whole list,
// which SetGeom does once for nearly every face edge.
PholmClothSpring* Cloth::FindSpring(int32_t idA, int32_t idB) const {
    for (PholmClothSpring* s = springs; s; s = s->next)
        if ((s->a->id == idA && s->b->id == idB) || (s->a->id == idB && s->b->id == idA))
            return s;
    return nullptr;
}

// Const because the index fields are mutable, which lets FindParticle rebuild the cache on a const
// cloth. A size of 0 makes the next BuildIndex that needs an index allocate a new block.
void Cloth::FreeIndex() const {
    if (index)
        PholmPool_Free(index, clothIndexClass(indexSize));
    index = nullptr;
    indexSize = 0;
    indexValid = 0;
}

void Cloth::BuildIndex() const {
    // Stays -1 for a cloth without particles, which gives size 0 and no index.
    int32_t top = -1;
    bool indexable = true;
    for (const PholmClothParticle* p = particles; p; p = p->next) {
        // A single id below 0 or at 65536 or above rules out the index for the whole cloth.
        indexable = indexable && p->id >= 0 && p->id < kClothIndexedIds;
        top = std::max(top, p->id);
    }
    // Ids 0 to 8 give top 8 and nine entries.
    const int32_t size = indexable ? top + 1 : 0;
    // An unchanged size keeps the block and only refills it.
    if (size != indexSize) {
        FreeIndex();
        if (size > 0)
            index = static_cast<PholmClothParticle**>(PholmPool_Alloc(clothIndexClass(size)));
        // A failed allocation is recorded as size 0, so the next lookup sees a difference and
        // tries again.
        indexSize = index ? size : 0;
    }
    if (!index) {
        indexValid = 0;
        return;
    }
    // Ids may have gaps; a cleared entry makes a missing id read as null.
    std::memset(static_cast<void*>(index), 0, size_t(indexSize) * sizeof(PholmClothParticle*));
    // The first particle of the list with an id wins.
    for (PholmClothParticle* p = particles; p; p = p->next)
        if (!index[p->id])
            index[p->id] = p;
    indexValid = 1;
}

PholmClothParticle* Cloth::FindParticle(int32_t id) const {
    if (!indexValid)
        BuildIndex();
    // The index reaches to the largest id, so an id outside it belongs to no particle and the list
    // need not be walked.
    if (indexValid)
        return id >= 0 && id < indexSize ? index[id] : nullptr;
    // Used when the ids cannot be indexed or the pool had no block. The first match wins, as it
    // does in the index.
    for (PholmClothParticle* p = particles; p; p = p->next)
        if (p->id == id)
            return p;
    return nullptr;
}

// Among equal ids the first in the list is kept; an empty cloth gives null.
PholmClothParticle* Cloth::LastParticle() const {
    PholmClothParticle* best = nullptr;
    for (PholmClothParticle* p = particles; p; p = p->next)
        if (!best || p->id > best->id)
            best = p;
    return best;
}

PholmClothAttachment* Cloth::AttachParticle(int32_t id, Entity* entity) {
    auto* record = new PholmClothAttachment;
    if (!record)
        return nullptr;
    // An unknown id passes a null particle, which the record accepts with a weighted inverse mass
    // of 0.
    PholmClothAttachment::InitAttachment(record, this, FindParticle(id), entity);
    // The old attachment goes only after the new one exists, so a failed allocation keeps it.
    delete attachment;
    attachment = record;
    return record;
}

// Needs the particles to exist already, since the springs are made by id. Any shape other than a
// dynamic mesh adds nothing.
int Cloth::AddCrossSprings() {
    if (!geom || geom->kind != kPholmGeomDynamicMesh)
        return 0;
    const auto* mesh = static_cast<const DynamicMesh*>(geom);
    ClothEdgeList edges;
    mesh->ForEachPolygon([&](int face, const int32_t* c, int n) {
        for (int k = 0; k < n; ++k) {
            // Two faces usually run along a shared edge in opposite directions; storing the
            // smaller vertex first makes both entries equal.
            const int32_t f = c[k], g = c[(k + 1) % n];
            edges.Add({std::min(f, g), std::max(f, g), face});
        }
    });
    // Brings equal edges side by side, so one pass over neighbours finds the shared ones. The face
    // as last key fixes the order of the springs.
    std::sort(edges.items, edges.items + edges.count, [](const ClothEdge& x, const ClothEdge& y) {
        if (x.lower != y.lower)
            return x.lower < y.lower;
        if (x.higher != y.higher)
            return x.higher < y.higher;
        return x.face < y.face;
    });
    const PholmMeshData* data = mesh->mesh;
    int added = 0;
    // An edge used by three faces appears three times in a row and pairs the first with the second
    // and the second with the third.
    for (int32_t i = 0; i + 1 < edges.count; ++i) {
        const ClothEdge& e1 = edges.items[i];
        const ClothEdge& e2 = edges.items[i + 1];
        if (e1.lower != e2.lower || e1.higher != e2.higher)
            continue;
        const PholmMeshPolygon& f1 = data->polygons[e1.face];
        const PholmMeshPolygon& f2 = data->polygons[e2.face];
        // Quads 0, 1, 2, 3 and 1, 4, 5, 2 share edge 1-2: end 1 gives the spring 0-4 and end 2
        // gives 3-5. For triangles 0, 1, 2 and 2, 1, 3 both ends give 0-3, so that pair gets two
        // springs and counts twice.
        for (const int32_t v : {e1.lower, e1.higher}) {
            const int32_t other = v == e1.lower ? e1.higher : e1.lower;
            const int32_t n1 =
                clothFaceNeighbour(data->indices + f1.first, f1.cornerCount, v, other);
            const int32_t n2 =
                clothFaceNeighbour(data->indices + f2.first, f2.cornerCount, v, other);
            if (n1 >= 0 && n2 >= 0 && AddSpringByIds(n1, n2, kPholmClothCross))
                ++added;
        }
    }
    return added;
}

// ---- Building from a shape -------------------------------------------------------------

void Cloth::SetGeom(Geom* g) {
    // Runs first, so the particles below are made from the points as the base class leaves them.
    Entity::SetGeom(g);
    if (!g)
        return;
    if (g->kind == kPholmGeomDynamicMesh) {
        const auto* mesh = static_cast<const DynamicMesh*>(g);
        // The vertex number becomes the id, which is how UpdateShape later writes each particle
        // back to its own vertex.
        for (int32_t i = 0; i < mesh->vertexCount; ++i)
            AddParticle(mesh->vertices[i], i);
        mesh->ForEachPolygon([&](int, const int32_t* c, int n) {
            for (int k = 0; k < n; ++k) {
                const int32_t f = c[k], gId = c[(k + 1) % n];
                // An inner edge turns up once for each face that has it, and only the first makes
                // a spring. An edge from a vertex to itself is passed over.
                if (f != gId && !FindSpring(f, gId))
                    AddSpringByIds(f, gId, kPholmClothStretch);
            }
        });
        // Comes after the stretch springs because FindSpring ignores the kind: an earlier cross
        // spring between the same two vertices would pass for the edge.
        AddCrossSprings();
    } else if (g->kind == kPholmGeomSpline) {
        // Serves as both the next id and the number of points, so ids follow the order of the
        // spline's list.
        int count = 0;
        for (const PholmSplinePoint* p = static_cast<const SplineGeom*>(g)->points;
             p && count < kClothSplinePoints; p = p->next)
            AddParticle(PholmSplinePointVec(*p), count++);
        // Five points give stretch springs 0-1, 1-2, 2-3, 3-4 and cross springs 0-2, 1-3, 2-4.
        for (int i = 0; i + 1 < count; ++i)
            AddSpringByIds(i, i + 1, kPholmClothStretch);
        for (int i = 0; i + 2 < count; ++i)
            AddSpringByIds(i, i + 2, kPholmClothCross);
    }
    // Pinning follows the springs, because AddSpring would refuse one between two pinned
    // particles. The list must therefore be set before the shape is; ids without a particle are
    // skipped.
    for (int i = 0; i < pinnedCount && pinnedIds; ++i) {
        if (PholmClothParticle* p = FindParticle(pinnedIds[i])) {
            p->mass = 0.0f;
            p->inverseMass = 0.0f;
        }
    }
}

void Cloth::BuildFromPoints(int count, const PholmVec* points) {
    gravity = -8.0f;
    damping = 0.9f;
    auto* spline = new SplineGeom(count, points);
    // Without a spline the cloth keeps the gravity and damping just set but gets no new shape.
    if (!spline)
        return;
    spline->radius = kClothSplineRadius;
    spline->AddFlags(32);
    spline->ClearFlags(2);
    spline->SetAuxMask(0xFFFF);
    // Passes the finished spline to the cloth, which makes particles and springs from it and
    // applies any pinned ids already set.
    SetGeom(spline);
}

// ---- Entity overrides --------------------------------------------------------------

void Cloth::SetMatrix(const QoMtx& m) {
    Entity::SetMatrix(m);
    if (geom && particles) {
        // The particles do not follow the matrix, so their positions are put back into the shape
        // before the broad phase is refreshed.
        UpdateShape();
        if (proxy)
            RefreshBroadPhase();
    }
}

void Cloth::GetBounds(PholmVec* min, PholmVec* max) const {
    if (geom) {
        geom->GetBounds(min, max);
        return;
    }
    // Starts inverted, so the first particle sets both ends of the box.
    float lo[3] = {kPholmFloatMax, kPholmFloatMax, kPholmFloatMax};
    float hi[3] = {-kPholmFloatMax, -kPholmFloatMax, -kPholmFloatMax};
    for (const PholmClothParticle* p = particles; p; p = p->next) {
        const float v[3] = {p->position.x, p->position.y, p->position.z};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::fmin(lo[a], v[a]);
            hi[a] = std::fmax(hi[a], v[a]);
        }
    }
    // Applies to the particle box only; the bounds of a shape are returned without it.
    const float margin = g_pholmSettings.clothBoundsMargin;
    *min = PholmPoint(lo[0] - margin, lo[1] - margin, lo[2] - margin);
    *max = PholmPoint(hi[0] + margin, hi[1] + margin, hi[2] + margin);
}

void Cloth::DebugText() {
    for (PholmClothParticle* p = particles; p; p = p->next) {
    }
    for (PholmClothSpring* s = springs; s; s = s->next) {
    }
}

void Cloth::BeginStep(float dt) {
    if (g_pholmSettings.clothDebug)
        DebugText();
    // A negative setting leaves the cloth's own damping. An override is stored in the cloth, so it
    // stays in force after the setting is withdrawn.
    if (g_pholmSettings.clothDampingOverride >= 0.0f)
        damping = g_pholmSettings.clothDampingOverride;
    // Here zero and negative values override, and a positive one leaves the cloth's gravity alone.
    // It too is stored.
    if (g_pholmSettings.clothGravityOverride <= 0.0f)
        gravity = g_pholmSettings.clothGravityOverride;
    const float coupling = g_pholmSettings.clothCoupling * dt;
    // Velocities change in place, so a particle's later springs see the result of earlier ones and
    // the outcome depends on list order.
    for (PholmClothSpring* s = springs; s; s = s->next) {
        if (s->kind != kPholmClothStretch)
            continue;
        PholmClothParticle* a = s->a;
        PholmClothParticle* b = s->b;
        const float dx = (a->velocity.x - b->velocity.x) * coupling;
        const float dy = (a->velocity.y - b->velocity.y) * coupling;
        const float dz = (a->velocity.z - b->velocity.z) * coupling;
        // A pinned particle (inverse mass 0) keeps its velocity.
        a->velocity.x += dx * a->inverseMass;
        a->velocity.y += dy * a->inverseMass;
        a->velocity.z += dz * a->inverseMass;
        b->velocity.x -= dx * b->inverseMass;
        b->velocity.y -= dy * b->inverseMass;
        b->velocity.z -= dz * b->inverseMass;
    }
    for (PholmClothParticle* p = particles; p; p = p->next) {
        // The product of mass and inverse mass is 1 for a free particle and 0 for a pinned one, so
        // gravity passes over the pinned. With gravity -8 and dt 0.01 a free particle's y velocity
        // changes by -0.08.
        p->velocity.y += dt * gravity * p->mass * p->inverseMass;
        // A factor per call, not scaled by dt, so the damping per second depends on the step rate.
        // The y velocity is not damped.
        p->velocity.x *= damping;
        p->velocity.z *= damping;
        // The solver adds to this between BeginStep and EndStep; without the reset, changes of the
        // last step would be applied again.
        p->acceleration = {0.0f, 0.0f, 0.0f, 1.0f};
    }
}

void Cloth::EndStep(float dt) {
    // Freezing leaves velocities, positions and the shape as they are.
    if (g_pholmSettings.clothFreeze)
        return;
    for (PholmClothParticle* p = particles; p; p = p->next) {
        p->velocity.x += dt * p->acceleration.x;
        p->velocity.y += dt * p->acceleration.y;
        p->velocity.z += dt * p->acceleration.z;
    }
    // Uses the velocities just updated: from rest, an acceleration of 10 over dt 0.1 gives
    // velocity 1 and a move of 0.1. Pinning is not tested here, so a pinned particle stays put
    // only while its velocity and acceleration are zero.
    for (PholmClothParticle* p = particles; p; p = p->next) {
        p->position.x += dt * p->velocity.x;
        p->position.y += dt * p->velocity.y;
        p->position.z += dt * p->velocity.z;
    }
    UpdateShape();
}

// ---- Game operations ---------------------------------------------------------------

void Cloth::PinByKey(int32_t key) {
    for (PholmClothParticle* p = particles; p; p = p->next) {
        // New particles have key -1, so that argument pins the first one whose key was never set.
        if (p->key == key) {
            p->mass = 0.0f;
            p->inverseMass = 0.0f;
            return;
        }
    }
}

void Cloth::SetSpringLength(float length) {
    // Replaces the measured rest lengths. A cross spring spans two segments, so 0.5 gives stretch
    // springs 0.5 and cross springs 1.0, which suits a straight, evenly spaced line.
    for (PholmClothSpring* s = springs; s; s = s->next) {
        if (s->kind == kPholmClothStretch)
            s->restLength = length;
        else if (s->kind == kPholmClothCross)
            s->restLength = 2.0f * length;
    }
}

float Cloth::TotalSpringLength() const {
    float total = 0.0f;
    for (const PholmClothSpring* s = springs; s; s = s->next)
        if (s->kind == kPholmClothStretch)
            total += clothDistance(s->a->position, s->b->position);
    return total;
}

void Cloth::GatherPositions(PholmClothPositions* list) {
    for (PholmClothParticle* p = particles; p; p = p->next) {
        if (p->id < 0 || p->id >= list->capacity)
            continue;
        // Points into the particle itself, so the list is valid only while the particles live, and
        // writing through it moves them.
        list->items[p->id] = &p->position;
        // Counts particles, not the highest entry. Only with distinct ids running from 0 without
        // gaps is it also the end of the filled entries.
        if (list->count < list->capacity)
            ++list->count;
    }
}

void Cloth::SetPositions(PholmVec* const* positions, int count) {
    // Velocities are kept, and the shape does not change until UpdateShape runs.
    for (PholmClothParticle* p = particles; p; p = p->next)
        if (p->id >= 0 && p->id < count && positions[p->id])
            p->position = *positions[p->id];
}

void Cloth::Transform(const QoMtx& m) {
    // Only positions go through the matrix; velocities keep their direction.
    for (PholmClothParticle* p = particles; p; p = p->next)
        p->position = PholmMtxPlace(p->position, m);
    UpdateShape();
}

void Cloth::UpdateShape() {
    if (!geom)
        return;
    if (geom->kind == kPholmGeomDynamicMesh) {
        auto* mesh = static_cast<DynamicMesh*>(geom);
        // Each id must be a vertex number of this mesh, as SetGeom makes them.
        for (PholmClothParticle* p = particles; p; p = p->next)
            mesh->SetVertex(p->id, p->position);
        return;
    }
    if (geom->kind != kPholmGeomSpline)
        return;
    // Cleared so that an id without a particle reads as null below.
    PholmVec* items[kClothGatherCapacity] = {};
    PholmClothPositions list = {0, kClothGatherCapacity, items};
    GatherPositions(&list);
    PholmSplinePoint* node = static_cast<SplineGeom*>(geom)->points;
    for (int i = 0; i < list.count && node; ++i, node = node->next) {
        // A missing id leaves its control point where it was; the loop still advances node and
        // number together, so later points stay matched.
        if (!items[i])
            continue;
        node->x = items[i]->x;
        node->y = items[i]->y;
        node->z = items[i]->z;
    }
}
