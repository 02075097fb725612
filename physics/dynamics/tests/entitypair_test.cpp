#include "physics/dynamics/tests/recording_callbacks.h"
#include "physics/dynamics/tests/world_support.h"

#include "physics/collision/agent.h"

#include <algorithm>
#include <set>

namespace {

// A contact with the given normal, point and depth.
PholmContact PairTestContact(const PholmVec& n, float x, float z, float depth) {
    PholmContact c{};
    c.normal = n;
    c.pointA = {x, 0.0f, z, 1.0f};
    c.pointB = c.pointA;
    c.depth = depth;
    return c;
}

struct PairTest : WorldTest {
    // Body A resting on body B (a unit box on a static slab), collided once.
    void SetUp() override {
        WorldTest::SetUp();
        world = NewWorld();
        floor = Floor();
        box = UnitBox(Pose(0.0f, 0.495f, 0.0f));
        pair = BodyPair::Create(box, floor);
        ASSERT_NE(pair, nullptr);
    }
    void TearDown() override {
        delete pair;
        WorldTest::TearDown();
    }
    std::vector<ContactJoint*> Joints() const {
        std::vector<ContactJoint*> out;
        for (ContactJoint* j = pair->contacts; j; j = static_cast<ContactJoint*>(j->next))
            out.push_back(j);
        return out;
    }

    PholmWorld* world = nullptr;
    RigidBody* floor = nullptr;
    RigidBody* box = nullptr;
    BodyPair* pair = nullptr;
};

TEST_F(PairTest, PersistingContactsKeepTheirJointsAndImpulses) {
    pair->Collide(world);
    ASSERT_NE(pair->agent, nullptr);
    std::vector<ContactJoint*> first = Joints();
    ASSERT_EQ(first.size(), 4u);
    for (ContactJoint* j : first) {
        EXPECT_EQ(j->active, 1);
        EXPECT_NEAR(j->depth, 0.005f, 1e-4f);
        EXPECT_NEAR(j->normal[1], 1.0f, 1e-4f);  // from the slab (B) towards the box (A)
        EXPECT_EQ(j->friction, PholmMaterial_GetPair(kWorldTestStone, kWorldTestStone)->friction);
        EXPECT_EQ(j->restitution, 0.0f);
        j->impulses[0] = 1.5f;
    }
    box->SetPosition({0.0f, 0.497f, 0.0f, 1.0f});
    pair->Collide(world);
    std::vector<ContactJoint*> second = Joints();
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    EXPECT_EQ(first, second);
    for (ContactJoint* j : second) {
        EXPECT_EQ(j->impulses[0], 1.5f);
        EXPECT_NEAR(j->depth, 0.003f, 1e-4f);
    }

    // Rows only from active joints, read back in the same order.
    PholmSolver solver(kPholmSolverStoreBytes);
    second[0]->active = 0;
    pair->AddConstraints(&solver);
    EXPECT_EQ(solver.rowCount, 9);
    solver.rowCount = 0;
    pair->ReadResults(&solver);
    EXPECT_EQ(solver.rowCount, 9);
    for (ContactJoint* j : second)
        j->active = 0;
    solver.rowCount = 0;
    pair->AddConstraints(&solver);
    EXPECT_EQ(solver.rowCount, 0);

    // An agent released keeps the joints; the next update makes a new one.
    pair->ReleaseAgent();
    EXPECT_EQ(pair->agent, nullptr);
    EXPECT_EQ(Joints().size(), 4u);
    pair->Collide(world);
    EXPECT_NE(pair->agent, nullptr);
}

TEST_F(PairTest, SleepingPairsKeepTheirJointsAndARefusedCollisionDropsThem) {
    RigidBody* top = UnitBox(Pose(0.0f, 1.49f, 0.0f));
    BodyPair* stacked = BodyPair::Create(top, box);
    stacked->Collide(world);
    std::vector<ContactJoint*> before;
    for (ContactJoint* j = stacked->contacts; j; j = static_cast<ContactJoint*>(j->next))
        before.push_back(j);
    ASSERT_FALSE(before.empty());
    top->Sleep();
    box->Sleep();
    top->SetPosition({5.0f, 5.0f, 5.0f, 1.0f});  // apart, but asleep: nothing changes
    stacked->Collide(world);
    EXPECT_EQ(stacked->contacts, before.front());
    EXPECT_EQ(stacked->agent != nullptr, true);
    delete stacked;
    // The joints went back to the contact-joint list (it hands them out again).
    std::set<void*> freed(before.begin(), before.end());
    for (size_t i = 0; i < before.size(); ++i) {
        void* block = PholmContactJoint_Alloc();
        EXPECT_EQ(freed.count(block), 1u);
        PholmContactJoint_Free(block);
    }

    RecordingCallBacks record;
    PholmWorld::SetCallBacks(&record);
    pair->Collide(world);
    ASSERT_EQ(Joints().size(), 4u);
    record.RefuseCollision(box, floor);
    pair->Collide(world);
    EXPECT_EQ(pair->contacts, nullptr);
    EXPECT_EQ(record.Count(RecordingCallBacks::kAllowCollision), 2);
    EXPECT_EQ(record.Count(RecordingCallBacks::kContacts), 1);

    // The world's group masks and the ignore masks skip contacts as well.
    record.refusedCollisions.clear();
    world->DisableGroupPair(0, 0);
    pair->Collide(world);
    EXPECT_EQ(pair->contacts, nullptr);
    world->ResetGroupMasks();
    box->SetIgnoreGroups(1);
    pair->Collide(world);
    EXPECT_EQ(pair->contacts, nullptr);
    box->SetIgnoreGroups(0);
    pair->Collide(world);
    EXPECT_EQ(Joints().size(), 4u);
}

TEST_F(PairTest, ReductionKeepsAtMostFivePerNormalCell) {
    const PholmVec up = {0.0f, 1.0f, 0.0f, 1.0f};
    const PholmVec side = {1.0f, 0.0f, 0.0f, 1.0f};
    PholmContact storage[32];
    PholmContactList list;

    // Four contacts are left alone.
    list.Init(storage, 32);
    for (int i = 0; i < 4; ++i)
        *list.Append() = PairTestContact(up, float(i), 0.0f, 0.01f);
    PholmContacts_Reduce(&list);
    EXPECT_EQ(list.count, 4u);

    // Eight contacts on one face: the deepest first, then extremes.
    list.Init(storage, 32);
    const float depths[8] = {0.01f, 0.02f, 0.05f, 0.01f, -0.01f, 0.03f, 0.0f, 0.01f};
    for (int i = 0; i < 8; ++i)
        *list.Append() = PairTestContact(up, float(i % 4), float(i / 4), depths[i]);
    PholmContacts_Reduce(&list);
    EXPECT_LE(list.count, 5u);
    EXPECT_GE(list.count, 3u);
    EXPECT_EQ(storage[0].depth, 0.05f);
    for (uint32_t i = 0; i < list.count; ++i)
        EXPECT_EQ(storage[i].normal.y, 1.0f);

    // Two normal cells are reduced apart: each keeps its contacts' normal.
    list.Init(storage, 32);
    for (int i = 0; i < 16; ++i)
        *list.Append() = PairTestContact(i % 2 ? side : up, float(i % 4), float(i / 4), 0.01f);
    PholmContacts_Reduce(&list);
    int ups = 0, sides = 0;
    for (uint32_t i = 0; i < list.count; ++i)
        (storage[i].normal.y == 1.0f ? ups : sides)++;
    EXPECT_GE(ups, 1);
    EXPECT_LE(ups, 5);
    EXPECT_GE(sides, 1);
    EXPECT_LE(sides, 5);
    EXPECT_EQ(storage[0].normal.y, 1.0f);  // clusters in order of first appearance

    // A cluster of separated contacts: each is chosen at most once.
    PholmContact apart[7];
    PholmContact* pointers[7];
    for (int i = 0; i < 7; ++i) {
        apart[i] = PairTestContact(up, float(i), float(i * i % 5), -0.01f * float(i + 1));
        pointers[i] = &apart[i];
    }
    PholmContactList out;
    out.Init(storage, 32);
    PholmContacts_ReduceCluster(pointers, 7, &out);
    EXPECT_LE(out.count, 5u);
    std::set<float> seen;
    for (uint32_t i = 0; i < out.count; ++i)
        EXPECT_TRUE(seen.insert(storage[i].depth).second);
}

}  // namespace
