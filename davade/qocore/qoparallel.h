// Parallel loops: an index range is cut into contiguous chunks, chunk 0 runs
// on the calling thread and every other chunk on a short-lived thread made for
// the call, and the call returns once all of them are done.
//
// The number of workers is a module setting (1 by default, so by default the
// whole range runs on the caller and no thread is made). Calls must not
// overlap: the chunk and handle tables are shared.
#pragma once

#include "platform/os.h"

#include <cstdint>

// The largest worker count the module accepts.
constexpr int32_t kQoParallelMaxWorkers = 16;

// One chunk of the range. `index` is -1 on the record after the last chunk
// when the range ran out before the workers did.
struct QoParallelChunk {
    int32_t index;
    int32_t begin;
    int32_t end;
    int32_t result;  // -1 when laid out; the worker routine stores its result here
};

// The worker routine: a thread routine given its QoParallelChunk; its return
// value is the thread's exit code. Exit code 259 reads as "still running".
using QoParallelRoutine = plat::os::ThreadEntry;

// Sets the worker count, clamped to 1..kQoParallelMaxWorkers; returns the old one.
int32_t QoParallelForSetWorkers(int32_t count);
int32_t QoParallelForGetWorkers();

// Runs routine over [start, end) in chunks of at least minChunk indices (the
// last chunk takes the remainder). Returns 1 when every chunk ran and every
// worker thread ended cleanly, else 0. A chunk whose thread cannot be made
// runs on the caller after chunk 0. An inverted range (end < start) is one
// chunk run on the caller.
int QoParallelFor(int32_t start, int32_t end, int32_t minChunk, QoParallelRoutine routine);

// Waits for all `count` threads together, then reads and closes each: 1 when
// all ended with a final exit code and closed, else 0. With no thread: 1.
int QoParallelForWait(uint32_t count, plat::os::Handle* handles);

// The chunk records of the last call (kQoParallelMaxWorkers + 1 of them).
const QoParallelChunk* QoParallelForChunks();

// Thread creation used for the worker threads; null restores the default.
// Tests use it to make creation fail.
using QoParallelThreadCreator = plat::os::Handle (*)(plat::os::ThreadEntry entry, void* argument);
void QoParallelForSetThreadCreator(QoParallelThreadCreator creator);
