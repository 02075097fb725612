// Locators finding their node, locator sets and their members, locator links
// and areas.
#include "dovidaz/ai/Locators.h"

#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/tests/navkit.h"
#include "physics/dynamics/tests/world_support.h"

#include <cmath>
#include <cstring>

namespace {

// Builds small scenes by hand and checks how locators find their graph node, join and leave sets,
// and clean up when they are deleted. The node search goes through the manager of the locator's
// scene and can give a fixed node, or the dynamic node of a moving owner. Sets and locators list
// each other, so the membership tests read both sides after an add, a remove or a delete. These
// two globals hold the one body and owner that the LocatorsTestOwnerOf callback knows about.
constinit Entity* g_locatorsTestBody = nullptr;
constinit ConvexNodeOwner* g_locatorsTestBodyOwner = nullptr;

// Plain function used as the body-owner callback, so its answer has to come from the globals. A
// body other than the registered one has no owner.
ConvexNodeOwner* LocatorsTestOwnerOf(Entity* body) {
    return body == g_locatorsTestBody ? g_locatorsTestBodyOwner : nullptr;
}

struct LocatorsTest : WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        pools.Take();
        strings.Take();
    }
    // Undoes SetUp in reverse order. The owner global is cleared because it points at a local of
    // the snap-ray test, which is gone once that test ends.
    void TearDown() override {
        strings.Give();
        g_locatorsTestBody = nullptr;
        g_locatorsTestBodyOwner = nullptr;
        LocatorsResetForTests();
        pools.Give();
        WorldTest::TearDown();
    }
    // The flags are assigned, not added, so the snap default that a new locator starts with has no
    // effect on locators made here.
    AIConvexLocator* At(float x, float y, float z, uint32_t flags = 0) {
        AIConvexLocator* l = new AIConvexLocator(&args);
        l->flags = flags;
        l->SetPosition(GraphPoint(x, y, z), false);
        return l;
    }

    GraphPools pools;
    FrameworkStrings strings;
    // The scene number must match the NavScene scene(0) of the tests, because a locator finds its
    // manager by scene. Tests that need a locator without a manager use scenes 5 and 7 instead.
    ObjectCreateArgs args{0, 0};  // level-editor scene 0
};

// A moving object: a position and a box shape (half size 0.5) around it.
struct LocatorsOwner : ConvexNodeOwner {
    // The position is held twice, in `at` for GetPosition and in `pose` for the box, so both must
    // receive the same point. An owner at y 0.5 has its top at y 1.
    LocatorsOwner(float x, float y, float z) : pose(Pose(x, y, z)), box(V(0.5f, 0.5f, 0.5f)) {
        at = GraphPoint(x, y, z);
        box.SetMatrix(&pose);
    }
    void GetPosition(VuVec* out) override { *out = at; }
    Geom* GetShape() override { return &box; }
    VuVec at;
    QoMtx pose;
    BoxGeom box;
};

TEST_F(LocatorsTest, YawAndRecordNames) {
    // A full turn is 65536 units, so 90 degrees is 16384 and 0.5 degrees is 91.02, kept as 91.
    // Results are wrapped into one turn: -90 and 270 both give 49152, and 360 gives 0. Values that
    // are not finite, or as large as 1e30, give 0.
    const struct {
        float degrees;
        int32_t yaw;
    } yaws[] = {{90.0f, 16384}, {45.0f, 8192}, {-90.0f, 49152}, {270.0f, 49152},
                {360.0f, 0},    {0.5f, 91},    {180.0f, 32768}, {720.0f + 90.0f, 16384},
                {NAN, 0},       {INFINITY, 0}, {1e30f, 0}};
    for (const auto& c : yaws)
        EXPECT_EQ(AIYawFromDegrees(c.degrees), c.yaw) << c.degrees;
    EXPECT_EQ(AIYawFromRadians(1.5707964f), 16384);
    EXPECT_EQ(AIYawToDegrees(16384), 90.0f);
    // The way back does not wrap: a yaw of -8192 stays -45 degrees.
    EXPECT_EQ(AIYawToDegrees(-8192), -45.0f);
    // Degrees read back as the stored angle shows them.
    EXPECT_EQ(AIYawToDegrees(AIYawFromDegrees(270.0f)), 270.0f);

    char name[kAIRecordNameSize];
    // Filled with a character other than zero, so that the terminator read back below must have
    // been written by AIRecordName_Set.
    std::memset(name, 'x', sizeof(name));
    AIRecordName_Set(name, "AVeryLongLocatorName");
    // One byte longer than the record, because a record may use its 16 bytes for characters and
    // the copy still needs a terminator.
    char out[kAIRecordNameSize + 1];
    AIRecordName_Get(name, out);
    EXPECT_STREQ(out, "AVeryLongLocato");  // 15 characters and the zero
    AIRecordName_Set(name, nullptr);
    AIRecordName_Get(name, out);
    EXPECT_STREQ(out, "");
    std::memcpy(name, "SixteenCharsLong", 16);  // a record read without a zero
    AIRecordName_Get(name, out);
    EXPECT_STREQ(out, "SixteenCharsLong");
}

TEST_F(LocatorsTest, NewLocatorAndItsPlacement) {
    for (bool snap : {false, true}) {
        AIConvexLocator_SetSnapDefault(snap);
        AIConvexLocator* l = new AIConvexLocator(&args);
        EXPECT_EQ(l->flags, snap ? AIConvexLocator::kSnap : 0u);
        EXPECT_EQ(l->radius, 0.25f);
        EXPECT_EQ(l->height, 0.0f);
        EXPECT_EQ(l->saveIndex, -1);
        EXPECT_EQ(l->graphNode, nullptr);
        EXPECT_EQ(l->movingOwner, nullptr);
        EXPECT_EQ(l->GetSceneIndex(), 0);
        EXPECT_EQ(l->yaw, 0);
        EXPECT_EQ(l->recordNode, nullptr);
        EXPECT_STREQ(l->GetLongName(), "");
        delete l;
    }
    // The default is shared by locators created later, so the value left by the last round of the
    // loop is put back.
    AIConvexLocator_SetSnapDefault(false);

    AIConvexLocator* l = At(1, 2, 3);
    l->radius = 0.5f;
    l->height = 2.0f;
    l->yaw = 16384;
    VuVec lo, hi;
    l->GetBounds(&lo, &hi);
    EXPECT_EQ(lo.x, 0.5f);
    EXPECT_EQ(lo.y, 2.0f);  // the cylinder stands on the position
    EXPECT_EQ(lo.z, 2.5f);
    EXPECT_EQ(hi.x, 1.5f);
    EXPECT_EQ(hi.y, 4.0f);
    EXPECT_EQ(hi.z, 3.5f);
    // The bound radius is the cylinder's radius alone; the height of 2 does not enter into it.
    EXPECT_EQ(l->GetBoundRadius(), 0.5f);

    VuMtx m;
    l->GetMatrix(&m);
    EXPECT_NEAR(m.m[0][0], 0.0f, 1e-6f);  // a quarter turn about y
    EXPECT_NEAR(std::fabs(m.m[0][2]), 1.0f, 1e-6f);
    EXPECT_EQ(m.m[3][0], 1.0f);
    EXPECT_EQ(m.m[3][1], 2.0f);
    EXPECT_EQ(m.m[3][2], 3.0f);
    m.m[3][0] = 7.0f;
    l->SetMatrix(&m);  // the translation row: no manager, so no node
    VuVec p;
    l->GetPosition(&p);
    EXPECT_EQ(p.x, 7.0f);
    EXPECT_EQ(p.w, 1.0f);
    EXPECT_EQ(l->yaw, 16384);  // the matrix's rotation is not taken
    delete l;
}

TEST_F(LocatorsTest, RelocateOntoTheGraphBelow) {
    NavScene scene(0);
    AIManager& manager = scene.manager;
    ConvexGraph* graph = new ConvexGraph;
    manager.AddGraph(graph);
    ConvexNode* ground = GraphSquare(graph, -1, -1, 2);
    ASSERT_NE(ground, nullptr);

    // The search looks downwards from the given point: from y 3 it finds the square at y 0, from y
    // -1 it does not. Without kSnap the locator keeps its own height even when a node is found;
    // with it, it drops to y 0.
    const struct {
        const char* what;
        float x, y;
        uint32_t flags;
        bool found;
        float endY;
    } cases[] = {
        {"over ground", 0.5f, 3.0f, 0, true, 3.0f},
        {"snapping", 0.5f, 3.0f, AIConvexLocator::kSnap, true, 0.0f},
        {"keeping the node", 0.5f, 3.0f, AIConvexLocator::kKeepFixedNode, true, 3.0f},
        {"nothing below", 4.0f, 3.0f, AIConvexLocator::kKeepFixedNode, false, 3.0f},
        {"below the ground", 0.5f, -1.0f, 0, false, -1.0f},
    };
    for (const auto& c : cases) {
        AIConvexLocator* l = At(0, 0, 0, c.flags);
        l->recordNode = ground;  // a stale fixed node
        l->SetPosition(GraphPoint(c.x, c.y, 0.5f), true);
        EXPECT_EQ(l->graphNode, c.found ? ground : nullptr) << c.what;
        EXPECT_EQ(l->position.y, c.endY) << c.what;
        EXPECT_EQ(l->movingOwner, nullptr) << c.what;
        // With kKeepFixedNode the search result is copied to recordNode, and that includes null.
        // The case at x 4 shows it, because recordNode starts as `ground` there. Without the flag
        // the stale node stays.
        if (c.flags & AIConvexLocator::kKeepFixedNode)
            EXPECT_EQ(l->recordNode, l->graphNode) << c.what;
        else
            EXPECT_EQ(l->recordNode, ground) << c.what;
        delete l;
    }

    // No manager for the scene: no node.
    ObjectCreateArgs elsewhere{0, 5};
    AIConvexLocator* lost = new AIConvexLocator(&elsewhere);
    // Set beforehand, so the null below shows that the failed search clears the node and does not
    // just leave the initial value.
    lost->graphNode = ground;
    lost->SetPosition(GraphPoint(0.5f, 3, 0.5f), true);
    EXPECT_EQ(lost->graphNode, nullptr);
    delete lost;
}

TEST_F(LocatorsTest, ADynamicNodeKeepsItsLocatorUntilItSnaps) {
    NavScene scene(0);
    AIManager& manager = scene.manager;
    ConvexGraph* graph = new ConvexGraph;
    manager.AddGraph(graph);
    ConvexNode* ground = GraphSquare(graph, -1, -1, 2);
    LocatorsOwner platform(5, 0.5f, 0);  // top at y = 1
    ConvexDynamicNode* riding = manager.GetDynamicNodeFor(&platform);
    ASSERT_TRUE(ground && riding);

    AIConvexLocator* l = At(0, 0, 0);
    l->SetPosition(GraphPoint(5, 3, 0), true);
    EXPECT_EQ(l->graphNode, riding);
    EXPECT_EQ(l->movingOwner, &platform);
    EXPECT_EQ(l->position.y, 3.0f);  // no snap: the position stays

    // Moved over the ground without snapping: the search is skipped while
    // the owner is set.
    l->SetPosition(GraphPoint(0.5f, 3, 0.5f), true);
    EXPECT_EQ(l->graphNode, riding);
    EXPECT_EQ(l->movingOwner, &platform);

    // With the snap flag (and no ray queries) the owner goes and the search
    // finds the ground.
    l->flags |= AIConvexLocator::kSnap;
    l->Relocate();
    EXPECT_EQ(l->graphNode, ground);
    EXPECT_EQ(l->movingOwner, nullptr);
    EXPECT_EQ(l->position.y, 0.0f);

    // Snapping onto the platform lands on its top.
    l->SetPosition(GraphPoint(5, 3, 0), true);
    EXPECT_EQ(l->graphNode, riding);
    EXPECT_EQ(l->movingOwner, &platform);
    EXPECT_NEAR(l->position.y, 1.0f, 1e-4f);
    delete l;
}

TEST_F(LocatorsTest, SnapRayFindsTheBodyItStandsOn) {
    // Finding the mover takes both the ray switch and the owner callback. With either one missing,
    // the locator ends with neither a node nor an owner, even though the body lies right below it.
    const struct {
        const char* what;
        bool rays, hook;
        bool owned;
    } cases[] = {
        {"rays and an owner", true, true, true},
        {"no owner for the body", true, false, false},
        {"rays switched off", false, true, false},
    };
    for (const auto& c : cases) {
        PholmWorld* world = NewWorld();
        NavScene scene(0);
        AIManager& manager = scene.manager;
        manager.physicsWorld = world;
        // The graph is left empty, so a node found in this test can come only from the body that
        // the ray hits.
        manager.AddGraph(new ConvexGraph);
        RigidBody* body = StaticBox(V(0.5f, 0.5f, 0.5f), Pose(8, -2, 0));  // top at -1.5
        ASSERT_TRUE(world->AddEntity(body));
        LocatorsOwner mover(8, -2, 0);
        g_locatorsTestBody = body;
        g_locatorsTestBodyOwner = &mover;
        AIConvexLocator_SetSnapToRigids(c.rays);
        AIConvexLocator_SetBodyOwnerHook(c.hook ? LocatorsTestOwnerOf : nullptr);

        AIConvexLocator* l = At(0, 0, 0, AIConvexLocator::kSnap);
        l->movingOwner = &mover;  // whatever it had goes with the snap
        l->SetPosition(GraphPoint(8, 4, 0), true);
        if (c.owned) {
            EXPECT_EQ(l->movingOwner, &mover) << c.what;
            EXPECT_NEAR(l->position.y, -1.5f, 1e-4f) << c.what;
            ASSERT_NE(l->graphNode, nullptr) << c.what;
            EXPECT_EQ(l->graphNode->kind, kConvexNodeDynamic) << c.what;
            EXPECT_EQ(static_cast<ConvexDynamicNode*>(l->graphNode)->owner, &mover) << c.what;
        } else {
            EXPECT_EQ(l->movingOwner, nullptr) << c.what;
            EXPECT_EQ(l->graphNode, nullptr) << c.what;
        }
        delete l;
        // The body is taken out while its world is still the current one, before the next case
        // makes a new world.
        world->RemoveEntity(body);
    }
}

TEST_F(LocatorsTest, SaveIndexIsThePlaceInTheSceneList) {
    NavScene scene(0);
    AIConvexLocator* listed[3];
    for (auto*& l : listed) {
        l = At(0, 0, 0);
        // Inserting after nullptr appends to the list: the third locator inserted reports index 2
        // below.
        scene.manager.locators.InsertAfter(l, nullptr);
    }
    AIConvexLocator* unlisted = At(0, 0, 0);
    ObjectCreateArgs other{0, 7};
    AIConvexLocator* elsewhere = new AIConvexLocator(&other);  // a scene without a manager
    EXPECT_EQ(listed[0]->GetSaveIndex(), 0);
    EXPECT_EQ(listed[2]->GetSaveIndex(), 2);
    // 0xFFFF is the answer for a locator without a place, whether the manager does not list it or
    // its scene has no manager.
    EXPECT_EQ(unlisted->GetSaveIndex(), 0xFFFF);
    EXPECT_EQ(elsewhere->GetSaveIndex(), 0xFFFF);
    scene.manager.locators.Remove(listed[0]);
    // The index is counted afresh on the call, so removing the first entry moves the third from 2
    // to 1. An index taken earlier is stale after such a change.
    EXPECT_EQ(listed[2]->GetSaveIndex(), 1);
    // Empties the manager's list before the locators are deleted, so that it does not keep links
    // to freed objects.
    scene.manager.locators.UnlinkAll();
    for (AIConvexLocator* l : {listed[0], listed[1], listed[2], unlisted, elsewhere})
        delete l;
}

TEST_F(LocatorsTest, SetMembership) {
    AIConvexLocatorSet* set = new AIConvexLocatorSet(&args);
    AIConvexLocatorSet* marking = new AIConvexLocatorSet(&args);
    marking->flags = AIConvexLocatorSet::kMarkMembers;
    AIConvexLocator* a = At(0, 0, 0);
    AIConvexLocator* b = At(2, 4, 0);
    AIConvexLocator* c = At(4, 2, 6);
    AIConvexLocator* stranger = At(100, 100, 100);

    set->AddLocator(a);
    set->AddLocator(b);
    set->AddLocator(c);
    set->AddLocator(b);  // a second time: nothing
    set->AddLocator(nullptr);
    EXPECT_EQ(set->MemberCount(), 3);
    EXPECT_EQ(set->members.GetCount(), 3);
    EXPECT_EQ(b->sets.GetCount(), 1);
    // The member list is newest first, the second list in insertion order.
    EXPECT_EQ(set->MemberIndex(c), 0);
    EXPECT_EQ(set->MemberIndex(a), 2);
    EXPECT_EQ(set->MemberIndex(stranger), -1);
    EXPECT_EQ(AILocatorSet::GetLocator(set, 0), a);
    EXPECT_EQ(AILocatorSet::GetLocator(set, 2), c);
    EXPECT_EQ(AILocatorSet::GetLocator(set, 3), nullptr);
    EXPECT_EQ(AILocatorSet::GetLocator(set, -1), nullptr);
    // Adding a member leaves both cursors on it. Its entry in the second list starts with the word
    // -1, which a locator pick reads as free.
    EXPECT_EQ(set->cursor->value, c);
    EXPECT_EQ(set->secondCursor->value.locator, c);
    EXPECT_EQ(set->secondCursor->value.word, -1);
    // The centre is the mean of the member positions: (0,0,0), (2,4,0) and (4,2,6) sum to (6,6,6),
    // which gives (2,2,2). The repeated add of b must not weigh in twice.
    EXPECT_EQ(set->centre.x, 2.0f);
    EXPECT_EQ(set->centre.y, 2.0f);
    EXPECT_EQ(set->centre.z, 2.0f);
    EXPECT_EQ(set->centre.w, 1.0f);
    EXPECT_FALSE(c->TestFlag(AIConvexLocator::kInMarkedSet));  // the set does not mark

    // A set with bit 3 marks its members; leaving it keeps the mark.
    marking->AddLocator(b);
    EXPECT_TRUE(b->TestFlag(AIConvexLocator::kInMarkedSet));
    EXPECT_EQ(b->sets.Head()->value, marking);  // newest first
    marking->RemoveLocator(b, true);
    EXPECT_TRUE(b->TestFlag(AIConvexLocator::kInMarkedSet));
    EXPECT_EQ(b->sets.GetCount(), 1);

    // A locator the set does not hold: only the centre is recomputed.
    stranger->position.x = 101.0f;
    // Spoilt by hand, so that the value 2 read afterwards proves the recomputation, which happens
    // although nothing is removed.
    set->centre.x = -9.0f;
    set->RemoveLocator(stranger, true);
    EXPECT_EQ(set->MemberCount(), 3);
    EXPECT_EQ(set->centre.x, 2.0f);
    EXPECT_EQ(set->cursor->value, c);

    // Removing the member under the cursors sends them back.
    set->RemoveLocator(c, false);
    EXPECT_EQ(set->MemberCount(), 2);
    EXPECT_EQ(set->cursor, set->members.Head());
    EXPECT_EQ(set->cursor->value, b);
    // The two cursors go back differently: the first to the head of the member list, the second to
    // null.
    EXPECT_EQ(set->secondCursor, nullptr);
    EXPECT_EQ(c->sets.GetCount(), 1);  // without `both` the locator still lists the set
    set->RemoveLocator(a, true);
    EXPECT_EQ(a->sets.GetCount(), 0);
    EXPECT_EQ(set->cursor->value, b);  // not on the removed one: kept
    EXPECT_EQ(set->centre.x, 2.0f);

    // Emptied: the centre stays where the last members left it.
    set->RemoveLocator(b, true);
    // With no members left there is nothing to average, so the call returns 0 and does not touch
    // the centre, which stays at b's (2,4,0).
    EXPECT_EQ(set->UpdateCentre(), 0);
    EXPECT_EQ(set->centre.y, 4.0f);

    // The locators are deleted before the sets. c still lists `set` although the set no longer
    // holds it, so a set deleted first would not be forgotten by c, and c's destruction would then
    // reach freed memory.
    for (AIConvexLocator* l : {a, b, c, stranger})
        delete l;
    delete set;
    delete marking;
    EXPECT_TRUE(pools.nav.AllReturned());
}

TEST_F(LocatorsTest, MovingASetMovesItsMembers) {
    AIConvexLocatorSet* set = new AIConvexLocatorSet(&args);
    set->SetPosition(3, 4, 5);  // no members: the centre itself
    VuVec p;
    set->GetPosition(&p);
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(p.z, 5.0f);
    VuVec lo, hi;
    set->GetBounds(&lo, &hi);
    EXPECT_EQ(lo.y, 4.0f);
    EXPECT_EQ(hi.y, 4.0f);

    AIConvexLocator* a = At(0, 0, 0);
    AIConvexLocator* b = At(2, 2, 2);
    b->height = 3.0f;
    set->AddLocator(a);
    set->AddLocator(b);
    // A set is moved by shifting its members by the change of centre, here (10,0,0), so their
    // places relative to each other are kept.
    set->SetPosition(11, 1, 1);  // from (1, 1, 1)
    EXPECT_EQ(a->position.x, 10.0f);
    EXPECT_EQ(b->position.x, 12.0f);
    EXPECT_EQ(b->position.z, 2.0f);
    set->GetPosition(&p);
    EXPECT_EQ(p.x, 11.0f);
    set->GetBounds(&lo, &hi);
    // The bounds enclose the members' cylinders, each of radius 0.25: a at x 10 gives 9.75 and b
    // at x 12 gives 12.25. The top is b's y of 2 plus its height of 3.
    EXPECT_EQ(lo.x, 9.75f);
    EXPECT_EQ(lo.y, 0.0f);
    EXPECT_EQ(hi.x, 12.25f);
    EXPECT_EQ(hi.y, 5.0f);

    // Moving a member directly leaves the centre alone.
    a->SetPosition(GraphPoint(0, 0, 0), false);
    set->GetPosition(&p);
    EXPECT_EQ(p.x, 11.0f);
    delete a;
    delete b;
    delete set;
}

TEST_F(LocatorsTest, DestructionLeavesEveryList) {
    AIConvexLocatorSet* sets[3];
    for (auto*& s : sets)
        s = new AIConvexLocatorSet(&args);
    AIConvexLocator* gone = At(0, 0, 0);
    AIConvexLocator* stays = At(4, 0, 0);
    for (auto* s : sets) {
        // `stays` is added first and `gone` last, so each set's cursor rests on the locator about
        // to be deleted and the deletion has to move it.
        s->AddLocator(stays);
        s->AddLocator(gone);
    }
    ASSERT_EQ(gone->sets.GetCount(), 3);
    delete gone;
    for (auto* s : sets) {
        EXPECT_EQ(s->MemberCount(), 1);
        EXPECT_EQ(s->members.GetCount(), 1);
        EXPECT_EQ(s->MemberIndex(stays), 0);
        EXPECT_EQ(s->cursor->value, stays);
        EXPECT_EQ(s->centre.x, 4.0f);
    }

    // A set that goes first is forgotten by its members.
    delete sets[1];
    EXPECT_EQ(stays->sets.GetCount(), 2);
    for (auto* l = stays->sets.Head(); l; l = CMList<AIConvexLocatorSet*>::NodeOf(l->next))
        EXPECT_NE(l->value, sets[1]);
    delete stays;  // would reach the freed set otherwise
    EXPECT_EQ(sets[0]->MemberCount(), 0);
    delete sets[0];
    delete sets[2];
    EXPECT_TRUE(pools.nav.AllReturned());
}

TEST_F(LocatorsTest, LinkSitsBetweenItsLocators) {
    AIConvexLocator* root = At(0, 0, 0);
    AIConvexLocator* dest = At(4, 2, -6);
    int32_t ownerWord = 0;
    // The constructor takes the destination before the root; swapping them would turn the link
    // around without an error.
    AIConvexLocatorLink* link = new AIConvexLocatorLink(&args, dest, root, 2.5f, &ownerWord);
    EXPECT_EQ(link->root, root);
    EXPECT_EQ(link->destination, dest);
    EXPECT_EQ(link->cost, 2.5f);
    EXPECT_EQ(link->owner, &ownerWord);
    EXPECT_EQ(link->capabilityFlags, 0u);
    EXPECT_EQ(link->editorFlags, 0);
    EXPECT_STREQ(link->GetEdgeGroup(), "");

    // Filled with values that the midpoint would not give, so that the call with one end missing
    // can be seen to leave the vector as it was.
    VuVec p = GraphPoint(9, 9, 9, 7);
    link->GetPosition(&p);
    EXPECT_EQ(p.x, 2.0f);
    EXPECT_EQ(p.y, 1.0f);
    EXPECT_EQ(p.z, -3.0f);
    link->destination = nullptr;
    p = GraphPoint(9, 9, 9, 7);
    link->GetPosition(&p);  // one end missing: untouched
    EXPECT_EQ(p.x, 9.0f);
    EXPECT_EQ(p.w, 7.0f);

    link->SetEdgeGroup("Lift");
    EXPECT_STREQ(link->GetEdgeGroup(), "Lift");
    // An empty name drops the stored string and leaves the pointer null, which GetEdgeGroup reads
    // back as "".
    link->SetEdgeGroup("");
    EXPECT_EQ(link->edgeGroup, nullptr);
    // The group and the long name are still set when the link is deleted, so the string pool check
    // at the end also covers their release by the destructor.
    link->SetEdgeGroup("Gate");
    link->SetLongName("Gate_00");
    EXPECT_STREQ(link->GetLongName(), "Gate_00");
    delete link;
    delete root;
    delete dest;
    EXPECT_TRUE(pools.nav.AllReturned());
    EXPECT_TRUE(strings.pool.AllReturned());
}

TEST_F(LocatorsTest, AreaDefaultsAndPosition) {
    AIConvexArea* area = new AIConvexArea(&args);
    EXPECT_EQ(area->size.x, 1.0f);
    EXPECT_EQ(area->size.y, 1.0f);
    EXPECT_EQ(area->size.z, 1.0f);
    EXPECT_EQ(area->typeFlags, 0);
    EXPECT_EQ(area->value, 0);
    EXPECT_EQ(area->sys, nullptr);
    area->SetPosition(1, 2, 3);
    VuVec p;
    area->GetPosition(&p);
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_EQ(p.w, 1.0f);
    // The yaw is stored wrapped into one turn, so -90 reads back as 270. Callers cannot expect the
    // number they set.
    area->SetYawDegrees(-90.0f);
    EXPECT_EQ(area->GetYawDegrees(), 270.0f);
    area->SetLongName("Area000");
    delete area;
    EXPECT_TRUE(pools.nav.AllReturned());
}

}  // namespace
