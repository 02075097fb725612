// Controller: an assembly of bodies and joints (vehicle, rope, rag doll,
// contraption) that is added to, stepped with and removed from a world as
// one unit. The world keeps its controllers in an intrusive list, calls
// AddToWorld and RemoveFromWorld as they enter and leave it, and Update once
// at the start of every step; everything else is driven by the controller's
// owner. A controller owns its bodies and joints.
//
// Vehicle is the library's multi-body machine: rigid bodies (body 0 the
// chassis) and the joints between them, put into a world and taken out
// together and moved rigidly. Its arrays come from the physics pool and
// grow to 2c + 2 entries when full.
#pragma once

#include "physics/collision/pholmlistnode.h"
#include "physics/collision/pholmmaths.h"

#include "davade/qomath/qotypes.h"

#include <cstddef>
#include <cstdint>

class Entity;
class Joint;
class PholmWorld;

// The numbers Controller::GetKind answers.
enum : int {
    kPholmControllerPlain = 0,
    kPholmControllerVehicle = 1,
    kPholmControllerRagDoll = 2,
    kPholmControllerRope = 4,
    kPholmControllerContraption = 5,
    kPholmControllerGameVehicle = 6,
};

class Controller : public ListNode<Controller> {
public:
    Controller() = default;
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // ---- The virtual operations, in slot order ----------------------------

    virtual ~Controller() = default;
    // Adds a body to the assembly; ignored in the base.
    virtual void AddBody(Entity*) {}
    // The body at an index; null in the base.
    virtual Entity* GetBody(int) { return nullptr; }
    // The read-only form: always the class's own GetBody.
    virtual Entity* GetBody(int index) const final {
        return const_cast<Controller*>(this)->GetBody(index);
    }
    // Adds the assembly's bodies and joints to the world; nothing in the base.
    virtual void AddToWorld(PholmWorld*) {}
    // Takes them out again; nothing in the base.
    virtual void RemoveFromWorld(PholmWorld*) {}
    // The assembly's matrix; the base leaves the output untouched.
    virtual void GetMatrix(QoMtx*) const {}
    // Moves the whole assembly so that its matrix becomes the given one;
    // nothing in the base.
    virtual void SetMatrix(const QoMtx&) {}
    // A position for the assembly; the base leaves the output untouched.
    virtual PholmVec* GetPosition(PholmVec* out) { return out; }
    virtual void ReservedHook1(void*) {}
    // The debug line of every body in a world; nothing in the base.
    virtual void DebugText() {}
    virtual int GetKind() const { return kPholmControllerPlain; }
    // Adds a joint to the assembly; ignored in the base.
    virtual void AddJoint(Joint*) {}
    // The name of the assembly: its first body's name.
    virtual const char* GetName() const = 0;
    // How many bodies GetBody can return; 0 in the base.
    virtual int GetBodyCount() const { return 0; }
    // The per-step hook, with the step's time in seconds.
    virtual void Update(PholmWorld*, float) {}
    virtual void ReservedHook2(void*, void*) {}
    virtual bool IsEnabled() const { return true; }
    virtual void SetEnabled(bool) {}

    void* owner = nullptr;  // the placed object owning the controller; never read here
};

// A growable array of pointers from the physics pool: a full array grows to
// capacity 2c + 2 (an append is dropped when the pool has no block).
template <class T>
struct PholmPointerArray {
    T** items = nullptr;
    uint16_t count = 0;
    uint16_t capacity = 0;
    uint8_t ownsStorage = 1;

    bool Append(T* item);
    // Gives the storage back (when owned); the array is empty.
    void Free();
};

class Vehicle : public Controller {
public:
    // Empty, in no world.
    Vehicle() = default;
    // Deletes every body and every joint, then frees both arrays.
    ~Vehicle() override;

    // Rigid bodies only: appended, with the vehicle as their controller.
    void AddBody(Entity* entity) override;
    // Null outside 0 ... count - 1.
    Entity* GetBody(int index) override;
    using Controller::GetBody;
    // Nothing while in a world or without bodies; else remembers the world,
    // has it ignore the body pairs of the joints whose bodies do not
    // collide, then adds every joint and every body.
    void AddToWorld(PholmWorld* world) override;
    // Nothing for a null world or while in none; else removes every joint,
    // then every body, and forgets the world.
    void RemoveFromWorld(PholmWorld* world) override;
    // Body 0's matrix (the output is untouched without bodies).
    void GetMatrix(QoMtx* out) const override;
    // Every body keeps its placement relative to body 0's matrix, under the
    // new matrix, with re-orthonormalised rotation rows; velocities are kept.
    void SetMatrix(const QoMtx& m) override;
    void DebugText() override;
    int GetKind() const override { return kPholmControllerVehicle; }
    void AddJoint(Joint* joint) override;
    // Body 0's name; null without bodies.
    const char* GetName() const override;
    int GetBodyCount() const override { return bodies.count; }

    // The joint at an index; null outside 0 ... count - 1.
    virtual Joint* GetJoint(int index);
    virtual int GetJointCount() { return joints.count; }

    PholmWorld* world = nullptr;
    PholmPointerArray<Entity> bodies;
    PholmPointerArray<Joint> joints;
};

// The rigid move of Controller::SetMatrix for one body: `local` placed under
// `assembly`, then rows 0 to 2 re-orthonormalised (row 0 normalised, row 2 =
// row 0 x row 1 normalised, row 1 = row 2 x row 0) with fourth components 0,
// and the translation row's 1.
void PholmController_Place(QoMtx* out, const QoMtx& local, const QoMtx& assembly);
