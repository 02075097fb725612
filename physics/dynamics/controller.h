// Controller: an assembly of bodies and joints (vehicle, rope, rag doll,
// contraption) that is added to, stepped with and removed from a world as
// one unit. The world keeps its controllers in an intrusive list, calls
// AddToWorld and RemoveFromWorld as they enter and leave it, and Update once
// at the start of every step. Only these hooks are declared so far; the
// assemblies add the rest of the interface.
#pragma once

#include "physics/collision/pholmlistnode.h"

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

    void* owner = nullptr;  // the placed object owning the controller; never read here
};
