// The creature mover: its shapes, its obstacle table, the side it passes an
// obstacle on, blocking, ageing, and the obstacles it finds in a small
// physics world, among the manager's locators and groupers and the players.
#include "dovidaz/Physics/PholmManager.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavMover.h"
#include "dovidaz/ai/NavSteer.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/PolyPlane.h"
#include "dovidaz/ai/tests/navkit.h"
#include "physics/dynamics/character.h"
#include "physics/dynamics/tests/world_support.h"

#include <cmath>
#include <memory>

namespace {

// Walks one creature from the origin towards a goal 10 units along x, puts something in its way
// and checks the mover's reaction through the contact state, the turned steering target and the
// obstacle table. The fixture holds the creature and its body, while the tests build scenes with
// their own manager, so a scene must be detached from anything that outlives it. Run aims the
// creature afresh and performs one update; contact, step counter and ageing stay in the mover, so
// successive runs form a history. Throughout, the first side means a target at negative z and the
// second side one at positive z.
struct MoverTest : WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        // The pools are taken after the world fixture is ready and before the creature is wired;
        // TearDown undoes this in the opposite order.
        pools.Take();
        AIPlugsResetForTests();
        AIMoverResetForTests();
        PolyPlaneResetForTests();
        NavCritterWire(&creature, &body, 0.3f);
        Place(0, 0);
        // Fast enough for a lasting contact to become blocked; the blocking test shows that 0.5 is
        // not.
        body.speed = 1.0f;
        Goal(10, 0);
    }
    void TearDown() override {
        AIMoverResetForTests();
        AIPlugsResetForTests();
        PolyPlaneResetForTests();  // the side tests leave handedness 1
        // Given back only after the three resets, and before the base fixture takes the physics
        // world down.
        pools.Give();
        WorldTest::TearDown();
    }

    // The body standing at (x, 0, z), 2 high: cylinder radius 0.5, centre 1 up.
    void Place(float x, float z) {
        // The critter helper sets the position; bottom and top are set here by hand because the
        // expected cylinder centre, 1 up, lies halfway between 0 and 2.
        NavCritterPlace(&creature, &body, x, 0, z);
        body.bottom = 0.0f;
        body.top = 2.0f;
    }
    // The goal and the steering target at (x, 0, z).
    void Goal(float x, float z) {
        // Both points are set together: the mover turns steerTarget, while goalPoint keeps the
        // original aim from which Run restores it.
        creature.goalPoint = GraphPoint(x, 0, z);
        creature.steerTarget = GraphPoint(x, 0, z);
    }
    // Creates the mover through the manager, so it is in the manager's list, and initialises it
    // for the fixture's body. Init reads the level at this moment, so a physics manager or world
    // has to be attached before this call. Returns null if the manager has no mover to give.
    AIMover* NewMover(AIManager& m, ThingManager* level) {
        AIMover* mover = m.NewMover();
        if (mover)
            mover->Init(level, &body);
        return mover;
    }
    // An obstacle locator of the radius (height 2) at (x, 0, z).
    AIConvexLocator* Post(AIManager& m, float x, float z, float radius = 1.0f) {
        // Handed to the manager's list and not deleted by the tests; the returned pointer serves
        // to change flags or position between updates.
        auto* l = new AIConvexLocator;
        l->position = {x, 0.0f, z};
        l->radius = radius;
        l->height = 2.0f;
        l->flags = AIConvexLocator::kObstacle;
        // Appending keeps the list in the order of the calls.
        m.locators.InsertAfter(l, m.locators.Tail());
        return l;
    }
    // Steers the creature at the goal again and runs one update.
    void Run(AIMover* mover, AISys* sys = nullptr) {
        // Update turns steerTarget in place, so without this line the next update would start from
        // the already turned target and the turns would add up.
        creature.steerTarget = creature.goalPoint;
        mover->Update(&creature, &body, sys);
    }

    GraphPools pools;
    AICreature creature;
    AIBody body;
};

TEST_F(MoverTest, FreshShapesAreAUnitCubeAndAnUprightCylinder) {
    AI_AABB box;
    AI_Cylinder cylinder;
    EXPECT_EQ(box.kind, kAIShapeBox);
    EXPECT_TRUE(NavPointNear(box.centre, 0, 0, 0));
    EXPECT_TRUE(NavPointNear(box.halfExtents, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(box.centre.w, 1.0f);
    // The extents carry w = 1 just as the centre does, although they are a size and not a point.
    EXPECT_EQ(box.halfExtents.w, 1.0f);
    EXPECT_EQ(cylinder.kind, kAIShapeCylinder);
    EXPECT_TRUE(NavPointNear(cylinder.centre, 0, 0, 0));
    EXPECT_TRUE(NavPointNear(cylinder.axis, 0, 1, 0));
    EXPECT_EQ(cylinder.radius, 0.5f);
    // Needs a virtual destructor in the base class, since the deleted object is really a cylinder.
    AI_GenericShape* base = new AI_Cylinder;  // deleted through the base
    EXPECT_EQ(base->kind, kAIShapeCylinder);
    delete base;
}

TEST_F(MoverTest, ManagerListsAndFreesMoversAndInitReadsTheLevel) {
    NavScene scene;
    AIManager& m = scene.manager;
    AIMover* a = m.NewMover();
    ASSERT_NE(a, nullptr);
    // The mover must start on a 16-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(a->manager, &m);
    EXPECT_EQ(a->State(), 0u);
    EXPECT_EQ(m.movers.GetCount(), 1);

    // A level without a physics manager: its AI manager and that manager's
    // own world; no level at all: neither.
    m.physicsWorld = NewWorld();
    // Gives Init something to clear: the count of 0 checked below would prove nothing on an empty
    // table.
    a->AddObstacle(&body, kAIMoverPlayer1);
    a->Init(&scene.things, &body);
    EXPECT_EQ(a->manager, &m);
    EXPECT_EQ(a->physicsWorld, m.physicsWorld);
    EXPECT_EQ(a->obstacleCount, 0);
    a->Init(nullptr, &body);
    EXPECT_EQ(a->manager, nullptr);
    EXPECT_EQ(a->physicsWorld, nullptr);

    // With a physics manager: its world, the linked thing and the
    // special-ground byte from the hooks.
    static int thing, linked;
    AIHost_SetLinkedThing([](void* t) -> void* { return t == &thing ? &linked : nullptr; });
    AIHost_SetOnSpecialGround([](void* t) { return t == &thing; });
    PholmManager physics(PholmManager::kGlobalMode);
    physics.world = m.physicsWorld;
    scene.things.pholmManager = &physics;
    body.thing = reinterpret_cast<GameObject*>(&thing);
    // Init is run again because the linked thing and the ground byte are read there, from the
    // hooks and the body's thing set just above.
    a->Init(&scene.things, &body);
    EXPECT_EQ(a->physicsWorld, m.physicsWorld);
    EXPECT_EQ(a->linkedThing, &linked);
    EXPECT_EQ(a->specialGround, 1);
    // The physics manager is declared after the scene and so is destroyed first; the level must
    // not keep its address. Its world was only borrowed from the fixture and is detached as well.
    scene.things.pholmManager = nullptr;
    physics.world = nullptr;

    m.FreeMover(&a);
    EXPECT_EQ(m.movers.GetCount(), 0);
    // A null argument must be accepted and do nothing.
    m.FreeMover(nullptr);
}

// The mover is created on demand inside SteerCreature, so a null creature.mover shows that it was
// never consulted. Moving alone brings it in; the no-mover flag or the lack of the moving flag
// keeps it out.
TEST_F(MoverTest, SteeringRunsTheLevelsMoverOnlyForMovingCreatures) {
    const struct {
        uint32_t aiFlags;
        bool turned;
    } cases[] = {{kAIFlagMoving, true}, {kAIFlagMoving | kAIFlagNoMover, false}, {0, false}};
    for (const auto& k : cases) {
        NavScene scene;
        AIManager& m = scene.manager;
        // Puts the manager into the level's list, where a new mover's Init can find it.
        scene.things.AddThing(&m);
        Post(m, 5, 0.3f);
        ASSERT_NE(m.SetBehaviour(&creature, kAIBehaviourDirectToTarget), nullptr);
        creature.aiFlags = k.aiFlags;
        m.SteerCreature(&creature, &body);
        EXPECT_EQ(creature.mover != nullptr, k.turned) << k.aiFlags;
        if (creature.mover) {
            EXPECT_EQ(creature.mover->manager, &m) << "the manager of the manager's level";
        }
        // The creature is shared by the three cases, so the unturned ones also depend on the
        // target being aimed afresh: one left over from the first case would still lie below -1.
        EXPECT_EQ(creature.steerTarget.z < -1.0f, k.turned) << k.aiFlags;
        m.FreeMover(&creature.mover);
        // The creature outlives this pass's scene and must not carry its mover into the next one.
        creature.mover = nullptr;
        m.SetBehaviour(&creature, 0);
        scene.things.RemoveThing(&m);
    }
}

// Of 70 additions the last six are dropped without error. Removal fills the hole with the last
// entry, so indices are not stable: after removing 2, slot 2 holds what was in slot 63, and a loop
// that removes while counting upwards would skip it.
TEST_F(MoverTest, ObstacleTableKeepsAtMost64AndRemovesByMovingTheLast) {
    AIMover mover(nullptr);
    int objects[70];
    for (int& o : objects)
        mover.AddObstacle(&o, kAIMoverLocator);
    EXPECT_EQ(mover.obstacleCount, kAIMoverObstacles);
    EXPECT_EQ(mover.obstacles[63].object, &objects[63]);
    mover.RemoveObstacle(2);
    EXPECT_EQ(mover.obstacleCount, 63);
    EXPECT_EQ(mover.obstacles[2].object, &objects[63]);
    EXPECT_EQ(mover.obstacles[63].object, nullptr);
    // Indices outside the table are ignored. 63 is the edge case: a valid slot before the removal,
    // now equal to the count and so one past the end.
    for (int32_t i : {-1, 63, 100})
        mover.RemoveObstacle(i);
    EXPECT_EQ(mover.obstacleCount, 63);
    mover.ClearObstacles();
    EXPECT_EQ(mover.obstacleCount, 0);
    EXPECT_EQ(mover.obstacles[0].object, nullptr);
}

// A locator at positive z is passed at negative z and the other way round; one exactly on the
// path, at z = 0, falls to the first side.
TEST_F(MoverTest, PassesALocatorOnTheSideAwayFromIt) {
    const struct {
        float z;
        uint32_t state;
    } cases[] = {{0.3f, kAIMoverFirstSide}, {-0.3f, kAIMoverSecondSide}, {0.0f, kAIMoverFirstSide}};
    for (const auto& k : cases) {
        NavScene scene;
        AIManager& m = scene.manager;
        Post(m, 5, k.z);
        AIMover* mover = NewMover(m, &scene.things);
        Run(mover);
        EXPECT_EQ(mover->State(), k.state) << k.z;
        EXPECT_EQ(mover->obstacleCount, 1) << "locators stay listed";
        EXPECT_TRUE(NavPointNear(mover->cylinder.centre, 0, 1, 0));
        EXPECT_EQ(mover->cylinder.radius, 0.5f);
        // The swept cylinder's axis is the whole way from body to target, not a unit vector, so
        // its length is the distance checked.
        EXPECT_TRUE(NavPointNear(mover->cylinder.axis, 10, 0, 0));
        EXPECT_TRUE(NavPointNear(mover->sweepBox.centre, 5, 1, 0));
        // Half the 10-unit path is 5, and a margin of 1 is added along x and z; in height the box
        // reaches only 0.5 either way from the centre.
        EXPECT_TRUE(NavPointNear(mover->sweepBox.halfExtents, 6, 0.5f, 1));
        // The sweep's sphere (radius 0.25) meets the locator's circle.
        EXPECT_NEAR(mover->hitPoint.x, 5.0f - std::sqrt(1.0f - k.z * k.z), 0.05f) << k.z;
        // The target keeps its distance and turns away from the locator.
        const VuVec& t = creature.steerTarget;
        EXPECT_NEAR(std::sqrt(t.x * t.x + t.z * t.z), 10.0f, 1e-3f);
        EXPECT_EQ(t.y, 0.0f);
        if (k.state == kAIMoverFirstSide) {
            EXPECT_LT(t.z, -1.0f) << k.z;
        } else {
            EXPECT_GT(t.z, 1.0f) << k.z;
        }
        // The slide is the shift from the original target (10, 0, 0) to the turned one.
        EXPECT_TRUE(NavPointNear(mover->slide, t.x - 10.0f, 0, t.z));
        EXPECT_EQ(mover->EarlierState(), k.state) << "copied by the ageing step";
        m.FreeMover(&mover);
    }
}

// Standing still is judged by the distance to the target, here zero, since body.speed is still 1.
// The update ends before obstacles are gathered: even the post, which would otherwise be listed,
// leaves the table empty.
TEST_F(MoverTest, StandingStillLeavesTheContactAlone) {
    NavScene scene;
    Post(scene.manager, 5, 0.3f);
    AIMover* mover = NewMover(scene.manager, &scene.things);
    // Arbitrary non-zero values, so that any clearing, ageing or copying would show.
    mover->contact = 0x321;
    mover->ageing = 7;
    Goal(0, 0);
    Run(mover);
    EXPECT_EQ(mover->contact, 0x321u);
    EXPECT_EQ(mover->ageing, 7u);
    EXPECT_EQ(mover->obstacleCount, 0);
}

TEST_F(MoverTest, ClearedContactAsksForAPathAndKeepsItsSideFor30Updates) {
    NavScene scene;
    AIManager& m = scene.manager;
    AIConvexLocator* post = Post(m, 5, 0.3f);
    AIMover* mover = NewMover(m, &scene.things);
    // The request for a new path is left on the route as searchPending, so the creature needs one
    // for the test to see it.
    creature.route = m.NewRoute();
    ASSERT_NE(creature.route, nullptr);
    Run(mover);
    ASSERT_EQ(mover->State(), kAIMoverFirstSide);

    // Nothing in the way: the contact clears and a new path is asked for.
    post->flags = 0;
    Run(mover);
    EXPECT_EQ(mover->State(), 0u);
    EXPECT_EQ(creature.route->searchPending, 1);
    EXPECT_EQ(mover->EarlierState(), kAIMoverFirstSide);
    EXPECT_EQ(mover->ageing, 1u);
    // Cleared by hand to show that the next free update does not ask again.
    creature.route->searchPending = 0;
    Run(mover);
    EXPECT_EQ(creature.route->searchPending, 0) << "only when a contact clears";

    // Met again on the other side within the ageing time: the old side.
    post->flags = AIConvexLocator::kObstacle;
    // At z = -0.3 a mover without a memory would choose the second side, as the end of this test
    // confirms. The first side here can only come from the earlier contact, which keeps the
    // creature from swinging to and fro.
    post->position.z = -0.3f;
    Run(mover);
    EXPECT_EQ(mover->State(), kAIMoverFirstSide);
    EXPECT_LT(creature.steerTarget.z, 0.0f) << "passing where the old side says";

    // After 31 free updates the earlier contact is forgotten.
    post->flags = 0;
    // Thirty free updates still keep the side; the single run after the loop is the one that drops
    // it and sets ageing back to 0.
    for (int32_t i = 0; i < 30; ++i)
        Run(mover);
    EXPECT_EQ(mover->EarlierState(), kAIMoverFirstSide);
    Run(mover);
    EXPECT_EQ(mover->EarlierState(), 0u);
    EXPECT_EQ(mover->ageing, 0u);
    post->flags = AIConvexLocator::kObstacle;
    Run(mover);
    EXPECT_EQ(mover->State(), kAIMoverSecondSide);
}

// A contact that lasts is looked at again once enough time has passed on the manager's clock.
// Update 1 makes the contact and updates 2 to 6 are the five re-evaluations, so blocking shows at
// update 6 with the step counter at 5.
TEST_F(MoverTest, StayingInContactBlocksAtTheFifthReevaluation) {
    static bool special;
    const struct {
        const char* what;
        float speed;
        bool hook, answer;
        int32_t blockedAt;  // update, -1 never
    } cases[] = {
        {"moving", 1.0f, false, false, 6},
        {"special ground says no", 1.0f, true, false, 6},
        {"on special ground", 1.0f, true, true, -1},
        {"too slow", 0.5f, false, false, -1},
    };
    for (const auto& k : cases) {
        NavScene scene;
        AIManager& m = scene.manager;
        Post(m, 5, 0.3f);
        AIMover* mover = NewMover(m, &scene.things);
        // Set after NewMover has run Init, when the previous case's answer was still false. The
        // case on special ground therefore passes only if the hook is asked during the update, not
        // if a value stored by Init is used.
        special = k.answer;
        if (k.hook)
            AIHost_SetOnSpecialGround([](void*) { return special; });
        else
            AIHost_SetOnSpecialGround(nullptr);
        body.speed = k.speed;
        m.clock = 0.0f;
        int32_t blockedAt = -1;
        // Eight updates allow seven re-evaluations, two more than blocking needs, so the cases
        // expected never to block get a fair chance to do so.
        for (int32_t update = 1; update <= 8 && blockedAt < 0; ++update) {
            Run(mover);
            if (mover->State() == kAIMoverBlocked)
                blockedAt = update;
            // Long enough for the next update to re-evaluate the contact.
            m.clock += 2.1f;
        }
        EXPECT_EQ(blockedAt, k.blockedAt) << k.what;
        if (k.blockedAt > 0) {
            EXPECT_EQ(mover->StepCounter(), 5u) << k.what;
            // Blocked: the target is left where it is.
            creature.steerTarget = creature.goalPoint;
            mover->Update(&creature, &body, nullptr);
            EXPECT_TRUE(NavPointNear(creature.steerTarget, 10, 0, 0)) << k.what;
        }
        m.FreeMover(&mover);
    }
}

// With the pass-other flag a re-evaluation changes sides instead of counting towards a block.
// Seven swaps go beyond the five re-evaluations that would block an ordinary creature.
TEST_F(MoverTest, PassOtherSwapsSidesAtAReevaluationAndNeverBlocks) {
    NavScene scene;
    AIManager& m = scene.manager;
    Post(m, 5, 0.3f);
    AIMover* mover = NewMover(m, &scene.things);
    creature.aiFlags |= kAIFlagPassOther;
    Run(mover);
    EXPECT_EQ(mover->State(), kAIMoverFirstSide);
    uint32_t expected = kAIMoverFirstSide;
    for (int32_t i = 0; i < 7; ++i) {
        m.clock += 2.1f;
        Run(mover);
        expected = expected == kAIMoverFirstSide ? kAIMoverSecondSide : kAIMoverFirstSide;
        EXPECT_EQ(mover->State(), expected) << i;
        EXPECT_EQ(creature.steerTarget.z > 0.0f, expected == kAIMoverSecondSide) << i;
    }
}

TEST_F(MoverTest, AnObstacleBelowTheStepHeightBlocksAndResetsTheBodyNearby) {
    static int resets;
    // A static is initialised only once per process, so a repeated run of the test has to start
    // the count again.
    resets = 0;
    // The scale acts as the height that can be stepped over: 3 is above the post's top of 2, so
    // the post is treated as a step and not passed at the side.
    AIHost_SetProbeScale([](void*) { return 3.0f; });  // above the locator's top (2)
    AIHost_SetResetBody([](GameObject*) { ++resets; });
    NavScene scene;
    AIManager& m = scene.manager;
    Post(m, 5, 0.0f);
    AIMover* mover = NewMover(m, &scene.things);
    Run(mover);
    EXPECT_EQ(mover->State(), kAIMoverBlocked);
    EXPECT_EQ(resets, 0) << "the hit is still far";
    EXPECT_TRUE(NavPointNear(creature.steerTarget, 10, 0, 0));

    // Close to the hit point: the body is reset, the step counter and the
    // earlier contact are forgotten, the contact stays blocked and the
    // target is left alone.
    mover->contact = 0;
    // The post's circle meets the path at x = 4, so the hit is now 0.7 away instead of 4.
    Place(3.3f, 0);
    Run(mover);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(mover->State(), kAIMoverBlocked);
    EXPECT_EQ(mover->StepCounter(), 0u);
    EXPECT_TRUE(NavPointNear(creature.steerTarget, 10, 0, 0));

    // A creature that passes others forgets a blocked contact's counter
    // without a reset, and stays blocked too.
    creature.aiFlags |= kAIFlagPassOther;
    // A blocked contact with a step counter of 5 in bits 8 to 11 and an earlier state in bits 4 to
    // 7.
    mover->contact = 0x533;
    Run(mover);
    EXPECT_EQ(resets, 1);
    // The mask leaves out the earlier state in bits 4 to 7, so only the state and the emptied
    // counter are compared.
    EXPECT_EQ(mover->contact & 0xF0Fu, unsigned(kAIMoverBlocked));
    EXPECT_TRUE(NavPointNear(creature.steerTarget, 10, 0, 0));
    creature.aiFlags &= ~kAIFlagPassOther;

    // Without the reset hook the obstacle is passed as usual.
    AIHost_SetResetBody(nullptr);
    mover->contact = 0;
    Place(0, 0);
    Run(mover);
    EXPECT_EQ(mover->State(), kAIMoverFirstSide);

    // A step too high for the probe is passed too.
    AIHost_SetResetBody([](GameObject*) { ++resets; });
    // Now 1, below the post's top of 2, so even with the reset hook in place the post is an
    // ordinary obstacle.
    AIHost_SetProbeScale([](void*) { return 1.0f; });
    mover->contact = 0;
    Run(mover);
    EXPECT_EQ(mover->State(), kAIMoverFirstSide);
}

// A post at z = 0.3 alone would send the creature to negative z, but the ground begins at z = 0.5,
// so only the positive side has any and the second side wins. The other case mirrors it with
// ground from -40.5 to -0.5.
TEST_F(MoverTest, GroundUnderOnlyOneSideDecidesANewContact) {
    // The plane test picks the side away from the post; ground under the
    // other side's point alone overrides it. Ground lies within the probes'
    // reach (1.1 below the points half a unit over the cylinder's centre).
    const struct {
        float postZ, groundZ;
        uint32_t state;
    } cases[] = {{0.3f, 0.5f, kAIMoverSecondSide}, {-0.3f, -40.5f, kAIMoverFirstSide}};
    for (const auto& k : cases) {
        NavScene scene;
        AIManager& m = scene.manager;
        ConvexGraph* graph = new ConvexGraph;
        m.AddGraph(graph);
        // The probes start at 1 + 0.5 = 1.5 and reach down 1.1 to 0.4, so ground at height 0.8 is
        // found.
        GraphSquare(graph, -20, k.groundZ, 40, 0.8f);
        Post(m, 5, k.postZ);
        AIMover* mover = NewMover(m, &scene.things);
        Run(mover);
        EXPECT_EQ(mover->State(), k.state) << k.postZ;
        EXPECT_EQ(creature.steerTarget.z > 0.0f, k.state == kAIMoverSecondSide) << k.postZ;
        m.FreeMover(&mover);
    }
}

// The same box is an obstacle or not depending on its layer group and on whether the manager knows
// the world that holds it.
TEST_F(MoverTest, FindsBoxesInThePhysicsWorld) {
    const struct {
        const char* what;
        int32_t group;
        bool withWorld;
        uint32_t state;
    } cases[] = {
        {"static box", 0, true, kAIMoverFirstSide},
        {"the characters' group", 5, true, 0},
        {"no physics world", 0, false, 0},
    };
    for (const auto& k : cases) {
        NavScene scene;
        AIManager& m = scene.manager;
        PholmWorld* world = NewWorld();
        RigidBody* box = StaticBox(V(0.5f, 0.5f, 0.5f), Pose(5, 1, 0.3f));
        // Replaces only the group bits and keeps the rest of the layer byte.
        box->SetLayer(uint8_t((box->GetLayer() & ~kPholmLayerGroupMask) | k.group));
        ASSERT_TRUE(world->AddEntity(box));
        m.physicsWorld = k.withWorld ? world : nullptr;
        AIMover* mover = NewMover(m, &scene.things);
        Run(mover);
        EXPECT_EQ(mover->State(), k.state) << k.what;
        EXPECT_EQ(mover->obstacleCount, 0) << k.what << ": bodies are dropped after each update";
        if (k.state) {
            EXPECT_LT(creature.steerTarget.z, -0.5f) << k.what;
            // The box is centred at x = 5 with a half extent of 0.5, so its near face is at 4.5.
            EXPECT_NEAR(mover->hitPoint.x, 4.5f, 0.05f) << k.what;
        }
        m.FreeMover(&mover);
        world->RemoveEntity(box);
    }
}

// A body that can move counts as an obstacle only while awake and only if its user object is not
// the creature's own thing. Such an obstacle also triggers one notice that pairs the creature's
// linked thing with the body and passes a size for each.
TEST_F(MoverTest, MovingBodiesCountUnlessAsleepOrOwnAndCloseTheNotifyPair) {
    static int thing, linked;
    static int notices;
    static void* noticed[2];
    static float noticedSizes[2];
    notices = 0;
    AIHost_SetLinkedThing([](void*) -> void* { return &linked; });
    AIHost_SetOnSpecialGround([](void*) { return true; });
    AIHost_SetNotify([](void* l, void* o, float* r, float* s) {
        ++notices;
        noticed[0] = l;
        noticed[1] = o;
        noticedSizes[0] = *r;
        noticedSizes[1] = *s;
    });
    const struct {
        const char* what;
        bool asleep, own;
        bool obstacle;
    } cases[] = {
        {"moving", false, false, true},
        {"asleep", true, false, false},
        {"the creature's own", false, true, false},
    };
    for (const auto& k : cases) {
        NavScene scene;
        AIManager& m = scene.manager;
        PholmWorld* world = NewWorld();
        PholmManager physics(PholmManager::kGlobalMode);
        physics.world = world;
        // Has to be in place before NewMover: Init takes the linked thing and the ground byte
        // through the physics manager's level, and the notice needs both.
        scene.things.pholmManager = &physics;
        body.thing = reinterpret_cast<GameObject*>(&thing);
        RigidBody* lift = UnitBox(Pose(5, 1, 0.3f));
        lift->SetKinematic(true);
        ASSERT_TRUE(world->AddEntity(lift));
        if (k.asleep)
            lift->Sleep();
        if (k.own)
            lift->SetUserObject(&thing);
        AIMover* mover = NewMover(m, &scene.things);
        notices = 0;
        Run(mover);
        EXPECT_EQ(mover->State() != 0, k.obstacle) << k.what;
        EXPECT_EQ(notices, k.obstacle ? 1 : 0) << k.what;
        if (k.obstacle) {
            EXPECT_EQ(noticed[0], &linked);
            EXPECT_EQ(noticed[1], lift);
            EXPECT_EQ(noticedSizes[0], 0.5f);
            // The box's horizontal half extent, a little more for the margin.
            EXPECT_GE(noticedSizes[1], std::sqrt(0.5f));
            EXPECT_LT(noticedSizes[1], 0.8f);
        }
        m.FreeMover(&mover);
        world->RemoveEntity(lift);
        scene.things.pholmManager = nullptr;
        physics.world = nullptr;
    }
    // A mover whose thing is not on special ground sends nothing.
    AIHost_SetOnSpecialGround(nullptr);
    NavScene scene;
    PholmWorld* world = NewWorld();
    PholmManager physics(PholmManager::kGlobalMode);
    physics.world = world;
    scene.things.pholmManager = &physics;
    RigidBody* lift = UnitBox(Pose(5, 1, 0.3f));
    lift->SetKinematic(true);
    ASSERT_TRUE(world->AddEntity(lift));
    AIMover* mover = NewMover(scene.manager, &scene.things);
    notices = 0;
    Run(mover);
    EXPECT_NE(mover->State(), 0u);
    EXPECT_EQ(notices, 0);
    world->RemoveEntity(lift);
    scene.things.pholmManager = nullptr;
    physics.world = nullptr;
}

// A character normally does not count, but a disabled one does unless it maps to the creature's
// own thing. Without the hooks the mover cannot tell, and the character is left out even though
// the test marks it disabled.
TEST_F(MoverTest, DisabledCharactersOnlyWithBothHooks) {
    static bool disabled;
    static int own;
    const struct {
        const char* what;
        bool hooks, isDisabled, isOwn;
        bool obstacle;
    } cases[] = {
        {"disabled", true, true, false, true},
        {"able", true, false, false, false},
        {"own", true, true, true, false},
        {"no hooks", false, true, false, false},
    };
    for (const auto& k : cases) {
        NavScene scene;
        AIManager& m = scene.manager;
        PholmWorld* world = NewWorld();
        m.physicsWorld = world;
        auto* other = Own(new Character);
        other->SetCapsuleShape(0.3f, 0.5f);
        other->SetPosition(P(5, 1, 0.2f));
        ASSERT_TRUE(world->AddEntity(other));
        disabled = k.isDisabled;
        static Character* seen;
        // Assigned apart from the declaration, because a static's initialiser would run only on
        // the first pass and leave the hook comparing against an old character.
        seen = other;
        static bool mapsToOwn;
        mapsToOwn = k.isOwn;
        body.thing = reinterpret_cast<GameObject*>(&own);
        if (k.hooks) {
            // Returns its argument in the ordinary cases, so the disabled check receives the
            // character itself; in the own case it returns the address stored in body.thing.
            AIHost_SetLinkedThing2([](void* e) -> void* { return mapsToOwn ? &own : e; });
            AIHost_SetIsDisabled([](void* t) { return t == seen && disabled; });
        } else {
            AIHost_SetLinkedThing2(nullptr);
            AIHost_SetIsDisabled(nullptr);
        }
        AIMover* mover = NewMover(m, &scene.things);
        Run(mover);
        EXPECT_EQ(mover->State() != 0, k.obstacle) << k.what;
        m.FreeMover(&mover);
        world->RemoveEntity(other);
    }
}

TEST_F(MoverTest, GroupersPlayersAndAFullTable) {
    {
        // An obstacle grouper (a box 1 wide) on the path; one without the
        // rule is not an obstacle.
        NavScene scene;
        AIManager& m = scene.manager;
        auto* g = new Grouper(nullptr);
        // The matrix scales a unit box by 0.5, giving half extents of 0.5, and its fourth row
        // moves the centre to (5, 1, -0.3). The near face is therefore at x = 4.5, and the
        // negative z leads to the second side.
        g->matrix.m[0][0] = g->matrix.m[1][1] = g->matrix.m[2][2] = 0.5f;
        g->matrix.m[3][0] = 5.0f;
        g->matrix.m[3][1] = 1.0f;
        g->matrix.m[3][2] = -0.3f;
        m.groupers.InsertAfter(g, nullptr);
        AIMover* mover = NewMover(m, &scene.things);
        Run(mover);
        EXPECT_EQ(mover->State(), 0u);
        g->rules = kGrouperRuleObstacle;
        Run(mover);
        EXPECT_EQ(mover->State(), kAIMoverSecondSide);
        EXPECT_EQ(mover->obstacleCount, 1);
        EXPECT_GT(creature.steerTarget.z, 0.5f);
        EXPECT_NEAR(mover->hitPoint.x, 4.5f, 0.05f);
    }
    {
        // The first player, kept clear by the radius the body asks for.
        NavScene scene;
        auto sys = std::make_unique<AISys>();
        AIBody player{};
        player.position = GraphPoint(5, 0, 0.3f);
        sys->firstPlayer = &player;
        AIMover* mover = NewMover(scene.manager, &scene.things);
        Run(mover, sys.get());
        EXPECT_EQ(mover->State(), 0u) << "no radius, no obstacle";
        // The radius is read from the body at each update, so the change works without another
        // Init; the mover keeps its own copy, checked below.
        body.playerRadius[0] = 0.8f;
        Run(mover, sys.get());
        EXPECT_EQ(mover->State(), kAIMoverFirstSide);
        EXPECT_EQ(mover->playerRadius[0], 0.8f);
        ASSERT_EQ(mover->obstacleCount, 1);
        EXPECT_EQ(mover->obstacles[0].kind, kAIMoverPlayer1);
        // A player has no upper limit, so no step height can rise above it and turn it into a
        // step.
        EXPECT_EQ(mover->ObstacleTop(0), FLT_MAX);
        body.playerRadius[0] = 0.0f;
    }
    {
        // More obstacle locators than the table holds: the first 64 count.
        NavScene scene;
        for (int32_t i = 0; i < 70; ++i)
            Post(scene.manager, 2.0f + 0.1f * float(i), 1.4f, 0.5f);  // beside the path
        AIMover* mover = NewMover(scene.manager, &scene.things);
        Run(mover);
        EXPECT_EQ(mover->obstacleCount, kAIMoverObstacles);
        EXPECT_EQ(mover->State(), 0u);
    }
}

}  // namespace
