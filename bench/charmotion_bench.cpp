// The movement step of 64 walking computer characters beside the bare
// physics character-body step of the same bodies. The scene: a static floor
// and 64 capsule bodies (radius 0.3, half length 0.5) on an 8 x 8 grid 2 m
// apart, each walking at 1 m/s round a circle (its velocity turned a little
// every frame), at frames of 1/30 s; every 300 frames the characters are put
// back on the grid outside the timing. Time is per frame of 64 characters.
//
// "Step": Char_UpdateMovement for each. "Body": Character::Move with a
// contact list of 8 for each, with the same velocities. "Both" runs the two
// on the same bodies from the same start in every frame and reports
// "ratio", the step's time over the body step's: what the game step costs on
// top of the physics. The step's ground probes go to a world query backend
// that knows the floor (as the tests' fake world does), so their cost is in
// the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>

#include "game/characters/CharContextIds.h"
#include "game/characters/CharMotion.h"
#include "game/characters/tests/charmotion_fixture.h"

namespace {

constexpr int32_t kCharMotionBenchChars = 64;
constexpr int32_t kCharMotionBenchFrames = 300;
constexpr float kCharMotionBenchFrame = 1.0f / 30.0f;

struct CharMotionBench {
    CharMotionBench() : scene(new CharMotionScene(4 * kCharMotionBenchChars + 16)) {
        CharMotionResetForTests();
        CharContextIds_SetAll();
        GameFrameTime = kCharMotionBenchFrame;
        GameTime = 10.0f;
        for (int32_t i = 0; i < kCharMotionBenchChars; ++i)
            scene->Add(0.0f, 0.0f);
        Reset();
    }
    ~CharMotionBench() { CharContextIdsResetForTests(); }
    void Reset() {
        for (int32_t i = 0; i < kCharMotionBenchChars; ++i) {
            GameObject* c = &scene->chars[i];
            const QoVec p = {float(i % 8) * 2.0f - 7.0f, 0.0f, float(i / 8) * 2.0f - 7.0f};
            Char_SetPosition(c, &p);
            c->prevPos = c->moveStartPos = p;
        }
        frame = 0;
    }
    // Sets the walking velocities of the frame; true when the scene must go
    // back to the grid first.
    bool NextFrame() {
        if (++frame > kCharMotionBenchFrames)
            return true;
        const float a = float(frame) * 0.05f;
        for (int32_t i = 0; i < kCharMotionBenchChars; ++i)
            scene->chars[i].vel = {std::cos(a + float(i)), -0.1f, std::sin(a + float(i))};
        return false;
    }
    void Step() {
        for (int32_t i = 0; i < kCharMotionBenchChars; ++i)
            Char_UpdateMovement(&scene->chars[i]);
    }
    void Bare() {
        for (int32_t i = 0; i < kCharMotionBenchChars; ++i) {
            GameObject& c = scene->chars[i];
            c.body->velocity = {c.vel.x, c.vel.y, c.vel.z, 1.0f};
            PholmContactList list;
            list.Init(contacts, kCharMotionContacts);
            c.body->Move(kCharMotionBenchFrame, &list);
        }
    }
    CharMotionFloorBackend floor;
    std::unique_ptr<CharMotionScene> scene;
    PholmContact contacts[kCharMotionContacts];
    int32_t frame = 0;
};

template <bool kStep>
void CharMotionBench_Run(benchmark::State& state) {
    CharMotionBench bench;
    for (auto _ : state) {
        if (bench.NextFrame()) {
            state.PauseTiming();
            bench.Reset();
            bench.NextFrame();
            state.ResumeTiming();
        }
        if (kStep)
            bench.Step();
        else
            bench.Bare();
    }
    state.counters["chars"] = kCharMotionBenchChars;
}

void CharMotionBench_Step(benchmark::State& state) { CharMotionBench_Run<true>(state); }
void CharMotionBench_Body(benchmark::State& state) { CharMotionBench_Run<false>(state); }

void CharMotionBench_Both(benchmark::State& state) {
    CharMotionBench bench;
    using Clock = std::chrono::steady_clock;
    double stepTime = 0.0, bareTime = 0.0;
    QoVec start[kCharMotionBenchChars];
    QoVec vel[kCharMotionBenchChars];
    for (auto _ : state) {
        if (bench.NextFrame()) {
            bench.Reset();
            bench.NextFrame();
        }
        for (int32_t i = 0; i < kCharMotionBenchChars; ++i) {
            start[i] = bench.scene->chars[i].pos;
            vel[i] = bench.scene->chars[i].vel;
        }
        const auto t0 = Clock::now();
        bench.Step();
        const auto t1 = Clock::now();
        // The same bodies again from the frame's start with the same
        // velocities, then left where the step put them.
        QoVec end[kCharMotionBenchChars];
        for (int32_t i = 0; i < kCharMotionBenchChars; ++i) {
            GameObject& c = bench.scene->chars[i];
            end[i] = c.pos;
            Char_SetPosition(&c, &start[i]);
            c.vel = vel[i];
        }
        const auto t2 = Clock::now();
        bench.Bare();
        const auto t3 = Clock::now();
        for (int32_t i = 0; i < kCharMotionBenchChars; ++i)
            Char_SetPosition(&bench.scene->chars[i], &end[i]);
        stepTime += std::chrono::duration<double>(t1 - t0).count();
        bareTime += std::chrono::duration<double>(t3 - t2).count();
    }
    state.counters["ratio"] = bareTime > 0.0 ? stepTime / bareTime : 0.0;
}

}  // namespace

BENCHMARK(CharMotionBench_Step)->Unit(benchmark::kMicrosecond);
BENCHMARK(CharMotionBench_Body)->Unit(benchmark::kMicrosecond);
BENCHMARK(CharMotionBench_Both)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
