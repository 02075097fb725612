/*
 * Pushes moving bodies that overlap a water volume with buoyancy and drag.
 * PholmWorld_MakeWaterPair builds a WaterBodyPair, whose constructor puts the water in entityA and
 * adds the entry spin once. Collide then tests the two shapes, measures what lies below the
 * surface and adds a single force to the other body's dynamics record; the water itself is not
 * changed. Both classes draw their blocks from the physics pool.
 */
#include "physics/dynamics/water.h"

#include "physics/collision/agent.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

#include <cmath>

namespace {

// The spin a body picks up on entering the water, about each axis (rad/s).
constexpr float kWaterTumble = 0.1f;

// Water's operator new ignores the size asked for and takes a RigidBody's class, so a larger Water
// would overrun its block.
static_assert(sizeof(Water) <= sizeof(RigidBody), "water shares the rigid bodies' size class");
static_assert(sizeof(WaterBodyPair) <= sizeof(BodyPair), "water pairs share the body pairs' class");

// The record of a rigid body that forces move, or null.
PholmDynamics* waterMovingRecord(Entity* e) {
    PholmDynamics* d = PholmEntity_GetDynamics(e);
    return d && !static_cast<RigidBody*>(e)->IsKinematic() ? d : nullptr;
}

}  // namespace

// Because this is noexcept, a null from the pool makes the new expression give null without
// running the constructor; Clone relies on that.
void* Water::operator new(size_t) noexcept {
    return PholmPool_Alloc(PholmPoolClassOf(sizeof(RigidBody)));
}

// Has to name the class operator new used, or the block would join the free list of another size.
void Water::operator delete(void* block, size_t) {
    PholmPool_Free(block, PholmPoolClassOf(sizeof(RigidBody)));
}

void* WaterBodyPair::operator new(size_t) noexcept {
    return PholmPool_Alloc(PholmPoolClassOf(sizeof(BodyPair)));
}

void WaterBodyPair::operator delete(void* block, size_t) {
    PholmPool_Free(block, PholmPoolClassOf(sizeof(BodyPair)));
}

WaterBodyPair::WaterBodyPair(Entity* a, Entity* b) : EntityPair(kPholmPairWater) {
    // True only when b alone is water, so two waters keep the order given.
    const bool swap = b && b->kind == kPholmEntityWater && !(a && a->kind == kPholmEntityWater);
    entityA = swap ? b : a;
    entityB = swap ? a : b;
    if (PholmDynamics* d = waterMovingRecord(entityB)) {
        PholmVec& w = d->angularVelocity;
        w = {w.x + kWaterTumble, w.y + kWaterTumble, w.z + kWaterTumble, 1.0f};
    }
}

Water* Water::Clone() const {
    Geom* shape = geom ? geom->Clone() : nullptr;
    auto* copy = new Water();
    // The cloned shape has no owner yet and would leak if it were not deleted here.
    if (!copy) {
        delete shape;
        return nullptr;
    }
    copy->layer = layer;
    copy->ignoreGroups = ignoreGroups;
    copy->name = name;
    copy->parameter = parameter;
    copy->density = density;
    copy->SetGeom(shape);
    copy->SetMatrix(matrix);
    return copy;
}

WaterBodyPair* WaterBodyPair::Create(Entity* a, Entity* b) { return new WaterBodyPair(a, b); }

void WaterBodyPair::Collide(PholmWorld*) {
    Entity* water = entityA;
    Entity* other = entityB;
    PholmDynamics* d = waterMovingRecord(other);
    if (!water || water->kind != kPholmEntityWater || !d || !other->geom)
        return;
    if (water->geom) {
        Agent* agent = Agent::Create(other->geom, water->geom);
        if (!agent)
            return;
        const bool overlap = agent->TestOverlap();
        delete agent;
        if (!overlap)
            return;
    }
    PholmVec min, max;
    water->GetBounds(&min, &max);
    PholmVec centroid = {0.0f, 0.0f, 0.0f, 0.0f};
    float volume = 0.0f;
    other->geom->AccumulateSubmerged(max.y, &centroid, &volume);
    // Stops before the division by volume below; in this form the test also rejects a NaN.
    if (!(volume > 0.0f))
        return;
    centroid = {centroid.x / volume, centroid.y / volume, centroid.z / volume, 1.0f};

    const float rho = static_cast<Water*>(water)->density;
    const float g = PholmEntity_WorldGravity(other);
    PholmVec v;
    d->GetPointVelocity(centroid, &v);
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const float root = std::sqrt(volume);
    const auto drag = [&](float c) { return c * speed * 0.5f * rho * root; };
    // Gravity is negative downwards, so the minus sign turns buoyancy upwards: volume 0.5 at
    // density 998.2 and g -10 gives +4991. Drag opposes each velocity component: volume 1 moving
    // at (2, 0, 0) gets 2 * 2 * 0.5 * 998.2 = 1996.4 against x.
    const PholmVec force = {-drag(v.x), -(volume * rho * g) - drag(v.y), -drag(v.z), 1.0f};
    d->AddForceAtPoint(force, centroid);
}

EntityPair* PholmWorld_MakeWaterPair(Entity* a, Entity* b) { return WaterBodyPair::Create(a, b); }
