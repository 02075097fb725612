// The stream process manager: processing jobs run on one to three
// "StreamClientThread" threads in the order they were submitted.
//
// Jobs come from a pool of 256 records. The submitter writes them into a
// command ring of 256 entries that the clients read under the manager lock.
// Besides jobs the ring carries barrier entries (readers stop until every job
// handed out before the barrier has finished), wrap, skip and end entries, so
// the ring is a small program: the clients read it at "pc", the submitter
// writes it at "na" (next add). Entry 255 always holds the wrap code and the
// entry after the last one written always holds the end code.
//
// Submitting: QoStreamJobAlloc enters the manager lock and returns a job with
// the lock still held; filling the job in and QoStreamJob::Submit follow, and
// the submission leaves the lock. A job that is run with RunNow or freed
// instead of submitted ends that hold as well.
#pragma once

#include "platform/os.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

constexpr int32_t kQoStreamRingEntries = 256;
constexpr int32_t kQoStreamJobCount = 256;
constexpr uint32_t kQoStreamMaxClients = 3;
constexpr int32_t kQoStreamJobInputs = 4;
constexpr int32_t kQoStreamCompletionMax = 8;
constexpr size_t kQoStreamDumpBytes = 10240;
// The size the manager reports at start-up, in kB.
constexpr uint32_t kQoStreamManagerReportedKB = 370;

// Ring codes. Any other code reads as end.
enum : int32_t {
    kQoStreamCodeJob = 0,
    kQoStreamCodeEnd = 1,
    kQoStreamCodeWrap = 2,
    kQoStreamCodeBarrier = 3,
    kQoStreamCodeSkip = 4,
};

// Job states.
enum : int32_t {
    kQoStreamJobNotSubmitted = 0,
    kQoStreamJobWaiting = 1,
    kQoStreamJobRunning = 2,
    kQoStreamJobFinished = 3,
    kQoStreamJobFree = 4,
};

// An input stream of a job. Before a run the positions are rewound to the
// start, the ready flag set and the index numbered, unless the job is
// marked prepared.
struct QoStreamInput {
    uint8_t* start;
    uint8_t* read;
    uint8_t* write;
    int32_t ready;
    int32_t index;
};

struct QoStreamJob;

// The run routine receives the two values made by preparing the job.
using QoStreamRunFn = void (*)(void* value, void* result);
// Preparation reads the job's input streams and yields the pair for the run.
using QoStreamPrepareFn = void (*)(QoStreamJob* job, void** value, void** result);

struct QoStreamProgram {
    uint32_t programId;
    QoStreamRunFn run;
    // Null: the value is the first input stream (null without inputs) and the
    // result is the job's output pointer.
    QoStreamPrepareFn prepare;
};

struct QoStreamJob {
    // Gives the job the next id and appends it to the ring (behind a barrier
    // when barrierFirst is set); returns the id. Leaves the lock taken by the
    // allocation.
    uint32_t Submit();
    // Runs the job on the calling thread as a client would; with freeAfter
    // set, gives it back to the pool afterwards.
    void RunNow(int freeAfter);

    uint32_t id = 0;
    uint8_t barrierFirst = 0;
    uint8_t inputCount = 0;  // number of inputs[] in use, at most kQoStreamJobInputs
    QoStreamInput* inputs[kQoStreamJobInputs] = {};
    uint8_t prepared = 0;
    uint32_t word = 0;  // cleared on allocation
    // Written by one thread, polled by others.
    std::atomic<int32_t> state{kQoStreamJobNotSubmitted};
    QoStreamJob* freeLink = nullptr;
    const QoStreamProgram* program = nullptr;

    QoStreamInput inlineInput = {};  // inputs[0] points here after the pool reset
    void* output = nullptr;          // the job's own data
    uint8_t holdsLock = 0;           // the allocation's lock hold is still open
    uint8_t onFreeList = 0;
};

struct QoStreamRingEntry {
    int32_t code = kQoStreamCodeEnd;
    QoStreamJob* job = nullptr;
};

class QoStreamProcessManager {
public:
    // Prepares the lock and the ring, resets the job pool, starts
    // `clientCount` client threads (at most 3; 0 leaves the ring to be read
    // by hand) and prints "Initialized QoStreamProcessManager [370kB]".
    // Does nothing while running. Returns 0.
    static int Init(uint32_t clientCount);
    // Clears the running byte: each client ends after its current job.
    static void Stop();
    static bool IsRunning();
    static uint32_t GetNextId();
    static QoStreamProcessManager* Get();

    // Shut-down and tests: waits until every client thread of an earlier
    // Init has ended; true when they have within `timeoutMs`.
    static bool WaitStopped(uint32_t timeoutMs);
    // Tests: stops, waits for the clients and puts the manager back in its
    // constructed state (the lock and the semaphore are kept).
    static void ResetForTests();

    int32_t lock = 0;
    QoStreamRingEntry ring[kQoStreamRingEntries];
    int32_t nextAdd = 0;
    QoStreamJob jobs[kQoStreamJobCount];
    uint32_t nextId = 0;
    QoStreamJob* freeHead = nullptr;
    QoStreamJob* freeTail = nullptr;
    std::atomic<uint64_t> waitCycles{0};
    int32_t pc = 0;
    int32_t clientSlots[kQoStreamMaxClients] = {-1, -1, -1};
    uint32_t clientCount = 0;
    plat::os::Handle completion = nullptr;
};

// Takes a free job with the manager lock entered and left entered; the
// prepared and barrier-first flags, the input count and the cleared word are
// reset and the program attached (the form without a program attaches none).
// Null (with a warning, the lock not held) when every job is taken.
QoStreamJob* QoStreamJobAlloc(const QoStreamProgram* program);
QoStreamJob* QoStreamJobAlloc();
// Appends the job to the free list and marks it free; a job already on the
// free list is left alone.
void QoStreamJobFree(QoStreamJob* job);

// Writes one ring entry and wakes the clients. The entry after it becomes the
// end entry: first the writer waits (without the lock) until the clients have
// read past that entry, whatever its code, and until its job, if any, has
// finished. Called with the manager lock held,
// it leaves it; called without, it takes and leaves it.
void QoStreamRingAppend(int32_t code, QoStreamJob* job);
void QoStreamBarrier();

// A client thread's body (the argument points at the thread's slot number):
// takes jobs and serves them until the manager stops, waiting up to 1 ms at a
// time on its slot's wake object while the ring has none.
uint32_t QoStreamClientThread(void* slotPointer);
// Rewinds each input of the job in order: index = its place, both positions
// back at its start, ready set.
void QoJobRequestResetItems(QoStreamJob* request);
// Prepares one job: the pair its program's run receives, the first through
// requestResult and the second returned.
void* QoStreamRequestRun(QoStreamJob* request, void** requestResult);

// The clients' read: 1 with the next job, 0 at an end entry.
int QoStreamFetch(QoStreamJob** job);
// Executes a wrap, barrier or skip entry at pc (1); 0 for a job or end entry.
int QoStreamStep();

void QoStreamWaitJob(uint32_t id);
void QoStreamWaitAll();
void QoStreamWaitProgram(uint32_t programId);
void QoStreamWaitFinished(const QoStreamJob* job);

// Ring entries whose job is in `state` (in any other state with invert set).
uint32_t QoStreamCountJobs(int32_t state, int invert);

void QoStreamSignalCompletion();
uint32_t QoStreamWaitCompletion(uint32_t milliseconds);

// Prints the job counts of the ring to the standard output.
void QoStreamPrintStats();
// Writes the one-line picture of the ring into buffer (kQoStreamDumpBytes
// bytes are enough); returns buffer.
char* QoStreamDumpProgram(char* buffer, size_t capacity);
