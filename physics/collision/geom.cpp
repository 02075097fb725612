/*
 * Holds the shared behaviour of collision shapes: query set-up, mass arithmetic, the default
 * answers of a shape, submerged volume and the shape list. A default ray or sweep test gathers the
 * shape's parts near the query into a temporary list, and the list then calls the same test on
 * each part it accepts. One hit record travels through the whole chain; its distance is the best
 * so far, and success means that the distance fell. Lists borrow the shapes they hold, except
 * triangles, which they delete. A list needs Init before use and Free at the end.
 */
#include "physics/collision/geom.h"

#include "physics/collision/agent.h"
#include "physics/collision/geomlist.h"
#include "physics/collision/pholmdebug.h"
#include "physics/collision/pholmsettings.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/pholmmaterial.h"
#include "physics/pholmpool.h"

#include <cstring>

namespace {

// The largest list capacity: a multiple of 4 that the 16-bit field holds.
constexpr int kPholmGeomListMaxCapacity = 0xFFFC;
// Listed shapes further than this are not drawn.
constexpr float kPholmGeomDebugRange = 100.0f;
// A mass record of at most this mass adds nothing.
constexpr float kPholmGeomLeastMass = 0.00001f;

// The tetrahedron (a, b, c, r): V = ((b - a) x (c - a)) . (a - r) / 6 to the
// volume, V (a + b + c + r) / 4 to the weighted centroid (x, y, z).
void pholmgeomAddTetrahedron(const QoSimdVec& a, const QoSimdVec& b, const QoSimdVec& c,
                             const QoSimdVec& r, QoSimdVec* centroid, float* volume) {
    // The sign follows the winding as seen from r. With r at the origin and corners (1,0,0),
    // (0,1,0), (0,0,1) the cross product is (1,1,1) and v is 1/6; swapping two corners gives -1/6,
    // which is how parts outside the solid cancel.
    const float v = PholmDot3(PholmCross(b - a, c - a), a - r) / 6.0f;
    *volume += v;
    // The sum's w is masked off below, so the w of the caller's centroid stays as it was.
    const QoSimdVec sum = a + b + c + r;
    *centroid +=
        QoSimdVec(_mm_and_ps((sum * QoSimdVec(_mm_set1_ps(v / 4.0f))).v, QoSimdVec::MaskXYZ.v));
}

// The point of edge u-x at height h (u and x on opposite sides of it).
QoSimdVec pholmgeomCut(const QoSimdVec& u, const QoSimdVec& x, float h) {
    // The divisor cannot be 0, because one end is strictly below h and the other at or above it.
    // Heights -1 and 3 with h = 0 give t = 0.25.
    const float t = (h - u.GetY()) / (x.GetY() - u.GetY());
    return u + (x - u) * QoSimdVec(_mm_set1_ps(t));
}

// The shape's parts in the box of the ray (or of the swept sphere), each
// tested in a list of their own.
bool pholmgeomPartsTest(Geom* g, const PholmRayQuery& query, bool sweep, PholmRayHit* hit) {
    // A shape that keeps the default RayTest or SweepTest must override CollectInBox to list its
    // parts. The default CollectInBox lists the shape itself, and the test would then call itself
    // without end.
    PholmVec min, max;
    if (sweep)
        query.GetSweptBounds(&min, &max);
    else
        query.GetBounds(&min, &max);
    PholmGeomList list;
    list.Init();
    g->CollectInBox(min, max, &list, query.ignoreMask);
    // The two list tests filter differently: the sweep wants a body and the full Accepts check,
    // the ray only the queryable flag and the ignore mask.
    const bool nearer = sweep ? list.SweepTest(query, hit) : list.RayTest(query, hit);
    // Also deletes triangles that CollectInBox put in the list, so it must come after the test.
    list.Free();
    return nearer;
}

}  // namespace

// ---- Records ---------------------------------------------------------------

void PholmRayHit::SetShape(Geom* g, float t) {
    // Point and normal are left alone; the test that found the hit fills them in.
    distance = t;
    body = g->body;
    shape = g;
    material = static_cast<uint8_t>(g->material);
    userByte = g->userByte;
    category = g->category;
}

PholmRayQuery& PholmRayQuery::Init(const PholmVec& from, const PholmVec& dir) {
    start = from;
    direction = dir;
    flags = 3;
    groupMask = 0xFFFF;
    ignoreMask = 0;
    secondMask = 0xFFFF;
    motionMask = 3;
    skipBody = nullptr;
    // The radius/shape union is not set here, so a sweep or cast must write it after Init.
    Finish();
    return *this;
}

void PholmHitList::Init() {
    count = 0;
    capacity = kCapacity;
    // Points into this very object, so a plain copy of the list would still refer to the storage
    // of its source.
    entries = storage;
    for (PholmRayHit& e : storage) {
        e.distance = 1.0f;
        e.body = nullptr;
        e.shape = nullptr;
    }
}

void PholmRayQuery::InitCast(Geom* moving, const PholmVec& dir, int32_t testFlags) {
    Init(start, dir);  // the start stays as the caller left it
    flags = testFlags;
    // Shares its memory with radius, so a cast query has no radius and must not be passed to
    // GetSweptBounds.
    shape = moving;
}

void PholmRayQuery::InitCast(Geom* moving, const PholmVec& dir) {
    InitCast(moving, dir, 3);
    const float* t = moving->matrix->m[3];
    start = {t[0], t[1], t[2], t[3]};
}

void PholmRayQuery::GetBounds(PholmVec* min, PholmVec* max) const {
    const QoSimdVec s = PholmLoad(start);
    // Clearing w lets both corners keep the start's w. A start x of 5 with a direction x of -3
    // gives 2 for min and 5 for max.
    const QoSimdVec d = QoSimdVec(_mm_and_ps(PholmLoad(direction).v, QoSimdVec::MaskXYZ.v));
    *min = PholmStore(s + QoSimdVec::Min(d, QoSimdVec::Zero()));
    *max = PholmStore(s + QoSimdVec::Max(d, QoSimdVec::Zero()));
}

void PholmRayQuery::GetSweptBounds(PholmVec* min, PholmVec* max) const {
    GetBounds(min, max);
    const QoSimdVec r = QoSimdVec(_mm_and_ps(_mm_set1_ps(radius), QoSimdVec::MaskXYZ.v));
    *min = PholmStore(PholmLoad(*min) - r);
    *max = PholmStore(PholmLoad(*max) + r);
}

bool PholmRayQuery::Accepts(const Geom* g) const {
    const Entity* e = g->body;
    // Reads the body without a null check, so callers test it first. Init's group mask 0xFFFF
    // admits groups 0 to 15.
    return (g->flags & kPholmGeomQueryable) && (groupMask & (1u << e->GetGroup())) &&
           !(g->category & ignoreMask) && (e->GetMotionBits() & motionMask & 0xFF) && e != skipBody;
}

void PholmMassProps::SetSolidBox(float m, float hx, float hy, float hz) {
    mass = m;
    inertia = {};
    // Squares of the full edges, since 4h² = (2h)². Mass 12 with half extents 1, 2, 3 gives 4, 16,
    // 36 and a diagonal of 52, 40, 20.
    const float x2 = 4.0f * hx * hx, y2 = 4.0f * hy * hy, z2 = 4.0f * hz * hz;
    inertia.m[0][0] = m / 12.0f * (y2 + z2);
    inertia.m[1][1] = m / 12.0f * (x2 + z2);
    inertia.m[2][2] = m / 12.0f * (x2 + y2);
}

void PholmMassProps::MoveTo(const PholmVec& p) {
    const float dx = p.x - centre.x, dy = p.y - centre.y, dz = p.z - centre.z;
    float(&i)[4][4] = inertia.m;
    // The diagonal terms only grow, whatever the direction, so this is meant for a record whose
    // centre is its centre of mass. Moving mass 1 by 2 along x and back again adds 4 twice to the
    // y term instead of restoring it.
    i[0][0] += mass * (dy * dy + dz * dz);
    i[1][1] += mass * (dx * dx + dz * dz);
    i[2][2] += mass * (dx * dx + dy * dy);
    i[0][1] += mass * dx * dy;
    i[0][2] += mass * dx * dz;
    i[1][2] += mass * dy * dz;
    i[1][0] = i[0][1];
    i[2][0] = i[0][2];
    i[2][1] = i[1][2];
    centre = p;
}

void PholmMassProps::Add(PholmMassProps* other) {
    if (other->mass <= kPholmGeomLeastMass)
        return;
    const float m1 = mass, m2 = other->mass, total = m1 + m2;
    const PholmVec& a = centre;
    const PholmVec& b = other->centre;
    // Worked out before either MoveTo, because a and b refer to the live centres that MoveTo
    // overwrites. Masses 1 at x = 0 and 3 at x = 4 meet at x = 3. A record of mass 0 takes the
    // other's centre, so a sum can start from a zeroed record.
    const PholmVec c = {(m1 * a.x + m2 * b.x) / total, (m1 * a.y + m2 * b.y) / total,
                        (m1 * a.z + m2 * b.z) / total, 1.0f};
    MoveTo(c);
    other->MoveTo(c);
    mass = total;
    centre = c;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            inertia.m[i][j] += other->inertia.m[i][j];
}

void PholmMassProps::Rotate(const QoMtx& r) {
    // Copied first, since each new component needs all three old ones. Vectors are rows here: the
    // result is c times r.
    const PholmVec c = centre;
    centre.x = c.x * r.m[0][0] + c.y * r.m[1][0] + c.z * r.m[2][0];
    centre.y = c.x * r.m[0][1] + c.y * r.m[1][1] + c.z * r.m[2][1];
    centre.z = c.x * r.m[0][2] + c.y * r.m[1][2] + c.z * r.m[2][2];
    // t = I r, then r^T t.
    float t[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t[i][j] = inertia.m[i][0] * r.m[0][j] + inertia.m[i][1] * r.m[1][j] +
                      inertia.m[i][2] * r.m[2][j];
    // Reads only t and r, so the tensor can be overwritten in place; the lower triangle is copied
    // afterwards.
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j)
            inertia.m[i][j] = r.m[0][i] * t[0][j] + r.m[1][i] * t[1][j] + r.m[2][i] * t[2][j];
    inertia.m[1][0] = inertia.m[0][1];
    inertia.m[2][0] = inertia.m[0][2];
    inertia.m[2][1] = inertia.m[1][2];
}

void PholmMassProps::Transform(const QoMtx* m) {
    if (!m)
        return;
    // Rotation must come first, or the translation would be turned as well. The translation leaves
    // the inertia alone, because that is taken about the centre, which moves along.
    Rotate(*m);
    Translate({m->m[3][0], m->m[3][1], m->m[3][2], 0.0f});
}

void PholmMassProps::Translate(const PholmVec& v) {
    centre.x += v.x;
    centre.y += v.y;
    centre.z += v.z;
}

void PholmMassProps::SetMassScaled(float m) {
    // With an old mass of 0 there is no ratio to scale by, so the inertia stays as it is and only
    // the mass changes.
    if (mass != 0.0f) {
        const float s = m / mass;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                inertia.m[i][j] *= s;
    }
    mass = m;
}

void PholmMassProps::GetInverseInertia(QoMtx* out) const {
    const float(&a)[4][4] = inertia.m;
    // The adjugate: cofactor (j, i) at (i, j).
    float adj[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Taking the other two rows and columns in cyclic order builds the cofactor's sign
            // into the index order, so no separate alternating sign is needed.
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            adj[i][j] = a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0];
        }
    // Expands along row 0, whose cofactors sit in column 0 of the adjugate.
    const float det = a[0][0] * adj[0][0] + a[0][1] * adj[1][0] + a[0][2] * adj[2][0];
    const float s = det != 0.0f ? 1.0f / det : 1.0f;
    *out = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out->m[i][j] = adj[i][j] * s;
}

// ---- Geom ------------------------------------------------------------------

void* Geom::operator new(size_t size) noexcept { return PholmPool_Alloc(PholmPoolClassOf(size)); }

void Geom::operator delete(void* block, size_t size) {
    // The virtual destructor makes size that of the real derived object, so the block returns to
    // the class it was allocated from.
    PholmPool_Free(block, PholmPoolClassOf(size));
}

Geom::Geom(uint8_t k)
    : kind(k),
      flags(kPholmGeomQueryable),
      material(0),
      userByte(0),
      category(0),
      auxMask(0x200),
      body(nullptr),
      matrix(&g_pholmSettings.identity),
      userId(-1) {}

void Geom::SetBody(Entity* entity) { body = entity; }
// Goes through the virtual SetFlags, so an override sees added bits; ClearFlags writes the field
// directly and bypasses it.
void Geom::AddFlags(uint8_t bits) { SetFlags(flags | bits); }
void Geom::SetFlags(uint8_t bits) { flags = bits; }
void Geom::ClearFlags(uint8_t bits) { flags = flags & ~bits; }
void Geom::SetMaterial(int8_t index) { material = index; }
void Geom::SetUserByte(uint8_t value) { userByte = value; }
void Geom::SetCategory(uint16_t bits) { category = bits; }
void Geom::SetAuxMask(uint16_t bits) { auxMask = bits; }
// Only the pointer is kept: the matrix must outlive its use here, and later changes to it are seen
// without another call.
void Geom::SetMatrix(const QoMtx* m) { matrix = m; }

bool Geom::SweepTest(const PholmRayQuery& query, PholmRayHit* hit) {
    return pholmgeomPartsTest(this, query, true, hit);
}

bool Geom::CastTest(const PholmRayQuery& query, PholmRayHit* hit) {
    Agent* agent = Agent::Create(query.shape, this);
    if (!agent)
        return false;
    // Kept because SetShape overwrites the distance that the return value is compared with. A cast
    // that only equals the best is not a hit.
    const float best = hit->distance;
    float t = 1.0f;
    PholmContact contact;
    if (agent->CastTest(query.direction, PholmVecZero(), &contact, &t) && t < best) {
        hit->SetShape(this, t);
        hit->point = contact.pointA;
        hit->normal = contact.normal;
    }
    // The agent lives for this one call and is released whether or not it hit.
    delete agent;
    return hit->distance < best;
}

bool Geom::RayTest(const PholmRayQuery& query, PholmRayHit* hit) {
    return pholmgeomPartsTest(this, query, false, hit);
}

void Geom::GetSweptBounds(PholmVec* min, PholmVec* max, const PholmVec& motion,
                          float margin) const {
    // For a box from 0 to 1 in x, motion 2 and margin 0.5 give -0.5 to 3.5.
    GetBounds(min, max);
    const QoSimdVec m = QoSimdVec(_mm_and_ps(PholmLoad(motion).v, QoSimdVec::MaskXYZ.v));
    const QoSimdVec g = QoSimdVec(_mm_and_ps(_mm_set1_ps(margin), QoSimdVec::MaskXYZ.v));
    // A positive motion component grows max, a zero or negative one min.
    const __m128 up = _mm_cmpgt_ps(m.v, _mm_setzero_ps());
    *min = PholmStore(PholmLoad(*min) + QoSimdVec(_mm_andnot_ps(up, m.v)) - g);
    *max = PholmStore(PholmLoad(*max) + QoSimdVec(_mm_and_ps(up, m.v)) + g);
}

float Geom::ClosestPoint(const PholmVec&, PholmVec*, float) const { return kPholmFloatMax; }

void Geom::CollectAll(PholmGeomList* list, uint16_t mask) {
    if (!(category & mask))
        list->Add(this);
}

void Geom::CollectInBox(const PholmVec&, const PholmVec&, PholmGeomList* list, uint16_t mask) {
    if (!(category & mask))
        list->Add(this);
}

float Geom::GetVolume() const { return 1.0f; }

// Writes nothing, so the caller's record keeps whatever it held before the call.
void Geom::ComputeMass(float, PholmMassProps*) const {}

void Geom::AccumulateSubmerged(float, PholmVec*, float*) const {}

float Geom::GetDensity() const {
    return (flags & kPholmGeomZeroDensity) ? 0.0f : PholmMaterial_Get(material)->density;
}

void Geom::AddToBounds(PholmVec* min, PholmVec* max) const {
    PholmVec a, b;
    // The box must start out inverted or already valid; one begun at zero would always include the
    // origin.
    GetBounds(&a, &b);
    *min = PholmStore(QoSimdVec::Min(PholmLoad(*min), PholmLoad(a)));
    *max = PholmStore(QoSimdVec::Max(PholmLoad(*max), PholmLoad(b)));
}

// ---- Submerged volume --------------------------------------------------------

void PholmSubmergedTriangle(const PholmVec& a, const PholmVec& b, const PholmVec& c,
                            float waterHeight, PholmVec* weightedCentroid, float* volume) {
    const QoSimdVec v[3] = {PholmLoad(a), PholmLoad(b), PholmLoad(c)};
    // Strictly below: a corner exactly at the water height counts as above, which keeps the
    // divisor in pholmgeomCut from being 0.
    const bool below[3] = {a.y < waterHeight, b.y < waterHeight, c.y < waterHeight};
    const int n = int(below[0]) + int(below[1]) + int(below[2]);
    if (n == 0)
        return;
    // Lying on the water plane, this point spans no volume with the flat cut at the surface, so
    // the triangles of a closed shape add up correctly without a cap to close it.
    const QoSimdVec r = QoSimdVec(_mm_setr_ps(0.0f, waterHeight, 0.0f, 1.0f));
    QoSimdVec centroid = PholmLoad(*weightedCentroid);
    if (n == 3) {
        pholmgeomAddTetrahedron(v[0], v[1], v[2], r, &centroid, volume);
    } else {
        // Rotate the corners, keeping the winding, so that the odd one out
        // (the one above for two below, the one below for one below) is last.
        int odd = 0;
        // Exactly one corner matches. With below = {true, false, true}, n is 2 and odd is 1, so p
        // is corner 2, q is corner 0 and x is corner 1.
        for (int i = 0; i < 3; ++i)
            if (below[i] == (n == 1))
                odd = i;
        const QoSimdVec& p = v[(odd + 1) % 3];
        const QoSimdVec& q = v[(odd + 2) % 3];
        const QoSimdVec& x = v[odd];
        if (n == 2) {
            // p and q below, x above: the quadrilateral p, q, cut(q-x), cut(x-p).
            const QoSimdVec qx = pholmgeomCut(q, x, waterHeight);
            const QoSimdVec px = pholmgeomCut(p, x, waterHeight);
            pholmgeomAddTetrahedron(p, q, qx, r, &centroid, volume);
            pholmgeomAddTetrahedron(p, qx, px, r, &centroid, volume);
        } else {
            // x below: the small triangle x, cut(x-p), cut(q-x).
            const QoSimdVec xp = pholmgeomCut(x, p, waterHeight);
            const QoSimdVec xq = pholmgeomCut(x, q, waterHeight);
            pholmgeomAddTetrahedron(x, xp, xq, r, &centroid, volume);
        }
    }
    *weightedCentroid = PholmStore(centroid);
}

// ---- PholmGeomList ---------------------------------------------------------

void PholmGeomList::Init() {
    // Frees nothing, so it is for a fresh list; on one in use it would lose the block.
    items = nullptr;
    capacity = 0;
    count = 0;
    ownsStorage = 1;
}

void PholmGeomList::Grow(int required) {
    // Rounds up to a multiple of 4. Growth through Add runs 0, 4, 12, 28: a full list of 4 asks
    // for 10 and gets 12.
    int wanted = (required + 3) & ~3;
    if (wanted > kPholmGeomListMaxCapacity)
        wanted = kPholmGeomListMaxCapacity;
    if (wanted <= capacity)
        return;
    auto** block =
        static_cast<Geom**>(PholmPool_Alloc(PholmPoolClassOf(size_t(wanted) * sizeof(Geom*))));
    // On a failed allocation the list stays intact at its old capacity, and Add then has to cope
    // with a full list.
    if (!block)
        return;
    if (count)
        std::memcpy(block, items, count * sizeof(Geom*));
    // The old capacity picks the pool class, so it must not be updated before this. Storage that
    // the list does not own is copied from but not freed.
    if (items && ownsStorage)
        PholmPool_Free(items, PholmPoolClassOf(size_t(capacity) * sizeof(Geom*)));
    items = block;
    capacity = uint16_t(wanted);
    ownsStorage = 1;
}

void PholmGeomList::Add(Geom* g) {
    if (count == capacity)
        Grow(capacity * 2 + 2);
    // Grow may have failed or met the limit; the shape is then left out and the caller is not
    // told.
    if (count < capacity)
        items[count++] = g;
}

void PholmGeomList::Reserve(int n) {
    if (capacity - count < n)
        Grow(count + n);
}

void PholmGeomList::Clear() {
    for (int i = 0; i < count; ++i)
        if (items[i]->kind == kPholmGeomTriangle)
            delete items[i];
    count = 0;
}

void PholmGeomList::Free() {
    // Must run before the storage goes, because it reads the items.
    Clear();
    ReleaseStorage();
}

void PholmGeomList::AddGeomOrParts(Geom* g, const PholmVec& min, const PholmVec& max,
                                   uint16_t mask) {
    // A convex shape is listed at once, without a look at the box or the mask; other shapes apply
    // both as their CollectInBox sees fit.
    if (g->flags & kPholmGeomConvex)
        Add(g);
    else
        g->CollectInBox(min, max, this, mask);
}

void PholmGeomList::AddEntityGeom(Entity* entity, const PholmVec& min, const PholmVec& max,
                                  uint16_t mask) {
    if (entity->geom)
        AddGeomOrParts(entity->geom, min, max, mask);
}

void PholmGeomList::ReleaseStorage() {
    // Does not delete listed triangles; Free does that through Clear.
    if (items && ownsStorage)
        PholmPool_Free(items, PholmPoolClassOf(size_t(capacity) * sizeof(Geom*)));
    items = nullptr;
    capacity = 0;
    count = 0;
}

template <class Pred>
int PholmGeomList::RemoveWhere(Pred remove) {
    int i = 0;
    while (i < count) {
        Geom* g = items[i];
        // Shapes without a body stay, because the predicate has nothing to judge.
        if (!g->body || !remove(g->body)) {
            ++i;
            continue;
        }
        if (g->kind == kPholmGeomTriangle)
            delete g;
        // The last item fills the gap and i stays put, so that item is tested next. Removing A
        // from A, B, C leaves C, B: the order is not kept. The result is the number left, not the
        // number removed.
        items[i] = items[--count];
    }
    return count;
}

int PholmGeomList::RemoveGroups(uint32_t mask) {
    return RemoveWhere([mask](const Entity* e) { return (mask & (1u << e->GetGroup())) != 0; });
}

int PholmGeomList::RemoveEntityKinds(uint8_t mask) {
    return RemoveWhere([mask](const Entity* e) { return (e->GetKind() & mask) != 0; });
}

void PholmGeomList::DebugDrawVisible() {
    for (int i = 0; i < count; ++i) {
        PholmVec min, max;
        items[i]->GetBounds(&min, &max);
        if (PholmDebugBoxInView(min, max, kPholmGeomDebugRange))
            items[i]->DebugDraw();
    }
}

bool PholmGeomList::RayTest(const PholmRayQuery& query, PholmRayHit* hit) {
    const float best = hit->distance;
    for (int i = 0; i < count; ++i) {
        Geom* g = items[i];
        // The return value is ignored on purpose of the loop: each test writes only nearer hits,
        // so the record ends up with the nearest one.
        if ((g->flags & kPholmGeomQueryable) && !(g->category & query.ignoreMask))
            g->RayTest(query, hit);
    }
    return hit->distance < best;
}

int PholmGeomList::RayTestAll(const PholmRayQuery& query, PholmRayHit* hits, int capacityHits) {
    int n = 0;
    for (int i = 0; i < count && n < capacityHits; ++i) {
        Geom* g = items[i];
        if (!(g->flags & kPholmGeomQueryable))
            continue;
        // Each slot must arrive with its distance preset, such as the 1 from PholmHitList::Init,
        // since a test writes only nearer hits. A miss leaves the slot for the next test.
        if (g->RayTest(query, &hits[n]))
            ++n;
        if (!(g->flags & kPholmGeomConvex) || n >= capacityHits)
            continue;
        // A convex shape is tested again from the far end to find where the ray leaves it. That
        // hit's distance counts from the end: for a segment of length 10 through a shape from 4 to
        // 7, the hits read 0.4 and 0.3. This query has Init's flags and masks, not the caller's.
        PholmRayQuery back;
        back.Init(PholmStore(PholmLoad(query.start) + PholmLoad(query.direction)),
                  PholmStore(PholmLoad(query.direction).Negated()));
        if (g->RayTest(back, &hits[n]))
            ++n;
    }
    return n;
}

bool PholmGeomList::SweepTest(const PholmRayQuery& query, PholmRayHit* hit) {
    PholmVec min, max;
    query.GetSweptBounds(&min, &max);
    const float best = hit->distance;
    for (int i = 0; i < count; ++i) {
        Geom* g = items[i];
        // The body check must come first, as Accepts dereferences the body.
        if (!g->body || !query.Accepts(g))
            continue;
        PholmVec gmin, gmax;
        g->GetBounds(&gmin, &gmax);
        if (!PholmBoxesOverlap(gmin, gmax, min, max))
            continue;
        g->SweepTest(query, hit);
    }
    if (!(hit->distance < best))
        return false;
    // Done once for the final winner, and only after an improvement, so a miss leaves the caller's
    // normal untouched.
    hit->normal = PholmStore(PholmNormalize3(PholmLoad(hit->normal)).WithW1());
    return true;
}
