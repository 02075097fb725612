/*
 * Checks how broadcasts pick and call the listeners on a pointer list, and how that list and the
 * framework's own listener lists behave as listeners come and go. Recording listeners write
 * "name:id" (the id in hex) to the shared log, so comparing the log proves both who was called and
 * in what order. The fixture empties that log before each test; a test that makes several checks
 * clears it in between.
 */
#include "dovidaz/Framework/FrameworkEvents.h"

#include "dovidaz/Framework/tests/FrameworkFixture.h"

namespace {

using namespace framework_test;

using Names = std::vector<std::string>;

class Events : public FrameworkTest {
protected:
    // Answers the combined result of the broadcast. The default channel word has all 32 bits set,
    // so only the listeners' masks then choose who hears.
    int Broadcast(int32_t eventId, uint32_t channels = 0xFFFFFFFFu) {
        FrameworkEventData d = {0, channels, -1, 0};
        return FrameworkBroadcastEvent(&list, eventId, &d);
    }
    // Outlives the listeners declared in a test body, so tests empty it before those go out of
    // scope.
    CMListPtr list;
};

TEST_F(Events, MaskAndChannelDecideWhoHears) {
    RecListener gizmos("gizmos", 0x8000), framework4("fw", 0x4000), ch5("ch5", 0xFFFFFFFFu, 5);
    list.AddTail(&gizmos);
    list.AddTail(&framework4);
    list.AddTail(&ch5);

    struct Case {
        int32_t id;
        uint32_t channels;
        Names heard;
    };
    // The channel word holds one bit per channel: 0x1 reaches channel 0 and 0x20 (1 << 5) reaches
    // channel 5. Event 0x0101 on channel 0 shares no bit with masks 0x8000 or 0x4000, and ch5 is
    // on another channel, so nobody hears it.
    const Case cases[] = {
        {0x4001, 0xFFFFFFFFu, {"fw:4001", "ch5:4001"}},
        {0x8001, 0xFFFFFFFFu, {"gizmos:8001", "ch5:8001"}},
        {0x800a, 0x1, {"gizmos:800a"}},
        {0x800a, 0x20, {"ch5:800a"}},
        {0x0101, 0x1, {}},
    };
    for (const Case& c : cases) {
        Log().clear();
        // The answer is 1 even in the case that no listener hears.
        EXPECT_EQ(Broadcast(c.id, c.channels), 1);
        EXPECT_EQ(Log(), c.heard) << std::hex << c.id;
    }
    // The data went in without an id, so the broadcast fills it in. The 0x0101 case never reached
    // ch5, which leaves 0x800a as its last.
    EXPECT_EQ(ch5.lastData.eventId, 0x800a);
    list.Clear();
}

TEST_F(Events, ResultsCombineAndEveryListenerIsStillCalled) {
    EXPECT_EQ(Broadcast(0x8001), 1);
    EXPECT_EQ(FrameworkBroadcastEvent(nullptr, 0x8001, nullptr), 1);
    // With null data the id goes into this shared record instead.
    EXPECT_EQ(g_frameworkEventNoData.eventId, 0x8001);

    RecListener a("a"), no("no", 0xFFFFFFFFu, 0, 0), two("two", 0xFFFFFFFFu, 0, 2);
    list.AddTail(&two);
    // Any non-zero answer counts as yes: 2 comes out as 1.
    EXPECT_EQ(Broadcast(0x8001), 1);
    list.AddTail(&no);
    list.AddTail(&a);
    Log().clear();
    // One 0 makes the whole result 0, yet the listener after it is still called.
    EXPECT_EQ(Broadcast(0x8003), 0);
    EXPECT_EQ(Log(), (Names{"two:8003", "no:8003", "a:8003"}));
    list.Clear();
}

// The onEvent hooks are plain function pointers and cannot capture, so they reach the list and the
// listener to remove through these.
CMListPtr* g_walked = nullptr;
RecListener* g_victim = nullptr;

TEST_F(Events, ListenersMayLeaveTheListWhileItIsWalked) {
    RecListener self("self"), next("next"), after("after"), other("other");
    g_walked = &list;
    self.onEvent = [](RecListener* me) { g_walked->Remove(me); };
    list.AddTail(&self);
    list.AddTail(&next);
    list.AddTail(&after);
    Broadcast(0x8001);
    EXPECT_EQ(Log(), (Names{"self:8001", "next:8001", "after:8001"}));
    EXPECT_FALSE(list.Contains(&self));

    // A listener that takes out the one after it: the walk steps over it.
    Log().clear();
    // The successor itself goes during the call, so a walk that merely saved the next node
    // beforehand would call after here.
    g_victim = &after;
    next.onEvent = [](RecListener*) { g_walked->Remove(g_victim); };
    list.AddTail(&other);
    Broadcast(0x8001);
    EXPECT_EQ(Log(), (Names{"next:8001", "other:8001"}));
    EXPECT_EQ(list.GetCount(), 2);

    // A listener deleted inside its own call, and a broadcast within a broadcast.
    Log().clear();
    next.onEvent = [](RecListener* me) {
        // Without this test the inner 0x8002 broadcast would start another one without end.
        if (me->lastData.eventId != 0x8001)
            return;
        FrameworkEventData inner = {0, 0xFFFFFFFFu, -1, 0};
        FrameworkBroadcastEvent(g_walked, 0x8002, &inner);
    };
    auto* doomed = new RecListener("doomed");
    doomed->onEvent = [](RecListener* me) {
        g_walked->Remove(me);
        delete me;
    };
    list.AddTail(doomed);
    other.onEvent = [](RecListener* me) {
        if (me->lastData.eventId == 0x8001)
            g_walked->Clear();
    };
    Broadcast(0x8001);
    // The inner broadcast runs to its end inside next's call and deletes doomed; the outer walk
    // then goes on to other, which empties the list, and must stop there.
    EXPECT_EQ(Log(), (Names{"next:8001", "next:8002", "other:8002", "doomed:8002", "other:8001"}));
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(Events, FlagsAreSetByListenerId) {
    RecListener a("a"), b("b");
    b.id = 7;
    list.AddTail(&a);
    list.AddTail(&b);
    // Only the listener whose id is 7 takes the value 3.
    FrameworkSetListenerFlag(&list, 7, 3);
    EXPECT_EQ(a.flag, 0);
    EXPECT_EQ(b.flag, 3);
    list.Clear();
}

TEST_F(Events, PointerListsInsertFindAndCopy) {
    int a = 0, b = 0, c = 0;
    CMListPtr::Node* na = list.AddTail(&a);
    // A null position appends: c lands behind a, and b then goes between them.
    list.AddAfter(&c, nullptr);
    list.AddAfter(&b, na);  // a b c
    EXPECT_EQ(list.Find(&b), CMListPtr::List::NodeOf(na->next));
    EXPECT_EQ(list.Find(&list), nullptr);
    CMListPtr copy;
    copy.AddTail(&c);
    // The copies go in after the given node, in their order, and the first new node comes back.
    CMListPtr::Node* first = copy.CopyFrom(list, copy.Head());  // c a b c
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, &a);
    EXPECT_EQ(copy.GetCount(), 4);
    EXPECT_EQ(CMListPtr::List::NodeOf(copy.list.tail)->value, &c);
    copy.Clear();
    list.Clear();
}

TEST_F(Events, AListenerThatGoesLeavesTheFrameworkAndActiveManagerLists) {
    Meta().Init();
    ThingManager* level = new ThingManager("level", 2);
    ThingManager* parked = new ThingManager("parked", 2);
    Meta().AddManager(level);
    Meta().ParkManager(parked);
    {
        RecListener going("going");
        framework->AddEventListener(&going);
        Meta().globalManager->listeners.AddTail(&going);
        level->listeners.AddTail(&going);
        // Added twice on purpose: both entries must go with the listener.
        level->listeners.AddTail(&going);
        parked->listeners.AddTail(&going);
        EXPECT_EQ(framework->listeners.GetCount(), 2);  // the meta-manager and it
    }
    EXPECT_EQ(framework->listeners.GetCount(), 1);
    EXPECT_EQ(Meta().globalManager->listeners.GetCount(), 0);
    EXPECT_EQ(level->listeners.GetCount(), 0);
    // Parked managers are not searched when a listener goes, so this entry stays and is cleared by
    // hand before the manager is destroyed.
    EXPECT_EQ(parked->listeners.GetCount(), 1);
    EXPECT_EQ(framework->RemoveEventListener(nullptr), nullptr);
    parked->listeners.Clear();
    Meta().DestroyManager(&level);
    Meta().DestroyManager(&parked);
}

// A gizmo manager as the level's gizmo set makes it: it hears object events
// until it joins its level's list, then the level's scene events.
class TestGizmoManager : public IFrameworkEventListener {
public:
    TestGizmoManager() { eventMask = 0x8000; }
    int OnEvent(int32_t eventId, FrameworkEventData*) override {
        heard.push_back(eventId);
        return 1;
    }
    std::vector<int32_t> heard;
};

TEST_F(Events, GizmoManagersHearTheirLevelsSceneEvents) {
    TestGizmoManager gizmos;
    framework->AddEventListener(&gizmos);
    FrameworkEventData d = {0, 0xFFFFFFFFu, -1, 0};
    for (int32_t id : {0x4001, 0x8001, 0x101})
        FrameworkBroadcastEvent(&framework->listeners, id, &d);
    EXPECT_EQ(gizmos.heard, (std::vector<int32_t>{0x8001}));

    ThingManager level("level", 2);
    level.listeners.AddTail(&gizmos);
    // The listener is still on the framework's list, but 0x8001 & 0x100 is 0, so the new mask
    // alone silences object events there.
    gizmos.eventMask = 0x100;
    gizmos.heard.clear();
    for (int32_t id : {0x101, 0x102, 0x103, 0x8001})
        EXPECT_EQ(FrameworkBroadcastEvent(&level.listeners, id, &d), 1);
    FrameworkBroadcastEvent(&framework->listeners, 0x8001, &d);
    EXPECT_EQ(gizmos.heard, (std::vector<int32_t>{0x101, 0x102, 0x103}));
}

}  // namespace
