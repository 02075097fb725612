// The background runner: one thread, "bgprocThread", runs posted jobs one at
// a time in posting order, each under render lock 0, so that loading work
// (the boot sequence, permanent data) goes on while frames run and never
// overlaps render work that takes the same lock.
#pragma once

#include <atomic>
#include <cstdint>

struct QoBgProcJob;
using QoBgProcJobFn = void (*)(QoBgProcJob* job);

enum : uint32_t {
    kQoBgProcJobStarted = 1u << 0,
    kQoBgProcJobDone = 1u << 1,
};

// A background job. Records of callers may begin with it and carry more.
struct QoBgProcJob {
    QoBgProcJobFn run;       // may be null
    QoBgProcJobFn complete;  // may be null
    std::atomic<uint32_t> flags;
    QoBgProcJob* next;  // runner queue link
};

// Starts the runner thread (normal priority, running at once) and returns its
// thread slot; -1 when it cannot be started. While it runs, further calls
// return the same slot.
int bgProcInit();
// Queues a job (its flags cleared) behind the others and wakes the runner.
void bgProcPost(QoBgProcJob* job);
// Takes every job still queued without running it: each is marked done and
// its completion routine, when present, called. Returns how many.
int32_t bgProcFlush();
// Jobs queued and not yet started.
int32_t bgProcQueuedCount();
// The thread id the runner recorded (0 before it ran).
uint32_t bgProcThreadId();

// The job the runner thread is running, or null.
QoBgProcJob* QoJobGetCurrent();

// Shut-down and tests: the runner ends after its current job. True when it
// has ended within `timeoutMs`.
bool bgProcStop(uint32_t timeoutMs);
