// A long-lived engine thread with a stop path for shut-down and tests: the
// thread waits on its wake-up event when idle, ends when asked to stop, and
// signals its ended event as its last step.
#pragma once

#include "davade/qocore/qothread.h"
#include "platform/os.h"

#include <atomic>
#include <cstdint>

struct QoServiceThread {
    // Starts the thread through QoThreadCreate (running at once) and returns
    // its slot, -1 when it cannot be started; while it runs, its slot.
    int32_t Start(QoThreadEntry entry, void* argument, int32_t priority, const char* name);
    // Asks the thread to end and waits for it; true once it has ended within
    // `timeoutMs` (or was not running).
    bool Stop(uint32_t timeoutMs);
    // Releases the events once the thread has ended.
    void Close();

    // For the thread: the stop request, and the last call before returning.
    bool StopAsked() const { return stop.load() != 0; }
    void MarkEnded();

    std::atomic<uint8_t> stop{0};
    std::atomic<uint8_t> alive{0};
    plat::os::Handle wake = nullptr;  // auto-reset
    plat::os::Handle ended = nullptr;
    int32_t slot = -1;
};
