// The rasteriser's worker pool: threads that do a draw's work while the
// thread that draws hands it out. QO_RASTER_THREADS sets how many threads
// work on a draw; by default the processors the process may use, less one,
// and at least 1. With one, the drawing thread works alone; with more, that
// many helpers take the calls and the drawing thread waits for them (it
// takes calls itself only when the system refused a helper). The helpers
// are started when a draw first needs them and wait for work between draws.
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
// Pauses a thread spends looking for work (a helper) or for the end of a
// run (the drawing thread) before it sleeps: some tens of microseconds.
constexpr uint32_t kWorkersSpin = 2000;
// Looks the drawing thread then takes, yielding between them, for the end
// of a run before it sleeps (a few milliseconds).
constexpr uint32_t kWorkersLooks = 20000;

inline void workersPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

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

// The calls of a run are dealt out helper by helper: helper h has calls h,
// h + n, h + 2n ... of n helpers, takes its own first and then those the
// others have not taken yet. So a helper gets the same calls run after run
// (the same rows of the target and of its textures, which stay in its
// processor's caches from one frame to the next) while one that is slow
// still holds the others up little. Each helper's calls go through one word
// of its own: the run's number in the high half, the next of its calls in
// the low half. A thread that picks up a run late (after the calls are all
// taken, or when another run has begun) finds the words changed and takes
// nothing, so the drawing thread never waits for a thread that was slow to
// wake: only for the calls taken.
class WorkersPool {
public:
    ~WorkersPool() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (Helper& h : threads_)
            os::joinThread(h.thread);
    }

    void run(uint32_t threads, uint32_t count, void (*fn)(void*, uint32_t), void* argument) {
        std::unique_lock<std::mutex> running(runLock_, std::try_to_lock);
        uint32_t helpers = std::min(threads, count);
        if (running.owns_lock())
            helpers = std::min(helpers, grow(helpers));
        if (!running.owns_lock() || helpers == 0) {
            // Another draw has the pool (or there is nothing to share).
            for (uint32_t i = 0; i < count; ++i)
                fn(argument, i);
            return;
        }
        Run r;
        {
            std::lock_guard<std::mutex> guard(lock_);
            r = Run{++generation_, fn, argument, count, helpers};
            current_ = r;
            participants_ = helpers;
            finished_.store(0, std::memory_order_relaxed);
            for (uint32_t h = 0; h < helpers; ++h)
                calls_[h].next.store(uint64_t(r.generation) << 32, std::memory_order_relaxed);
            published_.store(r.generation, std::memory_order_release);
        }
        wake_.notify_all();
        // The helpers take the calls; this thread only takes those left when
        // fewer helpers than asked for could be started.
        if (helpers < std::min(threads, count))
            work(r, 0);
        // The draw goes on as soon as the run ends: this thread looks for
        // the end, giving its processor to others between looks, and
        // sleeps only when the run takes long.
        for (uint32_t spin = 0; spin < kWorkersSpin; ++spin) {
            if (finished_.load(std::memory_order_acquire) == count)
                return;
            workersPause();
        }
        for (uint32_t look = 0; look < kWorkersLooks; ++look) {
            if (finished_.load(std::memory_order_acquire) == count)
                return;
            std::this_thread::yield();
        }
        std::unique_lock<std::mutex> guard(lock_);
        done_.wait(guard, [&] { return finished_.load(std::memory_order_acquire) == count; });
    }

private:
    struct Run {
        uint32_t generation = 0;
        void (*fn)(void*, uint32_t) = nullptr;
        void* argument = nullptr;
        uint32_t count = 0;
        uint32_t helpers = 1;  // the calls are dealt among this many
    };

    // Takes the next call of helper h's share of the run (false when its
    // share is all taken, or another run has begun).
    bool take(const Run& r, uint32_t h, uint32_t* call) {
        std::atomic<uint64_t>& next = calls_[h].next;
        uint64_t word = next.load(std::memory_order_relaxed);
        for (;;) {
            const uint64_t i = h + uint64_t(uint32_t(word)) * r.helpers;
            if (uint32_t(word >> 32) != r.generation || i >= r.count)
                return false;
            if (next.compare_exchange_weak(word, word + 1, std::memory_order_acquire,
                                           std::memory_order_relaxed)) {
                *call = uint32_t(i);
                return true;
            }
        }
    }

    // Runs the calls of helper `self`'s share, then those of the others.
    void work(const Run& r, uint32_t self) {
        for (uint32_t k = 0; k < r.helpers; ++k) {
            const uint32_t h = (self + k) % r.helpers;
            uint32_t i;
            while (take(r, h, &i)) {
                r.fn(r.argument, i);
                if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == r.count) {
                    std::lock_guard<std::mutex> guard(lock_);
                    done_.notify_one();
                }
            }
        }
    }

    // Starts helpers up to `wanted` (fewer when the system refuses one);
    // answers how many there are.
    uint32_t grow(uint32_t wanted) {
        while (threads_.size() < wanted) {
            auto* helper = new HelperStart{this, uint32_t(threads_.size())};
            os::Handle thread = os::createThread(
                [](void* argument) -> uint32_t {
                    auto* start = static_cast<HelperStart*>(argument);
                    WorkersPool* pool = start->pool;
                    const uint32_t index = start->index;
                    delete start;
                    pool->loop(index);
                    return 0;
                },
                helper, 0, false, "QoRaster");
            if (!thread) {
                delete helper;
                break;
            }
            threads_.push_back({thread});
        }
        return uint32_t(threads_.size());
    }

    void loop(uint32_t index) {
        uint32_t seen = 0;
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            // The next run of a frame mostly follows soon: look for it a
            // little while before sleeping.
            if (guard.owns_lock())
                guard.unlock();
            bool published = false;
            for (uint32_t spin = 0; spin < kWorkersSpin && !published; ++spin) {
                published = published_.load(std::memory_order_acquire) != seen;
                if (!published)
                    workersPause();
            }
            // A run just published: every helper wants the lock at once, for
            // a moment each; waiting for it a while without sleeping keeps
            // them from waking one another in turn.
            bool locked = false;
            for (uint32_t spin = 0; published && spin < kWorkersSpin && !locked; ++spin) {
                locked = guard.try_lock();
                if (!locked)
                    workersPause();
            }
            if (!locked)
                guard.lock();
            wake_.wait(guard, [&] { return stopping_ || generation_ != seen; });
            if (stopping_)
                return;
            seen = generation_;
            if (index >= participants_)
                continue;
            const Run r = current_;
            guard.unlock();
            work(r, index);
        }
    }

    std::mutex runLock_;  // one draw shares the pool at a time
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable done_;
    struct Helper {
        os::Handle thread;
    };
    struct HelperStart {
        WorkersPool* pool;
        uint32_t index;
    };
    std::vector<Helper> threads_;  // grown only by the thread that holds runLock_
    bool stopping_ = false;
    uint32_t generation_ = 0;
    uint32_t participants_ = 0;
    Run current_;
    std::atomic<uint32_t> published_{0};  // generation_, for the helpers that spin
    // Each helper's share of the run (its word on a cache line of its own,
    // written as its calls are taken), and the calls returned.
    struct alignas(64) Share {
        std::atomic<uint64_t> next{0};
    };
    Share calls_[kWorkersMost];
    alignas(64) std::atomic<uint32_t> finished_{0};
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
