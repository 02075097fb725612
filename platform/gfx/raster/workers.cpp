// The rasteriser's worker pool: threads that share a draw's work with the
// thread that draws. QO_RASTER_THREADS sets how many threads work on a draw
// (the drawing thread included); by default the processors the process may
// use, less one, and at least 1. The threads are started when a draw first
// needs them and wait for work between draws.
#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gfx/raster/raster_internal.h"
#include "platform/gfx/testing.h"
#include "platform/os.h"

namespace plat::gfx {
namespace raster {
namespace {

constexpr uint32_t kWorkersMost = 64;

std::atomic<uint32_t> g_workersOverride{0};  // a test's count, 0: none

uint32_t workersFromEnvironment() {
    uint32_t count = uint32_t(std::popcount(os::allowedProcessorsMask()));
    count = count > 1 ? count - 1 : 1;
    if (const char* text = std::getenv("QO_RASTER_THREADS")) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && value >= 1)
            count = uint32_t(std::min<long>(value, kWorkersMost));
    }
    return std::min(count, kWorkersMost);
}

class WorkersPool {
public:
    ~WorkersPool() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    void run(uint32_t threads, uint32_t count, void (*fn)(void*, uint32_t), void* argument) {
        std::unique_lock<std::mutex> running(runLock_, std::try_to_lock);
        const uint32_t helpers = std::min(threads, count) - 1;
        if (!running.owns_lock() || helpers == 0) {
            // Another draw has the pool (or there is nothing to share).
            for (uint32_t i = 0; i < count; ++i)
                fn(argument, i);
            return;
        }
        {
            std::lock_guard<std::mutex> guard(lock_);
            while (threads_.size() < helpers) {
                const uint32_t index = uint32_t(threads_.size());
                threads_.emplace_back([this, index] { loop(index); });
            }
            fn_ = fn;
            argument_ = argument;
            count_ = count;
            next_.store(0, std::memory_order_relaxed);
            participants_ = helpers;
            active_ = helpers;
            ++generation_;
        }
        wake_.notify_all();
        work();
        std::unique_lock<std::mutex> guard(lock_);
        done_.wait(guard, [this] { return active_ == 0; });
    }

private:
    void work() {
        for (;;) {
            const uint32_t i = next_.fetch_add(1, std::memory_order_relaxed);
            if (i >= count_)
                return;
            fn_(argument_, i);
        }
    }

    void loop(uint32_t index) {
        os::setCurrentThreadName("QoRaster");
        uint64_t seen = 0;
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            wake_.wait(guard, [&] { return stopping_ || generation_ != seen; });
            if (stopping_)
                return;
            seen = generation_;
            if (index >= participants_)
                continue;
            guard.unlock();
            work();
            guard.lock();
            if (--active_ == 0)
                done_.notify_one();
        }
    }

    std::mutex runLock_;  // one draw shares the pool at a time
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
    uint64_t generation_ = 0;
    uint32_t participants_ = 0;
    uint32_t active_ = 0;
    void (*fn_)(void*, uint32_t) = nullptr;
    void* argument_ = nullptr;
    uint32_t count_ = 0;
    std::atomic<uint32_t> next_{0};
};

WorkersPool& workersPool() {
    static WorkersPool pool;
    return pool;
}

}  // namespace

uint32_t workerCount() {
    const uint32_t forced = g_workersOverride.load(std::memory_order_relaxed);
    if (forced)
        return forced;
    static const uint32_t fromEnvironment = workersFromEnvironment();
    return fromEnvironment;
}

void runOnWorkers(uint32_t count, void (*fn)(void*, uint32_t), void* argument) {
    const uint32_t threads = workerCount();
    if (threads <= 1 || count <= 1) {
        for (uint32_t i = 0; i < count; ++i)
            fn(argument, i);
        return;
    }
    workersPool().run(threads, count, fn, argument);
}

}  // namespace raster

namespace test {

void setRasterThreads(uint32_t threads) {
    raster::g_workersOverride.store(std::min(threads, raster::kWorkersMost),
                                    std::memory_order_relaxed);
}

}  // namespace test
}  // namespace plat::gfx
