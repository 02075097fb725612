// Job-queue round trips beside a std::mutex + std::condition_variable queue:
// a post and a take on one thread, and a ping-pong in which a worker thread
// takes each job and posts it back on a second queue.
#include "davade/qofile/qojobqueue.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

constexpr int32_t kJobBenchCapacity = 256;

// The peer: a deque under a mutex, a condition variable for the waiting take.
struct CvQueue {
    void Post(QoBgProcJob* job) {
        {
            std::lock_guard<std::mutex> guard(lock);
            jobs.push_back(job);
        }
        ready.notify_one();
    }
    bool TryGet(QoBgProcJob** job) {
        std::lock_guard<std::mutex> guard(lock);
        if (jobs.empty())
            return false;
        *job = jobs.front();
        jobs.pop_front();
        return true;
    }
    QoBgProcJob* Get() {
        std::unique_lock<std::mutex> guard(lock);
        ready.wait(guard, [this] { return !jobs.empty(); });
        QoBgProcJob* job = jobs.front();
        jobs.pop_front();
        return job;
    }
    std::mutex lock;
    std::condition_variable ready;
    std::deque<QoBgProcJob*> jobs;
};

struct RingQueue {
    RingQueue() { QoJobQueueCreate(&queue, ring, kJobBenchCapacity); }
    ~RingQueue() { QoJobQueueDestroy(&queue); }
    QoBgProcJob* ring[kJobBenchCapacity] = {};
    QoJobQueue queue;
};

QoBgProcJob* const kJobBenchStop = nullptr;

void BM_JobQueuePostTake(benchmark::State& state) {
    RingQueue q;
    QoBgProcJob job{};
    QoBgProcJob* got = nullptr;
    for (auto _ : state) {
        QoJobQueuePost(&q.queue, &job);
        QoJobQueueTryGet(&q.queue, &got);
        benchmark::DoNotOptimize(got);
    }
}

void BM_CvQueuePostTake(benchmark::State& state) {
    CvQueue q;
    QoBgProcJob job{};
    QoBgProcJob* got = nullptr;
    for (auto _ : state) {
        q.Post(&job);
        q.TryGet(&got);
        benchmark::DoNotOptimize(got);
    }
}

// The worker answers every job on the reply queue; a job whose run is set
// ends it.
void BM_JobQueuePingPong(benchmark::State& state) {
    RingQueue to, back;
    std::thread worker([&] {
        for (;;) {
            QoBgProcJob* job = nullptr;
            QoJobQueueGet(&to.queue, &job, nullptr);
            QoJobQueuePost(&back.queue, job);
            if (job->run)
                return;
        }
    });
    QoBgProcJob job{};
    QoBgProcJob* got = nullptr;
    for (auto _ : state) {
        QoJobQueuePost(&to.queue, &job);
        QoJobQueueGet(&back.queue, &got, nullptr);
    }
    QoBgProcJob stop{};
    stop.run = [](QoBgProcJob*) {};
    QoJobQueuePost(&to.queue, &stop);
    QoJobQueueGet(&back.queue, &got, nullptr);
    worker.join();
}

void BM_CvQueuePingPong(benchmark::State& state) {
    CvQueue to, back;
    std::thread worker([&] {
        for (;;) {
            QoBgProcJob* job = to.Get();
            back.Post(job);
            if (job == kJobBenchStop)
                return;
        }
    });
    QoBgProcJob job{};
    for (auto _ : state) {
        to.Post(&job);
        benchmark::DoNotOptimize(back.Get());
    }
    to.Post(kJobBenchStop);
    back.Get();
    worker.join();
}

BENCHMARK(BM_JobQueuePostTake);
BENCHMARK(BM_CvQueuePostTake);
BENCHMARK(BM_JobQueuePingPong)->UseRealTime();
BENCHMARK(BM_CvQueuePingPong)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
