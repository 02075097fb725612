// The texture system's start-up step: every texture record it will hand
// out carved from the start-up block as the free list of qotexpool.h, the
// decode queue carved after them, and "TexDecodeThread", which turns queued
// texture records into device textures (JPEG-coded effect textures) while
// the main thread goes on loading and the render thread drawing.
//
// An entry of the queue is a decode request: a job record (qojobqueue.h)
// with the texture record and the coded bytes. Producers post requests with
// QoTexDecodePost (QoWorkQueuePost); QoWorkQueueFlush waits until the
// thread has passed everything posted before it. The thread creates and
// fills device textures under the device lock, alongside the render thread.
#pragma once

#include "davade/qofile/qojobqueue.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

struct QoTexture;

// A decode request. `run` is the decoding (QoTexDecodeRequestInit sets it);
// `complete`, when set, is called on the thread once the result is known.
struct QoTexDecodeRequest {
    QoBgProcJob job;
    QoTexture* texture;
    const uint8_t* data;  // JPEG data, kept by the producer until the result is known
    size_t size;
    // 0 while pending, 1 decoded into the texture, -1 failed.
    std::atomic<int32_t> result;
};

// The decode queue (null until QoTexPoolInit made one) and the thread's slot
// (-1 while none runs).
extern QoWorkQueue* QoTexDecodeQueue;
extern int32_t QoTexDecodeThreadSlot;

// Carves `n` texture records, 16-byte aligned, at the cursor as the free list
// (record i linked to record i + 1, the last to none; none at all for n of
// 0), then, 16-byte aligned, the decode queue and its ring; the cursor ends
// past both. Then starts "TexDecodeThread" at normal priority and returns its
// thread slot. `queueArg` is the ring's size in places (at least 2); 0 or
// less gives n + 2, room for every record and a flush marker. With `end`
// given, a block that cannot hold the carving is refused; a null or zero
// cursor has no block. Refused, or the queue not made: -1, reported, nothing
// carved and no thread. A thread that cannot be started: -1, reported, the
// records carved and the queue given back (posts then fail). A thread still
// running from an earlier call is stopped first and its queue given back.
int32_t QoTexPoolInit(int32_t n, uintptr_t* cursor, intptr_t queueArg,
                      const uintptr_t* end = nullptr);

// The thread routine: serves the decode queue one entry per call of
// QoTexDecodeServe until the thread is asked to stop, then returns 0.
uint32_t QoTexDecodeThreadMain(void* unused);
// Waits for the next entry of the queue and handles it: a request is
// decoded, the flush marker sets the queue's done event. 1 once an entry was
// handled; 0 when there is no queue or `stop` was signalled first.
int32_t QoTexDecodeServe(QoWorkQueue* queue, plat::os::Handle stop);

// Makes a request ready to post: pending, decoding the data into the
// texture, with the completion (or none).
void QoTexDecodeRequestInit(QoTexDecodeRequest* request, QoTexture* texture, const uint8_t* data,
                            size_t size, QoBgProcJobFn complete = nullptr);
// Posts a request to the decode queue: 1, or 0 (the request failed) without
// a queue, for a null request or a full ring.
int32_t QoTexDecodePost(QoTexDecodeRequest* request);
// Decodes a request on the calling thread: the texture's device texture made
// when it has none, then the JPEG data decoded into it, under the device
// lock. 1 on success, -1 on failure; also stored as the request's result.
int32_t QoTexDecodeRun(QoTexDecodeRequest* request);

// Shut-down and tests: asks the thread to stop and waits for it. True when
// it ended within `timeoutMs` (or none was running).
bool QoTexDecodeStop(uint32_t timeoutMs);

// The thread stopped, the queue given back and forgotten.
void QoTexDecodeResetForTests();
