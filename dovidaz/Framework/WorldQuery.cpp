/*
 * Answers collision questions about the world: ground probes, ray and sweep casts, contacts and
 * scene bodies. Probes go to the installed backend, while casts run against the bound physics
 * world and leave their result in one shared last-hit record. The hit getters and
 * WorldContacts_FindBody work on that record, so a caller reads it before the next cast. All state
 * sits in plain globals without locking. Without a backend or world the calls give neutral answers
 * such as kNoGroundHeight, EntityNone or -1.
 */
#include "dovidaz/Framework/WorldQuery.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoscene.h"
#include "dovidaz/Effects/PtlLibrary.h"
#include "dovidaz/Framework/GameFramework.h"

#include "physics/collision/geom.h"
#include "physics/data/pholmdata.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/pholmworld.h"

#include <algorithm>
#include <cmath>

namespace {

constinit WorldQueryBackend* g_backend = nullptr;
constinit int32_t g_probeKind = kGroundProbeKindNormal;
constinit int32_t g_probeIgnoredGroup = 0;

constinit QoScene* g_worldQueryScene = nullptr;
constinit PholmWorld* g_worldQueryWorld = nullptr;
constinit uint32_t g_rayCount = 0;
// The distance is a fraction of the cast's displacement, so 1.0 with a null body stands for no
// hit.
constinit PholmRayHit g_lastHit = {1.0f, nullptr, nullptr, 0, 0, 0, {}, {}};
constinit QoVec g_lastNormal = {0, 0, 0};

constinit WorldContact* g_contacts = nullptr;
constinit const int32_t* g_contactCount = nullptr;
constinit int32_t g_contactCapacity = 0;

// Two status words the layer reports; nothing in this system sets them.
constinit int32_t g_statusWords[2] = {0, 0};

// The motion kind of entities that never count as hit objects.
constexpr int kWorldQueryStaticMotion = 1;
// The flag bit a caller's flag pointer allows.
constexpr uint32_t kWorldQueryFlagPtrBit = 0x8000;

// Strictly below 1: a body touched exactly at the end of the displacement does not count as a hit
// here.
bool WorldQueryHasHit() { return g_lastHit.body != nullptr && g_lastHit.distance < 1.0f; }

}  // namespace

void World_SetQueryBackend(WorldQueryBackend* backend) { g_backend = backend; }

// A scene bound through World_SetCollisionScene wins over the backend's.
QoScene* World_GetCollisionScene() {
    if (g_worldQueryScene)
        return g_worldQueryScene;
    return g_backend ? g_backend->CollisionScene() : nullptr;
}

float ProbeFloorCeiling(const QoVec* p, float lift, float downRange, float upRange, int32_t mask,
                        int32_t option) {
    // The kind is taken and reset before the early return, so GroundProbe_FlagNext affects exactly
    // one probe, even one that is refused for a missing backend or point.
    const int32_t kind = g_probeKind;
    g_probeKind = kGroundProbeKindNormal;
    if (!g_backend || !p)
        return kNoGroundHeight;
    return g_backend->ProbeFloorCeiling(p, lift, downRange, upRange, mask, option, kind);
}

float ProbeFloorCeilingSimple(const QoVec* p, float lift, float range, int32_t mask) {
    return ProbeFloorCeiling(p, lift, range, range, mask, 0);
}

void GroundProbe_FlagNext() { g_probeKind = kGroundProbeKindFlagged; }

int32_t GroundProbe_GetFloorSurface() { return g_backend ? g_backend->ProbeSlot(1) : -1; }
int32_t GroundProbe_GetCeilingSurface() { return g_backend ? g_backend->ProbeSlot(2) : -1; }
int32_t GroundProbe_GetFloorFlags() { return g_backend ? g_backend->ProbeSlot(3) : -1; }
int32_t GroundProbe_GetCeilingFlags() { return g_backend ? g_backend->ProbeSlot(4) : -1; }

float GroundProbe_GetSlotHeight(int32_t slot) {
    // The slot is range-checked here, so the backend is asked only for slots from
    // kGroundProbeFloor to kGroundProbeMaskedCeiling.
    if (!g_backend || slot < kGroundProbeFloor || slot > kGroundProbeMaskedCeiling)
        return kNoGroundHeight;
    return g_backend->ProbeSlotHeight(slot);
}

QoVec GroundProbe_GetSlotNormal(int32_t slot) {
    // Without an answer the normal points straight up, which keeps it unit length for callers that
    // project onto it.
    if (!g_backend || slot < kGroundProbeFloor || slot > kGroundProbeMaskedCeiling)
        return {0.0f, 1.0f, 0.0f};
    return g_backend->ProbeSlotNormal(slot);
}

int32_t GroundProbe_GetFloorObject() { return g_backend ? g_backend->ProbeFloorObject() : -1; }

int32_t GroundProbe_SetIgnoredGroup(int32_t group) {
    g_probeIgnoredGroup = group;
    return group;
}

int32_t GroundProbe_GetIgnoredGroup() { return g_probeIgnoredGroup; }

Entity* World_SetEntityInWorld(Entity* entity, int32_t flag) {
    if (!entity || entity == EntityNone())
        return entity;
    // The bound world takes precedence and the backend is asked only when there is none. With
    // neither, the entity comes back unchanged.
    if (g_worldQueryWorld) {
        if (flag)
            g_worldQueryWorld->AddEntity(entity);
        else
            g_worldQueryWorld->RemoveEntity(entity);
    } else if (g_backend) {
        g_backend->SetEntityInWorld(entity, flag);
    }
    return entity;
}

int32_t World_DestroyEntity(Entity* entity) {
    if (!entity || entity == EntityNone())
        return 0;
    // The entity leaves the world that holds it before it is deleted, otherwise that world would
    // keep a dangling pointer. This uses the entity's own world, which need not be the bound one.
    if (entity->world)
        entity->world->RemoveEntity(entity);
    delete entity;
    return 1;
}

void World_SetEntityMatrix(Entity* entity, const QoMtx* matrix) {
    // Only an entity outside any world is moved; for one already in a world the call does nothing.
    if (!entity || entity == EntityNone() || !matrix || entity->world)
        return;
    // Copied first, so that the argument may be the entity's own matrix as handed out by
    // Entity_GetMatrix.
    const QoMtx copy = *matrix;
    entity->SetMatrix(copy);
}

QoMtx* Entity_GetMatrix(Entity* entity) {
    if (!entity || entity == EntityNone())
        return nullptr;
    // Points into the entity, so it is valid only as long as the entity lives.
    return &entity->matrix;
}

// Binds both pointers without taking ownership. A null scene makes World_GetCollisionScene fall
// back to the backend; a null world makes casts miss.
PholmWorld* World_SetCollisionScene(QoScene* scene, PholmWorld* world) {
    g_worldQueryScene = scene;
    g_worldQueryWorld = world;
    return world;
}

void World_SetPhysicsWorld(PholmWorld* world) { g_worldQueryWorld = world; }

PholmWorld* World_GetPhysicsWorld() { return g_worldQueryWorld; }

uint32_t WorldRayCast(const QoVec* start, QoVec* disp, float radius, const void* flagPtr,
                      uint32_t allowedFlags, uint16_t groupMask, const Entity* ignore) {
    // Counts calls, including those refused just below, which leave the previous hit record as it
    // was.
    ++g_rayCount;
    if (!g_worldQueryWorld || !start || !disp)
        return kWorldRayMiss;
    PholmRayQuery query;
    query.Init(PholmVec{start->x, start->y, start->z, 1.0f},
               PholmVec{disp->x, disp->y, disp->z, 1.0f});
    query.groupMask = groupMask;
    // The pointer is only tested, not read. With allowedFlags 0 the ignore mask is 0xFFFF; a
    // non-null pointer adds 0x8000 and makes it 0x7FFF.
    if (flagPtr)
        allowedFlags += kWorldQueryFlagPtrBit;
    query.ignoreMask = uint16_t(~allowedFlags);
    query.radius = radius;
    query.skipBody = ignore;
    // Cleared before the cast so that a miss reads as no hit. The surface byte and normal are not
    // cleared, so they have meaning only after a hit.
    g_lastHit.distance = 1.0f;
    g_lastHit.body = nullptr;
    g_lastHit.shape = nullptr;
    // Exactly zero radius casts a thin ray; any other value sweeps.
    const bool hit = radius == 0.0f ? g_worldQueryWorld->RayCast(query, &g_lastHit)
                                    : g_worldQueryWorld->SweepCast(query, &g_lastHit);
    if (!hit)
        return kWorldRayMiss;
    // On a hit the displacement is shortened in place to the contact: (0, -10, 0) with fraction
    // 0.25 becomes (0, -2.5, 0). On a miss it keeps its full length.
    const float t = g_lastHit.distance;
    disp->x *= t;
    disp->y *= t;
    disp->z *= t;
    g_lastNormal = {g_lastHit.normal.x, g_lastHit.normal.y, g_lastHit.normal.z};
    return t == 0.0f ? kWorldRayHitAtStart : kWorldRayHit;
}

uint32_t WorldRayCast_Simple(const QoVec* start, QoVec* disp, float radius, const void* flagPtr) {
    return WorldRayCast(start, disp, radius, flagPtr, 0, 0xFFFF);
}

// The radius alone decides whether this sweeps: with 0 it is a plain ray.
uint32_t WorldRayCast_Sweep(const QoVec* start, QoVec* disp, float radius, const void* flagPtr) {
    return WorldRayCast(start, disp, radius, flagPtr, 0, 0xFFFF);
}

uint32_t WorldRayCast_GetCount() { return g_rayCount; }

// Points at the live record, which the next cast overwrites; WorldRayCast_CopyResult can keep a
// snapshot.
PholmRayHit* WorldRayCast_GetResult() { return &g_lastHit; }

void WorldRayCast_CopyResult(PholmRayHit* dst, const PholmRayHit* src) {
    if (dst && src)
        *dst = *src;
}

float WorldRayCast_GetHitFraction() { return std::max(g_lastHit.distance, 0.0f); }

// Unlike WorldRayCast_GetHitObject, this also reports entities of the static motion kind.
Entity* WorldRayCast_GetHitEntityAny() {
    return g_lastHit.distance < 1.0f && g_lastHit.body ? g_lastHit.body : EntityNone();
}

Entity* WorldRayCast_GetHitObject() {
    if (WorldQueryHasHit() && g_lastHit.body->GetMotionBits() != kWorldQueryStaticMotion)
        return g_lastHit.body;
    return EntityNone();
}

// When there is no hit object the result is EntityNone as an integer.
intptr_t WorldRayCast_GetHitBody() {
    return reinterpret_cast<intptr_t>(WorldRayCast_GetHitObject());
}

int32_t WorldRayCast_IsHit(const Entity* entity) {
    // EntityNone never counts as hit, while a static entity does, since the motion kind is not
    // tested.
    return entity != EntityNone() && WorldQueryHasHit() && g_lastHit.body == entity ? 1 : 0;
}

int32_t WorldRayCast_GetHitSurface() { return g_lastHit.userByte; }

void WorldRayCast_GetHitNormal(QoVec* out) {
    if (out)
        *out = {g_lastHit.normal.x, g_lastHit.normal.y, g_lastHit.normal.z};
}

// Changes only when WorldRayCast hits, so it outlives later misses and is not touched by
// WorldContacts_FindBody.
const QoVec& WorldRayCast_GetLastNormal() { return g_lastNormal; }

// Keeps the pointers, not copies: the array and the count must stay valid until replaced, and each
// search reads the count anew.
void WorldContacts_Register(WorldContact* contacts, const int32_t* count, int32_t capacity) {
    g_contacts = contacts;
    g_contactCount = count;
    g_contactCapacity = std::clamp(capacity, 0, kWorldContactsMax);
}

int32_t WorldContacts_GetCapacity() { return g_contactCapacity; }

// Fills in for a cast that found nothing: a qualifying contact is written into the last-hit record
// as a hit at distance 0, so the hit getters then report it. An existing hit is kept and gives 0,
// as does a second call after a success.
int32_t WorldContacts_FindBody() {
    if (!g_contacts || !g_contactCount || WorldQueryHasHit())
        return 0;
    // A count past the capacity is read only up to it.
    const int32_t n = std::min(*g_contactCount, g_contactCapacity);
    // Searched from the end, so the contact stored last wins; a count of zero or less skips the
    // loop.
    for (int32_t i = n - 1; i >= 0; --i) {
        Entity* e = g_contacts[i].entity;
        if (!e || e == EntityNone() || e->GetKind() != 1 || e->GetMotionBits() != 2)
            continue;
        g_lastHit.distance = 0.0f;
        g_lastHit.body = e;
        g_lastHit.shape = e->GetGeom();
        g_lastHit.material = 0;
        g_lastHit.userByte = 0;
        g_lastHit.category = 0;
        return 1;
    }
    return 0;
}

// Mirrors v at the plane with unit normal n. For n (0, 1, 0) and v (1, -2, 0), d is -4 and out is
// (1, 2, 0). The return value is v, not out.
const QoVec* VecReflect(const QoVec* n, const QoVec* v, QoVec* out) {
    const float d = 2.0f * (v->x * n->x + v->y * n->y + v->z * n->z);
    *out = {v->x - d * n->x, v->y - d * n->y, v->z - d * n->z};
    return v;
}

void VecSlide(const QoVec* n, const QoVec* v, QoVec* out) {
    // Taking 0.0003 off leaves a slight push along a unit normal: v (1, -2, 0) on n (0, 1, 0)
    // gives (1, 0.0003, 0) instead of lying exactly in the plane.
    const float d = v->x * n->x + v->y * n->y + v->z * n->z - 0.0003f;
    *out = {v->x - d * n->x, v->y - d * n->y, v->z - d * n->z};
}

float NearestCameraDistance(const QoVec* p) { return Particles_NearestCameraDistance(p); }

void* Scene_FindInstanceBody(const QoScene* scene, int32_t id) {
    const QoSceneInstanceInfo* info = scene ? scene->instanceInfo : nullptr;
    if (!info || !info->instances)
        return nullptr;
    // Matches the instance's visibilityIndex, not its array position; the first match ends the
    // search, even when its owner is null.
    for (int32_t i = 0; i < info->instanceCount; ++i)
        if (info->instances[i].visibilityIndex == id)
            return info->instances[i].owner;
    return nullptr;
}

// The instance's owner may be the entity itself or the user object of one, so both are compared.
Entity* Scene_FindBody(const QoScene* scene, PholmWorld* world, int32_t id) {
    void* object = Scene_FindInstanceBody(scene, id);
    if (!object || !world)
        return EntityNone();
    // The object word is only trusted as a body when the world holds it.
    for (Entity* e = world->entities; e; e = e->next)
        if (e == object || e->GetUserObject() == object)
            return e;
    return EntityNone();
}

Entity* World_FindSceneBody(int32_t id) {
    return Scene_FindBody(World_GetCollisionScene(), g_worldQueryWorld, id);
}

QoScene* Scene_LoadPhysicsData(uintptr_t* cursor, uintptr_t end, const char* fileName,
                               QoScene* scene) {
    if (!scene)
        return scene;
    // Cleared first, so a failed load leaves the scene without physics data.
    scene->physicsData = nullptr;
    if (!cursor || !fileName || end <= *cursor)
        return scene;
    auto* at = reinterpret_cast<uint8_t*>(*cursor);
    PholmDataHeader* data =
        PholmData_LoadBesideScene(fileName, &at, reinterpret_cast<uint8_t*>(end));
    // The caller's cursor advances only on success; after a failure it still stands where it was.
    if (data) {
        *cursor = reinterpret_cast<uintptr_t>(at);
        scene->physicsData = data;
    }
    return scene;
}

void WorldQuery_Idle() {}
void WorldQuery_IdleFrame() {}
void WorldQuery_IdleLevel() {}
void WorldQuery_IdleReset() {}
void WorldQuery_IdleTime(float) {}
int32_t WorldQuery_Unsupported() { return -4; }
int32_t WorldQuery_NoHandle() { return -1; }
int32_t WorldQuery_NoIndex() { return -1; }
float WorldQuery_ZeroDistance() { return 0.0f; }
int32_t WorldQuery_Zero() { return 0; }

void WorldQuery_GetStatusBytes(uint8_t out[2]) {
    if (!out)
        return;
    // Only the low byte of each word is kept.
    out[0] = uint8_t(g_statusWords[0]);
    out[1] = uint8_t(g_statusWords[1]);
}
int32_t WorldQuery_GetStatusWord0() { return g_statusWords[0]; }
int32_t WorldQuery_GetStatusWord1() { return g_statusWords[1]; }

void WorldQueryResetForTests() {
    g_backend = nullptr;
    g_probeKind = kGroundProbeKindNormal;
    g_probeIgnoredGroup = 0;
    g_worldQueryScene = nullptr;
    g_worldQueryWorld = nullptr;
    g_rayCount = 0;
    g_lastHit = PholmRayHit{1.0f, nullptr, nullptr, 0, 0, 0, {}, {}};
    g_lastNormal = {0, 0, 0};
    g_contacts = nullptr;
    g_contactCount = nullptr;
    g_contactCapacity = 0;
}
