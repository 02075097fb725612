// Entity: the base of every object that a physics world simulates or
// collides (rigid bodies, characters, water, cloth).
//
// An entity holds its kind and layer bytes, its collision shape (owned: the
// entity's destructor deletes it), its world matrix (which the shape
// follows), a user object the library only hands back, and its links into a
// world: the broad-phase proxy, the island and the owner controller. The
// `ListNode<Entity>` links and the reserved word after them are the world's
// list of all its entities; the island links are the entity list of the
// island it is solved in (static entities are in no island).
//
// Entities of every kind are blocks of the physics small-object pool in the
// size class of their object. The world and broad-phase calls go through the
// seams at the end of this file; an entity in no world (or without a proxy)
// makes no such call.
#pragma once

#include "physics/collision/pholmlistnode.h"
#include "physics/collision/pholmmaths.h"

#include "davade/qomath/qoquat.h"
#include "davade/qomath/qotypes.h"

#include <cstddef>
#include <cstdint>

class Geom;
class PholmWorld;
class PholmIsland;
class Controller;
struct PholmProxy;

// Kind byte: one bit per kind, so that masks can select several.
enum : uint8_t {
    kPholmEntityRigidBody = 0x01,
    kPholmEntityCharacter = 0x02,
    kPholmEntityWater = 0x04,
    kPholmEntityCloth = 0x08,
};

// The hold bit of a rigid body's state flags (the kinematic bit).
inline constexpr uint8_t kPholmEntityHeld = 0x20;

// Layer byte: collision group in bits 0-3, motion kind in bits 5-6, bit 7
// for islands solved in two half steps.
enum : uint8_t {
    kPholmLayerGroupMask = 0x0F,
    kPholmLayerStatic = 0x20,
    kPholmLayerDynamic = 0x40,
    kPholmLayerMotionMask = 0x60,
    kPholmLayerMotionShift = 5,
    kPholmLayerHalfSteps = 0x80,
};

class Entity : public ListNode<Entity> {
public:
    // Pool blocks in the size class of the object (null when the pool is
    // exhausted: then nothing is constructed).
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    // Layer 0x40 (group 0, dynamic), mask 0, links and pointers null, the
    // identity matrix.
    explicit Entity(uint8_t kindByte = 0) : kind(kindByte) {}
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // ---- The virtual operations, in slot order ----------------------------

    // Deletes the shape the entity holds.
    virtual ~Entity();
    // Row 3 of the matrix = the four values; the shape is pointed at the
    // matrix again and the broad phase told when there is a proxy. Neither
    // wakes the entity nor updates pairs.
    virtual void SetPosition(const PholmVec& position);
    virtual void SetMatrix(const QoMtx& m);
    // Stores the shape (null allowed), tells it its owner and points it at
    // the matrix. A shape set before is not deleted.
    virtual void SetGeom(Geom* g);
    // The shape's bounds; without a shape both corners are (0, 0, 0, 1).
    virtual void GetBounds(PholmVec* min, PholmVec* max) const;
    // One debug line naming the entity, its kind and its layer.
    virtual void DebugText();
    // The entity has been placed by game code (switched on where it stands);
    // nothing here.
    virtual void OnPlaced() {}
    virtual void OnDynamicsChanged() {}
    // The island solver's hooks around the solve of the entity's island.
    virtual void BeginStep(float) {}
    virtual void EndStep(float) {}
    // A character asks to ride the body with its matrix (the body's own
    // world matrix at first): a rideable body may change the matrix to where
    // the rider goes and returns true; a plain body refuses.
    virtual bool AcceptRider(QoMtx*) { return false; }

    // ---- Non-virtual operations --------------------------------------------

    // With a proxy and a shape: the broad phase takes GetBounds as the
    // proxy's new extent.
    void RefreshBroadPhase();
    // Points the shape, when there is one, at the matrix again.
    void UpdateGeomMatrix();
    // In a world: re-inserts the proxy with the current bounds and updates
    // the world's pairs at once; nothing otherwise.
    void RefreshInWorld();
    // Puts the entity into collision group `group` (its low four bits: the
    // low four bits of the layer byte); when that changes the group, the
    // world re-inserts it so that its pairs follow the new group.
    void SetCollisionGroup(int group);
    // The entity has an island and the island is awake.
    bool IsIslandAwake() const;
    // The hold bit (kPholmEntityHeld of a rigid body's state flags): a held
    // body stays where game code puts it. SetHeld refreshes the entity in its
    // world when the bit changes, then always runs OnDynamicsChanged. Other
    // kinds have no hold bit: they are never held.
    void SetHeld(bool held);
    bool IsHeld() const;
    // The entity belongs to a world.
    bool IsInWorld() const { return world != nullptr; }

    // Rigid bodies (kind 1); on other kinds Wake only wakes the island and
    // the other two do nothing.
    // Clears the asleep bit and the sleep counter; wakes the island.
    void Wake();
    // Sets the asleep bit and clears the sleep counter.
    void Sleep();
    // Gives a body with a dynamics record the velocities that carry it to
    // the target pose over one step at `rate` steps per second; the pose
    // itself changes in EndStep. Wakes the body only when it is moving.
    void MoveKinematic(const QoMtx& target, float rate);
    // A body with a dynamics record: the linear velocity becomes the four
    // words of `velocity` (the body is not woken); nothing otherwise.
    void SetVelocity(const PholmVec& velocity);
    // The orientation quaternion (x, y, z, w): the dynamics record's, or, for
    // an entity without one, the rotation of its matrix.
    QoQuat GetOrientationQuat() const;

    // ---- Field accessors ---------------------------------------------------

    uint8_t GetKind() const { return kind; }
    void SetKind(uint8_t k) { kind = k; }
    uint8_t GetLayer() const { return layer; }
    void SetLayer(uint8_t l) { layer = l; }
    uint16_t GetIgnoreGroups() const { return ignoreGroups; }
    void SetIgnoreGroups(uint16_t mask) { ignoreGroups = mask; }
    const char* GetName() const { return name; }
    void SetName(const char* n) { name = n; }
    Geom* GetGeom() const { return geom; }
    void* GetUserObject() const { return userObject; }
    void SetUserObject(void* object) { userObject = object; }
    const QoMtx& GetMatrix() const { return matrix; }
    // Collision group (0 to 15) and motion-kind bits (1 static, 2 dynamic).
    int GetGroup() const { return layer & kPholmLayerGroupMask; }
    int GetMotionBits() const { return (layer & kPholmLayerMotionMask) >> kPholmLayerMotionShift; }

    void* reserved = nullptr;
    Entity* islandNext = nullptr;
    Entity* islandPrev = nullptr;
    uint8_t kind = 0;
    uint8_t layer = kPholmLayerDynamic;
    uint16_t ignoreGroups = 0;
    const char* name = nullptr;
    PholmProxy* proxy = nullptr;
    Geom* geom = nullptr;  // owned
    void* userObject = nullptr;
    PholmWorld* world = nullptr;
    Controller* ownerController = nullptr;
    PholmIsland* island = nullptr;
    alignas(16) QoMtx matrix = {{{1.0f, 0.0f, 0.0f, 0.0f},
                                 {0.0f, 1.0f, 0.0f, 0.0f},
                                 {0.0f, 0.0f, 1.0f, 0.0f},
                                 {0.0f, 0.0f, 0.0f, 1.0f}}};
};

// Asks the body to take a rider with the rider's matrix (AcceptRider);
// false for a null body.
bool RideableBodyAcceptCall(Entity* body, QoMtx* riderMatrix);

// ---- Seams to the world and its broad phase ---------------------------------
// What entities need of the world. The world's own code fills them; each is
// called only for an entity that is in a world (or has a proxy).

// The world's gravity along y.
float PholmEntity_WorldGravity(const Entity* entity);
// The broad phase takes [min, max] as the proxy's extent.
void PholmEntity_MoveProxy(Entity* entity, const PholmVec& min, const PholmVec& max);
// The proxy is re-inserted with the entity's current bounds and the world's
// pairs updated.
void PholmEntity_ReinsertInWorld(Entity* entity);
// A terrain shape takes the lengths of the target's rows as its scale when
// they differ from its scale by a squared distance above 2^-23.
void PholmEntity_FollowTerrainScale(Geom* terrain, const QoMtx& target);
