/*
 * Follows gizmos from creation to deletion through a test manager and checks what each stage
 * leaves behind. Adding gives a gizmo its serial and its place in the manager's list, a per-frame
 * sync turns request bits into a second, active list, and removal takes the gizmo's instances with
 * it and tells the managers of the set. The fixture's world, call log and pool are shared by the
 * tests, so several clear the log or take a pool snapshot just before the step they measure. Later
 * tests cover events, the world a manager reports, drawing and the pool globals that must survive
 * building a level's kinds.
 */
#include "giz_test_double.h"

#include "dovidaz/Framework/ThingManager.h"
#include "game/gizmos/tests/kinds_fixture.h"
#include "game/levels/leveldata.h"

using GizmoManagerTest = GizmoPoolTest;

TEST_F(GizmoManagerTest, SetActiveReportsAChangeOnly) {
    // A change is reported as 2 and no change as 0. The second row starts inactive, asks for 1,
    // gets 2 and ends active; the first asks for what is already so and gets 0.
    struct Case {
        bool startActive;
        int on;
        int result;
        bool endActive;
    } cases[] = {
        {true, 1, 0, true},
        {false, 1, 2, true},
        {true, 0, 2, false},
        {false, 0, 0, false},
    };
    TestGizmoManager m(&world, 3);
    TestGizmo* g = m.Add("g");
    ASSERT_NE(g, nullptr);
    for (const Case& c : cases) {
        // The whole flag word is written anew for each row, so the outcome of one row cannot leak
        // into the next. The visible bit is in both choices, which lets the last check see whether
        // SetActive disturbed it.
        g->flags = uint16_t(c.startActive ? kGizmoVisible | kGizmoActive : kGizmoVisible);
        EXPECT_EQ(g->SetActive(c.on), c.result) << c.startActive << c.on;
        EXPECT_EQ((g->flags & kGizmoActive) != 0, c.endActive);
        EXPECT_EQ(g->flags & ~kGizmoActive, kGizmoVisible) << "other bits untouched";
    }
}

TEST_F(GizmoManagerTest, NewGizmoDefaultsAndCopies) {
    TestGizmo fresh;
    EXPECT_EQ(fresh.flags, kGizmoVisible | kGizmoActive);
    EXPECT_EQ(fresh.name[0], '\0');
    EXPECT_EQ(fresh.manager, nullptr);
    EXPECT_EQ(fresh.attachment, nullptr);

    fresh.flags = 0x1FF;
    fresh.params[10] = -7;
    fresh.savedWord = 0x1234;
    // The gizmo points at itself here, a value no real list would give it, so the checks can tell
    // copied links from links that were kept.
    fresh.listPointers[1] = &fresh;
    {
        ASSERT_NE(fresh.NewAttachment(), nullptr);
        // Copy construction takes the link words over as they stand, while the assignment further
        // down leaves the target's own links alone. The attachment is not copied, since two owners
        // would both give it back.
        GizmoBase copy(fresh);
        EXPECT_EQ(copy.flags, 0x1FF);
        EXPECT_EQ(copy.params[10], -7);
        EXPECT_EQ(copy.savedWord, 0x1234);
        EXPECT_EQ(copy.listPointers[1], &fresh);
        EXPECT_EQ(copy.attachment, nullptr) << "one record, one owner";

        // The assignment frees its own record and keeps its place in a list.
        TestGizmoManager m(&world, 1);
        TestGizmo* a = m.Add("a");
        TestGizmo* b = m.Add("b");
        TestGizmo* c = m.Add("c");
        // b needs a record of its own before the assignment, otherwise there would be nothing to
        // free. It ends with none: the old one is gone and that of the source is not shared.
        ASSERT_NE(b->NewAttachment(), nullptr);
        *static_cast<GizmoBase*>(b) = fresh;
        EXPECT_EQ(b->attachment, nullptr);
        EXPECT_EQ(b->params[10], -7);
        // The source still carries a link to itself, so finding c and a here shows that the
        // assignment skipped the links.
        EXPECT_EQ(b->Next(), c);
        EXPECT_EQ(b->Prev(), a);
        EXPECT_EQ(m.gizmos.GetCount(), 3);
        // Frees the source's record by hand, because fresh lives until the end of the test and its
        // destructor would run after the pool check below.
        fresh.FreeAttachment();
    }
    // Every record went back to the pool once: two new ones are two blocks.
    TestGizmo x, y;
    // A block given back twice would stand in the free list twice, and x and y would then both be
    // handed the same address.
    GizmoAttachment* first = x.NewAttachment();
    EXPECT_NE(first, nullptr);
    EXPECT_NE(y.NewAttachment(), first);
}

TEST_F(GizmoManagerTest, AddGizmoNumbersLinksAndFlags) {
    TestGizmoManager m(&world, 5);
    const QoVec at = {1.0f, 2.0f, 3.0f};
    // The third argument becomes the yaw and the last one both the class flag and the dynamic bit.
    // A null position is accepted, as the next two calls show.
    auto* a = static_cast<TestGizmo*>(m.AddGizmo(&world, &at, 0x4000, 1));
    auto* b = static_cast<TestGizmo*>(m.AddGizmo(&world, nullptr, 0, 0));
    auto* c = static_cast<TestGizmo*>(m.AddGizmo(&world, nullptr, 0, 0));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->serial, 0);
    EXPECT_EQ(b->serial, 1);
    EXPECT_EQ(c->serial, 2);
    EXPECT_EQ(a->handle, a);
    EXPECT_EQ(a->kindIndex, 5);
    EXPECT_EQ(a->classFlag, 1);
    EXPECT_EQ(a->manager, &m);
    EXPECT_EQ(a->angleY, 0x4000);
    EXPECT_EQ(a->position.z, 3.0f);
    EXPECT_EQ(a->flags, kGizmoVisible | kGizmoActive | kGizmoDynamic);
    EXPECT_EQ(a->IsDynamic(), 1);
    EXPECT_EQ(b->IsDynamic(), 0);
    EXPECT_EQ(m.gizmos.Head(), a);
    EXPECT_EQ(m.gizmos.Tail(), c);

    // Serials are never given twice, even after a removal.
    m.RemoveGizmo(b, 0);
    GizmoBase* d = m.AddGizmo(&world, nullptr, 0, 0);
    ASSERT_NE(d, nullptr);
    // The list holds a, c and d, yet d gets 3: serials come from a running counter and not from
    // the number of gizmos.
    EXPECT_EQ(d->serial, 3);
    EXPECT_EQ(m.FindBySerial(1), nullptr);
    EXPECT_EQ(m.FindBySerial(3), d);

    // A kind that cannot make a gizmo changes nothing.
    m.failCreate = true;
    EXPECT_EQ(m.AddGizmo(&world, nullptr, 0, 0), nullptr);
    EXPECT_EQ(m.gizmos.GetCount(), 3);
    // Four gizmos were made, with serials 0 to 3, so the next is 4. The failed attempt did not use
    // one up.
    EXPECT_EQ(m.nextSerial, 4);
}

TEST_F(GizmoManagerTest, GizmosReturnToThePoolWithTheirClassSize) {
    const std::vector<uintptr_t> before = PoolState();
    {
        TestGizmoManager m(&world, 1);
        m.Add("a");
        m.Add("b");
        // One gizmo is released by a call and the other by the manager's destructor, so both ways
        // back to the pool are covered.
        m.RemoveGizmo(m.gizmos.Head(), 0);
    }
    // Every block went back to the bucket of its size: a second round takes
    // the same blocks without touching the linear region.
    const uintptr_t top = PoolState()[0];
    {
        TestGizmoManager m(&world, 1);
        m.Add("a");
        m.Add("b");
    }
    EXPECT_EQ(PoolState()[0], top);
    // The snapshot must differ from the one taken before any gizmo was made. This shows that it
    // reacts to use at all.
    EXPECT_NE(before, PoolState());
    EXPECT_EQ(log.back(), "dtor:b") << "the manager deletes its gizmos";
}

TEST_F(GizmoManagerTest, ActiveListFollowsTheRequestBit) {
    TestGizmoManager m(&world, 1);
    TestGizmo* a = m.Add("a");
    TestGizmo* b = m.Add("b");
    TestGizmo* c = m.Add("c");

    a->flags |= kGizmoWantsActive;
    c->flags |= kGizmoWantsActive;
    // The sync turns a request into membership: it clears the request bit, sets the list bit and
    // keeps the order of the gizmo list. A gizmo has to ask again before the next sync to stay.
    m.SyncActiveList();
    ASSERT_EQ(m.activeList.GetCount(), 2);
    EXPECT_EQ(m.activeList.Head()->value, a);
    EXPECT_EQ(m.activeList.Tail()->value, c);
    for (GizmoBase* g : {static_cast<GizmoBase*>(a), static_cast<GizmoBase*>(c)})
        EXPECT_EQ(g->flags & (kGizmoWantsActive | kGizmoInActiveList), kGizmoInActiveList);

    // a asks again, c does not: c leaves, a stays once.
    a->flags |= kGizmoWantsActive;
    m.SyncActiveList();
    ASSERT_EQ(m.activeList.GetCount(), 1);
    EXPECT_EQ(m.activeList.Head()->value, a);
    EXPECT_EQ(c->flags & kGizmoInActiveList, 0);
    EXPECT_EQ(b->flags & kGizmoInActiveList, 0);

    // A gizmo removed while listed leaves the list with it.
    m.RemoveGizmo(a, 0);
    // a was the last entry. Were its node left behind, the list would hold a pointer to a deleted
    // gizmo.
    EXPECT_EQ(m.activeList.GetCount(), 0);
}

TEST_F(GizmoManagerTest, SteadyFrameTakesNoPoolMemory) {
    TestGizmoManager m(&world, 1);
    std::vector<TestGizmo*> all;
    for (int i = 0; i < 20; ++i)
        all.push_back(m.Add("g"));
    auto frame = [&] {
        for (size_t i = 0; i < all.size(); i += 2)
            all[i]->flags |= kGizmoWantsActive;
        m.SyncActiveList();
        m.Draw(&world, 0.016f);
    };
    // The first frame has to take nodes for the ten gizmos that ask, so it runs before the
    // snapshots and is not part of the steady state.
    frame();
    std::vector<const void*> nodes;
    for (CSListLinkBase* l = m.activeList.head; l; l = l->next)
        nodes.push_back(l);
    const std::vector<uintptr_t> pool = PoolState();
    for (int f = 0; f < 3; ++f)
        frame();
    // The same nodes hold the same gizmos, and the pool did not move.
    std::vector<const void*> after;
    size_t i = 0;
    // The index moves by two because just the even gizmos ask: the fourth node, for example, must
    // hold all[6].
    for (CSListLinkBase* l = m.activeList.head; l; l = l->next, i += 2) {
        after.push_back(l);
        EXPECT_EQ(GizmoManager::ActiveList::NodeOf(l)->value, all[i]);
    }
    EXPECT_EQ(nodes, after);
    EXPECT_EQ(pool, PoolState());
    // One warm-up frame and three steady ones make four draws. This gizmo is not in the active
    // list, so drawing does not depend on it.
    EXPECT_EQ(all[1]->draws, 4);
}

TEST_F(GizmoManagerTest, PurgeMarkedRemovesMarkedGizmosAndTheirInstances) {
    TestGizmoManager m(&world, 1);
    TestGizmo* a = m.Add("a");
    TestGizmo* b = m.Add("b");
    TestGizmo* c = m.Add("c");
    m.Add("d");
    // c is an instance of b, placed right after it: the walk must not step
    // onto c once b's removal has taken it.
    c->templateGizmo = b;
    a->SetMarked(true);
    b->SetMarked(true);
    // After a, the walk removes b, which takes the unmarked c with it. The next gizmo to visit is
    // then d, not the neighbour b had when its removal began.
    m.PurgeMarked(0);
    EXPECT_EQ(m.Names(), (std::vector<std::string>{"d"}));
}

// Template links and list membership come from outside data: a loop of
// templates or a gizmo the manager may not remove must not stop removal.
TEST_F(GizmoManagerTest, RemovalEndsOnTemplateLoopsAndForeignGizmos) {
    TestGizmoManager m(&world, 1);
    TestGizmoManager other(&world, 2);
    TestGizmo* x = m.Add("x");
    TestGizmo* y = m.Add("y");
    TestGizmo* stray = m.Add("stray");
    x->templateGizmo = y;
    y->templateGizmo = x;
    // Removing x leads to its instance y, whose instance is x again, so the descent must notice
    // that x is already being removed. The returned pointer is just compared, as the gizmo is gone
    // by then.
    EXPECT_EQ(m.RemoveGizmo(x, 0), x);
    EXPECT_EQ(m.Names(), (std::vector<std::string>{"stray"}));

    stray->manager = &other;
    stray->SetMarked(true);
    m.PurgeMarked(0);
    EXPECT_EQ(m.Names(), (std::vector<std::string>{"stray"}));
    // The mark is cleared although the gizmo stays. The purge refuses it once and goes on.
    EXPECT_EQ(stray->flags & kGizmoMarked, 0);
    // Gives stray back to m before the managers are destroyed, so m's clean-up meets a gizmo of
    // its own.
    stray->manager = &m;
}

TEST_F(GizmoManagerTest, TemplateRemovalIsDepthFirstAndHeardByEveryManager) {
    TestKindSet set;
    TestGizmoManager m(&world, 1, "m1");
    TestGizmoManager other(&world, 2, "m2");
    set.Put(1, &m);
    set.Put(2, &other);
    m.SetGizmoSet(set.get());
    other.SetGizmoSet(set.get());

    TestGizmo* t = m.Add("t");
    TestGizmo* keep = m.Add("keep");
    // Builds a chain in which i1 is made from t and i2 from i1. The log names them it and iit.
    GizmoBase* i1 = m.CreateInstance(&world, t, nullptr, 0, 0, 0, 0, 0, nullptr, 0);
    ASSERT_NE(i1, nullptr);
    GizmoBase* i2 = m.CreateInstance(&world, i1, nullptr, 0, 0, 0, 0, 0, nullptr, 0);
    ASSERT_NE(i2, nullptr);
    EXPECT_EQ(i2->GetRootTemplate(), t);
    EXPECT_EQ(i1->GetRootTemplate(), t);
    // The root is the far end of the template chain; a gizmo with no template gets null and not
    // itself.
    EXPECT_EQ(t->GetRootTemplate(), nullptr);
    EXPECT_EQ(m.instanceCount, 2);

    log.clear();
    m.RemoveGizmo(t, 0);
    // Notices run from the template down, each to m1 and then m2, before anything is deleted.
    // Deletion runs from the deepest instance up, so a template outlives the gizmos that point to
    // it.
    EXPECT_EQ(log, (std::vector<std::string>{"removed:t@m1", "removed:t@m2",      //
                                             "removed:it@m1", "removed:it@m2",    //
                                             "removed:iit@m1", "removed:iit@m2",  //
                                             "deleted:iit", "dtor:iit",           //
                                             "deleted:it", "dtor:it",             //
                                             "deleted:t", "dtor:t"}));
    EXPECT_EQ(m.Names(), (std::vector<std::string>{"keep"}));
    EXPECT_EQ(m.instanceCount, 0);
    EXPECT_EQ(keep->templateGizmo, nullptr);
    // A gizmo of another manager is not removed here.
    TestGizmo* foreign = other.Add("f");
    EXPECT_EQ(m.RemoveGizmo(foreign, 0), nullptr);
    EXPECT_EQ(other.gizmos.GetCount(), 1);
}

TEST_F(GizmoManagerTest, EventsReachTheirHandlersAndAreAlwaysAccepted) {
    TestGizmoManager m(&world, 1);
    int ai = 0;
    FrameworkEventData data{};
    data.payload = reinterpret_cast<uintptr_t>(&ai);
    // 256 and 260 lie just outside the handled range 257 to 259. They are accepted with 1 as well
    // but reach no handler.
    for (int32_t id : {257, 258, 259, 1, 0, 256, 260, 0x4001})
        EXPECT_EQ(m.OnEvent(id, &data), 1) << id;
    EXPECT_EQ(m.OnEvent(257, nullptr), 1);
    // Nine calls were made and four were heard: the three handled ids and the one with null data,
    // which arrives with a null payload.
    ASSERT_EQ(m.heard.size(), 4u);
    EXPECT_EQ(m.heard[0].id, 257);
    EXPECT_EQ(m.heard[1].id, 258);
    EXPECT_EQ(m.heard[2].id, 259);
    EXPECT_EQ(m.heard[0].payload, &ai);
    EXPECT_EQ(m.heard[3].payload, nullptr);
}

TEST_F(GizmoManagerTest, ManagerListensToTheLevelThingManagerWhileItLives) {
    ThingManager things("level", kThingManagerLevel);
    {
        TestGizmoManager unlisted(nullptr, 1);
        EXPECT_EQ(unlisted.GetEventMask(), kGizmoManagerEventMask);
        EXPECT_EQ(unlisted.channel, 0);
    }
    world.thingManager = &things;
    {
        TestGizmoManager m(&world, 1);
        // With a thing manager in the world the constructor joins its listeners and the event mask
        // becomes the listening one, unlike the manager without a world above.
        EXPECT_EQ(m.GetEventMask(), kGizmoManagerListenMask);
        ASSERT_EQ(things.listeners.GetCount(), 1);
        int ai = 0;
        FrameworkEventData data{};
        // All channel bits are set, so delivery does not hang on which channel the manager was
        // given.
        data.channelMask = 0xFFFFFFFFu;
        data.payload = reinterpret_cast<uintptr_t>(&ai);
        for (int32_t id : {257, 258, 259})
            EXPECT_EQ(FrameworkBroadcastEvent(&things.listeners, id, &data), 1);
        ASSERT_EQ(m.heard.size(), 3u);
        EXPECT_EQ(m.heard[2].id, 259);
        EXPECT_EQ(m.heard[2].payload, &ai);
    }
    EXPECT_EQ(things.listeners.GetCount(), 0) << "a destroyed manager leaves the list";
}

TEST_F(GizmoManagerTest, SubWorldManagersKeepTheParentButReportNoWorld) {
    WorldInfo parent{};
    world.parentWorld = &parent;
    world.worldFlagByte = kWorldSubWorld;
    TestGizmoManager sub(&world, 1);
    EXPECT_EQ(sub.world, &parent);
    EXPECT_EQ(sub.worldIsParent, 1);
    EXPECT_EQ(sub.GetWorld(), nullptr);
    // The parent pointer stays set here. Clearing the flag byte alone makes the next manager use
    // the world it was given, so the flag decides and not the pointer.
    world.worldFlagByte = 0;
    TestGizmoManager own(&world, 1);
    EXPECT_EQ(own.GetWorld(), &world);
    GizmoBase* g = own.Add("g");
    EXPECT_EQ(Gizmo_GetWorld(g), &world);
    EXPECT_EQ(Gizmo_GetWorld(nullptr), nullptr);
}

TEST_F(GizmoManagerTest, DrawWalksTheListAndDrawSingleOnlyOne) {
    TestGizmoManager m(&world, 1);
    TestGizmo* a = m.Add("a");
    TestGizmo* b = m.Add("b");
    TestGizmo* c = m.Add("c");
    log.clear();
    m.Draw(&world, 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"draw:a", "draw:b", "draw:c"}));
    log.clear();
    b->DrawSingle(&world, 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"draw:b"}));
    EXPECT_EQ(m.Names(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(m.gizmos.GetCount(), 3);
    // Drawing b alone must not leave the list relinked: it still sits between a and c, and the
    // count is the same.
    EXPECT_EQ(b->Next(), c);
    EXPECT_EQ(b->Prev(), a);
    m.OnLevelStart(&world);
    EXPECT_EQ(a->levelStarts + b->levelStarts + c->levelStarts, 3);
}

TEST_F(GizmoManagerTest, SerialisableDefaultStreamsTwoWords) {
    TestGizmoManager m(&world, 0);
    GizmoManager* asBase = &m;
    // Calls through the serialisable base, whose address inside the manager may differ from that
    // of the manager itself.
    GizmoSerialisable* part = asBase;
    part->Serialise(nullptr);  // no stream: nothing
    EXPECT_EQ(m.words[0], 0);
    EXPECT_STREQ(m.GetTypeName(), "");
    EXPECT_EQ(m.GetTypeRecord(), nullptr);
}

// The level-set helper builds in the pool the test set and leaves it set.
TEST_F(GizmoManagerTest, SeamKindsKeepsThePoolSetAroundIt) {
    {
        // Declared before the kinds and so destroyed after them, which keeps the level alive while
        // they are torn down.
        WorldInfo level{};
        SeamKinds kinds;
        kinds.Install(&level);
        EXPECT_EQ(g_frameworkPool, &pool);
        ASSERT_NE(Gizmos_GetManager(kinds.set(), 1), nullptr);
    }
    EXPECT_EQ(g_frameworkPool, &pool);
    // The list nodes have a default pool of their own, a second global that must also still point
    // at the fixture's pool.
    EXPECT_EQ(CMListBase::GetDefaultNodePool(), &pool);
}
