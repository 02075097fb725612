// "AIThread": serves route requests in the background through eight request
// slots, with the AI lock from the engine's lock table.
//
// The main thread posts requests without the lock (the slots and the pending
// count are atomic); the thread takes the lock around copying a request and
// around writing the result, and the main thread takes it to read a route.
// Each cycle looks at all eight slots, so a request that failed and kept its
// slot is searched again on the next wake-up.
#include "dovidaz/ai/AIPaths.h"

#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qothread.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"

#include <atomic>

namespace {

constinit std::atomic<AICreature*> g_pathThreadSlots[kAIThreadSlots] = {};
constinit std::atomic<int32_t> g_pathThreadPending{0};
constinit std::atomic<uint8_t> g_pathThreadRunning{0};
constinit std::atomic<uint8_t> g_pathThreadStop{0};
// Set (under the lock) while the thread serves a slot.
constinit std::atomic<uint8_t> g_pathThreadBusy{0};
constinit int32_t g_pathThreadLock = 0;  // lock-table index, 0 none
constinit int32_t g_pathThreadSlot = -1;
constinit plat::os::Handle g_pathThreadEnded = nullptr;
// The thread's own work array.
AIPathSearchRec g_pathThreadWork[kAIPathMaxNodes];

void WayWorkerServe(int32_t slot) {
    AIThread_Lock();
    AICreature* creature = g_pathThreadSlots[slot].load();
    if (!creature) {
        AIThread_Unlock();
        return;
    }
    g_pathThreadBusy.store(1);
    AIPathRequest request;
    AICreature_MakeRequest(creature, creature->body, &request);
    AIThread_Unlock();

    AIPathSearchRec* head = AIPath_Search(request, g_pathThreadWork);

    AIThread_Lock();
    // A slot emptied meanwhile (cleared, drained or forgotten) takes no
    // result; nor does a creature that changed path or goal during the
    // search: it keeps its slot and is searched afresh on the next cycle.
    if (g_pathThreadSlots[slot].load() == creature && creature->path.path == request.path &&
        creature->path.goalProgress.connection == request.goalConnection &&
        AICreature_TakeSearch(nullptr, creature, creature->body, request, head))
        g_pathThreadSlots[slot].store(nullptr);
    g_pathThreadBusy.store(0);
    AIThread_Unlock();
}

}  // namespace

uint32_t AIThread_Run(void* argument) {
    (void)argument;
    while (!g_pathThreadStop.load()) {
        int32_t n = g_pathThreadPending.load();
        if (n <= 0) {
            QoThreadWait(g_pathThreadSlot);
            if (g_pathThreadStop.load())
                break;
            n = g_pathThreadPending.load();
        }
        for (int32_t i = 0; i < kAIThreadSlots && !g_pathThreadStop.load(); ++i)
            WayWorkerServe(i);
        // Never below 0 (the slots may have been cleared meanwhile).
        int32_t now = g_pathThreadPending.load();
        while (n > 0 && !g_pathThreadPending.compare_exchange_weak(now, now > n ? now - n : 0)) {
        }
    }
    plat::os::setEvent(g_pathThreadEnded);
    return 0;
}

void AIThread_Start() {
    if (g_pathThreadRunning.load())
        return;
    if (!g_pathThreadLock)
        g_pathThreadLock = QoCritSectCreate("AI");
    if (!g_pathThreadEnded)
        g_pathThreadEnded = plat::os::createEvent(true, false);
    if (!g_pathThreadEnded)
        return;
    plat::os::resetEvent(g_pathThreadEnded);
    g_pathThreadStop.store(0);
    QoThreadParams params{};
    params.entry = AIThread_Run;
    params.name = "AIThread";
    // Started suspended: the body waits on its own slot, which must be known
    // (and taken) before it runs.
    params.startSuspended = 1;
    g_pathThreadSlot = QoThreadCreate(&params);
    if (g_pathThreadSlot < 0)
        return;
    g_pathThreadRunning.store(1);
    AIThread_SetMode(2);
    QoThreadResume(g_pathThreadSlot);
}

void AIThread_Drain() {
    AIThread_ClearRequests();
    while (g_pathThreadBusy.load())
        plat::os::sleepMs(1);
}

void AIThread_Stop() {
    if (!g_pathThreadRunning.load()) {
        AIThread_ClearRequests();
        return;
    }
    // Requests are searched at once from here on.
    g_pathThreadRunning.store(0);
    g_pathThreadStop.store(1);
    AIThread_Drain();
    QoThreadSignal(g_pathThreadSlot);
    plat::os::waitOne(g_pathThreadEnded, plat::os::kInfinite);
    AIThread_ClearRequests();
    AIThread_SetMode(0);
}

bool AIThread_Running() { return g_pathThreadRunning.load() != 0; }

void AIThread_Lock() { QoCritSectEnter(g_pathThreadLock); }
void AIThread_Unlock() { QoCritSectLeave(g_pathThreadLock); }

void AIThread_Request(AISys* sys, AICreature* creature, AIBody* body) {
    if (!creature)
        return;
    if (!g_pathThreadRunning.load()) {
        AICreature_FindRouteNow(sys, creature, body);
        return;
    }
    AIThread_Lock();
    const bool atGoal = AICreature_RouteAtGoal(creature, body);
    AIThread_Unlock();
    if (atGoal)
        return;
    for (std::atomic<AICreature*>& slot : g_pathThreadSlots) {
        if (slot.load() == creature) {
            QoThreadSignal(g_pathThreadSlot);
            return;
        }
    }
    for (std::atomic<AICreature*>& slot : g_pathThreadSlots) {
        AICreature* empty = nullptr;
        if (slot.compare_exchange_strong(empty, creature)) {
            g_pathThreadPending.fetch_add(1);
            QoThreadSignal(g_pathThreadSlot);
            return;
        }
    }
    // All eight slots are full: the request is dropped.
}

void AIThread_ClearRequests() {
    AIThread_Lock();
    g_pathThreadPending.store(0);
    for (std::atomic<AICreature*>& slot : g_pathThreadSlots)
        slot.store(nullptr);
    AIThread_Unlock();
}

void AIThread_Forget(const AICreature* creature) {
    if (!creature)
        return;
    AIThread_Lock();
    for (std::atomic<AICreature*>& slot : g_pathThreadSlots) {
        if (slot.load() != creature)
            continue;
        slot.store(nullptr);
        int32_t now = g_pathThreadPending.load();
        while (now > 0 && !g_pathThreadPending.compare_exchange_weak(now, now - 1)) {
        }
    }
    AIThread_Unlock();
}

int32_t AIThread_PendingCount() { return g_pathThreadPending.load(); }

bool AIThread_IsQueued(const AICreature* creature) {
    if (!creature)
        return false;
    for (const std::atomic<AICreature*>& slot : g_pathThreadSlots)
        if (slot.load() == creature)
            return true;
    return false;
}
