// Transforms and interpolation: the SIMD matrix's TransformPoint beside the
// scalar QoVecMtxTransform over a million points, and the exact slerp beside
// the polynomial one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoquat.h"
#include "davade/qomath/qosimd.h"
#include "davade/qomath/qoxform.h"

namespace {

constexpr int kPoints = 1000000;
constexpr int kQuats = 1024;

// One step of a linear congruential generator: the unsigned arithmetic wraps modulo 2^32, and the
// new state is both stored and returned. Fixed seeds therefore give the same inputs on every run.
uint32_t Next(uint32_t* s) { return *s = *s * 1664525u + 1013904223u; }

// The shift keeps the top 24 bits, which a float holds exactly, so the result lies in [-1, 1). A
// shifted value of 8388608 gives 0.5, then 1.0, then 0.
float Unit(uint32_t* s) { return static_cast<float>(Next(s) >> 8) / 16777216.0f * 2.0f - 1.0f; }

QoMtx SomeMatrix() {
    const int angles[3] = {0x1234, -0x2345, 0x3456};
    QoMtx m;
    QoMtxSetRotXYZ(&m, angles);
    // Written after the rotation call so that the call cannot overwrite these three elements.
    m.m[3][0] = 4.0f;
    m.m[3][1] = -5.0f;
    m.m[3][2] = 6.0f;
    return m;
}

// The same coordinates in two layouts, so the SIMD and scalar loops work on equal values.
struct Points {
    std::vector<QoVec> in;
    std::vector<QoVec> out;
    std::vector<QoSimdVec> simdIn;
    std::vector<QoSimdVec> simdOut;

    Points() : in(kPoints), out(kPoints), simdIn(kPoints), simdOut(kPoints) {
        uint32_t s = 7;
        for (int i = 0; i < kPoints; ++i) {
            // A braced list is evaluated left to right, so x, y and z take successive draws in a
            // fixed order.
            in[i] = {Unit(&s) * 100.0f, Unit(&s) * 100.0f, Unit(&s) * 100.0f};
            simdIn[i] = QoSimdVec(in[i]);
        }
    }
};

Points& SharedPoints() {
    // Built on the first call, which the benchmarks make ahead of their timed loops, so filling
    // the vectors is not measured.
    static Points p;
    return p;
}

void BM_SimdTransformPoint(benchmark::State& state) {
    Points& p = SharedPoints();
    const QoMtx q = SomeMatrix();
    const QoSimdMtx m(q.m[0][0], q.m[0][1], q.m[0][2], q.m[0][3], q.m[1][0], q.m[1][1], q.m[1][2],
                      q.m[1][3], q.m[2][0], q.m[2][1], q.m[2][2], q.m[2][3], q.m[3][0], q.m[3][1],
                      q.m[3][2], q.m[3][3]);
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) {
            p.simdOut[i] = m.TransformPoint(p.simdIn[i]);
        }
        // Letting the pointer escape and then clobbering memory makes the stores observable.
        // Without the pair the compiler could drop the loop's work.
        benchmark::DoNotOptimize(p.simdOut.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_SimdTransformPoint)->Unit(benchmark::kMillisecond);

void BM_QoVecMtxTransform(benchmark::State& state) {
    Points& p = SharedPoints();
    const QoMtx m = SomeMatrix();
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) {
            QoVecMtxTransform(&p.out[i], &p.in[i], &m);
        }
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_QoVecMtxTransform)->Unit(benchmark::kMillisecond);

// The by-value form the skinning loops use, inlined into the loop.
void BM_QoVecMtxTransformInline(benchmark::State& state) {
    Points& p = SharedPoints();
    const QoMtx m = SomeMatrix();
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) {
            p.out[i] = QoVecMtxTransform(p.in[i], m);
        }
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_QoVecMtxTransformInline)->Unit(benchmark::kMillisecond);

// Unit quaternion pairs at every angle apart, a third of them on opposite
// hemispheres.
struct QuatPairs {
    std::vector<QoQuat> a;
    std::vector<QoQuat> b;
    std::vector<QoQuat> out;

    QuatPairs() : a(kQuats), b(kQuats), out(kQuats) {
        uint32_t s = 11;
        for (int i = 0; i < kQuats; ++i) {
            // One body fills both members of the pair, so draws alternate between a[i] and b[i].
            for (QoQuat* q : {&a[i], &b[i]}) {
                *q = {Unit(&s), Unit(&s), Unit(&s), Unit(&s)};
                QoQuatNormalise(q, q);
            }
        }
    }
};

// The function is a template argument, so its address is known at compile time and no run-time
// pointer is loaded. Each instantiation has its own static pairs, equal because the seed is the
// same.
template <void (*Slerp)(QoQuat*, const QoQuat*, const QoQuat*, float)>
void BM_Slerp(benchmark::State& state) {
    static QuatPairs p;
    float t = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < kQuats; ++i) {
            Slerp(&p.out[i], &p.a[i], &p.b[i], t);
        }
        // One t serves a whole pass. It runs 0, 0.125 up to 1 and back to 0, nine values; 0.125 is
        // exact in binary, so t lands on 1.0 exactly.
        t = t >= 1.0f ? 0.0f : t + 0.125f;
        benchmark::DoNotOptimize(p.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kQuats);
}
BENCHMARK(BM_Slerp<QoQuatSlerp>)->Name("BM_QoQuatSlerp");
BENCHMARK(BM_Slerp<QoQuatSlerpFast>)->Name("BM_QoQuatSlerpFast");

}  // namespace

BENCHMARK_MAIN();
