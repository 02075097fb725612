/*
 * Keeps an entity's matrix, collision shape and broad-phase proxy in step, and changes the state
 * bits that decide how it collides and sleeps. Moves flow one way: the matrix is written, the
 * shape is pointed at it, then the proxy takes the shape's new bounds. Group and hold changes
 * instead re-insert the entity in its world, and only when a bit really changed.
 */
#include "physics/dynamics/entity.h"

#include "physics/collision/geom.h"
#include "physics/dynamics/pholmisland.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

#include "davade/pc/qoreport.h"

void* Entity::operator new(size_t size) noexcept { return PholmPool_Alloc(PholmPoolClassOf(size)); }

// The destructor is virtual, so the size passed in is that of the complete derived object and
// gives the same size class as its allocation.
void Entity::operator delete(void* block, size_t size) {
    PholmPool_Free(block, PholmPoolClassOf(size));
}

Entity::~Entity() { delete geom; }

void Entity::SetPosition(const PholmVec& position) {
    matrix.m[3][0] = position.x;
    matrix.m[3][1] = position.y;
    matrix.m[3][2] = position.z;
    // The w goes into the matrix unchanged, so a position needs w = 1.
    matrix.m[3][3] = position.w;
    // The shape must follow first, because the broad-phase refresh reads its bounds from the
    // shape.
    UpdateGeomMatrix();
    if (proxy)
        RefreshBroadPhase();
}

void Entity::SetMatrix(const QoMtx& m) {
    matrix = m;
    UpdateGeomMatrix();
    if (proxy)
        RefreshBroadPhase();
}

void Entity::SetGeom(Geom* g) {
    geom = g;
    if (g) {
        g->SetBody(this);
        g->SetMatrix(&matrix);
    }
}

void Entity::GetBounds(PholmVec* min, PholmVec* max) const {
    if (!geom) {
        *min = {0.0f, 0.0f, 0.0f, 1.0f};
        *max = {0.0f, 0.0f, 0.0f, 1.0f};
        return;
    }
    geom->GetBounds(min, max);
}

void Entity::DebugText() {
    QoDebugMsg("Entity( %s ) Kind(%u) Layer(0x%02X)", name ? name : "", unsigned(kind),
               unsigned(layer));
}

void Entity::RefreshBroadPhase() {
    // Without a shape, GetBounds would answer with a point at the origin; returning here keeps the
    // proxy's last extent instead.
    if (!proxy || !geom)
        return;
    PholmVec min, max;
    GetBounds(&min, &max);
    PholmEntity_MoveProxy(this, min, max);
}

void Entity::UpdateGeomMatrix() {
    if (geom)
        geom->SetMatrix(&matrix);
}

void Entity::RefreshInWorld() {
    if (world)
        PholmEntity_ReinsertInWorld(this);
}

void Entity::SetCollisionGroup(int group) {
    // Motion and half-step bits survive: layer 0xE1 with group 0x12 gives 0xE0 | 0x02 = 0xE2.
    const uint8_t next = uint8_t((layer & ~kPholmLayerGroupMask) | (group & kPholmLayerGroupMask));
    if (next == layer)
        return;
    layer = next;
    RefreshInWorld();
}

bool Entity::IsIslandAwake() const { return island && island->IsAwake(); }

void Entity::SetHeld(bool held) {
    if (kind == kPholmEntityRigidBody) {
        auto* body = static_cast<RigidBody*>(this);
        const uint8_t next = held ? uint8_t(body->stateFlags | kPholmEntityHeld)
                                  : uint8_t(body->stateFlags & ~kPholmEntityHeld);
        if (next != body->stateFlags) {
            body->stateFlags = next;
            RefreshInWorld();
        }
    }
    OnDynamicsChanged();
}

bool Entity::IsHeld() const {
    return kind == kPholmEntityRigidBody &&
           (static_cast<const RigidBody*>(this)->stateFlags & kPholmEntityHeld) != 0;
}

void Entity::Wake() {
    if (kind == kPholmEntityRigidBody) {
        auto* body = static_cast<RigidBody*>(this);
        body->stateFlags = uint8_t(body->stateFlags & ~kPholmBodyAsleep);
        body->sleepCounter = 0;
    }
    if (island)
        island->SetAwake();
}

void Entity::Sleep() {
    if (kind != kPholmEntityRigidBody)
        return;
    auto* body = static_cast<RigidBody*>(this);
    // Only the body changes here. Its island is left alone, so IsIslandAwake can still be true
    // afterwards.
    body->stateFlags = uint8_t(body->stateFlags | kPholmBodyAsleep);
    body->sleepCounter = 0;
}

bool RideableBodyAcceptCall(Entity* body, QoMtx* riderMatrix) {
    return body && riderMatrix && body->AcceptRider(riderMatrix);
}
