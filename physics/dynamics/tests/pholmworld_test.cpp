/*
 * Checks how a PholmWorld keeps its lists in order, mostly without running the simulation: which
 * entities get an island, which overlaps become pairs, where a joint waits or lives, and what
 * removal and destruction leave behind. A pair or joint between two moving bodies merges their
 * islands at once, while taking a joint out only marks the island, and RebuildIslands does the
 * splitting later. Ownership runs through many of the tests: RemoveJoint hands the joint back to
 * the caller, RemoveEntity deletes the entity's joints, and destroying the world deletes neither
 * entities nor joints. Filters and ignored pairs are set before the bodies go in, because
 * AddEntity already forms the pairs.
 */
#include "physics/dynamics/tests/recording_callbacks.h"
#include "physics/dynamics/tests/world_support.h"

#include "physics/dynamics/balljoint.h"
#include "physics/dynamics/character.h"
#include "physics/dynamics/controller.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace {

// A joint that adds no rows and tells when it is deleted.
struct WorldTestJoint : Joint {
    // The flag belongs to the test and must outlive the joint, since the destructor writes through
    // it; null means that nobody wants to know.
    WorldTestJoint(Entity* a, Entity* b, bool* deletedFlag = nullptr)
        : Joint(a, b), deleted(deletedFlag) {}
    ~WorldTestJoint() override {
        if (deleted)
            *deleted = true;
    }
    void AddRows(PholmSolver*) override {}
    void ReadResults(PholmSolver*) override {}
    bool* deleted;
};

// A controller that records the world's calls.
struct WorldTestController : Controller {
    void AddToWorld(PholmWorld* w) override { added = w; }
    void RemoveFromWorld(PholmWorld* w) override { removed = w; }
    void Update(PholmWorld*, float dt) override { updates.push_back(dt); }
    const char* GetName() const override { return nullptr; }
    PholmWorld* added = nullptr;
    PholmWorld* removed = nullptr;
    std::vector<float> updates;
};

using WorldTests = WorldTest;

// Walks the list without looking at any flags, so sleeping islands and islands marked for
// rebuilding count too.
int WorldTestIslandCount(const PholmWorld* w) {
    int n = 0;
    for (PholmIsland* i = w->islands; i; i = i->next)
        ++n;
    return n;
}

TEST_F(WorldTests, EntitiesComeAndGoOnce) {
    PholmWorld* w = NewWorld();
    RecordingCallBacks record;
    PholmWorld::SetCallBacks(&record);
    RigidBody* body = UnitBox(Pose(0.0f, 5.0f, 0.0f));
    RigidBody* slab = Floor();
    auto* character = Own(new Character);

    EXPECT_TRUE(w->AddEntity(body));
    // A second add and a null both return false and leave no trace: the entity count and the
    // number of callbacks below stay at 3.
    EXPECT_FALSE(w->AddEntity(body));
    EXPECT_FALSE(w->AddEntity(nullptr));
    EXPECT_TRUE(w->AddEntity(slab));
    EXPECT_TRUE(w->AddEntity(character));
    EXPECT_EQ(w->entityCount, 3);
    // A moving body gets an island; static entities and characters none.
    ASSERT_NE(body->island, nullptr);
    EXPECT_EQ(slab->island, nullptr);
    EXPECT_EQ(character->island, nullptr);
    EXPECT_EQ(WorldTestIslandCount(w), 1);
    EXPECT_EQ(record.Count(RecordingCallBacks::kEntityAdded), 3);

    PholmWorld* other = NewWorld();
    // Removal goes by the world that the entity is in, not by the world that is asked, so body
    // stays in w.
    other->RemoveEntity(body);  // in another world: nothing happens
    EXPECT_EQ(body->world, w);
    auto* stray = Own(new CountingEntity);
    // The stray is in no world at all; like the call on the other world, this must not reach the
    // callbacks.
    w->RemoveEntity(stray);
    EXPECT_EQ(record.Count(RecordingCallBacks::kEntityRemoved), 0);

    // The last entity of an island frees it.
    w->RemoveEntity(body);
    EXPECT_EQ(body->world, nullptr);
    EXPECT_EQ(body->island, nullptr);
    EXPECT_EQ(body->proxy, nullptr);
    EXPECT_EQ(w->islands, nullptr);
    EXPECT_EQ(w->entityCount, 2);
    EXPECT_EQ(record.Count(RecordingCallBacks::kEntityRemoved), 1);

    PholmLocalArray<Entity*, 8> all;
    // The last argument is a bit mask: 2 selects the character and 1 the slab, so 3 gathers both.
    w->GatherEntities(&all, 3);
    EXPECT_EQ(all.count, 2);
    PholmLocalArray<Entity*, 8> moving;
    w->GatherEntities(&moving, 2);
    ASSERT_EQ(moving.count, 1);
    EXPECT_EQ(moving.items[0], character);
    PholmLocalArray<Entity*, 8> inBox;
    w->GatherEntitiesInBox({1.0f, 0.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, &inBox, 1);
    ASSERT_EQ(inBox.count, 1);
    EXPECT_EQ(inBox.items[0], slab);
}

TEST_F(WorldTests, NewOverlapsPassTheFiltersInOrder) {
    enum Kind { kDynamic, kStatic, kKinematic };
    // The expected results are paired, whether a pair exists after both adds, and allowPairCalls,
    // how often the game was asked about the overlap.
    struct Case {
        const char* name;
        Kind a, b;
        int groupA, groupB;
        uint16_t ignoreA;
        bool disable35, ignorePair, refuse;
        bool paired;
        int allowPairCalls;
    };
    // The call count shows where an overlap was dropped: 0 means that a filter of the world ended
    // it before the game was asked, while the refused pair has 1 call and still no pair. Groups 3
    // and 5 appear both ways round because the ban must not depend on which body comes first. The
    // ignore mask 0x4 is bit 2, which is the group of b in that row.
    const Case cases[] = {
        {"dynamic on static", kDynamic, kStatic, 0, 0, 0, false, false, false, true, 1},
        {"two static", kStatic, kStatic, 0, 0, 0, false, false, false, false, 0},
        {"static and kinematic", kStatic, kKinematic, 0, 0, 0, false, false, false, false, 0},
        {"two kinematic", kKinematic, kKinematic, 0, 0, 0, false, false, false, false, 0},
        {"kinematic and dynamic", kKinematic, kDynamic, 0, 0, 0, false, false, false, true, 1},
        {"groups 3 and 5 disabled", kDynamic, kDynamic, 3, 5, 0, true, false, false, false, 0},
        {"groups 5 and 3 disabled", kDynamic, kDynamic, 5, 3, 0, true, false, false, false, 0},
        {"ignore mask", kDynamic, kDynamic, 0, 2, 0x4, false, false, false, false, 0},
        {"ignored pair", kDynamic, kDynamic, 0, 0, 0, false, true, false, false, 0},
        {"refused by the game", kDynamic, kDynamic, 0, 0, 0, false, false, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PholmWorld* w = NewWorld();
        RecordingCallBacks record;
        PholmWorld::SetCallBacks(&record);
        // Kinematic bodies are unit boxes with the state flag set. Flag and group are set here,
        // before the body enters the world, because the filters run during AddEntity. Only the
        // group bits of the layer are replaced.
        const auto make = [&](Kind k, int group, float x) {
            RigidBody* b = k == kStatic ? StaticBox({0.5f, 0.5f, 0.5f, 0.0f}, Pose(x, 0.0f, 0.0f))
                                        : UnitBox(Pose(x, 0.0f, 0.0f));
            if (k == kKinematic)
                b->stateFlags = uint8_t(b->stateFlags | kPholmBodyKinematic);
            b->SetLayer(uint8_t((b->GetLayer() & ~kPholmLayerGroupMask) | group));
            return b;
        };
        RigidBody* a = make(c.a, c.groupA, 0.0f);
        // Unit boxes 0.6 apart overlap by 0.4 along x, so the broad phase reports the two and only
        // the filters decide.
        RigidBody* b = make(c.b, c.groupB, 0.6f);
        a->SetIgnoreGroups(c.ignoreA);
        if (c.disable35)
            w->DisableGroupPair(3, 5);
        // Given as (b, a) although a is added first: the order of the two must not matter.
        if (c.ignorePair)
            w->IgnorePair(b, a);
        if (c.refuse)
            record.RefusePair(a, b);
        w->AddEntity(a);
        w->AddEntity(b);
        // Looked up with no step in between, since adding b is enough to make the pair; both
        // argument orders must find the same result.
        EXPECT_EQ(PholmWorld::FindPair(a, b) != nullptr, c.paired);
        EXPECT_EQ(PholmWorld::FindPair(b, a) != nullptr, c.paired);
        EXPECT_EQ(record.Count(RecordingCallBacks::kAllowPair), c.allowPairCalls);
        if (c.paired) {
            EXPECT_EQ(PholmWorld::FindPair(a, b)->pairKind, kPholmPairBody);
            // A static body has no island, so the islands can be compared only when both bodies
            // have one.
            if (a->island && b->island) {
                EXPECT_EQ(a->island, b->island);
            }
        }
        // The overlap ends: the pair goes, and the game hears of it either way.
        b->SetPosition({9.0f, 0.0f, 0.0f, 1.0f});
        // Moving the body does not end the overlap by itself; the pair goes when UpdatePairs
        // handles the move.
        w->UpdatePairs();
        EXPECT_EQ(PholmWorld::FindPair(a, b), nullptr);
        EXPECT_EQ(record.Count(RecordingCallBacks::kPairRemoved), 1);
        // The callbacks are static and record ends with this round, so the pointer is cleared
        // first. Doing it before the worlds are cleared also keeps their destruction out of the
        // record.
        PholmWorld::SetCallBacks(nullptr);
        worlds.clear();
    }
}

TEST_F(WorldTests, CharactersGetNoPairs) {
    PholmWorld* w = NewWorld();
    RecordingCallBacks record;
    PholmWorld::SetCallBacks(&record);
    RigidBody* body = UnitBox(Pose(0.0f, 0.0f, 0.0f));
    auto* character = Own(new Character);
    w->AddEntity(body);
    w->AddEntity(character);  // no shape: a point at the origin, inside the box
    // The game is asked about this overlap as about any other; that a character takes no pair is
    // decided only after its answer.
    EXPECT_EQ(record.Count(RecordingCallBacks::kAllowPair), 1);
    EXPECT_EQ(body->island->pairs, nullptr);
    body->SetPosition({5.0f, 0.0f, 0.0f, 1.0f});
    w->UpdatePairs();
    // The end of the overlap is reported although no pair was ever made for it.
    EXPECT_EQ(record.Count(RecordingCallBacks::kPairRemoved), 1);
}

TEST_F(WorldTests, GroupMasksAndTheIgnoredPairSet) {
    PholmWorld* w = NewWorld();
    // One call must clear the bit in both masks: bit 5 in the mask of group 3 and bit 3 in that of
    // group 5.
    w->DisableGroupPair(3, 5);
    EXPECT_EQ(w->GroupsCollide(5, 3), 0);
    EXPECT_EQ(w->GroupsCollide(3, 5), 0);
    EXPECT_EQ(w->GetGroupMask(3), ~(1u << 5));
    w->EnableGroupPair(3, 5);
    EXPECT_EQ(w->GetGroupMask(3), 0xFFFFFFFFu);
    EXPECT_EQ(w->GetGroupMask(5), 0xFFFFFFFFu);
    // Groups 16 and -1 lie outside the table. Such a call is dropped as a whole, so the mask of
    // the valid group 3 stays full as well.
    w->DisableGroupPair(3, 16);
    w->DisableGroupPair(-1, 3);
    for (int g = 0; g < kPholmWorldGroupMasks; ++g)
        EXPECT_EQ(w->GetGroupMask(g), 0xFFFFFFFFu);

    // 300 pairs in random order: kept sorted, found in either order, stored
    // once, the storage grown past 128.
    std::vector<std::pair<const Entity*, const Entity*>> keys;
    // A fixed seed gives the same keys in every run.
    std::mt19937 rng(3);
    // The addresses are made up and serve only as keys. The first is 16 times a number from 1 to
    // 5000 and may repeat; the second is 16 times 5001 + i and is unique, so all 300 pairs differ
    // and the first is always the lower address.
    for (int i = 0; i < 300; ++i)
        keys.emplace_back(reinterpret_cast<const Entity*>(uintptr_t(16 * (1 + rng() % 5000))),
                          reinterpret_cast<const Entity*>(uintptr_t(16 * (5001 + i))));
    for (const auto& k : keys) {
        // Entered in both orders, so the second call must find the entry of the first: the count
        // ends at 300, not 600.
        w->IgnorePair(k.second, k.first);
        w->IgnorePair(k.first, k.second);
    }
    EXPECT_EQ(w->ignoredCount, 300);
    EXPECT_GE(w->ignoredCapacity, 300);
    for (const auto& k : keys) {
        EXPECT_GE(w->FindIgnoredPair(k.first, k.second), 0);
        EXPECT_EQ(w->FindIgnoredPair(k.second, k.first), w->FindIgnoredPair(k.first, k.second));
    }
    // Every stored pair has a higher address of at least 16 * 5001, so no pair with the partner 16
    // can be in the set.
    EXPECT_EQ(w->FindIgnoredPair(keys[0].first, reinterpret_cast<const Entity*>(uintptr_t(16))),
              -1);
    // The order is by lower address, then by higher, and strict, which also rules out duplicates.
    // std::less is used because a plain < between unrelated pointers has no specified result.
    for (int i = 1; i < w->ignoredCount; ++i)
        EXPECT_TRUE(std::less<const Entity*>()(w->ignored[i - 1].lower, w->ignored[i].lower) ||
                    (w->ignored[i - 1].lower == w->ignored[i].lower &&
                     std::less<const Entity*>()(w->ignored[i - 1].higher, w->ignored[i].higher)));
}

TEST_F(WorldTests, JointsJoinIslandsOrWaitInTheLooseList) {
    PholmWorld* w = NewWorld();
    RigidBody* a = UnitBox(Pose(0.0f, 0.0f, 0.0f));
    RigidBody* b = UnitBox(Pose(5.0f, 0.0f, 0.0f));
    RigidBody* c = UnitBox(Pose(10.0f, 0.0f, 0.0f));
    RigidBody* wall = StaticBox({0.5f, 0.5f, 0.5f, 0.0f}, Pose(-5.0f, 0.0f, 0.0f));

    // As a scene adds them: joints first, then the bodies. The joint waits
    // until its bodies are in the world, then joins them.
    auto* ab = new WorldTestJoint(a, b);
    w->AddJoint(ab);
    w->AddJoint(ab);  // already in: not again
    EXPECT_EQ(w->jointCount, 1);
    EXPECT_EQ(w->looseJoints, ab);
    EXPECT_EQ(a->island, nullptr);
    w->AddEntity(a);
    w->AddEntity(b);
    ASSERT_NE(a->island, nullptr);
    // The joint alone links these two: they stand 5 apart and have no pair.
    EXPECT_EQ(a->island, b->island);
    EXPECT_EQ(a->island->joints, ab);
    EXPECT_EQ(w->looseJoints, nullptr);
    w->AddEntity(c);
    w->AddEntity(wall);
    // One island holds a and b, the other c; the wall adds none.
    EXPECT_EQ(WorldTestIslandCount(w), 2);
    // A joint to the static wall goes with c; one with no moving body waits.
    auto* cWall = new WorldTestJoint(wall, c);
    auto* loose = new WorldTestJoint(wall, nullptr);
    // The wall is the joint's first body but has no island, so the second body decides where the
    // joint goes.
    w->AddJoint(cWall);
    w->AddJoint(loose);
    EXPECT_EQ(w->looseJoints, loose);
    EXPECT_EQ(c->island->joints, cWall);
    // Joining b and c merges their islands.
    bool bcDeleted = false;
    auto* bc = new WorldTestJoint(b, c, &bcDeleted);
    w->AddJoint(bc);
    EXPECT_EQ(WorldTestIslandCount(w), 1);
    EXPECT_EQ(a->island, c->island);
    // The loose joint is counted too: ab, cWall, bc and loose.
    EXPECT_EQ(w->jointCount, 4);

    PholmLocalArray<Joint*, 8> all;
    // Joints in islands are gathered first and the loose list after them, which puts loose in the
    // last place.
    w->GetJoints(&all);
    ASSERT_EQ(all.count, 4);
    EXPECT_EQ(all.items[3], loose);
    PholmLocalArray<Joint*, 2> some;
    // Gathering stops when the array is full: of the four joints two are stored and the rest are
    // left out.
    w->GetJoints(&some);
    EXPECT_EQ(some.count, 2);

    // Taking a joint out marks the island for rebuilding; removing a body
    // deletes its joints, and the static wall's with it.
    w->RemoveJoint(ab);
    EXPECT_EQ(w->jointCount, 3);
    EXPECT_TRUE(a->island->flags & kPholmIslandRebuild);
    // Once removed, the joint belongs to the test again. It can be deleted before the rebuild,
    // which works from the joints still listed.
    delete ab;
    // Without ab nothing holds a to the others, while bc keeps b and c together.
    w->RebuildIslands();
    EXPECT_NE(a->island, b->island);
    EXPECT_EQ(b->island, c->island);
    w->RemoveEntity(b);
    EXPECT_TRUE(bcDeleted);
    // Of the three joints bc went with b, which leaves cWall and loose, both attached to the wall.
    EXPECT_EQ(w->jointCount, 2);
    w->RemoveEntity(wall);  // static: its joints are found in c's island and the loose list
    EXPECT_EQ(w->jointCount, 0);
    EXPECT_EQ(w->looseJoints, nullptr);
    EXPECT_EQ(c->island->joints, nullptr);
}

TEST_F(WorldTests, AJointToABodyOutsideTheWorldHoldsAsToAFixedBody) {
    // A ball joint from a body of the world to one outside it, at the point
    // midway: the outside body is never put into an island, so that its owner
    // may delete it once the joint is out of the world; until it joins the
    // world it holds the other body as a fixed body would.
    PholmWorld* w = NewWorld();
    RigidBody* inside = UnitBox(Pose(0.0f, 5.0f, 0.0f));
    // MakeBox leaves the body with the caller instead of the fixture, so that the test can delete
    // it itself further down.
    RigidBody* outside = MakeBox(1.0f, V(0.5f, 0.5f, 0.5f), Pose(2.0f, 5.0f, 0.0f));
    w->AddEntity(inside);
    auto* joint = new BallJoint(inside, outside);
    // The anchor lies 1 m from the centre of the inside box; that distance is what the joint must
    // hold while the box swings.
    joint->SetAnchor(P(1.0f, 5.0f, 0.0f));
    w->AddJoint(joint);
    EXPECT_EQ(outside->island, nullptr);
    EXPECT_EQ(inside->island->joints, joint);
    for (int i = 0; i < 30; ++i)
        w->Step(1.0f / 30.0f);
    // Hanging from the fixed point: the box swings below it, the outside
    // body never moved.
    EXPECT_LT(inside->matrix.m[3][1], 5.0f);
    // Measured from the anchor at (1, 5), not from the outside body.
    const float dx = inside->matrix.m[3][0] - 1.0f, dy = inside->matrix.m[3][1] - 5.0f;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 1.0f, 0.05f);
    EXPECT_EQ(outside->matrix.m[3][0], 2.0f);
    EXPECT_EQ(outside->matrix.m[3][1], 5.0f);
    EXPECT_EQ(outside->dynamics->linearVelocity.y, 0.0f);

    // Out of the world the joint goes and the outside body is deleted: the
    // world refers to neither.
    w->RemoveJoint(joint);
    // The joint goes before the body that it points to, and both only after RemoveJoint has taken
    // the joint off the island's list.
    delete joint;
    delete outside;
    // The speed is taken after the joint is gone: three steps of 1/30 s make 0.1 s, in which
    // gravity must change it by 0.98 m/s.
    const float vy = inside->dynamics->linearVelocity.y;
    for (int i = 0; i < 3; ++i)
        w->Step(1.0f / 30.0f);
    EXPECT_NEAR(inside->dynamics->linearVelocity.y, vy - 9.8f * 0.1f, 1e-3f);  // falling freely
}

TEST_F(WorldTests, ABodyAddedAfterItsJointJoinsTheJointsIsland) {
    PholmWorld* w = NewWorld();
    w->SetGravity(0.0f);
    RigidBody* a = UnitBox(Pose(0.0f, 0.0f, 0.0f));
    RigidBody* b = UnitBox(Pose(3.0f, 0.0f, 0.0f));
    RigidBody* c = UnitBox(Pose(6.0f, 0.0f, 0.0f));
    w->AddEntity(a);
    w->AddEntity(c);
    auto* ab = new WorldTestJoint(a, b);
    auto* bc = new WorldTestJoint(b, c);
    w->AddJoint(ab);
    w->AddJoint(bc);
    // While b is outside the world it links nothing, so its two joints do not bring a and c
    // together.
    ASSERT_NE(a->island, c->island);
    EXPECT_EQ(b->island, nullptr);
    // Both joints still lack b, so both are counted as waiting.
    EXPECT_EQ(w->waitingJoints, 2);
    w->AddEntity(b);  // joins both joints' islands into one
    EXPECT_EQ(b->island, a->island);
    EXPECT_EQ(c->island, a->island);
    EXPECT_EQ(WorldTestIslandCount(w), 1);
    EXPECT_EQ(w->waitingJoints, 0);
    // A rebuild keeps them together.
    a->island->flags = uint16_t(a->island->flags | kPholmIslandRebuild);
    // The rebuild mark was set by hand above, as nothing was removed that would have set it.
    w->RebuildIslands();
    EXPECT_EQ(b->island, a->island);
    EXPECT_EQ(c->island, a->island);
}

TEST_F(WorldTests, ARemovedEntityTakesItsIgnoredPairsAlong) {
    // Keys are addresses. A body removed and deleted gives its block to the
    // next body made; that body must collide with the first body's partner.
    PholmWorld* w = NewWorld();
    w->SetGravity(0.0f);
    RigidBody* keep = UnitBox(Pose(0.0f, 0.0f, 0.0f));
    // Made without the fixture owning it, because the test deletes this body to free its block.
    RigidBody* gone = MakeBox(1.0f, V(0.5f, 0.5f, 0.5f), Pose(5.0f, 0.0f, 0.0f));
    RigidBody* other = UnitBox(Pose(10.0f, 0.0f, 0.0f));
    w->AddEntity(keep);
    w->AddEntity(gone);
    w->AddEntity(other);
    w->IgnorePair(keep, gone);
    w->IgnorePair(gone, other);
    w->IgnorePair(keep, other);
    w->RemoveEntity(gone);
    // Of the three ignored pairs the two that name the removed body go; the pair of keep and other
    // must survive.
    EXPECT_EQ(w->ignoredCount, 1);
    EXPECT_EQ(w->FindIgnoredPair(keep, gone), -1);
    EXPECT_GE(w->FindIgnoredPair(keep, other), 0);
    // Kept only to compare addresses after the body is gone; it is never read through.
    const void* block = gone;
    delete gone;
    RigidBody* fresh = Own(MakeBox(1.0f, V(0.5f, 0.5f, 0.5f), Pose(0.8f, 0.0f, 0.0f)));
    // This is the premise of the test: at any other address a leftover entry for the old body
    // could not match the new one, and the check below would prove nothing.
    EXPECT_EQ(static_cast<const void*>(fresh), block);  // the pool's block again
    // At 0.8 from keep the unit boxes overlap by 0.2, so only a leftover ignored pair could stop
    // them from pairing.
    w->AddEntity(fresh);
    EXPECT_NE(PholmWorld::FindPair(keep, fresh), nullptr);
}

TEST_F(WorldTests, ARebuildReformsEveryMember) {
    PholmWorld* w = NewWorld();
    auto* island = new PholmIsland;
    // The island is built by hand and its members never pass through the world's AddEntity, so
    // they have no pairs or joints that could hold them together.
    island->PushOn(&w->islands);
    std::vector<CountingEntity*> members;
    for (int i = 0; i < 1100; ++i) {
        members.push_back(Own(new CountingEntity));
        island->AddEntity(members.back());
    }
    island->flags = uint16_t(island->flags | kPholmIslandRebuild);
    w->RebuildIslands();
    // With nothing linking them each member ends in an island of its own, and none may be lost on
    // the way.
    EXPECT_EQ(WorldTestIslandCount(w), 1100);
    for (CountingEntity* e : members) {
        ASSERT_NE(e->island, nullptr);
        EXPECT_EQ(e->island->entities, e);
        EXPECT_EQ(e->reserved, nullptr);
    }
}

TEST_F(WorldTests, RemovingAnEntityWakesItsNeighbours) {
    PholmWorld* w = NewWorld();
    RigidBody* a = UnitBox(Pose(0.0f, 0.5f, 0.0f));
    RigidBody* b = UnitBox(Pose(0.0f, 1.5f, 0.0f));
    w->AddEntity(a);
    w->AddEntity(b);
    // The boxes only touch, with their faces meeting at y = 1, and that is enough for a pair.
    ASSERT_NE(PholmWorld::FindPair(a, b), nullptr);
    a->Sleep();
    b->Sleep();
    // Bodies and island sleep separately, so the island is put to sleep too and both must be woken
    // below.
    b->island->Sleep();
    // Without the wake-up b would stay hanging in the air, as a step passes over sleeping islands.
    w->RemoveEntity(a);
    EXPECT_FALSE(b->IsAsleep());
    EXPECT_TRUE(b->IsIslandAwake());
    EXPECT_EQ(PholmWorld::FindPair(a, b), nullptr);
}

TEST_F(WorldTests, ControllersAndNamedBodies) {
    PholmWorld* w = NewWorld();
    WorldTestController controller;
    // The world links the controller but does not own it; here it lives on the stack.
    w->AddController(&controller);
    EXPECT_EQ(controller.added, w);
    EXPECT_EQ(w->controllers, &controller);
    RigidBody* body = UnitBox(Pose(0.0f, 0.0f, 0.0f));
    body->SetName("Door_Left");
    w->AddEntity(body);
    EXPECT_EQ(w->FindBodyByName("door_left"), nullptr);  // a body of no controller
    body->ownerController = &controller;
    // The search returns the controller that owns the body, not the body. It ignores case but
    // needs the whole name, so "door" finds nothing.
    EXPECT_EQ(w->FindBodyByName("DOOR_LEFT"), &controller);
    EXPECT_EQ(w->FindBodyByName("door"), nullptr);
    w->RemoveController(&controller);
    EXPECT_EQ(controller.removed, w);
    EXPECT_EQ(w->controllers, nullptr);
    // The controller ends with this test body while the rigid body stays with the fixture, so the
    // link back to it is cut first.
    body->ownerController = nullptr;
}

TEST_F(WorldTests, ADestroyedWorldLeavesItsEntitiesUnlinked) {
    PholmWorld* w = NewWorld();
    RigidBody* a = UnitBox(Pose(0.0f, 0.5f, 0.0f));
    RigidBody* b = UnitBox(Pose(0.0f, 1.5f, 0.0f));
    bool deleted = false;
    auto* joint = new WorldTestJoint(a, b, &deleted);
    w->AddEntity(a);
    w->AddEntity(b);
    w->AddJoint(joint);
    // This destroys the world, so w must not be used from here on.
    worlds.clear();
    // Unlike RemoveEntity, the world's destruction only unlinks the joint, which leaves it for the
    // test to delete.
    EXPECT_FALSE(deleted);
    for (RigidBody* e : {a, b}) {
        EXPECT_EQ(e->world, nullptr);
        EXPECT_EQ(e->island, nullptr);
        EXPECT_EQ(e->proxy, nullptr);
        EXPECT_EQ(e->islandNext, nullptr);
    }
    EXPECT_EQ(joint->next, nullptr);
    a->SetMatrix(Pose(3.0f, 0.0f, 0.0f));  // touches no freed broad phase
    delete joint;
}

}  // namespace

TEST_F(WorldTests, ABodyMovedToAnotherGroupStopsCollidingWithTheFirst) {
    PholmWorld* w = NewWorld();
    w->DisableGroupPair(1, 2);
    RigidBody* floor = Floor();
    RigidBody* box = UnitBox(Pose(0.0f, 0.5f, 0.0f));
    // The ban covers groups 1 and 2 only, so with both bodies in group 1 the box is held at first.
    floor->SetCollisionGroup(1);
    box->SetCollisionGroup(1);
    EXPECT_EQ(box->GetGroup(), 1);
    ASSERT_TRUE(w->AddEntity(floor));
    ASSERT_TRUE(w->AddEntity(box));
    for (int frame = 0; frame < 30; ++frame)
        w->StepSubdivided(1.0f / 30.0f, 2);
    EXPECT_NEAR(box->dynamics->position.y, 0.5f, 0.05f) << "it stands on the floor";

    // The same group again changes nothing; a group keeps only four bits and
    // leaves the layer's other bits alone.
    const uint8_t layer = box->GetLayer();
    box->SetCollisionGroup(1);
    EXPECT_EQ(box->GetLayer(), layer);
    // 0x12 is 18; its low four bits give group 2, and the bit worth 16 must not spill into the
    // rest of the layer.
    box->SetCollisionGroup(0x12);
    EXPECT_EQ(box->GetGroup(), 2);
    EXPECT_EQ(box->GetLayer() & ~kPholmLayerGroupMask, layer & ~kPholmLayerGroupMask);
    // The box may have fallen asleep during its second on the floor, and a sleeping island is not
    // stepped.
    box->Wake();
    for (int frame = 0; frame < 30; ++frame)
        w->StepSubdivided(1.0f / 30.0f, 2);
    // The box rested on the floor with a pair in place, so the new group has to end that pair too,
    // not just prevent later ones. A free fall of one second covers about 4.9 m, far past this
    // limit.
    EXPECT_LT(box->dynamics->position.y, -0.5f) << "it fell through the floor";
}
