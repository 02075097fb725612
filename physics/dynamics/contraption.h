// Contraption: an object that can fall apart. Body 0 is the whole object,
// the other bodies its pieces. While a breakable contraption is intact only
// body 0 is in the world and each piece keeps, in its matrix, its pose
// relative to body 0; when it breaks, the pieces are placed at their world
// poses, take over body 0's speed and are simulated with the joints instead
// of body 0. A contraption that is not breakable keeps all its bodies and
// joints in the world, like a Vehicle.
#pragma once

#include "physics/dynamics/controller.h"

#include <cstdint>

class Contraption : public Vehicle {
public:
    explicit Contraption(bool isBreakable) : breakable(isBreakable ? 1 : 0) {}

    // Rigid bodies only. A piece added to an intact, armed contraption
    // stores its pose relative to body 0 in its matrix.
    void AddBody(Entity* entity) override;
    // Intact and breakable: body 0 alone. Otherwise the joints (once
    // broken, those that do not hold body 0), then the bodies (from body 1
    // once broken).
    void AddToWorld(PholmWorld* world) override;
    // The reverse of AddToWorld; forgets the world.
    void RemoveFromWorld(PholmWorld* world) override;
    // A breakable contraption moves body 0 only (the pieces' stored poses
    // stay as they are); one that is not breakable moves every body.
    void SetMatrix(const QoMtx& m) override;
    // The debug text of the bodies that are in the world in this state.
    void DebugText() override;
    int GetKind() const override { return kPholmControllerContraption; }
    // Carries out a pending break.
    void Update(PholmWorld* world, float dt) override;
    void ReservedHook2(void*, void*) override {}

    // Breakable, neither broken nor pending.
    bool IsArmed() const { return breakable && !broken && !breakPending; }
    // When armed: the break is pending and 0 is written through `result`
    // (when given). Otherwise nothing.
    void RequestBreak(int* result = nullptr);
    // The pieces keep their own velocities at the break.
    void ClearInheritVelocity() { inheritVelocity = 0; }

    uint8_t breakable = 0;
    uint8_t broken = 0;
    uint8_t breakPending = 0;
    uint8_t inheritVelocity = 1;

private:
    // Intact and breakable: only body 0 is simulated.
    bool Intact() const { return breakable && !broken; }
    // A joint that goes into the world with the bodies: once broken, none
    // that holds body 0, which stays out of the world.
    bool Simulated(const Joint* joint) const;
};
