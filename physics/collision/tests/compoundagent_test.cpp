/*
 * Checks how agents for composite shapes hand collision queries down to child agents and combine
 * the answers. Agent::Create builds the children for compounds and wrapped shapes, while a
 * ListAgent is filled by explicit calls. Real shapes give contacts of known depth and normal, and
 * counting stubs pushed into the child lists show which children were asked. Children are linked
 * through their own next and prev fields, so stubs on the stack must leave a list before its agent
 * is destroyed.
 */
#include "physics/collision/compoundagent.h"

#include "physics/collision/boxgeom.h"
#include "physics/collision/compoundgeom.h"
#include "physics/collision/convexconvexagent.h"
#include "physics/collision/spheregeom.h"
#include "physics/collision/tests/collision_support.h"
#include "physics/dynamics/pholmlists.h"

#include <vector>

namespace {

// An agent that counts what it is asked and answers as told.
struct CountingAgent : Agent {
    CountingAgent(Geom* a, Geom* b) : Agent(a, b) {}
    bool TestOverlap() override {
        ++overlaps;
        return answer;
    }
    void GenerateContacts(PholmContactList*) override { ++contacts; }
    bool ProximityTest(PholmContactList*, const PholmVec&) override {
        ++proximities;
        return answer;
    }
    // Follows the cast contract of an in-out time: it succeeds only when impact is strictly below
    // the time held, and then lowers it. With the default impact of 2 a cast starting at t = 1 is
    // counted but returns false.
    bool CastTest(const PholmVec&, const PholmVec&, PholmContact*, float* t) override {
        ++casts;
        if (!(impact < *t))
            return false;
        *t = impact;
        return true;
    }
    int overlaps = 0, contacts = 0, proximities = 0, casts = 0;
    bool answer = true;
    float impact = 2.0f;  // never earlier than a time of impact held
};

// Three unit cubes 3 m apart along x (at x = -3, 0, 3) as one compound.
struct CompoundRow {
    CompoundRow() {
        for (int i = 0; i < 3; ++i) {
            places[i] = Pose(float(3 * i - 3), 0, 0);
            auto* cube = new BoxGeom(V(0.5f, 0.5f, 0.5f));
            compound.AddChild(cube);
            cube->SetMatrix(&places[i]);
        }
    }
    // Declared before the compound, so the matrices handed to the cubes by address are destroyed
    // after it.
    QoMtx places[3];
    CompoundGeom compound{3};
};

TEST_F(Collision, CompoundAgentsRouteToChildrenWhoseBoxesMeet) {
    CompoundRow row;
    SphereGeom ball(0.5f);
    // The ball's lowest point is at 0.95 - 0.5 = 0.45, which is 0.05 below the cubes' tops at 0.5.
    // In x it spans -0.5 to 0.5, well short of the neighbours, which start at 2.5 on either side.
    const QoMtx at = Pose(0, 0.95f, 0);  // on the middle cube only
    ball.SetMatrix(&at);

    Agent* made = Agent::Create(&row.compound, &ball);
    auto* agent = dynamic_cast<CompoundAgent*>(made);
    ASSERT_NE(agent, nullptr);
    std::vector<Agent*> children;
    for (Agent* c = agent->children; c; c = c->next)
        children.push_back(c);
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0]->geomA, row.compound.children[2]);  // newest first
    EXPECT_EQ(children[2]->geomB, &ball);
    PholmContact storage[8];
    PholmContactList list;
    list.Init(storage, 8);
    agent->GenerateContacts(&list);
    ASSERT_GT(list.count, 0u);
    for (uint32_t i = 0; i < list.count; ++i)
        EXPECT_TRUE(storage[i].shapeA == row.compound.children[1] ||
                    storage[i].shapeB == row.compound.children[1]);
    delete made;

    // The same routing seen from counting children: only the middle cube's
    // box meets the ball's.
    CompoundAgent routed(&row.compound, &ball);
    CountingAgent counters[3] = {{row.compound.children[0], &ball},
                                 {row.compound.children[1], &ball},
                                 {row.compound.children[2], &ball}};
    for (CountingAgent& c : counters)
        PholmList_Push<PholmNodeLinks<Agent>>(&routed.children, static_cast<Agent*>(&c));
    routed.GenerateContacts(&list);
    EXPECT_TRUE(routed.ProximityTest(&list, V(0.05f, 0, 0)));
    EXPECT_TRUE(routed.TestOverlap());
    EXPECT_EQ(counters[0].contacts + counters[2].contacts, 0);
    EXPECT_EQ(counters[1].contacts, 1);
    EXPECT_EQ(counters[1].proximities, 1);
    EXPECT_EQ(counters[0].proximities, 0);
    EXPECT_EQ(counters[1].overlaps, 1);
    // The outer counters would still answer true, so a false result here shows that they are not
    // consulted.
    counters[1].answer = false;
    EXPECT_FALSE(routed.TestOverlap());
    EXPECT_FALSE(routed.ProximityTest(&list, V(0.05f, 0, 0)));

    // Casts: swept boxes decide; true only when a child lowered the time.
    float t = 1.0f;
    PholmContact contact;
    EXPECT_FALSE(routed.CastTest(V(0, 0, 0), V(0, -1, 0), &contact, &t));
    EXPECT_EQ(counters[1].casts, 1);
    EXPECT_EQ(counters[0].casts, 0);
    // The sweep covers x from -6.5 to 0.5, which takes in the left cube at -3.5 to -2.5. The child
    // is asked, but its impact of 2 cannot lower t = 1, so the result stays false.
    EXPECT_EQ(routed.CastTest(V(0, 0, 0), V(-6, 0, 0), &contact, &t), false);
    EXPECT_EQ(counters[0].casts, 1);  // swept along x it reaches the left cube
    counters[0].impact = 0.4f;
    EXPECT_TRUE(routed.CastTest(V(0, 0, 0), V(-6, 0, 0), &contact, &t));
    EXPECT_EQ(t, 0.4f);
    routed.children = nullptr;  // the counters are the test's
}

TEST_F(Collision, CompoundPairsMakeAChildPerPairOfParts) {
    CompoundRow three;
    CompoundGeom two(2);
    two.AddChild(new SphereGeom(1.0f));
    two.AddChild(new SphereGeom(2.0f));
    Agent* agent = Agent::Create(&two, &three.compound);
    ASSERT_NE(agent, nullptr);
    int n = 0;
    for (Agent* c = static_cast<CompoundAgent*>(agent)->children; c; c = c->next)
        ++n;
    EXPECT_EQ(n, 6);
    // Read after creation, so the difference measures what the delete gives back: the outer agent
    // and one agent for each of the 2 x 3 pairs, with no agents in between. Sizes are rounded to
    // pool classes because blocks are handed out by class.
    const uint32_t before = PholmPool_FreeBytes();
    delete agent;
    EXPECT_EQ(PholmPool_FreeBytes(),
              before + 6 * PholmPoolClassBytes(PholmPoolClassOf(sizeof(ConvexConvexAgent))) +
                  PholmPoolClassBytes(PholmPoolClassOf(sizeof(CompoundAgent))));
}

TEST_F(Collision, TransformAgentsUseTheWrappedShape) {
    // A cube wrapped 2 m above its parent's origin, against a sphere resting
    // on it: the contacts come from the wrapped cube where the wrapper puts it.
    auto* cube = new BoxGeom(V(0.5f, 0.5f, 0.5f));
    TransformGeom wrapper(cube);
    wrapper.SetLocalMatrix(Pose(0, 2, 0));
    const QoMtx parent = Pose(5, 0, 0);
    wrapper.SetMatrix(&parent);
    SphereGeom ball(0.5f);
    // The parent at x = 5 and the local offset of 2 put the cube's top at y = 2.5. At 2.98 the
    // ball reaches down to 2.48, a depth of 0.02; at 2.4 its centre lies inside the cube.
    const QoMtx at = Pose(5, 2.98f, 0), sunk = Pose(5, 2.4f, 0);
    ball.SetMatrix(&at);
    for (bool wrapperFirst : {true, false}) {
        Agent* agent =
            wrapperFirst ? Agent::Create(&wrapper, &ball) : Agent::Create(&ball, &wrapper);
        auto* t = dynamic_cast<TransformAgent*>(agent);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->child, nullptr);
        EXPECT_EQ(wrapperFirst ? t->child->geomA : t->child->geomB, cube);
        EXPECT_FALSE(t->TestOverlap());  // the cores are apart
        ball.SetMatrix(&sunk);
        EXPECT_TRUE(t->TestOverlap());
        // Back to the shallow pose, which the contact depth below and the next pass of the loop
        // rely on.
        ball.SetMatrix(&at);
        PholmContact storage[4];
        PholmContactList list;
        list.Init(storage, 4);
        t->GenerateContacts(&list);
        ASSERT_EQ(list.count, 1u);
        // The normal pushes the first shape out, so it points down when the cube comes first and
        // up when the ball does.
        EXPECT_NEAR(storage[0].normal.y, wrapperFirst ? -1.0f : 1.0f, 1e-5f);
        EXPECT_NEAR(storage[0].depth, 0.02f, 1e-4f);
        delete agent;
    }
    // A wrapper around no shape still gets an agent, but one without a child: each query reports
    // nothing and the contact list stays empty.
    TransformGeom hollow(nullptr);
    Agent* agent = Agent::Create(&hollow, &ball);
    auto* t = dynamic_cast<TransformAgent*>(agent);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->child, nullptr);
    PholmContact contact;
    PholmContactList list;
    list.Init(&contact, 1);
    float toi = 1.0f;
    EXPECT_FALSE(t->TestOverlap());
    t->GenerateContacts(&list);
    EXPECT_FALSE(t->ProximityTest(&list, V(1, 0, 0)));
    EXPECT_FALSE(t->CastTest(V(0, 0, 0), V(0, 0, 0), &contact, &toi));
    EXPECT_EQ(list.count, 0u);
    delete agent;
}

TEST_F(Collision, ListAgentChildrenComeAndGo) {
    SphereGeom a(1.0f), b(1.0f), c(1.0f), d(1.0f);
    ListAgent list;
    EXPECT_EQ(list.geomA, nullptr);
    EXPECT_EQ(list.PushChild(nullptr), nullptr);
    EXPECT_EQ(list.AddChild(&a, nullptr), nullptr);
    Agent* ab = list.AddChild(&a, &b);
    Agent* ac = list.AddChild(&a, &c);
    Agent* ad = list.AddChild(&a, &d);
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(list.children, ad);  // newest first
    EXPECT_EQ(list.FindChild(&a, &c), ac);
    // Lookup depends on the order of the pair; the swapped shapes do not match.
    EXPECT_EQ(list.FindChild(&c, &a), nullptr);

    // Room for two of the three shapes: the list is walked newest first, so d and c fit and b is
    // left out without overrunning the array.
    PholmLocalArray<Geom*, 2> others;
    list.ListOtherShapes(&others);
    ASSERT_EQ(others.count, 2);
    EXPECT_EQ(others.items[0], &d);
    EXPECT_EQ(others.items[1], &c);

    list.RemoveChild(&b, &a);  // no such child: nothing changes
    EXPECT_EQ(list.FindChild(&a, &b), ab);
    list.RemoveChild(&a, &c);  // the middle one: its neighbours meet
    EXPECT_EQ(ad->next, ab);
    EXPECT_EQ(ab->prev, ad);
    // Unlinking hands the agent back with its links cleared, and the caller then has to delete it.
    EXPECT_EQ(list.UnlinkChild(ad), ad);
    EXPECT_EQ(list.children, ab);
    EXPECT_EQ(ab->prev, nullptr);
    EXPECT_EQ(ad->next, nullptr);
    delete ad;
    EXPECT_EQ(list.UnlinkChild(nullptr), nullptr);

    // Casts pass over children with the skip flag; the shapes list them all.
    SphereGeom e(1.0f);
    CountingAgent skipped(&a, &e), counted(&a, &e);
    skipped.skip = 1;
    // Earlier than the other stub's 0.5, so t would end at 0.1 if the skip flag were ignored.
    skipped.impact = 0.1f;
    counted.impact = 0.5f;
    list.PushChild(&skipped);
    list.PushChild(&counted);
    float t = 1.0f;
    PholmContact contact;
    EXPECT_TRUE(list.CastTest(V(0, 0, 0), V(0, 0, 0), &contact, &t));
    EXPECT_EQ(t, 0.5f);
    EXPECT_EQ(skipped.casts, 0);
    // t is still 0.5 from the cast before, and an equal impact is no improvement.
    EXPECT_FALSE(list.CastTest(V(0, 0, 0), V(0, 0, 0), &contact, &t));
    PholmLocalArray<Geom*, 8> all;
    list.ListOtherShapes(&all);
    // The shapes are b and e twice, once for each stub: duplicates are kept and skipped children
    // are included.
    EXPECT_EQ(all.count, 3);
    // Both stubs would answer true, so these results show that the list does not pass overlap or
    // proximity queries to its children.
    EXPECT_FALSE(list.TestOverlap());
    EXPECT_FALSE(list.ProximityTest(nullptr, V(1, 0, 0)));
    list.UnlinkChild(&counted);
    list.UnlinkChild(&skipped);
    list.RemoveChild(&a, &b);
    EXPECT_EQ(list.children, nullptr);
}

}  // namespace
