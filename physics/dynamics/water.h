// Water, the entity of kind 4: a volume whose shape marks where the water
// is. It is never simulated itself. A body whose box overlaps it gets a
// WaterBodyPair from the world, which each step pushes the body up by the
// weight of the water its shape displaces below the surface (the top of the
// water's box) and slows it with a drag growing with the square of its
// speed.
#pragma once

#include "physics/dynamics/entity.h"
#include "physics/dynamics/entitypair.h"

#include <cstddef>

constexpr float kPholmWaterDensity = 998.2f;

class Water : public Entity {
public:
    // A block of the size class of rigid bodies.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    // Kind 4, layer 0x40, the identity matrix, no shape.
    Water() : Entity(kPholmEntityWater) {}
    // A new volume with a copy of the shape (Geom::Clone; none when it cannot
    // be copied), the layer, ignored groups, name, parameter, density and
    // matrix; in no world. Null when the pool has no room.
    Water* Clone() const;

    float parameter = 10.0f;  // kept for game code; the physics never reads it
    float density = kPholmWaterDensity;
};

class WaterBodyPair : public EntityPair {
public:
    // A block of the size class of body pairs.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    // Pair kind 2, the water first whichever order it is given in. A moving
    // (dynamic, not kinematic) body gets 0.1 rad/s more spin about each
    // axis: a small tumble on entering the water.
    WaterBodyPair(Entity* a, Entity* b);
    // A pool block constructed as a water pair, or null.
    static WaterBodyPair* Create(Entity* a, Entity* b);

    // Buoyancy at the centroid of the submerged part and drag, as a force on
    // the other entity's next step. Only a moving rigid body is pushed:
    // anything else (static and kinematic bodies, terrain, cloth) is left
    // alone without measuring its shape.
    void Collide(PholmWorld* world) override;

    // The water and the other entity.
    Entity* GetWater() const { return entityA; }
    Entity* GetOther() const { return entityB; }
};
