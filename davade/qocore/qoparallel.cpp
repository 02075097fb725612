#include "davade/qocore/qoparallel.h"

namespace {

int32_t g_workers = 1;
QoParallelChunk g_chunks[kQoParallelMaxWorkers + 1] = {};
plat::os::Handle g_threads[kQoParallelMaxWorkers] = {};
QoParallelThreadCreator g_creator = nullptr;

plat::os::Handle createWorker(plat::os::ThreadEntry entry, void* argument) {
    if (g_creator)
        return g_creator(entry, argument);
    return plat::os::createThread(entry, argument, 0, false, "QoParallelFor");
}

// Lays the chunks out from start; returns how many were laid (at least 1).
int32_t layChunks(int32_t start, int32_t end, int32_t minChunk, int32_t workers) {
    // 64-bit positions: the range of two 32-bit ends may not fit in 32 bits.
    const int64_t range = int64_t(end) - start;
    int64_t size = range / workers;
    if (size < minChunk)
        size = minChunk;
    if (size > range)
        size = range;

    int64_t p = start;
    int32_t laid = 0;
    while (laid < workers) {
        QoParallelChunk& c = g_chunks[laid];
        c.begin = int32_t(p);
        c.result = -1;
        p += size;
        if (p > end)
            break;
        c.index = laid;
        c.end = int32_t(p);
        ++laid;
    }
    g_chunks[laid - 1].end = end;
    g_chunks[laid] = QoParallelChunk{-1, 0, 0, -1};
    return laid;
}

}  // namespace

int32_t QoParallelForSetWorkers(int32_t count) {
    int32_t old = g_workers;
    g_workers = count < 1 ? 1 : (count > kQoParallelMaxWorkers ? kQoParallelMaxWorkers : count);
    return old;
}

int32_t QoParallelForGetWorkers() { return g_workers; }

const QoParallelChunk* QoParallelForChunks() { return g_chunks; }

void QoParallelForSetThreadCreator(QoParallelThreadCreator creator) { g_creator = creator; }

int QoParallelFor(int32_t start, int32_t end, int32_t minChunk, QoParallelRoutine routine) {
    if (!routine)
        return 0;
    if (end < start) {
        g_chunks[0] = QoParallelChunk{0, start, end, -1};
        g_chunks[1] = QoParallelChunk{-1, 0, 0, -1};
        routine(&g_chunks[0]);
        return 1;
    }

    const int32_t laid = layChunks(start, end, minChunk, g_workers);

    uint32_t created = 0;
    int32_t inlineChunks[kQoParallelMaxWorkers];
    int32_t inlineCount = 0;
    for (int32_t i = 1; i < laid; ++i) {
        plat::os::Handle h = createWorker(routine, &g_chunks[i]);
        if (h)
            g_threads[created++] = h;
        else
            inlineChunks[inlineCount++] = i;
    }

    routine(&g_chunks[0]);

    // Chunks whose thread could not be made stand in for that thread: an exit
    // code of 259 fails the call as it would from a thread.
    bool inlineOk = true;
    for (int32_t k = 0; k < inlineCount; ++k)
        if (routine(&g_chunks[inlineChunks[k]]) == plat::os::kStillActive)
            inlineOk = false;

    int waited = QoParallelForWait(created, g_threads);
    return waited && inlineOk ? 1 : 0;
}

int QoParallelForWait(uint32_t count, plat::os::Handle* handles) {
    if (count == 0)
        return 1;
    int ok = 1;
    if (plat::os::waitMany(count, handles, true, plat::os::kInfinite) != plat::os::kWaitObject0)
        ok = 0;
    // Every handle is closed, also after a failure: the threads hold their own
    // reference and clean up after themselves.
    for (uint32_t i = 0; i < count; ++i) {
        if (ok && plat::os::threadExitCode(handles[i]) == plat::os::kStillActive)
            ok = 0;
        if (!plat::os::closeHandle(handles[i]))
            ok = 0;
        handles[i] = nullptr;
    }
    return ok;
}
