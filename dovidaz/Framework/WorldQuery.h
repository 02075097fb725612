// World queries for game code: the level's collision scene, the vertical
// floor probe and what it found, and taking physics entities out of the
// physics world and putting them back.
//
// The query layer keeps its own settings (the probe kind) and asks the
// physics world through a backend that the level installs. With no backend
// there is no collision scene: probes find nothing (kNoGroundHeight), the
// floor surface is -1 and entities are left alone.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct Entity;
struct QoScene;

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
// Makes the next probe a flagged one.
void GroundProbe_FlagNext();
// The surface type of the floor the last probe found, -1 for none.
int32_t GroundProbe_GetFloorSurface();

// Takes an entity out of the physics world (flag 0) or puts it back (flag 1)
// and returns it. EntityNone() and null come back unchanged and nothing is
// done.
Entity* World_SetEntityInWorld(Entity* entity, int32_t flag);

// Removes the backend and puts the probe kind back to normal.
void WorldQueryResetForTests();
