// The creature mover: every update of a moving creature it sweeps the body
// along the move it is about to make, finds the first obstacle in the way,
// picks a side to pass it (kept for a while so the creature does not
// dither) and turns the steering target beside it; when passing is
// impossible the contact is blocked. The AI shapes describe the swept
// space: a cylinder round the body and the box of the whole sweep.
//
// Obstacles come from the physics world's broad phase (rigid bodies and
// characters), the manager's obstacle locators and obstacle groupers, and
// the two players' bodies. How broad-phase candidates become obstacles:
// - a rigid body of collision group 5 (the characters' group) is passed
//   over;
// - a kinematic rigid body (a dynamics record with the kinematic bit: a body
//   the game moves) is a moving body unless it sleeps or belongs to the
//   creature's own thing (its user object, or AIHost_LinkedThing3);
// - a static rigid body that no scene object owns is a plain obstacle;
// - any other rigid body needs an owner scene object (the entity-owner hook)
//   with a special and scene flag 0x08; a dynamic one lighter than a quarter
//   of the linked thing's mass, the linked thing's carried object and
//   bodies the linked-thing hooks map to the creature's own thing are passed
//   over;
// - a character is an obstacle only when AIHost_LinkedThing2 and
//   AIHost_IsDisabled both exist, its linked thing is not the creature's own
//   and that thing is disabled.
// Without a physics world the broad phase is skipped; without the linked
// thing's mass the mass test is.
#pragma once

#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

class AIManager;
class Entity;
class Geom;
class PholmWorld;
class SceneObject;
class ThingManager;
struct AIBody;
struct AICreature;
struct AISys;
struct GameObject;
struct PholmRayHit;
struct PholmRayQuery;

// The AI navigation pool the movers are made in.
extern MemoryManager* g_aiNavPool;

// Shape kinds.
enum : int32_t {
    kAIShapeBox = 0,
    kAIShapeCylinder = 1,
};

class AI_GenericShape {
public:
    explicit AI_GenericShape(int32_t k) : kind(k) {}
    virtual ~AI_GenericShape() = default;

    int32_t kind;
};

// Kind 0: centre (0, 0, 0, 1), half extents (0.5, 0.5, 0.5, 1).
class AI_AABB : public AI_GenericShape {
public:
    AI_AABB();
    ~AI_AABB() override;

    VuVec centre;
    VuVec halfExtents;
};

// Kind 1: centre (0, 0, 0, 1), axis up (0, 1, 0, 1), radius 0.5. The mover
// keeps the move of the update in the axis.
class AI_Cylinder : public AI_GenericShape {
public:
    AI_Cylinder();
    ~AI_Cylinder() override;

    VuVec centre;
    VuVec axis;
    float radius;
};

// Obstacle kinds of the mover's table.
enum : uint8_t {
    kAIMoverEntity = 1,      // a physics entity (Entity*)
    kAIMoverLocator = 2,     // an obstacle locator (AIConvexLocator*)
    kAIMoverGrouper = 3,     // an obstacle grouper (Grouper*)
    kAIMoverMovingBody = 4,  // a body the game moves (Entity*)
    kAIMoverPlayer1 = 5,     // the first player's body (AIBody*)
    kAIMoverPlayer2 = 6,     // the second player's body (AIBody*)
    kAIMoverLinked = 7,      // a disabled character (Entity*)
};

constexpr int32_t kAIMoverObstacles = 64;
constexpr int32_t kAIMoverCandidates = 1024;

// Contact state bits.
enum : uint32_t {
    kAIMoverStateMask = 0xF,     // the current contact
    kAIMoverEarlierMask = 0xF0,  // the contact of earlier updates
    kAIMoverEarlierShift = 4,
    kAIMoverStepMask = 0xF00,  // the step counter
    kAIMoverStepShift = 8,
};
// Contacts.
enum : uint32_t {
    kAIMoverFree = 0,
    kAIMoverFirstSide = 1,
    kAIMoverSecondSide = 2,
    kAIMoverBlocked = 3,
};

struct AIMoverEntry {
    void* object;
    uint8_t kind;
};

// A creature mover: listed by the manager until freed.
class alignas(16) AIMover {
public:
    FRAMEWORK_CLASS_ALLOCATION(AIMover, g_aiNavPool)

    explicit AIMover(AIManager* owningManager);
    ~AIMover();
    AIMover(const AIMover&) = delete;
    AIMover& operator=(const AIMover&) = delete;

    // The level (its thing manager, or null) gives the manager and, with a
    // physics manager, the physics world, the linked thing and the
    // special-ground byte; a level without a physics manager gives its AI
    // manager's own world. The obstacle table is cleared.
    void Init(ThingManager* level, AIBody* body);
    // One sweep of the body along the creature's move; see NavMover.cpp.
    void Update(AICreature* creature, AIBody* body, AISys* sys);
    // The side to pass table entry `entry` on, and the point beside it.
    void Resolve(AICreature* creature, VuVec* point, int32_t entry);
    // Turns the steering target towards the point (not while blocked).
    void Slide(const VuVec& point, AICreature* creature);

    // ---- Obstacle table ------------------------------------------------------
    // Every entry and the count to 0.
    void ClearObstacles();
    // The last entry moves into slot i; nothing outside [0, count).
    void RemoveObstacle(int32_t i);
    // Appends; false when the table is full.
    bool AddObstacle(void* object, uint8_t kind);
    // Of entry i: its position (w 1), horizontal size, top height (FLT_MAX
    // when unknown) and whether it has a sweep shape.
    VuVec ObstaclePosition(int32_t i) const;
    float ObstacleSize(int32_t i) const;
    float ObstacleTop(int32_t i) const;
    bool ObstacleHasShape(int32_t i) const;
    // The swept-sphere test of the query's sphere against entry i's sweep
    // shape: the nearest hit fraction (below the record's on entry) and
    // point into *hit; false when nothing nearer is hit.
    bool ObstacleSweep(int32_t i, const PholmRayQuery& query, PholmRayHit* hit) const;

    uint32_t State() const { return contact & kAIMoverStateMask; }
    uint32_t EarlierState() const {
        return (contact & kAIMoverEarlierMask) >> kAIMoverEarlierShift;
    }
    uint32_t StepCounter() const { return (contact & kAIMoverStepMask) >> kAIMoverStepShift; }

    AIManager* manager = nullptr;
    PholmWorld* physicsWorld = nullptr;
    void* linkedThing = nullptr;
    uint32_t debugColour = 0;
    AI_Cylinder cylinder;
    AI_AABB sweepBox;
    AIMoverEntry obstacles[kAIMoverObstacles] = {};
    int32_t obstacleCount = 0;
    uint32_t contact = 0;  // bits 0-3 current, 4-7 earlier, 8-11 step counter
    uint32_t ageing = 0;
    VuVec hitPoint = {};
    VuVec slide = {};
    float displacementSq = 0.0f;
    float lastChange = 0.0f;
    float lastSpeed = 0.0f;
    VuVec debugPoints[2] = {};
    uint8_t specialGround = 0;
    AIBody* body = nullptr;      // the body during an update, else null
    float playerRadius[2] = {};  // remembered for kinds 5 and 6
};

// ---- What the mover asks of the layers above ----------------------------------

// What the mover reads of the linked thing: its collision shape (null none),
// its mass (0 unknown) and the object it carries (null none).
struct AIMoverThingParts {
    Geom* shape;
    float mass;
    void* carried;
};
// False when the thing has nothing to tell.
using AIMoverThingPartsFn = bool (*)(void* linkedThing, AIMoverThingParts* out);
// The scene object that owns a physics entity, null for none.
using AIMoverEntityOwnerFn = SceneObject* (*)(Entity* entity);

// Both null at start: no linked-thing parts, no owners.
void AIMover_SetThingPartsHook(AIMoverThingPartsFn fn);
void AIMover_SetEntityOwnerHook(AIMoverEntityOwnerFn fn);
// Both hooks cleared.
void AIMoverResetForTests();
