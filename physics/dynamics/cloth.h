// Cloth, the entity of kind 8: point masses (particles) joined by distance
// springs, built from the vertices and edges of a dynamic mesh or from the
// control points of a spline. Its shape follows the particles, so that it
// draws and collides where the cloth is.
//
// A step of the cloth's island: BeginStep applies the velocity coupling
// along the stretch springs, gravity and damping, and clears the particles'
// accelerations; the island solver then resolves the cloth's attachment to
// a body, its contacts with bodies (ClothBodyPair, clothpair.h) and its
// springs, each adding to the particles' accelerations (velocity changes
// per second); EndStep turns the accelerations into velocities, moves the
// particles and writes them into the shape.
//
// The cloth, its particles, springs and attachment records are blocks of
// the physics pool.
#pragma once

#include "physics/dynamics/entity.h"

#include <cstddef>
#include <cstdint>

class Geom;
class PholmSolver;
struct PholmContact;
struct PholmDynamics;

struct PholmClothParticle {
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    PholmClothParticle* next;
    PholmClothParticle* prev;
    PholmVec velocity;      // (0, 0, 0, 1) at creation
    PholmVec position;      // w 1
    PholmVec acceleration;  // the constraints' velocity changes of a solve
    float mass;             // 1; 0 for a pinned particle
    float inverseMass;      // 1; 0 for a pinned particle
    int32_t id;             // the vertex or control point it was made from
    int32_t key;            // -1 at creation
};

// Spring kinds.
enum : int32_t {
    kPholmClothStretch = 0,  // along a mesh edge or a spline segment
    kPholmClothCross = 1,    // across a shared edge or two spline segments
};

struct PholmClothSpring {
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    PholmClothSpring* next;
    PholmClothSpring* prev;
    PholmClothParticle* a;
    PholmClothParticle* b;
    float restLength;  // the distance of a and b when the spring was made
    float impulse;     // accumulated
    float target;      // set at each preparation
    int32_t kind;
    PholmVec direction;  // from a to b, set at each preparation
};

class Cloth;

// Kinds of a cloth record.
enum : int32_t {
    kPholmClothContact = 0,    // along the contact normal; pushes only
    kPholmClothFriction1 = 2,  // across the normal, bounded by 0.05
    kPholmClothFriction2 = 3,
    kPholmClothAttachment = 4,  // a particle held at a body's anchor
};

// A constraint between up to three weighted particles of a cloth and a
// body: the cloth's attachment, or one of the contact records a cloth pair
// keeps in the solver's list.
struct PholmClothAttachment {
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    PholmClothAttachment() = default;
    // Clears the record's entity (the pool takes the block back).
    ~PholmClothAttachment() { entity = nullptr; }
    PholmClothAttachment(const PholmClothAttachment&) = delete;
    PholmClothAttachment& operator=(const PholmClothAttachment&) = delete;

    // Cloth, body and its dynamics record, kind 0, the error from the
    // contact's depth (d <= 0: d; below 0.01: 0; below 0.1: 0.3 d^2; else
    // 0.003), the contact's point on the cloth through SetContactPoint, the
    // normal as direction (and its negation), and the body's angular
    // Jacobian normal x (point - the body's centre of mass, or its
    // translation without a record).
    static void SetContact(PholmClothAttachment* record, Cloth* cloth,
                           PholmClothParticle* const particles[3], const PholmContact& contact,
                           Entity* body);
    // Stores the point and the particles (C may be null) and clears the
    // active word. Weights: with C the barycentric coordinates of the point
    // in the triangle (its projection on the triangle's plane); without C,
    // or for a triangle without area, the point's parameter t along A-B as
    // (1 - t, t, 0). The reciprocal of the sum of the squared weights (0 for
    // 0), the weighted inverse mass, and a zero angular Jacobian.
    static void SetContactPoint(PholmClothAttachment* record, const PholmVec& point,
                                PholmClothParticle* a, PholmClothParticle* b,
                                PholmClothParticle* c);
    // The set-up of Cloth::AttachParticle without allocating or storing:
    // kind 4, the cloth, the entity and its dynamics record, the particle
    // (may be null) with weight 1, impulse 0.
    static void InitAttachment(PholmClothAttachment* record, Cloth* cloth,
                               PholmClothParticle* particle, Entity* entity);

    PholmClothAttachment* next = nullptr;  // links in the solver's record list
    PholmClothAttachment* prev = nullptr;
    Cloth* cloth = nullptr;
    PholmDynamics* dynamics = nullptr;
    PholmClothParticle* particles[3] = {};
    float weights[3] = {};
    int32_t kind = 0;
    Entity* entity = nullptr;
    PholmVec point = {0.0f, 0.0f, 0.0f, 1.0f};
    PholmVec direction = {0.0f, 0.0f, 0.0f, 1.0f};  // from the particle point
    PholmVec negated = {0.0f, 0.0f, 0.0f, 1.0f};
    PholmVec bodyAngular = {0.0f, 0.0f, 0.0f, 1.0f};
    PholmVec bodyLinearResponse = {0.0f, 0.0f, 0.0f, 0.0f};  // set at preparation
    PholmVec bodyAngularResponse = {0.0f, 0.0f, 0.0f, 0.0f};
    float error = 0.0f;  // an attachment's bias
    float reciprocal = 0.0f;
    float weightedInverseMass = 0.0f;
    float inverseEffectiveMass = 0.0f;
    float target = 0.0f;
    float velocityTerm = 0.0f;
    float impulse = 0.0f;
    float lower = 0.0f;
    float upper = 0.0f;
    int32_t active = 0;     // takes part in the present solve
    uint32_t solveTag = 0;  // the solve in which a contact record was filled
    uint8_t bodyMoves = 0;  // the body is solved with the cloth
};

// The positions of a cloth by particle id: `count` of `capacity` entries.
struct PholmClothPositions {
    int32_t count;
    int32_t capacity;
    PholmVec** items;
};

class Cloth : public Entity {
public:
    // Kind 8, layer 0x40, identity matrix; no particles, springs or
    // attachment; damping 0.85, gravity -19.6, stiffness 0.2, no pinned ids.
    Cloth();
    // Returns every particle, spring and the attachment to the pool and
    // takes the cloth's records out of its world's solver; the entity part
    // deletes the shape.
    ~Cloth() override;
    // Returns the block of a cloth whose destructor has run (an explicit
    // `cloth->~Cloth()`); `delete` does both at once.
    static void Free(void* destroyed);

    // ---- Entity overrides ---------------------------------------------------

    // The entity's placement; the shape of a built cloth (which moves its
    // points to a new matrix) is then written from the particles again.
    // Cloth::Transform moves a built cloth with its particles.
    void SetMatrix(const QoMtx& m) override;
    // Builds the cloth from a dynamic mesh or a spline, then pins the listed
    // particles. Particles are made at the shape's points as placed by the
    // cloth's matrix (the shape moves its points to it once).
    void SetGeom(Geom* g) override;
    // The shape's bounds; without one the particles' box grown by the bounds
    // margin (an inverted box grown when there are no particles).
    void GetBounds(PholmVec* min, PholmVec* max) const override;
    // Walks the particles and springs and shows nothing.
    void DebugText() override;
    void BeginStep(float dt) override;
    void EndStep(float dt) override;

    // ---- Settings and game operations --------------------------------------

    void SetDamping(float d) { damping = d; }
    void SetGravity(float g) { gravity = g; }
    // Gravity -8, damping 0.9; a tube spline of radius 0.05 through the
    // points (flags +32 -2, auxiliary mask 0xFFFF) as the cloth's shape.
    void BuildFromPoints(int count, const PholmVec* points);
    // Pins the first particle whose key equals the argument.
    void PinByKey(int32_t key);
    // Stretch springs get the length, cross springs twice it.
    void SetSpringLength(float length);
    // The sum of the present lengths of the stretch springs.
    float TotalSpringLength() const;
    // For each particle whose id is below the capacity: a pointer to its
    // position at entry `id`, and the count up by one while below capacity.
    void GatherPositions(PholmClothPositions* list);
    // Each particle's position = the vector at entry `id` (null entries and
    // ids outside the array of `count` entries are passed over).
    void SetPositions(PholmVec* const* positions, int count);
    // Moves every particle through the matrix, then UpdateShape.
    void Transform(const QoMtx& m);
    // Writes the particles into the shape: a mesh's vertex at each id, or a
    // spline's points in id order.
    void UpdateShape();

    // ---- Building --------------------------------------------------------

    PholmClothParticle* AddParticle(const PholmVec& position, int32_t id);
    // Null when both particles have inverse mass 0 (or either is missing).
    PholmClothSpring* AddSpring(PholmClothParticle* a, PholmClothParticle* b, int32_t kind);
    PholmClothSpring* AddSpringByIds(int32_t idA, int32_t idB, int32_t kind);
    PholmClothSpring* FindSpring(int32_t idA, int32_t idB) const;
    PholmClothParticle* FindParticle(int32_t id) const;
    // The particle with the largest id.
    PholmClothParticle* LastParticle() const;
    // A new attachment of kind 4 between the particle and the entity's body,
    // replacing the cloth's attachment (null when the pool has no block).
    PholmClothAttachment* AttachParticle(int32_t id, Entity* entity);
    // Cross springs across every edge two faces of the mesh shape share, one
    // for each end of the edge; returns how many were added.
    int AddCrossSprings();

    PholmClothParticle* particles = nullptr;
    PholmClothSpring* springs = nullptr;
    PholmClothAttachment* attachment = nullptr;  // owned
    float damping = 0.85f;
    float gravity = -19.6f;
    float stiffness = 0.2f;
    const uint16_t* pinnedIds = nullptr;
    uint8_t pinnedCount = 0;

private:
    // The particle of each id, built when first needed after a change.
    void BuildIndex() const;
    void FreeIndex() const;

    mutable PholmClothParticle** index = nullptr;
    mutable int32_t indexSize = 0;
    mutable uint8_t indexValid = 0;
};
