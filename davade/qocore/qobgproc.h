// Background processing: one thread, "bgprocThread", takes jobs from the
// background job queue (davade/qofile/qojobqueue.h) and runs them one at a
// time in posting order, each under render lock 0, so that loading work (the
// boot sequence, permanent data) goes on while frames run and never overlaps
// render work that takes the same lock; a job that touches no render state
// after a point gives the lock back there (QoJobReleaseRenderLock).
#pragma once

#include "davade/qofile/qojobqueue.h"

#include <atomic>
#include <cstdint>

// Places of the background queue's ring.
constexpr int32_t kQoBgProcQueueCapacity = 256;

// Set by the background thread while it runs a job.
extern std::atomic<int32_t> g_qoJobRunning;

// Starts the background thread (normal priority, running at once) and returns
// its thread slot; -1 when it cannot be started. While it runs, further calls
// return the same slot. The start-up block is accepted for the start-up's
// sake: the queue's ring is the module's own static storage.
int bgProcInit(uintptr_t* cursor = nullptr, const uintptr_t* end = nullptr);
// The thread's body: records its thread id, then takes job after job from the
// background queue, waiting while it is empty, until a stop is asked for.
uint32_t QoBackgroundThread(void* unused);

// The background queue, made on first use. Null only when its locks or
// waitable objects cannot be had (reported).
QoJobQueue* bgProcQueue();
// Queues a job (its flags cleared) for the background thread and counts it as
// not yet taken. Returns 1, or 0 for a null job or a full queue.
int32_t bgProcPost(QoBgProcJob* job);
// Jobs posted and not yet taken.
int32_t bgProcQueuedCount();
// Counts one job as taken.
void bgProcCountTaken();
// The thread id the background thread recorded (0 before it ran).
uint32_t bgProcThreadId();

// The job the background thread is running, or null.
QoBgProcJob* QoJobGetCurrent();
// Called from a running job: gives back render lock 0, which the runner
// holds around each job, before the job's end, so that render work can go
// on while the job waits or works on (the runner then does not leave the
// lock again). Nothing when called from another thread or a second time.
void QoJobReleaseRenderLock();

// Hands fn(arg, word1, word2) to the background thread. The job record comes
// from a small ring of the module's own and is given back once the function
// has run. Returns 1, or 0 for a null function, when every record is still
// in use or the queue is full.
using QoJobFn = void (*)(void* arg, uintptr_t word1, uintptr_t word2);
int32_t QoJobStart(QoJobFn fn, void* arg, uintptr_t word1, uintptr_t word2);

// Shut-down and tests: the thread ends after its current job; jobs still
// queued stay queued. True when it has ended within `timeoutMs`.
bool bgProcStop(uint32_t timeoutMs);
