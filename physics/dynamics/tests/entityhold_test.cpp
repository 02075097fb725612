#include "physics/dynamics/tests/world_support.h"

#include "physics/dynamics/character.h"

namespace {

// A box body that counts the calls of its dynamics-changed hook.
struct EntityHoldTestBody : RigidBody {
    EntityHoldTestBody() : RigidBody(new PholmDynamics, new BoxGeom({0.5f, 0.5f, 0.5f, 0.0f})) {
        ComputeMassFromShape(1.0f);
    }
    void OnDynamicsChanged() override { ++changes; }
    int changes = 0;
};

int EntityHoldTestFound(const PholmWorld* w, float x) {
    PholmLocalArray<Entity*, 8> found;
    w->GatherEntitiesInBox({x, 5.0f, 0.0f, 1.0f}, {0.25f, 0.25f, 0.25f, 1.0f}, &found, 3);
    return found.count;
}

using EntityHold = WorldTest;

TEST_F(EntityHold, TheWorldEntryIsRefreshedOnlyWhenTheHoldBitChanges) {
    PholmWorld* w = NewWorld();
    auto* body = Own(new EntityHoldTestBody);
    body->SetMatrix(Pose(0.0f, 5.0f, 0.0f));
    EXPECT_FALSE(body->IsInWorld());
    ASSERT_TRUE(w->AddEntity(body));
    EXPECT_TRUE(body->IsInWorld());
    // Moved behind the world's back: its broad-phase entry stays where it was.
    body->matrix.m[3][0] = 20.0f;
    ASSERT_EQ(EntityHoldTestFound(w, 20.0f), 0);

    const struct {
        bool held;
        bool isHeld;
        int found;  // at the new place
    } steps[] = {
        {false, false, 0},  // unchanged: nothing refreshed
        {true, true, 1},    // changed: the entry follows the body
        {true, true, 1},
        {false, false, 1},
    };
    int n = 0;
    for (const auto& s : steps) {
        body->SetHeld(s.held);
        ++n;
        EXPECT_EQ(body->IsHeld(), s.isHeld) << n;
        EXPECT_EQ(EntityHoldTestFound(w, 20.0f), s.found) << n;
        EXPECT_EQ(body->changes, n) << "the hook runs every time";
        // Only the hold bit moves.
        EXPECT_EQ(body->stateFlags & ~kPholmEntityHeld, kPholmBodyConstructed | kPholmBodyGravity);
    }
    w->RemoveEntity(body);
    EXPECT_FALSE(body->IsInWorld());
}

TEST_F(EntityHold, KindsWithoutAHoldBitAreNeverHeld) {
    auto* character = Own(new Character);
    character->SetHeld(true);
    EXPECT_FALSE(character->IsHeld());
}

}  // namespace
