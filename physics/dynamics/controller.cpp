/*
 * Keeps a vehicle's bodies and joints in pool-backed pointer arrays and treats them as one unit
 * when entering, leaving or moving through a world. AddToWorld hands over the arrays' contents and
 * remembers the world, which RemoveFromWorld then uses for the removal. Body 0 stands for the
 * whole assembly: its matrix and name answer for the vehicle, and SetMatrix carries the other
 * bodies along relative to it.
 */
#include "physics/dynamics/controller.h"

#include "physics/dynamics/entity.h"
#include "physics/dynamics/joint.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/pholmpool.h"

#include "davade/qomath/qomtx.h"

#include <cstring>

namespace {

template <class T>
inline uint32_t controllerArrayClass(int capacity) {
    return PholmPoolClassOf(size_t(capacity) * sizeof(T*));
}

// The largest capacity the 16-bit fields hold.
constexpr int kControllerMaxCapacity = 0xFFFF;

}  // namespace

// ---- Pointer arrays ------------------------------------------------------------------

template <class T>
bool PholmPointerArray<T>::Append(T* item) {
    if (count >= capacity) {
        // Successive capacities run 0, 2, 6, 14, 30. The sum is done in int, so doubling a large
        // 16-bit capacity cannot wrap before the clamp.
        int grown = 2 * int(capacity) + 2;
        if (grown > kControllerMaxCapacity)
            grown = kControllerMaxCapacity;
        // True only for an array already full at 65535 entries. This return and the failed
        // allocation below come before any field changes, so the old contents stay usable.
        if (grown <= count)
            return false;
        auto* fresh = static_cast<T**>(PholmPool_Alloc(controllerArrayClass<T>(grown)));
        if (!fresh)
            return false;
        if (count)
            std::memcpy(static_cast<void*>(fresh), items, size_t(count) * sizeof(T*));
        // The size class is worked out from the old capacity, so this must run before the new one
        // is stored. Borrowed storage is copied from but not freed.
        if (items && ownsStorage)
            PholmPool_Free(items, controllerArrayClass<T>(capacity));
        items = fresh;
        capacity = uint16_t(grown);
        ownsStorage = 1;
    }
    items[count++] = item;
    return true;
}

template <class T>
void PholmPointerArray<T>::Free() {
    if (items && ownsStorage)
        PholmPool_Free(items, controllerArrayClass<T>(capacity));
    items = nullptr;
    count = 0;
    capacity = 0;
}

template struct PholmPointerArray<Entity>;
template struct PholmPointerArray<Joint>;
template struct PholmPointerArray<QoMtx>;

// ---- Placement ----------------------------------------------------------------------

void PholmController_Place(QoMtx* out, const QoMtx& local, const QoMtx& assembly) {
    PholmMtxMul(out, &local, &assembly);
    PholmMtxOrthonormalise(out);
    out->m[3][3] = 1.0f;
}

// ---- Vehicle ------------------------------------------------------------------------

Vehicle::~Vehicle() {
    // Joints go first, while the bodies they point to still exist.
    for (int i = 0; i < joints.count; ++i)
        delete joints.items[i];
    for (int i = 0; i < bodies.count; ++i)
        delete bodies.items[i];
    joints.Free();
    bodies.Free();
}

void Vehicle::AddBody(Entity* entity) {
    if (!entity || entity->kind != kPholmEntityRigidBody)
        return;
    // If the append fails, the body's controller is left as it was. Duplicates are not filtered
    // and the destructor deletes slot by slot, so add a body only once.
    if (bodies.Append(entity))
        entity->ownerController = this;
}

Entity* Vehicle::GetBody(int index) {
    return index >= 0 && index < bodies.count ? bodies.items[index] : nullptr;
}

void Vehicle::AddToWorld(PholmWorld* w) {
    if (!w || world || bodies.count == 0)
        return;
    world = w;
    for (int i = 0; i < joints.count; ++i) {
        const Joint* j = joints.items[i];
        if (j && !j->bodiesCollide)
            w->IgnorePair(j->bodyA, j->bodyB);
    }
    for (int i = 0; i < joints.count; ++i)
        w->AddJoint(joints.items[i]);
    for (int i = 0; i < bodies.count; ++i)
        w->AddEntity(bodies.items[i]);
}

void Vehicle::RemoveFromWorld(PholmWorld* w) {
    if (!w || !world)
        return;
    for (int i = 0; i < joints.count; ++i)
        world->RemoveJoint(joints.items[i]);
    for (int i = 0; i < bodies.count; ++i)
        world->RemoveEntity(bodies.items[i]);
    world = nullptr;
}

void Vehicle::GetMatrix(QoMtx* out) const {
    if (bodies.count > 0)
        *out = bodies.items[0]->GetMatrix();
}

void Vehicle::SetMatrix(const QoMtx& m) {
    if (bodies.count == 0)
        return;
    QoMtx current, inverse;
    // Taken once before the loop, because the first pass moves body 0 itself. Without rotation, a
    // chassis at x = 10 and a wheel at x = 12 moved to x = 50 give the wheel a local x of 2 and a
    // final x of 52.
    GetMatrix(&current);
    QoMtxInvAffine(&inverse, &current);
    for (int i = 0; i < bodies.count; ++i) {
        Entity* body = bodies.items[i];
        QoMtx local, placed;
        PholmMtxMul(&local, &body->GetMatrix(), &inverse);
        PholmController_Place(&placed, local, m);
        body->SetMatrix(placed);
    }
}

void Vehicle::DebugText() {
    for (int i = 0; i < bodies.count; ++i)
        if (bodies.items[i]->world)
            bodies.items[i]->DebugText();
}

void Vehicle::AddJoint(Joint* joint) { joints.Append(joint); }

const char* Vehicle::GetName() const {
    return bodies.count > 0 ? bodies.items[0]->GetName() : nullptr;
}

Joint* Vehicle::GetJoint(int index) {
    return index >= 0 && index < joints.count ? joints.items[index] : nullptr;
}
