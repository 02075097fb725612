// Character, the entity of kind 2: the physics body of a player or AI
// character. The island solver never moves it (it gets no island and no
// entity pairs); game code moves it once per frame with Character::Move,
// which casts its shape along its velocity, slides along what it hits, rides
// and pushes bodies, resolves penetration and finds the ground.
//
// Instead of pairs the world keeps the character's touch records: one child
// agent of the embedded touch list per shape whose broad-phase box overlaps
// the character's, made for (the character's shape, that shape). The
// character's shape cast is the touch list's cast, so a move only meets the
// shapes the broad phase found near it. A record's skip flag is its pushing
// byte: a record marked pushing is passed over by the casts.
//
// Contacts met by a move are reported through PholmCallBacks::MoveContact
// and appended to the caller's list with their normals towards the
// character. Main thread only, outside PholmWorld::Step (a move asked for
// during a step does nothing).
#pragma once

#include "physics/collision/compoundagent.h"
#include "physics/collision/pholmcontact.h"
#include "physics/dynamics/entity.h"

#include <cstdint>

class Controller;
class RigidBody;
struct PholmGeomList;

// Movement flags.
enum : uint32_t {
    kPholmCharacterRide = 0x01,                // ride the ground body when it moves
    kPholmCharacterResolvePenetration = 0x02,  // move out of bodies that are not pushed
    kPholmCharacterGroundProbe = 0x04,         // find the ground by a downward cast
    kPholmCharacterPlainClip = 0x08,           // plain plane clip, not the body-relative one
    kPholmCharacterDefaultFlags = 0x0B,
};

// Ground flag: the surface counts as ground whatever its slope.
constexpr uint16_t kPholmGroundAnySlope = 0x400;

class Character : public Entity {
public:
    // Blocks of the character-body free list (physics/pholmpool.h): a new
    // character takes a block a deleted one left before the pool is asked,
    // and a deleted one leaves its block there. Null when nothing is left.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    // Kind 2, layer 0x40, the identity matrix, no shape, the field defaults.
    Character();
    // Deletes the touch records and the shape (unless it is another
    // entity's, taken with UseShapeOf).
    ~Character() override;

    // The translation, and the shape pointed at the matrix; the broad phase
    // is not told.
    void SetPosition(const PholmVec& position) override;
    // The matrix, the shape pointed at it, the proxy moved to the shape's
    // bounds (in a world); the ground entity forgotten.
    void SetMatrix(const QoMtx& m) override;
    void DebugText() override {}

    // ---- Shape set-up -------------------------------------------------------
    // Each replaces the character's shape (deleting one it owned; the touch
    // records follow the new shape) and clears the shape's queryable flag.
    // An ellipsoid of radii (r - margin, r x heightRatio - margin, r -
    // margin), flagged as a character's shape; standing offset -(r x
    // heightRatio).
    void SetEllipsoidShape(float radius, float heightRatio);
    // A capsule flagged as a character's shape; standing offset -(radius +
    // half length).
    void SetCapsuleShape(float radius, float halfLength);
    // A box; neither the character flag nor the standing offset.
    void SetBoxShape(const PholmVec& halfSizes);
    // Takes the entity's shape as its own, without making itself the shape's
    // owner, and clears its queryable flag. The shape stays the entity's:
    // the character never deletes it.
    void UseShapeOf(Entity* entity);
    // Writes the radius and half length of a capsule shape (other shapes
    // are left alone) and sets the standing offset to -(radius + half
    // length); the position is unchanged.
    void SetShapeSize(float radius, float halfLength);

    // ---- Movement (one call per frame) ---------------------------------------
    // The proxy refreshed, the touching bodies ridden, pushed and resolved,
    // the cast-and-slide along the velocity, the ground found; the contacts
    // go to the list (null: none is kept).
    void Move(float dt, PholmContactList* list);
    // The proxy moved to the shape's bounds swept along velocity x dt (grown
    // by 0.01), then the world's pairs updated.
    void RefreshBroadPhase(float dt);
    using Entity::RefreshBroadPhase;
    // Riding, pushing and penetration against the touching bodies.
    void ResolveTouching(float dt, PholmContactList* list);
    // Casts along velocity x remaining time and slides along what is hit, at
    // most six times; clips the velocity in place.
    void Slide(PholmVec* v, float dt, PholmContactList* list);
    // The ground record: from a downward cast of dt (with the ground-probe
    // flag), else from the last ground contact of the list.
    void FindGround(PholmContactList* list, float dt);
    // A falling character that could not move lands on the list's first
    // contact.
    void LandOnContact(PholmContactList* list, const PholmVec& startPosition,
                       const PholmVec& startVelocity);
    // The character's shape cast along the motion against its touch records;
    // the fraction in *fraction (lowered from its value on entry) and the
    // contact of the nearest hit.
    bool CastShape(const PholmVec& motion, PholmContact* hit, float* fraction);

    // ---- Small operations ----------------------------------------------------
    // velocity.y += sqrt(-2 g h) when -2 g h is positive.
    void Jump(float gravity, float height);
    // The translation with y raised by the standing offset.
    void GetStandingPoint(PholmVec* out) const;
    float GetStandingOffset() const { return standingOffset; }
    void SetStandingOffset(float offset) { standingOffset = offset; }
    // The matrix of a turn about y by the 16-bit heading with the standing
    // point at `point`.
    void SetStandingPointAndHeading(const PholmVec& point, int heading);
    // The flags have 0x400 or the contact normal's y is above the walkable
    // slope limit.
    bool IsGround(const PholmContact& contact, uint16_t flags) const;
    // The plain clip: a velocity into the plane keeps the clip bias along n.
    void ClipVelocity(PholmVec* v, const PholmVec& n) const;
    // Follows a slope at the same horizontal speed.
    void SlideOnGround(PholmVec* v, const PholmVec& n) const;
    // The clip relative to the touched body's velocity at the contact.
    void ClipVelocityRelative(PholmVec* v, const PholmContact& contact) const;
    // Impulses along n between two characters, and between a character and
    // a body (which is woken when it has a dynamics record).
    static void CollideCharacters(Character* a, Character* b, const PholmVec& n, float restitution,
                                  float bias);
    static void CollideWithBody(Character* c, RigidBody* body, const PholmVec& n,
                                float characterMass, float restitution, float bias);
    // Stores the controller and deletes the touch records of its bodies.
    void IgnoreController(Controller* controller);
    Controller* GetIgnoredController() const { return ignoredController; }
    // A touch record's shape belongs to a body whose island is awake.
    bool IsTouchingAwakeBody() const;
    // Geom::CollectInBox of the shapes of up to 128 touch records.
    void CollectTouchingInBox(const PholmVec& min, const PholmVec& max, PholmGeomList* list,
                              uint16_t mask) const;
    void SetPushing(uint8_t value) { pushing = value; }
    // The library-wide ride switch.
    static void SetRideSnap(uint8_t value);

    // ---- Touch records (the world's seams) ----------------------------------
    // A record for the other entity's shape; none for an entity without a
    // shape, for water, and for a body of the ignored controller.
    void AddTouch(Entity* other);
    // Deletes the record made for (own, other).
    void RemoveTouch(const Geom* own, const Geom* other);

    float clipBias = 0.1f;
    PholmVec velocity = {0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t movementFlags = kPholmCharacterDefaultFlags;
    ListAgent touchList;
    Controller* ignoredController = nullptr;
    float mass = 5.0f;
    float pushStrength = 30.0f;
    float standingOffset = 0.0f;
    float walkableSlope;  // sin(2.268928): slopes of at most 40 degrees
    Entity* groundEntity = nullptr;
    PholmVec groundNormal = {0.0f, 0.0f, 0.0f, 1.0f};
    uint8_t groundMaterial = 0;
    uint16_t groundFlags = 0;
    PholmVec ridingPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    uint8_t gameFlag = 1;
    // The game's flag word of the body (bit 0x20: marked this frame); the
    // game refreshes the body in its world after changing it.
    uint32_t gameFlags = 0;
    // Set while the body is let pass through what it overlaps; the world
    // query mode the game asks for (0 normal, 2 passing through, 8 handed to
    // a vehicle).
    uint8_t passThrough = 0;
    uint8_t queryMode = 0;
    uint8_t pushing = 0;
    uint8_t shapeBorrowed = 0;  // the shape is another entity's

private:
    // The shape replaced and the touch records made again for it.
    void ReplaceShape(Geom* shape, bool borrowed);
    // The contact's side that is not the character's own shape (B unless B
    // is the character's), and that side's shape, entity, material, flag
    // byte (its user byte) and flag word (its category bits).
    bool OtherIsB(const PholmContact& c) const { return c.shapeB != geom; }
    Geom* OtherShape(const PholmContact& c) const { return OtherIsB(c) ? c.shapeB : c.shapeA; }
    Entity* OtherEntity(const PholmContact& c) const;
    uint8_t OtherFlagByte(const PholmContact& c) const {
        return OtherIsB(c) ? c.userByteB : c.userByteA;
    }
    uint16_t OtherFlags(const PholmContact& c) const {
        return uint16_t(OtherIsB(c) ? c.categoryB : c.categoryA);
    }
    // The ground record from a contact.
    void TakeGround(const PholmContact& c);
    // Moves the translation by d and points the shape at the matrix.
    void MoveBy(const PholmVec& d);
    // MoveContact of the installed callbacks, when there are any.
    void Report(Entity* other, PholmContact* contact);
};

// Places a character body (nothing for a null body): the translation is the
// point lowered by the body's own standing offset, so that the body's
// standing point lands on the point; the rotation is kept, the proxy follows
// the shape's bounds in a world and the ground entity is forgotten (as
// SetMatrix). The body stays in its world. The flag is accepted for callers
// that pass one; no value changes the placement.
void CharacterBody_SetPosition(Character* body, const PholmVec& position, int32_t flag);
