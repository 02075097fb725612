// PholmWorld: one physics simulation. It refers to the entities added to it
// (it never deletes them), owns the entity pairs the broad phase's overlaps
// become and the islands in which connected entities are solved together,
// keeps the joints added to it in their bodies' island (or, with no moving
// body, in a loose list), steps its controllers, and holds the collision
// group masks, a set of entity pairs that never collide, the broad phase and
// the solver workspace.
//
// A step: the controllers' updates, the overlap events turned into pairs,
// the islands whose connections changed re-formed, every awake island
// solved (its pairs collided, the rows of its joints and pairs solved, its
// entities integrated and their proxies moved), and the events of those
// moves turned into pairs. Islands with no awake member are skipped without
// visiting them.
//
// Library-wide settings (time scale, pause, fixed step, freeze, installed
// callbacks) are in g_pholmSettings.
#pragma once

#include "physics/collision/pholmmaths.h"
#include "physics/dynamics/pholmbounded.h"

#include <cstddef>
#include <cstdint>

class Character;
class Controller;
class Entity;
class EntityPair;
class Geom;
class Joint;
class PholmBroadPhase;
class PholmCallBacks;
class PholmIsland;
class PholmSolver;
struct PholmClipBuffer;
struct PholmGeomList;
struct PholmRayHit;
struct PholmRayQuery;

// A key of the ignored-pair set: the two entity pointers in increasing order.
struct PholmPairKey {
    const Entity* lower;
    const Entity* higher;
};

constexpr int kPholmWorldGroupMasks = 32;
constexpr int kPholmWorldFirstIgnoredCapacity = 128;
constexpr float kPholmFixedStep = 0.033333335f;

class PholmWorld {
public:
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    // Every group mask set, gravity -9.8, 8 solver iterations, the material
    // table's defaults, a broad phase for maxEntities and a solver workspace
    // (either left null when the pool has no block).
    explicit PholmWorld(int maxEntities);
    // Consumes the pending overlap events, then frees the solver, the broad
    // phase (with every proxy), the ignored-pair storage, the pairs and the
    // islands. Entities, joints and controllers are not deleted: their
    // world, island and list links are cleared.
    ~PholmWorld();
    PholmWorld(const PholmWorld&) = delete;
    PholmWorld& operator=(const PholmWorld&) = delete;

    float GetGravity() const { return gravity; }
    void SetGravity(float g) { gravity = g; }
    void SetSolverIterations(int n) { solverIterations = n; }
    // Library-wide.
    static void SetTimeScale(float scale);
    static PholmCallBacks* SetCallBacks(PholmCallBacks* callBacks);

    // Group masks: bit g of mask[f] set means group f collides with group g.
    // Groups outside 0 to 15 change nothing (and read as not colliding).
    void ResetGroupMasks();
    void EnableGroupPair(int8_t f, int8_t g);
    void DisableGroupPair(int8_t f, int8_t g);
    int GroupsCollide(int f, int g) const;
    uint32_t GetGroupMask(int f) const;

    // False for a null entity or one already in a world.
    bool AddEntity(Entity* entity);
    // Nothing for a null entity or one in no world. Deletes the entity's
    // joints in the world and drops the ignored pairs that name it.
    void RemoveEntity(Entity* entity);
    // The two entities never get a pair (from their next overlap on).
    void IgnorePair(const Entity* a, const Entity* b);
    // The index of the pair's key in the ignored-pair set, or -1.
    int FindIgnoredPair(const Entity* a, const Entity* b) const;
    // Consumes the broad phase's overlap events in order: ended overlaps
    // delete their pairs, new ones that pass the filters make one.
    void UpdatePairs();
    // Marks the pair's island for rebuilding and unlinks the pair from it;
    // the caller deletes the pair.
    void RemovePair(EntityPair* pair);
    // The pair of a and b (either order) in the island of a, or of b when a
    // has none.
    static EntityPair* FindPair(const Entity* a, const Entity* b);

    // A joint with a moving body of this world goes into its bodies' island
    // (islands merged or made as needed); one without goes to the loose
    // list. A body outside the world is not linked: until it is added (which
    // links it to the joints that name it) the joint holds the other body as
    // to a fixed one. A joint already in the world is not added again.
    void AddJoint(Joint* joint);
    // Takes a joint out of its island (marked for rebuilding) or the loose
    // list; the caller deletes it.
    void RemoveJoint(Joint* joint);
    // Removes and deletes every joint of the entity's island with the entity
    // at either end (for an entity with no island, every such joint of the
    // world).
    void RemoveJointsOf(Entity* entity);
    // The joints of every island in list order, then the loose joints, while
    // the list has room.
    PholmJointList* GetJoints(PholmJointList* list) const;

    // Pushes the controller on the list, then its AddToWorld (a controller
    // already in a list is left alone); unlinks it, then its
    // RemoveFromWorld.
    void AddController(Controller* controller);
    void RemoveController(Controller* controller);

    // The entities of the world whose motion bits share a bit with the mask
    // (3: every one), up to the list's capacity.
    void GatherEntities(PholmEntityList* list, int motionMask) const;
    // Appends the entities whose broad-phase boxes overlap the box (on x and
    // z) and whose motion bits share a bit with the mask.
    void GatherEntitiesInBox(const PholmVec& centre, const PholmVec& half, PholmEntityList* list,
                             int motionMask) const;
    // Debug aids over the entities whose kind byte shares a bit with the kind
    // mask (and, with the flag, that belong to a controller).
    void DebugDrawEntities(int kindMask, int motionMask, bool controllerOnly) const;
    void DebugTextEntities(int kindMask, int motionMask, bool controllerOnly) const;
    void DebugDrawPairs() const;
    void UpdateJointAnchors() const;
    // The controller owning a body of that name (without regard to case).
    Controller* FindBodyByName(const char* bodyName) const;

    // ---- Queries -----------------------------------------------------------
    // The casts test the shapes of the broad phase's candidates (up to 1024)
    // that pass the query's filter: a shape, queryable, its entity's group in
    // the group mask, no category bit in the ignore mask, the entity's motion
    // bits in the motion mask. Each keeps the nearest hit in the record and
    // answers whether the hit's distance went below its value on entry. They
    // must not run inside a step or inside one another.
    // The segment from the start along the direction (shapes containing the
    // start are candidates too).
    bool RayCast(const PholmRayQuery& query, PholmRayHit* hit);
    // A sphere of the query's radius along the segment; a candidate's shape
    // is tested only when the segment meets its bounds grown by the radius.
    bool SweepCast(const PholmRayQuery& query, PholmRayHit* hit);
    // The query's moving shape along the direction; true when the hit's
    // distance ended below 1.
    bool ShapeCast(const PholmRayQuery& query, PholmRayHit* hit);
    // RayTest on the shapes of up to 128 of the character's touch records
    // that pass the query's filter, then RayCast's walk over the segment
    // shortened to the best hit so far (shapes containing the start are not
    // candidates of the walk).
    bool RayCastWithShapes(Character* character, const PholmRayQuery& query, PholmRayHit* hit);
    // Appends to the list the shapes of the candidates in the box whose
    // motion bits share a bit with the motion mask: a convex primitive
    // itself, any other shape its parts in the box (category mask as the
    // ignore mask). Returns the number of candidates visited.
    int GatherGeomsInBox(const PholmVec& min, const PholmVec& max, PholmGeomList* list,
                         uint16_t categoryMask, int motionMask);
    // Fills the clip buffer with the triangles of the world's shapes that the
    // oriented box (rows 0 to 2 its half-extent axes, row 3 its centre)
    // reaches, clipped by PholmBoxClipPlanes and through the buffer's filter;
    // triangles whose category shares a bit with the mask are passed over.
    // Returns whether any polygon was added.
    bool ClipTrianglesInBox(const QoMtx& box, PholmClipBuffer* buffer, uint16_t categoryMask);

    // One step of dt seconds (times the time scale; 1/30 s with the fixed-step
    // switch; nothing while paused).
    void Step(float dt);
    // n steps of dt / n; nothing when dt is not above 0.001.
    void StepSubdivided(float dt, int n);
    // Re-forms every island marked for rebuilding.
    void RebuildIslands();
    // Solves every awake island (twice with half the time when it has half
    // steps), in list order.
    void SolveIslands(float dt);

    int32_t entityCount = 0;
    int32_t jointCount = 0;
    // Joints added with a body outside the world, as last counted: while
    // there are any, an entity added is linked to the joints that name it.
    int32_t waitingJoints = 0;
    uint8_t inStep = 0;
    float gravity = -9.8f;
    Joint* looseJoints = nullptr;
    PholmIsland* islands = nullptr;
    Controller* controllers = nullptr;
    PholmBroadPhase* broadPhase = nullptr;
    PholmSolver* solver = nullptr;
    uint32_t groupMasks[kPholmWorldGroupMasks];
    int32_t ignoredCount = 0;
    int32_t ignoredCapacity = 0;
    PholmPairKey* ignored = nullptr;
    int32_t solverIterations = 8;
    // Every entity in the world, linked through the entities' own list links.
    Entity* entities = nullptr;
    // The records of islands that rebuilds dissolved, chained through their
    // next links, for the islands made later (freed with the world).
    PholmIsland* spareIslands = nullptr;

private:
    // Links a new pair into the island of its entities (merging their
    // islands, or making one when neither has an island).
    void InsertPair(EntityPair* pair);
    // The island for two entities: theirs merged, the one of them, or a new
    // one pushed at the head of the list.
    PholmIsland* IslandFor(Entity* a, Entity* b);
    // A new island pushed at the head of the list, or null.
    PholmIsland* NewIsland();
    void NewOverlap(Entity* a, Entity* b);
    void EndedOverlap(Entity* a, Entity* b);
    // The joint is in the list that starts at head.
    static bool ListHolds(const Joint* head, const Joint* joint);
    void DeleteJoint(PholmIsland* island, Joint* joint);
    // After the entity has joined the world and its island: the joints added
    // while it was outside take it into their islands; then the waiting
    // joints are counted again.
    void LinkJointsOf(Entity* entity);
};

// ---- Seams to the entity kinds that later parts of the library bring --------
// Water and cloth pairs, and the touch records of characters. The water
// pair is a WaterBodyPair (water.h), the cloth pair a ClothBodyPair
// (clothpair.h). A character's touch records are child agents of its touch
// list (character.h).
EntityPair* PholmWorld_MakeWaterPair(Entity* a, Entity* b);
EntityPair* PholmWorld_MakeClothPair(Entity* a, Entity* b);
void PholmWorld_AddTouch(Entity* character, Entity* other);
void PholmWorld_RemoveTouch(Entity* character, Geom* own, Geom* other);
