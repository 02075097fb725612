/*
 * Carves the texture records, the decode queue and its ring from one start-up block, then runs a
 * service thread that decodes queued requests into device textures. A producer fills in a request,
 * posts it, and the thread takes it, decodes it, stores the result and then calls the completion.
 * The queue pointer and the thread slot are shared by these steps: the queue is published before
 * the thread starts and given back only once the thread has stopped or has failed to start.
 */
#include "davade/qo3d/qotexdecode.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoeffecttex.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qoservicethread.h"

#include <cstddef>
#include <new>

constinit QoWorkQueue* QoTexDecodeQueue = nullptr;
constinit int32_t QoTexDecodeThreadSlot = -1;

namespace {

constexpr uintptr_t kTexDecodeAlign = 16;
constexpr uint32_t kTexDecodeStopWaitMs = 5000;

constinit QoServiceThread g_texDecodeRunner;

// Rounds up to the next multiple, 0x1001 to 0x1010, and leaves an aligned address as it is. The
// mask needs the alignment to be a power of two.
uintptr_t TexDecodeAlign(uintptr_t at) {
    return (at + kTexDecodeAlign - 1) & ~(kTexDecodeAlign - 1);
}

void TexDecodeJobRun(QoBgProcJob* job) {
    QoTexDecodeRun(reinterpret_cast<QoTexDecodeRequest*>(job));
}

// The queue of an earlier start given back (its thread stopped first).
bool TexDecodeRelease() {
    // The queue may go only after the thread has ended, as the thread could still be waiting on
    // it. On a timeout the queue and the slot are left as they were.
    if (!g_texDecodeRunner.Stop(kTexDecodeStopWaitMs)) {
        QO_WARNING("TexDecodeThread does not stop");
        return false;
    }
    if (QoTexDecodeQueue) {
        QoJobQueueDestroy(QoTexDecodeQueue);
        QoTexDecodeQueue = nullptr;
    }
    QoTexDecodeThreadSlot = -1;
    return true;
}

}  // namespace

// TexDecodeJobRun casts the job pointer straight back to the request, which holds only while the
// job is the first member.
static_assert(offsetof(QoTexDecodeRequest, job) == 0, "a request is posted as its job");

int32_t QoTexPoolInit(int32_t n, uintptr_t* cursor, intptr_t queueArg, const uintptr_t* end) {
    // This comes before the arguments are checked, so even a refused call has already ended the
    // earlier thread and queue.
    if (!TexDecodeRelease())
        return -1;
    if (n < 0 || !cursor || !*cursor) {
        QO_WARNING("QoTexPoolInit: %d texture records refused: no start-up block", n);
        return -1;
    }
    // Worked out in 64 bits so that n + 2 cannot overflow. With n of 100, a queueArg of 1 or less
    // gives 102 places.
    const int64_t places = queueArg >= 2 ? int64_t(queueArg) : int64_t(n) + 2;
    if (places > INT32_MAX) {
        QO_WARNING("QoTexPoolInit: a queue of %lld places refused", static_cast<long long>(places));
        return -1;
    }
    // The carving: records, queue, ring, each 16-byte aligned.
    const uintptr_t pool = TexDecodeAlign(*cursor);
    const uintptr_t queueAt = TexDecodeAlign(pool + uintptr_t(n) * sizeof(QoTexture));
    const uintptr_t ringAt = TexDecodeAlign(queueAt + sizeof(QoWorkQueue));
    const uintptr_t after = ringAt + uintptr_t(places) * sizeof(QoBgProcJob*);
    // Checked before the first write into the block, so a refusal leaves the cursor and the record
    // list untouched.
    if (end && after > *end) {
        QO_WARNING("QoTexPoolInit: %d texture records do not fit the start-up block", n);
        return -1;
    }

    auto* queue = new (reinterpret_cast<void*>(queueAt)) QoWorkQueue{};
    auto** ring = reinterpret_cast<QoBgProcJob**>(ringAt);
    for (int64_t i = 0; i < places; ++i)
        ring[i] = nullptr;
    if (!QoJobQueueCreate(queue, ring, int32_t(places))) {
        QO_WARNING("QoTexPoolInit: the decode queue cannot be made");
        return -1;
    }

    QoTexPoolCount = n;
    QoTexPoolHead = nullptr;
    if (n > 0) {
        auto* records = reinterpret_cast<QoTexture*>(pool);
        for (int32_t i = 0; i < n; ++i) {
            new (&records[i]) QoTexture{};
            records[i].nextSpare = i + 1 < n ? &records[i + 1] : nullptr;
        }
        QoTexPoolHead = &records[0];
    }
    *cursor = after;
    // Must be set before the thread starts: the thread's loop ends as soon as it finds no queue.
    QoTexDecodeQueue = queue;

    QoTexDecodeThreadSlot = g_texDecodeRunner.Start(QoTexDecodeThreadMain, nullptr,
                                                    plat::os::kPriorityNormal, "TexDecodeThread");
    if (QoTexDecodeThreadSlot < 0) {
        // Nothing would serve the queue: posts fail instead.
        QO_WARNING("QoTexPoolInit: TexDecodeThread cannot be started");
        // Only the queue is withdrawn; the records stay carved and the cursor stays past them.
        QoJobQueueDestroy(queue);
        QoTexDecodeQueue = nullptr;
    }
    return QoTexDecodeThreadSlot;
}

uint32_t QoTexDecodeThreadMain(void*) {
    while (!g_texDecodeRunner.StopAsked()) {
        // Nothing served: a stop, or a wake-up left over from an earlier one
        // (then it serves again); without a queue there is nothing to serve.
        if (!QoTexDecodeServe(QoTexDecodeQueue, g_texDecodeRunner.wake) && !QoTexDecodeQueue)
            break;
    }
    g_texDecodeRunner.MarkEnded();
    return 0;
}

int32_t QoTexDecodeServe(QoWorkQueue* queue, plat::os::Handle stop) {
    if (!queue)
        return 0;
    QoBgProcJob* job = nullptr;
    if (!QoJobQueueTakeOne(queue, &job, stop))
        return 0;
    // An entry taken without a job still counts as handled.
    if (job) {
        job->flags.fetch_or(kQoBgProcJobStarted);
        if (job->run)
            job->run(job);
        // Called after run, so the completion finds the result stored. The job is not touched
        // again here afterwards, which leaves the completion free to reuse the request.
        if (job->complete)
            job->complete(job);
    }
    return 1;
}

void QoTexDecodeRequestInit(QoTexDecodeRequest* r, QoTexture* texture, const uint8_t* data,
                            size_t size, QoBgProcJobFn complete) {
    r->job.run = TexDecodeJobRun;
    r->job.complete = complete;
    r->job.flags.store(0);
    r->texture = texture;
    r->data = data;
    r->size = size;
    r->result.store(0);
}

int32_t QoTexDecodePost(QoTexDecodeRequest* r) {
    if (!r)
        return 0;
    if (!QoTexDecodeQueue || !QoWorkQueuePost(QoTexDecodeQueue, &r->job)) {
        // The result is set to failed so that a producer polling it does not wait for ever; the
        // completion is not called here.
        r->result.store(-1);
        return 0;
    }
    return 1;
}

int32_t QoTexDecodeRun(QoTexDecodeRequest* r) {
    bool ok = r->texture && r->data;
    if (ok) {
        QoCritSectEnter(QoDeviceLock);
        // A device texture that already exists is kept and decoded into.
        if (!r->texture->d3dTexture)
            ok = QoTexCreateD3D(r->texture);
        // Skipped when the creation failed, since there is then no texture to fill.
        ok = ok && QoEffectTexDecompressTexture(r->texture, r->data, r->size);
        QoCritSectLeave(QoDeviceLock);
    }
    const int32_t result = ok ? 1 : -1;
    r->result.store(result);
    return result;
}

bool QoTexDecodeStop(uint32_t timeoutMs) { return g_texDecodeRunner.Stop(timeoutMs); }

void QoTexDecodeResetForTests() { TexDecodeRelease(); }
