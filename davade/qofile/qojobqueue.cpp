/*
 * Hands work from producer threads to a consumer through a ring of pointers paired with a
 * semaphore. A producer stores the entry under the queue lock and then releases one count; a
 * consumer wins a count first and then takes the entry at the read position. A count in hand
 * therefore promises an entry, and the take path needs no test for an empty ring. Where both locks
 * are held, the producer lock is taken first. A marker travels through the ring like a job, and
 * taking it sets the event that QoJobQueueSync waits on.
 */
#include "davade/qofile/qojobqueue.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qobgproc.h"
#include "davade/qocore/qocritsect.h"

namespace {

QoBgProcJob* const kJobQueueMarkerEntry = reinterpret_cast<QoBgProcJob*>(kQoJobQueueMarker);

int32_t JobQueueNext(const QoJobQueue* queue, int32_t position) {
    return position + 1 == queue->capacity ? 0 : position + 1;
}

// Under the queue lock.
bool JobQueueFull(const QoJobQueue* queue) {
    // Equal positions mean empty, so full is one step short of that: with capacity 4 and the read
    // position at 0, a write position of 3 is full with three entries.
    return JobQueueNext(queue, queue->writePos.load(std::memory_order_relaxed)) ==
           queue->readPos.load(std::memory_order_relaxed);
}

// Under the queue lock.
void JobQueueStore(QoJobQueue* queue, QoBgProcJob* entry) {
    int32_t write = queue->writePos.load(std::memory_order_relaxed);
    queue->ring[write] = entry;
    // The slot is filled before the position moves. The release store pairs with the acquire load
    // in QoJobQueueIsEmpty, which takes no lock.
    queue->writePos.store(JobQueueNext(queue, write), std::memory_order_release);
}

// Takes the entry at the read position once a semaphore count was had: a job,
// or null after passing a marker.
QoBgProcJob* JobQueueTake(QoJobQueue* queue) {
    QoCritSectEnter(queue->queueLock);
    int32_t read = queue->readPos.load(std::memory_order_relaxed);
    QoBgProcJob* entry = queue->ring[read];
    queue->readPos.store(JobQueueNext(queue, read), std::memory_order_release);
    QoCritSectLeave(queue->queueLock);
    // The marker is not the address of a job, so it must be caught here, before a caller can
    // follow the pointer.
    if (entry == kJobQueueMarkerEntry) {
        plat::os::setEvent(queue->markerEvent);
        return nullptr;
    }
    return entry;
}

}  // namespace

bool QoJobQueueCreate(QoJobQueue* queue, QoBgProcJob** ring, int32_t capacity) {
    // With a single place the next position is the position itself, and the ring would count as
    // full while empty.
    if (!queue || !ring || capacity < 2)
        return false;
    queue->producerLock = QoCritSectCreate("JobQueueProducer");
    queue->queueLock = QoCritSectCreate("JobQueue");
    queue->semaphore = plat::os::createSemaphore(0, capacity);
    queue->markerEvent = plat::os::createEvent(true, false);
    queue->reserved0 = queue->reserved1 = 0;
    queue->capacity = capacity;
    queue->ring = ring;
    queue->writePos.store(0);
    queue->readPos.store(0);
    queue->markers = 0;
    // All four are assigned before this test, so QoJobQueueDestroy finds each one either held or
    // zero.
    if (!queue->producerLock || !queue->queueLock || !queue->semaphore || !queue->markerEvent) {
        QoJobQueueDestroy(queue);
        return false;
    }
    return true;
}

void QoJobQueueDestroy(QoJobQueue* queue) {
    if (queue->producerLock)
        QoCritSectDestroy(queue->producerLock);
    if (queue->queueLock)
        QoCritSectDestroy(queue->queueLock);
    if (queue->semaphore)
        plat::os::closeHandle(queue->semaphore);
    if (queue->markerEvent)
        plat::os::closeHandle(queue->markerEvent);
    queue->producerLock = queue->queueLock = 0;
    queue->semaphore = queue->markerEvent = nullptr;
    queue->ring = nullptr;
    queue->capacity = 0;
    queue->writePos.store(0);
    queue->readPos.store(0);
}

int32_t QoJobQueuePost(QoJobQueue* queue, QoBgProcJob* job) {
    if (!job || !queue->ring)
        return 0;
    QoCritSectEnter(queue->producerLock);
    QoCritSectEnter(queue->queueLock);
    bool full = JobQueueFull(queue);
    if (!full)
        JobQueueStore(queue, job);
    QoCritSectLeave(queue->queueLock);
    // The count follows the stored entry; released earlier, it could let a consumer read a slot
    // not yet written.
    if (!full)
        plat::os::releaseSemaphore(queue->semaphore, 1);
    QoCritSectLeave(queue->producerLock);
    if (full) {
        QO_WARNING("Job queue full: the job is not queued");
        return 0;
    }
    return 1;
}

bool QoJobQueueTryGet(QoJobQueue* queue, QoBgProcJob** job) {
    if (!queue->ring)
        return false;
    // A marker uses up a count but yields no job, so the loop tries again until a job comes or no
    // count is left.
    while (plat::os::waitOne(queue->semaphore, 0) == plat::os::kWaitObject0) {
        if (QoBgProcJob* entry = JobQueueTake(queue)) {
            *job = entry;
            return true;
        }
    }
    return false;
}

int32_t QoJobQueueTakeOne(QoJobQueue* queue, QoBgProcJob** job, plat::os::Handle stop) {
    if (!queue->ring)
        return 0;
    uint32_t got;
    if (stop) {
        // The semaphore has index 0, so kWaitObject0 means that an entry is ours.
        const plat::os::Handle handles[2] = {queue->semaphore, stop};
        got = plat::os::waitMany(2, handles, false, plat::os::kInfinite);
    } else {
        got = plat::os::waitOne(queue->semaphore, plat::os::kInfinite);
    }
    if (got != plat::os::kWaitObject0)
        return 0;
    *job = JobQueueTake(queue);
    return 1;
}

bool QoJobQueueGet(QoJobQueue* queue, QoBgProcJob** job, plat::os::Handle stop) {
    QoBgProcJob* entry = nullptr;
    while (QoJobQueueTakeOne(queue, &entry, stop)) {
        if (entry) {
            *job = entry;
            return true;
        }
    }
    return false;
}

void QoJobQueueSync(QoJobQueue* queue) {
    if (!queue->ring)
        return;
    QoCritSectEnter(queue->producerLock);
    // The marker needs a place of its own: wait while the consumer frees one.
    for (;;) {
        QoCritSectEnter(queue->queueLock);
        // Leaves the loop with the queue lock still held, so the place just found stays free for
        // the marker.
        if (!JobQueueFull(queue))
            break;
        QoCritSectLeave(queue->queueLock);
        plat::os::sleepMs(1);
    }
    JobQueueStore(queue, kJobQueueMarkerEntry);
    // Must come before the semaphore release: a reset after it could wipe out the consumer's
    // signal, and the wait below would not end.
    plat::os::resetEvent(queue->markerEvent);
    QoCritSectLeave(queue->queueLock);
    plat::os::releaseSemaphore(queue->semaphore, 1);
    ++queue->markers;
    // The producer lock stays held during the wait, so no other post or marker gets in and the one
    // event serves one marker at a time.
    plat::os::waitOne(queue->markerEvent, plat::os::kInfinite);
    QoCritSectLeave(queue->producerLock);
}

bool QoJobQueueIsEmpty(const QoJobQueue* queue) {
    return queue->readPos.load(std::memory_order_acquire) ==
           queue->writePos.load(std::memory_order_acquire);
}

int32_t QoJobsFlushPending() {
    QoJobQueue* queue = bgProcQueue();
    int32_t taken = 0;
    QoBgProcJob* job = nullptr;
    while (QoJobQueueTryGet(queue, &job)) {
        bgProcCountTaken();
        job->flags.fetch_or(kQoBgProcJobDone);
        // The done flag is already set when the completion operation runs, and the job is not
        // touched after it.
        if (job->complete)
            job->complete(job);
        ++taken;
    }
    return taken;
}
