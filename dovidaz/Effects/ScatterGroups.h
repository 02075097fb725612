// Scatter groups: many copies of one scene special, each drawn with its own
// matrix (pebbles, tufts, flowers), culled as a whole by a bounding sphere.
// A static group draws its copies near the camera and, when physical, gives
// a copy a physics body while a character stands within 2 units of it. A
// sway group bends each copy's up axis with a wind that changes over time
// and lets characters push the copies aside as they walk through.
//
// A sway copy's matrix carries its sway state: row 1 (the up axis) holds the
// bend (x, z) and the height scale (y), row 3's w the copy's height factor
// and row 2's w 1 / the current shortening factor.
//
// The pools are carved once (ScatterGroups_Carve, which the scatter set-up
// calls, or the two Scatter_Alloc* calls); main thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

constexpr int32_t kScatterGroupsMax = 128;
constexpr int32_t kScatterBodyHandles = 0x3000;
constexpr int32_t kScatterPositions = 8;  // the character positions an update takes

struct StaticScatterGroup {
    uint8_t inUse;
    uint8_t spare;
    uint16_t physical;         // non-zero: copies near a character get bodies
    QoHSpecial special;        // the whole handle: the draw needs its instance
    const void* physicsScene;  // the level's physics scene at creation
    int32_t physicsIndex;      // the special's index in it
    QoMtx* matrices;
    int16_t* bodies;  // count slots of the shared store, -1 none
    QoVec centre;
    uint8_t drawn;
    uint8_t visible;
    uint16_t count;
    float radiusSq;  // (half the box diagonal)^2 + 1
    float nearDistance;
    float farDistance;
    float farSqPlusRadiusSq;
    float farMinusNear;
};

struct SwayScatterGroup {
    uint8_t inUse;
    uint8_t spare;
    uint16_t interactive;
    QoHSpecial special;  // the whole handle: the draw needs its instance
    QoMtx* matrices;
    QoVec centre;
    uint8_t drawn;
    uint8_t visible;
    uint16_t count;
    float strength;
    float pushHeight;
    float radiusSq;  // (half the box diagonal)^2 + 1.5
    float radius;
    float nearDistance;
    float farDistance;
    float farSqPlusRadiusSq;
    float farMinusNear;
    float pushStep;    // 0.025
    float pushStepSq;  // 0.000625
    float stiffness;   // 0.2
};

// What makes and removes a static copy's body: make answers a handle (0 to
// 32767) or -1 when it cannot. The physics side installs them; without them
// no body is made and the handles stay -1.
struct ScatterBodyHooks {
    int32_t (*make)(const void* physicsScene, int32_t physicsIndex, const QoMtx* matrix);
    void (*remove)(int32_t handle);
};
void Scatter_SetBodyHooks(const ScatterBodyHooks* hooks);
// The level's physics scene that groups added from now on make bodies in.
void Scatter_SetPhysicsScene(const void* physicsScene);

// Carve the records (16-byte aligned) from [*cursor, end) and move the
// cursor past them; false when they do not fit (or for a null cursor),
// leaving no pool of the kind. Counts are bounded to 0..128 groups and
// 0..0x3000 handles.
bool Scatter_AllocStaticPools(uintptr_t* cursor, uintptr_t end, int32_t handleCapacity,
                              int32_t groupCount);
bool Scatter_AllocSwayPool(uintptr_t* cursor, uintptr_t end, int32_t groupCount);

// Adding a group: the first free record, or null when none is free, there
// are no matrices, no copies or (static) the handle store is full.
StaticScatterGroup* Scatter_AddStaticGroup(const QoHSpecial* special, QoMtx* matrices,
                                           int32_t count, float nearDistance, float farDistance,
                                           int32_t physical);
SwayScatterGroup* Scatter_AddSwayGroup(const QoHSpecial* special, QoMtx* matrices, int32_t count,
                                       float strength, float pushHeight, int32_t interactive,
                                       float nearDistance, float farDistance);
void Scatter_ClearStaticGroups();
void Scatter_ClearSwayGroups();

// The scatter switch (on): the static groups update and draw only while on.
extern uint8_t Scatter_On;

// The per-tick steps over the positions (kScatterPositions pointers, null
// entries skipped; a null list is no position) and the one-position forms.
void Scatter_UpdateStaticBodies(const QoVec* const* positions);
void Scatter_UpdateStaticBodiesAt(const QoVec* position);
void Scatter_UpdateSway(const QoVec* const* positions);
void Scatter_UpdateSwayAt(const QoVec* position);
// The draws, against the current camera.
void Scatter_DrawStatic();
void Scatter_DrawSway();

// Ground snapping: out.y the floor height below the point (the probe),
// out.x and out.z the 16-bit tilt angles about x and z of its floor.
void Scatter_SnapAngles(QoVec* out, const QoVec* point);
// The translation's y onto the floor under it, the rotation turned about z
// and then x by the floor's angles.
void Scatter_SnapMatrix(QoMtx* matrix);

// The pools (for tests and the bench): the records and how many there are.
StaticScatterGroup* Scatter_StaticGroups(int32_t* count);
SwayScatterGroup* Scatter_SwayGroups(int32_t* count);
// The phase counters A, B and C.
void Scatter_PhaseCounters(int32_t out[3]);

// The pools are forgotten (not freed: they lie in their region), as a new
// set-up over another region begins.
void Scatter_ForgetPools();

void ScatterGroupsResetForTests();
