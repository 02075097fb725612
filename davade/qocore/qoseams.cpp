/*
 * Logs calls by name in a fixed table that threads fill without a lock. A call first claims a
 * number from the counter and then stores its name there, so a reader can meet a claimed place
 * that is still null. The searches skip such places and look no further than the table's end.
 */
#include "davade/qocore/qoseams.h"

#include <atomic>
#include <cstring>

namespace {

// Background jobs note calls too: each call takes its own place.
constinit std::atomic<const char*> g_qoSeamLog[kQoSeamLogMax] = {};
constinit std::atomic<int32_t> g_qoSeamCount = 0;

}  // namespace

void QoSeamCall(const char* name) {
    int32_t at = g_qoSeamCount.load(std::memory_order_relaxed);
    // A failed exchange reloads at; stopping at INT32_MAX keeps the count from overflowing to a
    // negative index.
    while (at < INT32_MAX && !g_qoSeamCount.compare_exchange_weak(at, at + 1))
        ;
    if (at < kQoSeamLogMax)
        g_qoSeamLog[at].store(name);
}

int32_t QoSeamCalls(const char* name) {
    int32_t n = 0;
    const int32_t count = g_qoSeamCount.load();
    const int32_t kept = count < kQoSeamLogMax ? count : kQoSeamLogMax;
    for (int32_t i = 0; name && i < kept; ++i)
        if (const char* entry = g_qoSeamLog[i].load(); entry && std::strcmp(entry, name) == 0)
            ++n;
    return n;
}

int32_t QoSeamCallCount() { return g_qoSeamCount.load(); }

const char* QoSeamCallAt(int32_t i) {
    return i >= 0 && i < g_qoSeamCount.load() && i < kQoSeamLogMax ? g_qoSeamLog[i].load()
                                                                   : nullptr;
}

int32_t QoSeamFirstCall(const char* name) {
    const int32_t count = g_qoSeamCount.load();
    const int32_t kept = count < kQoSeamLogMax ? count : kQoSeamLogMax;
    for (int32_t i = 0; name && i < kept; ++i)
        if (const char* entry = g_qoSeamLog[i].load(); entry && std::strcmp(entry, name) == 0)
            return i;
    return -1;
}

void QoSeamsResetForTests() {
    // Cleared names keep a place claimed later from showing an old call.
    for (std::atomic<const char*>& entry : g_qoSeamLog)
        entry.store(nullptr);
    g_qoSeamCount.store(0);
}
