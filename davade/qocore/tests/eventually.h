// Test helpers: polls for a condition a millisecond at a time, up to about
// 4 s; runs a piece of work that may hang under a watchdog.
#pragma once

#include "platform/os.h"

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

template <class F>
bool eventually(F done) {
    for (int i = 0; i < 4000; ++i) {
        if (done())
            return true;
        plat::os::sleepMs(1);
    }
    return done();
}

// Runs `work` on a thread of its own and waits up to `limitMs` for it to
// return. True when it did; otherwise the thread is left behind (detached) so
// that the test can fail instead of hanging. `work` must own whatever it uses
// (capture by value or use statics), since it may outlive the caller.
template <class F>
bool finishesWithin(int limitMs, F work) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread runner([done, work = std::move(work)]() mutable {
        work();
        done->store(true);
    });
    for (int waited = 0; !done->load() && waited < limitMs; ++waited)
        plat::os::sleepMs(1);
    if (!done->load()) {
        runner.detach();
        return false;
    }
    runner.join();
    return true;
}
