// Controller: an assembly of bodies and joints (vehicle, rope, rag doll,
// contraption) that is added to, stepped with and removed from a world as
// one unit. The world keeps its controllers in an intrusive list, calls
// AddToWorld and RemoveFromWorld as they enter and leave it, and Update once
// at the start of every step. Only these hooks are declared so far; the
// assemblies add the rest of the interface.
#pragma once

#include "physics/collision/pholmlistnode.h"

#include "davade/qomath/qotypes.h"

class Entity;
class PholmWorld;

class Controller : public ListNode<Controller> {
public:
    Controller() = default;
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;
    virtual ~Controller() = default;

    // Adds the assembly's bodies and joints to the world.
    virtual void AddToWorld(PholmWorld*) {}
    // Takes them out again.
    virtual void RemoveFromWorld(PholmWorld*) {}
    // The per-step hook, with the step's time in seconds.
    virtual void Update(PholmWorld*, float) {}
    // Called when the placed object owning the controller is enabled in the
    // editor; nothing in the base.
    virtual void OnPlacedObjectEnabled() {}
    // The assembly's placement, which its placed object shows as its matrix:
    // the identity in the base, where setting it changes nothing.
    virtual void GetMatrix(QoMtx* out) const {
        *out = QoMtx{{{1.0f, 0.0f, 0.0f, 0.0f},
                      {0.0f, 1.0f, 0.0f, 0.0f},
                      {0.0f, 0.0f, 1.0f, 0.0f},
                      {0.0f, 0.0f, 0.0f, 1.0f}}};
    }
    virtual void SetMatrix(const QoMtx&) {}
    // The assembly's bodies: none in the base; an index outside 0 to
    // GetBodyCount() - 1 gives null.
    virtual int GetBodyCount() const { return 0; }
    virtual Entity* GetBody(int) const { return nullptr; }

    void* owner = nullptr;  // the placed object owning the controller; never read here
};
