// The vortex: catching, releasing, throwing and landing, objects that stay
// until destroyed, and things that stop existing while caught.
#include "game/bosses/Vortex.h"

#include "davade/qomath/qomtx.h"
#include "game/bosses/tests/bossattack_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A destructible object of the hooks.
struct VortexTestObject {
    QoMtx m;
    bool destroyed = false;
    bool live = true;
};
// The hooks are lambdas without captures, so they reach the objects through this list. It does not
// own them; they are locals of the tests.
std::vector<VortexTestObject*> g_vortexTestObjects;

void VortexTestHooks() {
    Vortex_ObjectHooks.forEach = [](int32_t kind, void (*visit)(void*, void*), void* context) {
        // Other kinds visit nothing. The context is handed back to the visitor as it came.
        if (kind == kVortexBreakable)
            for (VortexTestObject* o : g_vortexTestObjects)
                visit(o, context);
    };
    // This reads through the pointer, so an object must stay in memory while debris may still
    // refer to it, even after it has left the list.
    Vortex_ObjectHooks.isLive = [](const void* t) {
        return static_cast<const VortexTestObject*>(t)->live;
    };
    Vortex_ObjectHooks.getMatrix = [](const void* t, QoMtx* out) {
        *out = static_cast<const VortexTestObject*>(t)->m;
    };
    Vortex_ObjectHooks.setMatrix = [](void* t, const QoMtx* m) {
        static_cast<VortexTestObject*>(t)->m = *m;
    };
    Vortex_ObjectHooks.isDestroyed = [](const void* t) {
        return static_cast<const VortexTestObject*>(t)->destroyed;
    };
}

struct VortexTest : BossAttackTest {
    void SetUp() override {
        // The base comes first because it creates the manager that AddVortex is called on.
        BossAttackTest::SetUp();
        VortexResetForTests();
        vortex = manager->AddVortex(0.0f, 1.0f, 20000);  // catches within 2
        ASSERT_NE(vortex, nullptr);
        vortex->on = 1;
    }
    void TearDown() override {
        // The attacks go while the manager still exists; the base TearDown then frees it and
        // checks that all pool memory was returned.
        manager->DestroyAttacks(false);
        VortexResetForTests();
        g_vortexTestObjects.clear();
        BossAttackTest::TearDown();
    }
    void Step(int32_t frames = 1) {
        for (int32_t i = 0; i < frames; ++i)
            manager->StepAttacks(kDt);
    }
    // Belongs to the manager; not valid after DestroyAttacks.
    Vortex* vortex = nullptr;
};

TEST_F(VortexTest, ACharacterIsCaughtOnceAndAgainAfterItsDebrisIsGone) {
    GameObject* c = Wren(0, 1.5f, 0.0f);
    Wren(1, 2.5f, 0.0f);  // beyond twice the ring radius
    Step();               // the first update has no catch centre yet
    EXPECT_EQ(vortex->debris.Count(), 0);
    Step();
    ASSERT_EQ(vortex->debris.Count(), 1);
    EXPECT_EQ(vortex->debris.Head()->thing, c);
    // Still in reach for three more updates, the character must not be given a second debris.
    Step(3);
    EXPECT_EQ(vortex->debris.Count(), 1);
    vortex->RemoveDebris(vortex->debris.Head());
    EXPECT_EQ(c->vel.x, 0.0f);  // let go standing still
    EXPECT_EQ(c->ctx.contextId, -1);
    // The character has not left the catch radius, so the very next update takes it again.
    Step();
    EXPECT_EQ(vortex->debris.Count(), 1);
}

TEST_F(VortexTest, ReleaseAllThrowsEveryCaughtCharacterTowardTheTarget) {
    Wren(0, 0.5f, 0.0f);
    Wren(1, -0.5f, 0.5f);
    vortex->throwTarget = {-20.0f, 0.0f, 0.0f, 1.0f};
    // The second update catches both; the others let them swing before the release.
    Step(5);
    ASSERT_EQ(vortex->debris.Count(), 2);
    vortex->releaseAll = 1;
    Step();
    EXPECT_EQ(vortex->releaseAll, 0);  // spent by the update
    for (VortexDebris* d = vortex->debris.Head(); d; d = d->Next()) {
        // Comparing by order also accepts debris that has already moved on to a later state.
        EXPECT_GE(d->state, kVortexThrown);
        EXPECT_LT(d->holdTime, 0.0f);
    }
    // Each is thrown toward the target as soon as its swing points there
    // (any way at all after 2 s).
    std::vector<std::pair<void*, float>> thrown;
    // 120 frames are 4 s, twice the time after which a throw may go any way.
    for (int32_t frame = 0; frame < 120 && thrown.size() < 2; ++frame) {
        Step();
        // Records each thing's x velocity in the first frame it is seen falling. Keying by thing
        // keeps later frames from adding it again.
        for (VortexDebris* d = vortex->debris.Head(); d; d = d->Next())
            if (d->state == kVortexFalling &&
                std::none_of(thrown.begin(), thrown.end(),
                             [d](auto& t) { return t.first == d->thing; }))
                thrown.emplace_back(d->thing, d->vel.x);
    }
    ASSERT_EQ(thrown.size(), 2u);
    for (auto& t : thrown)
        EXPECT_LT(t.second, -5.0f);
}

TEST_F(VortexTest, ACaughtCharacterIsLiftedOrbitedThrownAndHurtOnLanding) {
    GameObject* c = Wren(0, 0.3f, 0.0f);
    // Twice 0.2 is 0.4, so the character at 0.3 is still within catching distance.
    vortex->ringRadius = 0.2f;  // inside the orbit: pulled out once held long enough
    vortex->throwOut = 1;
    vortex->throwTarget = {0.0f, 0.0f, 30.0f, 1.0f};
    float highest = 0.0f;
    int32_t frames = 0;
    // Nothing is caught before the second update, so an empty debris list counts as finished only
    // from then on. The limit is 30 s.
    while ((frames < 2 || vortex->debris.Count() > 0) && frames < 900) {
        Step();
        ++frames;
        // The peak is kept because the landing brings y back to 0, which would hide the lift.
        highest = std::max(highest, c->pos.y);
    }
    EXPECT_LT(frames, 900);
    EXPECT_GT(highest, 0.9f);   // lifted by its rise
    EXPECT_GT(c->pos.z, 1.0f);  // thrown toward the target
    EXPECT_EQ(c->health, 7);    // the landing's hit
    EXPECT_NEAR(c->pos.y, 0.0f, 1e-4f);
}

TEST_F(VortexTest, ADestructibleObjectOrbitsUntilItIsDestroyed) {
    VortexTestHooks();
    VortexTestObject object;
    QoMtxSetIdentity(&object.m);
    object.m.m[3][0] = 1.0f;
    g_vortexTestObjects.push_back(&object);
    vortex->catchKinds = 4;
    // Ten seconds on, the object must still be held: unlike a character with throwOut set, it is
    // not thrown.
    Step(300);
    ASSERT_EQ(vortex->debris.Count(), 1);
    EXPECT_EQ(vortex->debris.Head()->state, kVortexPulledIn);
    EXPECT_GT(object.m.m[3][1], 1.0f);
    // Only the flag changes; the vortex has to notice it through the isDestroyed hook, let the
    // object fall and then drop its debris.
    object.destroyed = true;
    int32_t frames = 0;
    while (vortex->debris.Count() > 0 && frames < 300) {
        Step();
        ++frames;
    }
    EXPECT_LT(frames, 300);
    EXPECT_NEAR(object.m.m[3][1], 0.0f, 1e-4f);  // fallen onto the vortex's height
}

TEST_F(VortexTest, AThingThatStopsExistingIsLetGoUntouched) {
    VortexTestHooks();
    VortexTestObject object;
    QoMtxSetIdentity(&object.m);
    g_vortexTestObjects.push_back(&object);
    GameObject* c = Wren(0, 0.5f, 0.0f);
    Step(3);
    ASSERT_EQ(vortex->debris.Count(), 2);
    object.live = false;
    // Off the list as well, the object cannot be caught again in the same update.
    g_vortexTestObjects.clear();
    c->charFlags = 0;  // the character's record is given up
    // An ordinary release sets the velocity to zero, so these values show whether the vortex wrote
    // to a character it should no longer touch.
    c->vel = {1.0f, 2.0f, 3.0f};
    const QoMtx kept = object.m;
    Step();
    EXPECT_EQ(vortex->debris.Count(), 0);
    EXPECT_EQ(c->vel.y, 2.0f);
    EXPECT_EQ(object.m.m[3][1], kept.m[3][1]);
}

}  // namespace
