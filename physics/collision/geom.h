// Geom: the base of every collision shape, with the records that shape
// queries share: the hit record PholmRayHit, the query record PholmRayQuery
// and the mass record PholmMassProps.
//
// A shape knows its kind, a few filter and material bytes, the entity that
// owns it and a pointer to the world matrix it follows (never owned). It
// answers bounds, ray, sweep and cast queries, gathers itself or its parts
// into shape lists, and reports volume, mass and the part of it below a water
// height. Hits are fractions of the query's direction; a test writes a hit
// only when it is nearer than the distance already in the hit record, and
// returns whether it did.
//
// Shapes made with new come from the physics pool in the size class of their
// object and go back to it when deleted; a shape may also live on the stack.
#pragma once

#include "physics/collision/pholmmaths.h"
#include "physics/dynamics/pholmbounded.h"

#include "davade/qomath/qotypes.h"

#include <cstddef>
#include <cstdint>

class Entity;
class Geom;
struct PholmGeomList;

// Kind numbers; they index the agent factory (kind a x 15 + kind b).
enum : uint8_t {
    kPholmGeomKdTerrain = 0,
    kPholmGeomSpline = 1,
    kPholmGeomTriangle = 2,
    kPholmGeomConvexMesh = 3,
    kPholmGeomBox = 4,
    kPholmGeomEllipsoid = 5,
    kPholmGeomSphere = 6,
    kPholmGeomCapsule = 7,
    kPholmGeomCompound = 8,
    kPholmGeomTransform = 11,
    kPholmGeomDynamicMesh = 12,
    kPholmGeomTileMap = 13,
    kPholmGeomGhkSkin = 14,
    kPholmGeomKindCount = 15,
};

// Flag bits.
enum : uint8_t {
    kPholmGeomConvex = 0x01,       // a convex primitive, listed by pointer
    kPholmGeomQueryable = 0x02,    // seen by list and world queries
    kPholmGeomCharacter = 0x04,    // a character's shape
    kPholmGeomZeroDensity = 0x08,  // mass from volume is 0
};

// Flag bits of a query.
enum : int32_t {
    kPholmQueryWantNormal = 0x03,  // either bit asks for the hit normal
    kPholmQueryWantPoint = 0x02,
    kPholmQueryTwoSided = 0x04,      // triangles: back faces count too
    kPholmQueryIgnoreInside = 0x08,  // no hit nearer than 0.001 or from inside
};

struct PholmRayHit {
    float distance;  // fraction of the query direction; the best so far on entry
    Entity* body;
    Geom* shape;
    uint8_t material;
    uint8_t userByte;
    uint16_t category;
    PholmVec point;
    PholmVec normal;  // unit length, w = 1

    // Writes distance t and the shape's body, shape, material, user byte and
    // category.
    void SetShape(Geom* g, float t);
};

struct PholmRayQuery {
    PholmVec start;      // w as given (callers pass 1)
    PholmVec direction;  // end minus start
    int32_t flags;
    uint32_t groupMask;   // bit g: entities of collision group g can be hit
    uint16_t ignoreMask;  // shapes whose category shares a bit are skipped
    uint32_t secondMask;
    int32_t motionMask;  // low byte: tested against the entity's motion bits
    union {
        float radius;  // sphere sweeps
        Geom* shape;   // shape casts
    };
    const Entity* skipBody = nullptr;  // shapes of this entity are never hit

    // Start and direction (all four components as given), flags 3, group
    // mask 0xFFFF, ignore mask 0, second mask 0xFFFF, motion mask 3; then
    // Finish. Returns the record.
    PholmRayQuery& Init(const PholmVec& start, const PholmVec& direction);
    // A shape cast of `moving` along the direction: the given flags and the
    // masks as Init sets them; the start is left to the caller.
    void InitCast(Geom* moving, const PholmVec& direction, int32_t testFlags);
    // The same with flags 3, starting at the moving shape's matrix
    // translation.
    void InitCast(Geom* moving, const PholmVec& direction);
    void Finish() {}
    // What callers change after Init: the test flags, the motion mask, the
    // second mask, and the group mask, which takes the 16 bits of its
    // argument (0x1FFFF gives 0xFFFF).
    void SetKind(int32_t n) { flags = n; }
    void SetKind2(int32_t n) { motionMask = n; }
    void SetMask(uint32_t n) { secondMask = n; }
    void SetId(uint32_t n) { groupMask = n & 0xFFFFu; }
    // The box of the segment; the same grown by the radius on every side.
    void GetBounds(PholmVec* min, PholmVec* max) const;
    void GetSweptBounds(PholmVec* min, PholmVec* max) const;
    // The shape filter: queryable, its body's group in the group mask, no
    // category bit in the ignore mask, the body's motion bits in the motion
    // mask, and not a shape of the skipped body. The shape must have a body.
    bool Accepts(const Geom* g) const;
};

// A sphere of `radius` swept along a ray query's segment.
struct PholmSphereQuery : PholmRayQuery {
    PholmSphereQuery& Init(const PholmVec& start, const PholmVec& direction, float sphereRadius) {
        PholmRayQuery::Init(start, direction);
        radius = sphereRadius;
        return *this;
    }
};

// The hits of one cast that reports every hit, kept on the caller's stack:
// up to 256 entries in the list itself, each reading as no hit (distance 1,
// no body, no shape) until a cast fills it.
struct PholmHitList {
    static constexpr int32_t kCapacity = 256;

    int32_t count;
    int32_t capacity;
    PholmRayHit* entries;
    PholmRayHit storage[kCapacity];

    // Count 0, capacity 256, the entries aimed at the storage, every entry
    // no hit.
    void Init();
};

struct PholmMassProps {
    float mass;
    alignas(16) QoMtx inertia;  // the 3x3 tensor in the upper left
    PholmVec centre;

    // The mass m and the inertia of a solid box of those half extents about
    // its centre (the rest of the matrix cleared); the centre is kept.
    void SetSolidBox(float m, float hx, float hy, float hz);
    // The inertia taken about p instead of the centre (parallel axes), and p
    // as the new centre.
    void MoveTo(const PholmVec& p);
    // Nothing when the other's mass is at most 0.00001. Else both records are
    // moved to their common centre of mass (the other one is changed too),
    // then the masses and the inertia matrices are summed.
    void Add(PholmMassProps* other);
    // Centre turned by the rotation part of r; inertia = r^T I r with its
    // lower triangle copied from the upper one.
    void Rotate(const QoMtx& r);
    // Rotate, then the translation added to the centre; a null matrix
    // changes nothing.
    void Transform(const QoMtx* m);
    void Translate(const PholmVec& v);
    // The mass alone; SetMassScaled also scales the inertia by m / old mass
    // (when the old mass is not 0).
    void SetMass(float m) { mass = m; }
    void SetMassScaled(float m);
    float GetMass() const { return mass; }
    // The 3x3 inverse of the inertia by cofactors into the upper left of
    // out (the rest cleared); with a zero determinant the cofactors unscaled.
    void GetInverseInertia(QoMtx* out) const;
};

class Geom {
public:
    // Pool blocks in the size class of the object (null when the pool is
    // exhausted: then nothing is constructed).
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    // Flags 2 (queryable), material 0, user byte 0, category 0, auxiliary
    // mask 0x200, no body, the shared identity matrix, user id -1.
    explicit Geom(uint8_t kind);
    // Copies the common fields.
    Geom(const Geom& other) = default;
    Geom& operator=(const Geom&) = delete;

    // The virtual operations, in slot order.
    virtual ~Geom() = default;
    virtual void SetBody(Entity* entity);
    virtual void DebugDraw() = 0;
    // A pool copy, or null for kinds that cannot be copied.
    virtual Geom* Clone() const = 0;
    virtual void AddFlags(uint8_t bits);
    virtual void SetFlags(uint8_t bits);
    virtual void ClearFlags(uint8_t bits);
    virtual void SetMaterial(int8_t index);
    virtual void SetUserByte(uint8_t value);
    virtual void SetCategory(uint16_t bits);
    virtual void SetAuxMask(uint16_t bits);
    virtual void SetMatrix(const QoMtx* m);
    // A sphere of the query's radius swept along the query's direction.
    virtual bool SweepTest(const PholmRayQuery& query, PholmRayHit* hit);
    // The query's moving shape cast along the query's direction, through a
    // pair agent made for the call (moving shape first); no hit when the
    // factory has no agent for the pair. The hit takes the contact's normal
    // (towards the moving shape) and its point on the moving shape.
    virtual bool CastTest(const PholmRayQuery& query, PholmRayHit* hit);
    // The segment from start to start + direction.
    virtual bool RayTest(const PholmRayQuery& query, PholmRayHit* hit);
    // The bounds grown by the motion (positive parts to max, others to min)
    // and by the margin on every side.
    virtual void GetSweptBounds(PholmVec* min, PholmVec* max, const PholmVec& motion,
                                float margin) const;
    // World-space box.
    virtual void GetBounds(PholmVec* min, PholmVec* max) const = 0;
    // The nearest point of the shape to a world point and the squared
    // distance (0 and the point itself inside); kPholmFloatMax and nothing
    // written when the shape does not answer (or the point is beyond the
    // squared distance `limit`, for shapes that use it).
    virtual float ClosestPoint(const PholmVec& point, PholmVec* closest, float limit) const;
    virtual Geom* GetChild(int index) = 0;
    // Append the shape (or parts), unless its category shares a bit with mask.
    virtual void CollectAll(PholmGeomList* list, uint16_t mask);
    virtual void CollectInBox(const PholmVec& min, const PholmVec& max, PholmGeomList* list,
                              uint16_t mask);
    // Appends, while the list has room, the indices of the parts that touch
    // the box (as Geom::GetChild takes them), passing over parts whose
    // category shares a bit with the mask.
    virtual void ListChildrenInBox(const PholmVec& min, const PholmVec& max, PholmIndexList* list,
                                   uint16_t mask) = 0;
    virtual float GetVolume() const;
    // Mass and the inertia about the shape's own origin; a negative mass asks
    // for density x volume. The centre is left to the caller.
    virtual void ComputeMass(float mass, PholmMassProps* out) const;
    // Adds the volume below the plane y = waterHeight and that volume times
    // its centroid.
    virtual void AccumulateSubmerged(float waterHeight, PholmVec* weightedCentroid,
                                     float* volume) const;

    // 0 with the zero-density flag, else the density of the shape's material.
    float GetDensity() const;
    // Grows the box to contain the shape's bounds.
    void AddToBounds(PholmVec* min, PholmVec* max) const;

    uint8_t kind;
    uint8_t flags;
    int8_t material;
    uint8_t userByte;
    uint16_t category;
    uint16_t auxMask;
    Entity* body;
    const QoMtx* matrix;
    int32_t userId;
};

// One triangle (a, b, c) of a closed surface with outward winding: adds the
// signed volume of its part below y = waterHeight, measured from the point
// (0, waterHeight, 0), and that volume times its centroid.
void PholmSubmergedTriangle(const PholmVec& a, const PholmVec& b, const PholmVec& c,
                            float waterHeight, PholmVec* weightedCentroid, float* volume);
