// Job queues: rings of job pointers from which a worker thread takes its work,
// with the operations other threads use to drain a queue or to wait until its
// consumer has passed everything queued so far.
//
// A queue holds one semaphore count per queued entry. Entries are jobs or the
// marker 0xDEADBEEF, which QoJobQueueSync posts; whoever takes a marker sets
// the queue's marker event. The queue lock guards the ring and its positions;
// the producer lock keeps a synchronising caller's marker in order with the
// other producers. The ring keeps one place free, so it holds capacity - 1
// entries; a post to a full ring is refused.
#pragma once

#include "platform/os.h"

#include <atomic>
#include <cstdint>

struct QoBgProcJob;
using QoBgProcJobFn = void (*)(QoBgProcJob* job);

enum : uint32_t {
    kQoBgProcJobStarted = 1u << 0,  // taken by the background thread
    kQoBgProcJobDone = 1u << 1,     // taken by a draining thread, never run
};

// A job. Records of callers may begin with it and carry more.
struct QoBgProcJob {
    QoBgProcJobFn run;       // may be null
    QoBgProcJobFn complete;  // may be null
    std::atomic<uint32_t> flags;
};

constexpr uintptr_t kQoJobQueueMarker = 0xDEADBEEF;

struct QoJobQueue {
    int32_t producerLock;  // lock-table indexes
    int32_t queueLock;
    plat::os::Handle semaphore;
    int32_t reserved0;
    plat::os::Handle markerEvent;  // manual reset
    int32_t capacity;
    int32_t reserved1;
    QoBgProcJob** ring;
    // Changed under the queue lock; read without it by the frame limiter.
    std::atomic<int32_t> writePos;
    std::atomic<int32_t> readPos;
    int32_t markers;  // markers posted
};

// Sets up an empty queue over a ring of `capacity` entries (at least 2) that
// the caller keeps: two locks of the lock table, the semaphore and the marker
// event. False, with nothing held, when any of them cannot be had.
bool QoJobQueueCreate(QoJobQueue* queue, QoBgProcJob** ring, int32_t capacity);
// Releases the locks, the semaphore and the event; entries still queued are
// forgotten.
void QoJobQueueDestroy(QoJobQueue* queue);

// Queues a job behind the others and releases the semaphore by one. Returns 1,
// or 0 for a null job or a full ring (reported).
int32_t QoJobQueuePost(QoJobQueue* queue, QoBgProcJob* job);
// Takes the next job without waiting: true with a job in `job`, false at once
// when nothing is queued. Markers passed on the way set the marker event.
bool QoJobQueueTryGet(QoJobQueue* queue, QoBgProcJob** job);
// Takes the next job, waiting while the queue is empty. Returns false, taking
// nothing, once `stop` (when given) is signalled.
bool QoJobQueueGet(QoJobQueue* queue, QoBgProcJob** job, plat::os::Handle stop);
// Takes one entry, waiting while the queue is empty: 1 with a job in `job`,
// 1 with null after passing a marker (its event set), 0, taking nothing,
// once `stop` (when given) is signalled.
int32_t QoJobQueueTakeOne(QoJobQueue* queue, QoBgProcJob** job, plat::os::Handle stop);
// Returns once the consumer has taken everything queued before the call. Not
// to be called by the queue's own consumer thread, which would wait for
// itself.
void QoJobQueueSync(QoJobQueue* queue);
// Equal read and write positions.
bool QoJobQueueIsEmpty(const QoJobQueue* queue);

// The work-queue names of the same queue.
using QoWorkQueue = QoJobQueue;
inline int32_t QoWorkQueuePost(QoWorkQueue* queue, QoBgProcJob* entry) {
    return QoJobQueuePost(queue, entry);
}
inline bool QoWorkQueueTake(QoWorkQueue* queue, QoBgProcJob** entry) {
    return QoJobQueueTryGet(queue, entry);
}
inline void QoWorkQueueFlush(QoWorkQueue* queue) { QoJobQueueSync(queue); }

// Takes every job still queued for the background thread on the calling
// thread: each gets flag bit 1 and its completion operation, never its run
// operation. Returns how many were taken.
int32_t QoJobsFlushPending();
