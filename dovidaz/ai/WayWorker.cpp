// "AIThread": serves route requests in the background through eight request
// slots, with the AI lock from the engine's lock table.
//
// The thread touches nothing but the slots and the paths: the poster copies
// the creature's request into its slot, the thread searches the copy and
// leaves the route in the slot, and the creature's own thread takes it from
// there (AIThread_TakeResult). The slots are read and written only under the
// AI lock, and the thread holds the lock for the whole of each search, so the
// path records it reads cannot change under it and a drain that takes the
// lock knows no search is running. The pending count is atomic; each cycle
// looks at all eight slots, so a request that failed and kept its slot is
// searched again on the next wake-up.
#include "dovidaz/ai/AIPaths.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qothread.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"

#include <atomic>

namespace {

enum WayWorkerState : uint8_t {
    kWayWorkerFree,
    kWayWorkerWaiting,  // to be searched (again, after a failure)
    kWayWorkerDone,     // the route waits to be taken
};

struct WayWorkerSlot {
    const AICreature* creature;  // whose request it is; never read through
    AIPathRequest request;       // copied by the poster
    AIPathRoute route;           // the result (length 0: none)
    int32_t first;               // the route's first waypoint node, -1 none
    uint8_t state;               // WayWorkerState
    uint8_t failed;              // the last search found no route
};

// Under the AI lock.
WayWorkerSlot g_wayWorkerSlots[kAIThreadSlots];
constinit std::atomic<int32_t> g_wayWorkerPending{0};
// Requests are queued (main thread only).
constinit std::atomic<uint8_t> g_wayWorkerRunning{0};
constinit int32_t g_wayWorkerLock = 0;         // lock-table index, 0 none
constinit int32_t g_wayWorkerThreadSlot = -1;  // the engine thread slot, made once
// The thread's own work array.
AIPathSearchRec g_wayWorkerWork[kAIPathMaxNodes];

WayWorkerSlot* WayWorkerFind(const AICreature* creature) {
    for (WayWorkerSlot& slot : g_wayWorkerSlots)
        if (slot.state != kWayWorkerFree && slot.creature == creature)
            return &slot;
    return nullptr;
}

void WayWorkerFree(WayWorkerSlot* slot) {
    if (slot->state == kWayWorkerWaiting) {
        int32_t now = g_wayWorkerPending.load();
        while (now > 0 && !g_wayWorkerPending.compare_exchange_weak(now, now - 1)) {
        }
    }
    slot->state = kWayWorkerFree;
    slot->creature = nullptr;
    slot->failed = 0;
}

void WayWorkerServe(WayWorkerSlot* slot) {
    AIThread_Lock();
    if (slot->state == kWayWorkerWaiting) {
        AIPathSearchRec* head = AIPath_Search(slot->request, g_wayWorkerWork);
        slot->first = AIPath_MakeRoute(slot->request, head, &slot->route);
        if (head) {
            slot->state = kWayWorkerDone;
            slot->failed = 0;
        } else {
            slot->failed = 1;  // kept, to be searched again
        }
    }
    AIThread_Unlock();
}

}  // namespace

uint32_t AIThread_Run(void* argument) {
    (void)argument;
    for (;;) {
        int32_t n = g_wayWorkerPending.load();
        if (n <= 0)
            QoThreadWait(g_wayWorkerThreadSlot);
        // Every wake-up looks at all eight slots: failed requests are
        // searched again when their creatures ask again.
        for (WayWorkerSlot& slot : g_wayWorkerSlots)
            WayWorkerServe(&slot);
        // Never below 0 (the slots may have been cleared meanwhile).
        int32_t now = g_wayWorkerPending.load();
        while (n > 0 && !g_wayWorkerPending.compare_exchange_weak(now, now > n ? now - n : 0)) {
        }
    }
    return 0;
}

void AIThread_Start() {
    if (g_wayWorkerRunning.load())
        return;
    if (!g_wayWorkerLock)
        g_wayWorkerLock = QoCritSectCreate("AI");
    if (!g_wayWorkerLock) {
        QoWarning("AIThread: no lock to be had; route requests are searched at once");
        return;
    }
    if (g_wayWorkerThreadSlot < 0) {
        QoThreadParams params{};
        params.entry = AIThread_Run;
        params.name = "AIThread";
        params.priority = -1;
        // Started suspended: the body waits on its own slot, which must be
        // known before it runs.
        params.startSuspended = 1;
        const int32_t slot = QoThreadCreate(&params);
        if (slot < 0) {
            QoWarning("AIThread: no thread slot to be had; route requests are searched at once");
            return;
        }
        g_wayWorkerThreadSlot = slot;
        QoThreadResume(slot);
    }
    g_wayWorkerRunning.store(1);
    AIThread_SetMode(2);
}

void AIThread_Drain() { AIThread_ClearRequests(); }

void AIThread_Stop() {
    // Requests are searched at once from here on.
    g_wayWorkerRunning.store(0);
    AIThread_ClearRequests();
    AIThread_SetMode(0);
}

bool AIThread_Running() { return g_wayWorkerRunning.load() != 0; }

void AIThread_Lock() { QoCritSectEnter(g_wayWorkerLock); }
void AIThread_Unlock() { QoCritSectLeave(g_wayWorkerLock); }

void AIThread_Request(AISys* sys, AICreature* creature, AIBody* body) {
    if (!creature)
        return;
    if (!g_wayWorkerRunning.load()) {
        AICreature_FindRouteNow(sys, creature, body);
        return;
    }
    AIThread_Lock();
    if (AICreature_RouteAtGoal(creature, body)) {
        AIThread_Unlock();
        return;
    }
    WayWorkerSlot* slot = WayWorkerFind(creature);
    if (!slot) {
        // A free slot, else one whose route was never taken: its creature
        // asks again when it next plans.
        for (WayWorkerSlot& s : g_wayWorkerSlots)
            if (!slot && s.state == kWayWorkerFree)
                slot = &s;
        for (WayWorkerSlot& s : g_wayWorkerSlots)
            if (!slot && s.state == kWayWorkerDone)
                slot = &s;
        if (slot)
            slot->creature = creature;
    }
    if (slot) {
        AICreature_MakeRequest(creature, body, &slot->request);
        if (slot->state != kWayWorkerWaiting)
            g_wayWorkerPending.fetch_add(1);
        slot->state = kWayWorkerWaiting;
        QoThreadSignal(g_wayWorkerThreadSlot);
    }
    // Otherwise all eight slots wait for a search: the request is dropped.
    AIThread_Unlock();
}

bool AIThread_TakeResult(AISys* sys, AICreature* creature, AIBody* body) {
    if (!creature)
        return false;
    AIThread_Lock();
    bool taken = false;
    WayWorkerSlot* slot = WayWorkerFind(creature);
    const AIPathState& s = creature->path;
    const bool same = slot && slot->request.path == s.path &&
                      slot->request.goalConnection == s.goalProgress.connection;
    if (slot && slot->state == kWayWorkerDone) {
        if (same)
            taken =
                AICreature_TakeRoute(sys, creature, body, slot->request, slot->route, slot->first);
        WayWorkerFree(slot);
    } else if (slot && slot->failed && same) {
        // The creature stands until a later search succeeds.
        AICreature_TakeRoute(sys, creature, body, slot->request, slot->route, -1);
        slot->failed = 0;
    }
    AIThread_Unlock();
    return taken;
}

void AIThread_ClearRequests() {
    AIThread_Lock();
    for (WayWorkerSlot& slot : g_wayWorkerSlots)
        WayWorkerFree(&slot);
    g_wayWorkerPending.store(0);
    AIThread_Unlock();
}

void AIThread_Forget(const AICreature* creature) {
    if (!creature)
        return;
    AIThread_Lock();
    if (WayWorkerSlot* slot = WayWorkerFind(creature))
        WayWorkerFree(slot);
    AIThread_Unlock();
}

int32_t AIThread_PendingCount() { return g_wayWorkerPending.load(); }

bool AIThread_IsQueued(const AICreature* creature) {
    if (!creature)
        return false;
    AIThread_Lock();
    const bool queued = WayWorkerFind(creature) != nullptr;
    AIThread_Unlock();
    return queued;
}
