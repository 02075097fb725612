// World queries for game code: the level's collision scene and physics
// world, ray and sphere casts with the record of the last hit, the vertical
// floor and ceiling probe and what it found, a contact list search, and
// entities put into the physics world, taken out, destroyed and moved.
//
// The casts and the entity operations go to the physics world the level sets
// (World_SetCollisionScene); without one casts find nothing. The probe asks a
// backend that the level installs; with no backend probes find nothing
// (kNoGroundHeight) and every result slot is -1. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class Entity;
struct QoScene;
struct PholmRayHit;
class PholmWorld;

// The height the floor probes answer when they find nothing.
inline constexpr float kNoGroundHeight = 2000000.0f;

// Probe kinds: the normal probe, and the one-shot kind GroundProbe_FlagNext
// selects for the next probe.
inline constexpr int32_t kGroundProbeKindNormal = 3;
inline constexpr int32_t kGroundProbeKindFlagged = 1;

// The handle that stands for no entity in every operation that takes one.
inline Entity* EntityNone() { return reinterpret_cast<Entity*>(~uintptr_t{0}); }

// What the physics world answers.
class WorldQueryBackend {
public:
    // The level's collision scene, or null.
    virtual QoScene* CollisionScene() = 0;
    // The height of the nearest floor below p within downRange (searching up
    // to upRange above), kNoGroundHeight when none; remembers the floor's
    // surface type for FloorSurface.
    virtual float ProbeFloorCeiling(const QoVec* p, float lift, float downRange, float upRange,
                                    int32_t mask, int32_t option, int32_t probeKind) = 0;
    // The surface type (0-31) of the floor the last probe found, -1 for none.
    virtual int32_t FloorSurface() = 0;
    // The last probe's result slots, each a byte or -1 when the slot found
    // nothing: 1 the floor's surface type, 2 the ceiling's, 3 the flags of
    // the nearest floor matching the probe's mask, 4 the same for ceilings.
    // A backend that only knows floors answers slot 1 alone.
    virtual int32_t ProbeSlot(int32_t slot) { return slot == 1 ? FloorSurface() : -1; }
    // The height and the normal of the same slot's hit: kNoGroundHeight and
    // straight up when the slot found nothing (or the backend does not say).
    virtual float ProbeSlotHeight(int32_t) { return kNoGroundHeight; }
    virtual QoVec ProbeSlotNormal(int32_t) { return {0.0f, 1.0f, 0.0f}; }
    // The terrain object (scene instance id) of the floor the last probe
    // found, -1 for none.
    virtual int32_t ProbeFloorObject() { return -1; }
    // Takes a physics entity out of the world (inWorld 0) or puts it back (1).
    virtual void SetEntityInWorld(Entity* entity, int32_t inWorld) = 0;

protected:
    ~WorldQueryBackend() = default;
};

// Installs the backend; null removes it.
void World_SetQueryBackend(WorldQueryBackend* backend);

// The level's collision scene, or null (always null without a backend).
QoScene* World_GetCollisionScene();

// Probes the collision world vertically at p: the height of the nearest
// floor below within downRange, kNoGroundHeight when there is none. The
// probe runs with the current probe kind, which goes back to normal after it.
float ProbeFloorCeiling(const QoVec* p, float lift, float downRange, float upRange, int32_t mask,
                        int32_t option);
// ProbeFloorCeiling with both ranges the given one and option 0.
float ProbeFloorCeilingSimple(const QoVec* p, float lift, float range, int32_t mask);
// Makes the next probe a flagged one.
void GroundProbe_FlagNext();
// What the last probe found, -1 for none: the floor's and the ceiling's
// surface types, and the flags of the nearest floor and ceiling matching the
// probe's mask.
int32_t GroundProbe_GetFloorSurface();
int32_t GroundProbe_GetCeilingSurface();
int32_t GroundProbe_GetFloorFlags();
int32_t GroundProbe_GetCeilingFlags();
// The slots of the last probe's results.
inline constexpr int32_t kGroundProbeFloor = 1;
inline constexpr int32_t kGroundProbeCeiling = 2;
inline constexpr int32_t kGroundProbeMaskedFloor = 3;  // the water or volume layer's top
inline constexpr int32_t kGroundProbeMaskedCeiling = 4;
// The height of a slot's hit (kNoGroundHeight for none, also for a slot
// outside 1 to 4) and its normal (straight up for none).
float GroundProbe_GetSlotHeight(int32_t slot);
QoVec GroundProbe_GetSlotNormal(int32_t slot);
// The terrain object of the floor the last probe found, -1 for none.
int32_t GroundProbe_GetFloorObject();
// The collision group the probes skip (0 none); returns it.
int32_t GroundProbe_SetIgnoredGroup(int32_t group);
// The group the probes skip, 0 for none.
int32_t GroundProbe_GetIgnoredGroup();

// ---- Ray casts over the physics world ---------------------------------------

// Results of WorldRayCast.
inline constexpr uint32_t kWorldRayMiss = 0;
inline constexpr uint32_t kWorldRayHit = 1;
inline constexpr uint32_t kWorldRayHitAtStart = 17;

// Stores the level's collision scene and physics world; returns the world.
PholmWorld* World_SetCollisionScene(QoScene* scene, PholmWorld* world);
// Stores the physics world alone.
void World_SetPhysicsWorld(PholmWorld* world);
PholmWorld* World_GetPhysicsWorld();

// Casts a ray (radius 0) or a sphere of the radius from start along *disp
// through the physics world. Shapes of entities outside groupMask are
// skipped, and so are shapes whose flag word has a bit outside allowedFlags
// (a non-null flagPtr allows 0x8000 as well). On a hit *disp is scaled to
// reach the hit position and the result is kWorldRayHit, or
// kWorldRayHitAtStart when the start already touches the shape; a miss (or
// no world) leaves *disp alone and answers kWorldRayMiss. Every call is
// counted. The shapes of `ignore` (when given) are never hit.
uint32_t WorldRayCast(const QoVec* start, QoVec* disp, float radius, const void* flagPtr,
                      uint32_t allowedFlags, uint16_t groupMask, const Entity* ignore = nullptr);
// WorldRayCast with allowed flags 0 and every group.
uint32_t WorldRayCast_Simple(const QoVec* start, QoVec* disp, float radius, const void* flagPtr);
uint32_t WorldRayCast_Sweep(const QoVec* start, QoVec* disp, float radius, const void* flagPtr);
// The number of WorldRayCast calls made.
uint32_t WorldRayCast_GetCount();

// The last-hit record, shared by the casts and WorldContacts_FindBody; valid
// until the next of them.
PholmRayHit* WorldRayCast_GetResult();
void WorldRayCast_CopyResult(PholmRayHit* dst, const PholmRayHit* src);
// The hit fraction of the displacement, never below 0 (1 after a miss).
float WorldRayCast_GetHitFraction();
// The entity hit, EntityNone() for none.
Entity* WorldRayCast_GetHitEntityAny();
// The entity hit unless it is static (motion kind 1); else EntityNone().
Entity* WorldRayCast_GetHitObject();
intptr_t WorldRayCast_GetHitBody();
// 1 when the last cast hit that entity, else 0.
int32_t WorldRayCast_IsHit(const Entity* entity);
// The surface type of the last hit.
int32_t WorldRayCast_GetHitSurface();
// Copies the last hit's normal.
void WorldRayCast_GetHitNormal(QoVec* out);
// The normal of the last hit, kept apart from the record.
const QoVec& WorldRayCast_GetLastNormal();

// ---- Contacts ----------------------------------------------------------------

// A contact record as the caller keeps them: 32 bytes, the entity last.
struct WorldContact {
    uint8_t data[32 - sizeof(void*)];
    Entity* entity;
};
static_assert(sizeof(WorldContact) == 32);
inline constexpr int32_t kWorldContactsMax = 128;

// Registers the caller's contact list; the capacity is clamped to 128.
void WorldContacts_Register(WorldContact* contacts, const int32_t* count, int32_t capacity);
int32_t WorldContacts_GetCapacity();
// With a contact list and no hit recorded, records the latest contact whose
// entity is a dynamic body as a hit at fraction 0 and returns 1; else 0.
int32_t WorldContacts_FindBody();

// ---- Vector helpers ------------------------------------------------------------

// out = v - 2 (v . n) n; returns v.
const QoVec* VecReflect(const QoVec* n, const QoVec* v, QoVec* out);
// out = v - (v . n - 0.0003) n: v along the plane of n, lifted off it a little.
void VecSlide(const QoVec* n, const QoVec* v, QoVec* out);
// The smallest distance from p to the particle system's camera points (the
// game's cameras), 0 when none is registered.
float NearestCameraDistance(const QoVec* p);

// Takes an entity out of the physics world (flag 0) or puts it back (flag 1)
// and returns it. EntityNone() and null come back unchanged and nothing is
// done.
Entity* World_SetEntityInWorld(Entity* entity, int32_t flag);
// Removes the entity from its world when it is in one and deletes it;
// returns 1, or 0 for EntityNone() and null (nothing done).
int32_t World_DestroyEntity(Entity* entity);
// Gives an entity that is in no world the matrix; nothing for EntityNone(),
// null or an entity in a world.
void World_SetEntityMatrix(Entity* entity, const QoMtx* matrix);
// The entity's matrix, null for EntityNone() and null.
QoMtx* Entity_GetMatrix(Entity* entity);

// ---- Scene instances and their bodies -----------------------------------------

// The object word (owner) of the scene's instance whose id (its index in the
// scene's per-instance arrays) is id; null when the scene, its instance
// table or such an instance is missing.
void* Scene_FindInstanceBody(const QoScene* scene, int32_t id);
// The physics body of the collision scene's instance with that id: the
// entity of the physics world that is the instance's object word, or whose
// user object it is. EntityNone() without a world, a collision scene or such
// an entity.
Entity* World_FindSceneBody(int32_t id);
// The same search in a given collision scene and physics world (a level's
// own, before it is the one the queries use).
Entity* Scene_FindBody(const QoScene* scene, PholmWorld* world, int32_t id);
// With a scene, loads the physics data of fileName (the ".phm" file beside
// it) into the region [*cursor, end), advancing the cursor, and stores it in
// the scene's physics-data word (null when there is none or it does not
// fit). Returns the scene.
QoScene* Scene_LoadPhysicsData(uintptr_t* cursor, uintptr_t end, const char* fileName,
                               QoScene* scene);

// ---- Operations kept for callers of every platform; they do nothing here -------

void WorldQuery_Idle();
void WorldQuery_IdleFrame();
void WorldQuery_IdleLevel();
void WorldQuery_IdleReset();
void WorldQuery_IdleTime(float seconds);
// -4: not supported here.
int32_t WorldQuery_Unsupported();
// -1: nothing found.
int32_t WorldQuery_NoHandle();
int32_t WorldQuery_NoIndex();
float WorldQuery_ZeroDistance();
int32_t WorldQuery_Zero();
// The two status words of the layer (nothing sets them: both stay 0): their
// low bytes into out[0] and out[1], or each word alone.
void WorldQuery_GetStatusBytes(uint8_t out[2]);
int32_t WorldQuery_GetStatusWord0();
int32_t WorldQuery_GetStatusWord1();

// Removes the backend and the world, and puts every setting, the count and
// the last-hit record back to their first state.
void WorldQueryResetForTests();
