// The AI thread takes an engine thread slot and a lock-table entry that can
// never be given back: every test here runs in a process of its own.
#include "davade/qocore/qothread.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/tests/pathkit.h"
#include "platform/os.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Waits (polling) until `done` holds; false after ten seconds.
template <typename F>
bool WayWorkerWaitFor(F done) {
    for (int i = 0; i < 10000; ++i) {
        if (done())
            return true;
        plat::os::sleepMs(1);
    }
    return done();
}

struct WayWorkerWalker : PathKitCritter {
    void Place(AIPath* path, int32_t conn, int32_t goalConn, uint32_t kinds, uint16_t branches) {
        const AIPathConnection& a = path->connections[conn];
        const AIPathConnection& g = path->connections[goalConn];
        const VuVec& p0 = path->nodes[a.nodeA].position;
        const VuVec& p1 = path->nodes[a.nodeB].position;
        Init(VuVecMake((p0.x + p1.x) * 0.5f, 0, (p0.z + p1.z) * 0.5f + 0.25f));
        c.position = body.position;
        c.kindFlags = kinds;
        c.path.branchMask = branches;
        const VuVec& q0 = path->nodes[g.nodeA].position;
        const VuVec& q1 = path->nodes[g.nodeB].position;
        Goal(path, conn, goalConn, VuVecMake((q0.x + q1.x) * 0.5f, 0, (q0.z + q1.z) * 0.5f), 0.5f);
        AICreature_InitRoute(&c, 0);
    }
    int32_t Length() {
        AIThread_Lock();
        const int32_t length = c.path.route.length;
        AIThread_Unlock();
        return length;
    }
    // What the thread found, taken as the creature's own update does.
    bool Take() { return AIThread_TakeResult(nullptr, &c, &body); }
};

// An 8 x 8 grid, 10 apart; every fifth connection needs kind 0x4 and lies
// on branch bit 1.
AIPath* WayWorkerGrid(PathKit* kit) {
    PathKit_Grid(kit, 8, 8, 10, 1.5f);
    for (int32_t i = 4; i < kit->path.connectionCount; i += 5) {
        AIPathConnection& c = kit->conn(i);
        c.branchMask = 1;
        c.kindA = c.kindB = 0x4;
    }
    return kit->Finish();
}

uint32_t WayWorkerRand(uint32_t* seed) {
    *seed = *seed * 1664525u + 1013904223u;
    return *seed >> 8;
}

void WayWorkerExpectSame(const AICreature& a, const AICreature& b, int index) {
    const AIPathRoute& ra = a.path.route;
    const AIPathRoute& rb = b.path.route;
    ASSERT_EQ(ra.length, rb.length) << index;
    for (int i = 0; i < ra.length; ++i) {
        EXPECT_EQ(ra.nodes[i], rb.nodes[i]) << index;
        EXPECT_EQ(ra.connections[i], rb.connections[i]) << index;
    }
    EXPECT_EQ(ra.nodeBehind, rb.nodeBehind) << index;
    EXPECT_EQ(ra.behindConnection, rb.behindConnection) << index;
    EXPECT_EQ(ra.goalConnection, rb.goalConnection) << index;
    EXPECT_EQ(a.steerTarget.x, b.steerTarget.x) << index;
    EXPECT_EQ(a.steerTarget.z, b.steerTarget.z) << index;
}

}  // namespace

TEST(WayWorkerIsolated, ManyRequestsGiveTheSynchronousRoutes) {
    PathKit kit;
    AIPath* path = WayWorkerGrid(&kit);
    constexpr int kCount = 96;
    auto walkers = std::make_unique<WayWorkerWalker[]>(kCount);
    auto twins = std::make_unique<WayWorkerWalker[]>(kCount);
    uint32_t seed = 7;
    for (int i = 0; i < kCount; ++i) {
        for (;;) {
            const int32_t conn = int32_t(WayWorkerRand(&seed) % path->connectionCount);
            const int32_t goal = int32_t(WayWorkerRand(&seed) % path->connectionCount);
            const uint32_t kinds = WayWorkerRand(&seed) % 3 == 0 ? 0x4u : 0x1u;
            const uint16_t branches = WayWorkerRand(&seed) % 4 == 0 ? 1 : 0;
            if (conn == goal)
                continue;
            twins[i].Place(path, conn, goal, kinds, branches);
            AICreature_FindRouteNow(nullptr, &twins[i].c, &twins[i].body);
            if (twins[i].c.path.route.length <= 0)
                continue;  // unreachable for this creature: another pick
            walkers[i].Place(path, conn, goal, kinds, branches);
            walkers[i].c.path.route.length = -1;  // not served yet
            break;
        }
    }

    // A crowd of weight 0 moving between connections, and a connection whose
    // length limit is checked again: the main thread keeps rewriting extra
    // costs and kind words the searches read, without changing a route.
    WayWorkerWalker crowd;
    crowd.Place(path, 0, 1, 1, 0);
    crowd.c.crowdWeight = 0.0f;
    kit.conn(2).maxLength = 1000.0f;
    int32_t round = 0;

    AIThread_Start();
    ASSERT_TRUE(AIThread_Running());
    EXPECT_EQ(AIThread_GetMode(), 2);
    // Everybody asks on every round; eight slots take what they can.
    const bool served = WayWorkerWaitFor([&] {
        ++round;
        AIPath_UpdateConnections(path, &kit.node(kit.conn(2).nodeA));
        crowd.c.path.connection = &kit.conn(round % path->connectionCount);
        AICreature_MoveCrowdWeight(&crowd.c);
        bool all = true;
        for (int i = 0; i < kCount; ++i) {
            walkers[i].Take();
            if (walkers[i].Length() >= 0)
                continue;
            all = false;
            AIThread_Request(nullptr, &walkers[i].c, &walkers[i].body);
        }
        return all;
    });
    ASSERT_TRUE(served);
    EXPECT_TRUE(WayWorkerWaitFor([] { return AIThread_PendingCount() == 0; }));
    AIThread_Lock();
    for (int i = 0; i < kCount; ++i)
        WayWorkerExpectSame(walkers[i].c, twins[i].c, i);
    AIThread_Unlock();

    AIThread_Stop();
    EXPECT_FALSE(AIThread_Running());
    EXPECT_EQ(AIThread_GetMode(), 0);
}

TEST(WayWorkerIsolated, QueuedOnceNinthDroppedFailuresRetried) {
    PathKit kit;
    AIPath* path = WayWorkerGrid(&kit);
    // An island the grid cannot reach.
    const int32_t i0 = kit.AddNode(500, 0, 500);
    const int32_t i1 = kit.AddNode(510, 0, 500);
    const int32_t island = kit.Connect(i0, i1);
    kit.Finish();
    WayWorkerWalker walkers[9];
    walkers[0].Place(path, 0, island, 1, 0);
    for (int i = 1; i < 9; ++i)
        walkers[i].Place(path, i, 40 + i, 0x5, 0);

    AIThread_Start();
    ASSERT_TRUE(AIThread_Running());
    // Holding the AI lock keeps the thread from taking any request.
    AIThread_Lock();
    AIThread_Request(nullptr, &walkers[0].c, &walkers[0].body);
    AIThread_Request(nullptr, &walkers[0].c, &walkers[0].body);
    EXPECT_EQ(AIThread_PendingCount(), 1);
    for (int i = 1; i < 9; ++i)
        AIThread_Request(nullptr, &walkers[i].c, &walkers[i].body);
    EXPECT_EQ(AIThread_PendingCount(), 8);
    EXPECT_FALSE(AIThread_IsQueued(&walkers[8].c));  // all eight full: dropped
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(AIThread_IsQueued(&walkers[i].c)) << i;
    walkers[0].c.path.route.length = 5;
    AIThread_Unlock();

    // One cycle serves the eight: the routes wait in their slots until their
    // creatures take them, and nothing of a creature changes before.
    EXPECT_TRUE(WayWorkerWaitFor([] { return AIThread_PendingCount() == 0; }));
    EXPECT_EQ(walkers[0].Length(), 5);
    // A route never taken gives way to a request when no slot is free: the
    // ninth takes the first finished slot, and its creature asks again later.
    AIThread_Request(nullptr, &walkers[8].c, &walkers[8].body);
    EXPECT_TRUE(AIThread_IsQueued(&walkers[8].c));
    EXPECT_FALSE(AIThread_IsQueued(&walkers[1].c));
    EXPECT_FALSE(walkers[1].Take());
    for (int i = 2; i < 8; ++i) {
        EXPECT_TRUE(walkers[i].Take()) << i;
        EXPECT_GT(walkers[i].Length(), 0) << i;
        EXPECT_FALSE(AIThread_IsQueued(&walkers[i].c)) << i;
    }
    // The failed one stands and keeps its slot.
    EXPECT_FALSE(walkers[0].Take());
    EXPECT_EQ(walkers[0].Length(), 0);
    EXPECT_TRUE(AIThread_IsQueued(&walkers[0].c));
    AIThread_Lock();
    EXPECT_EQ(walkers[0].c.steerTarget.x, walkers[0].body.position.x);
    EXPECT_EQ(walkers[0].c.steerTarget.z, walkers[0].body.position.z);
    EXPECT_EQ(walkers[0].c.approach, 0.0f);
    // Its goal becomes reachable; asking again renews its request in the
    // kept slot and wakes the thread.
    walkers[0].c.path.goalProgress.connection = &path->connections[30];
    AIThread_Unlock();
    AIThread_Request(nullptr, &walkers[0].c, &walkers[0].body);
    EXPECT_TRUE(WayWorkerWaitFor([&] { return walkers[0].Take(); }));
    EXPECT_GT(walkers[0].Length(), 0);
    EXPECT_FALSE(AIThread_IsQueued(&walkers[0].c));
    // A route made for a goal the creature has left is not taken.
    walkers[8].c.path.goalProgress.connection = &path->connections[31];
    EXPECT_TRUE(WayWorkerWaitFor([] { return AIThread_PendingCount() == 0; }));
    const int32_t before = walkers[8].Length();
    EXPECT_FALSE(walkers[8].Take());
    EXPECT_EQ(walkers[8].Length(), before);
    EXPECT_FALSE(AIThread_IsQueued(&walkers[8].c));

    AIThread_Stop();
}

TEST(WayWorkerIsolated, DrainAndStopLeaveNothingBehind) {
    PathKit kit;
    AIPath* path = WayWorkerGrid(&kit);
    const int32_t i0 = kit.AddNode(500, 0, 500);
    const int32_t i1 = kit.AddNode(510, 0, 500);
    const int32_t island = kit.Connect(i0, i1);
    kit.Finish();
    WayWorkerWalker stuck[8];
    for (int i = 0; i < 8; ++i)
        stuck[i].Place(path, i, island, 1, 0);

    AIThread_Start();
    for (WayWorkerWalker& w : stuck)
        AIThread_Request(nullptr, &w.c, &w.body);
    // A creature about to be freed leaves its slot at once.
    AIThread_Forget(&stuck[7].c);
    EXPECT_FALSE(AIThread_IsQueued(&stuck[7].c));
    EXPECT_TRUE(AIThread_IsQueued(&stuck[6].c));
    // Failing requests keep their slots until drained.
    AIThread_Drain();
    EXPECT_EQ(AIThread_PendingCount(), 0);
    for (WayWorkerWalker& w : stuck)
        EXPECT_FALSE(AIThread_IsQueued(&w.c));
    EXPECT_TRUE(AIThread_Running());

    // The thread still serves after a drain.
    WayWorkerWalker w;
    w.Place(path, 3, 50, 0x5, 0);
    w.c.path.route.length = -1;
    AIThread_Request(nullptr, &w.c, &w.body);
    EXPECT_TRUE(WayWorkerWaitFor([&] { return w.Take(); }));
    EXPECT_GT(w.Length(), 0);

    for (WayWorkerWalker& s : stuck)
        AIThread_Request(nullptr, &s.c, &s.body);
    AIThread_Stop();
    EXPECT_FALSE(AIThread_Running());
    EXPECT_EQ(AIThread_PendingCount(), 0);
    for (WayWorkerWalker& s : stuck)
        EXPECT_FALSE(AIThread_IsQueued(&s.c));
    // Without the thread a request is searched at once.
    WayWorkerWalker now;
    now.Place(path, 3, 50, 0x5, 0);
    AIThread_Request(nullptr, &now.c, &now.body);
    EXPECT_GT(now.c.path.route.length, 0);
    EXPECT_FALSE(AIThread_IsQueued(&now.c));
}

// Freed while their requests wait: after the drain nothing refers to the
// creatures or the path (the address sanitizer would catch the thread
// reading them), and the thread goes on serving others.
TEST(WayWorkerIsolated, WhatADrainLetGoOfMayBeFreed) {
    AIThread_Start();
    {
        auto kit = std::make_unique<PathKit>();
        AIPath* path = WayWorkerGrid(kit.get());
        auto gone = std::make_unique<WayWorkerWalker[]>(8);
        for (int i = 0; i < 8; ++i)
            gone[i].Place(path, i, 40 + i, 0x5, 0);
        AIThread_Lock();  // none of them is searched yet
        for (int i = 0; i < 8; ++i)
            AIThread_Request(nullptr, &gone[i].c, &gone[i].body);
        EXPECT_EQ(AIThread_PendingCount(), 8);
        AIThread_Drain();
        AIThread_Unlock();
        for (int i = 0; i < 8; ++i)
            EXPECT_FALSE(AIThread_IsQueued(&gone[i].c)) << i;
        EXPECT_EQ(AIThread_PendingCount(), 0);
    }
    PathKit kit;
    AIPath* path = WayWorkerGrid(&kit);
    WayWorkerWalker w;
    w.Place(path, 3, 50, 0x5, 0);
    AIThread_Request(nullptr, &w.c, &w.body);
    EXPECT_TRUE(WayWorkerWaitFor([&] { return w.Take(); }));
    EXPECT_GT(w.Length(), 0);
    AIThread_Stop();
}

// The thread is made once for the program: however often it is started and
// stopped it holds one of the engine's thread slots, and the others can all
// still be had.
TEST(WayWorkerIsolated, OneThreadSlotHoweverOftenStarted) {
    AIThread_Start();
    AIThread_Start();
    AIThread_Stop();
    EXPECT_FALSE(AIThread_Running());
    AIThread_Start();
    EXPECT_TRUE(AIThread_Running());
    EXPECT_EQ(AIThread_GetMode(), 2);

    QoThreadParams idle{};
    idle.entry = [](void*) -> uint32_t { return 0; };
    idle.name = "Idle";
    int made = 0;
    while (made <= kQoThreadSlots && QoThreadCreate(&idle) >= 0)
        ++made;
    EXPECT_EQ(made, kQoThreadSlots - 1);

    // The one thread serves after its restart.
    PathKit kit;
    AIPath* path = WayWorkerGrid(&kit);
    WayWorkerWalker w;
    w.Place(path, 3, 50, 0x5, 0);
    AIThread_Request(nullptr, &w.c, &w.body);
    EXPECT_TRUE(WayWorkerWaitFor([&] { return w.Take(); }));
    EXPECT_GT(w.Length(), 0);
    AIThread_Stop();
}
