// Joint animation: a 64-joint sampled animation into joint matrices, and a
// blend of two, beside the same joint chains built with glm from the same
// decoded values. A counting operator new shows the engine side takes no
// heap memory (the "heap_allocs" counter, per iteration).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "davade/anim/qoanim.h"
#include "davade/anim/qoskeleton.h"
#include "davade/anim/tests/animwriter.h"
#include "davade/qo3d/qoanimsample.h"
#include "davade/qocore/qoscratch.h"
#include "davade/qomath/qomtx.h"

namespace {

std::atomic<uint64_t> g_animBenchNews{0};

}  // namespace

// The replaced pair is malloc and free underneath; GCC cannot see that once
// the delete is inlined into library code.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    g_animBenchNews.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int32_t kJoints = 64;

// Translations by code 11, rotations by code 7 (x, y) and code 6 (z), scale
// constant: 32 frames.
std::vector<uint8_t> BenchAnim(uint32_t seed) {
    anim_test::AnimWriter w;
    w.frames = 32;
    w.span = 32;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int32_t j = 0; j < kJoints; ++j) {
        anim_test::Joint joint;
        joint.mask = kQoAnimMaskTrans | kQoAnimMaskRot;
        for (int c = 0; c < 3; ++c) {
            std::vector<float> f;
            for (uint32_t i = 0; i < 40; ++i)
                f.push_back(float(next() % 1000) / 500.0f - 1.0f);
            joint.chans.push_back(anim_test::Floats(f));
        }
        for (int c = 0; c < 3; ++c) {
            anim_test::Chan ch;
            ch.code = c < 2 ? 7 : 6;
            for (uint32_t g = 0; g < w.Groups(); ++g) {
                ch.base.push_back(c < 2 ? next() % 65536 : next() % 256);
                uint16_t top = c < 2 ? 4096 : 64;
                ch.frac.push_back({uint16_t(next() % top), uint16_t(next() % top),
                                   uint16_t(next() % top), uint16_t(next() % top)});
            }
            ch.scale = c < 2 ? 6.2831853f / 65536.0f : 6.2831853f / 256.0f;
            ch.bias = -3.14159265f;
            joint.chans.push_back(ch);
        }
        for (int c = 0; c < 3; ++c)
            joint.chans.push_back(anim_test::Const(15));
        w.joints.push_back(joint);
    }
    return w.Build();
}

struct BenchScene {
    std::vector<uint8_t> a = BenchAnim(1), b = BenchAnim(2);
    alignas(16) uint8_t arena[8192];
    QoSkelJoint joints[kJoints];
    QoSkeleton skel{kJoints, joints, 0, nullptr};
    QoMtx out[kJoints];

    BenchScene() {
        uintptr_t cursor = reinterpret_cast<uintptr_t>(arena);
        QoAnimDefaultPoseCreate(kJoints, &cursor);
        for (int32_t j = 0; j < kJoints; ++j) {
            QoVec t = {0.0f, 1.0f, 0.0f};
            QoMtxSetTrans(&joints[j].bind, &t);
            joints[j].parent = uint8_t(j == 0 ? 255 : (j - 1) / 2);
            joints[j].flags = 0;
        }
        if (!QoAnimCheck(a.data(), a.size()) || !QoAnimCheck(b.data(), b.size()))
            std::abort();
    }
    // The decoded values of a time (one pose worth), for the glm chain.
    std::vector<float> Decoded(float time, bool blend) {
        QoScratchReset();
        QoAnimPose pose;
        QoAnimPoseCreate(&pose);
        pose.jointCount = kJoints;
        QoAnimSample(a.data(), time - 1.0f, &pose, kJoints, 0, nullptr, nullptr);
        if (blend)
            QoAnimBlend(b.data(), time - 1.0f, &pose, 0.4f, kJoints, 0, nullptr);
        std::vector<float> v(pose.values, pose.values + kJoints * kQoPoseJointFloats);
        QoAnimPoseRelease(&pose);
        return v;
    }
};

BenchScene& Scene() {
    static BenchScene s;
    return s;
}

// The angle routine's chain with glm: rotation x y z, translation, mirrored
// z, times the parent.
void GlmChain(const float* v, glm::mat4* out, const QoSkelJoint* joints) {
    const glm::mat4 mirror = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
    for (int32_t j = 0; j < kJoints; ++j) {
        const float* p = v + j * kQoPoseJointFloats;
        glm::mat4 m = glm::eulerAngleXYZ(p[4], p[5], p[6]);
        m[3] = glm::vec4(p[0], p[1], p[2], 1.0f);
        m = mirror * m * mirror;
        int32_t parent = joints[j].parent;
        out[j] = parent == 255 ? m : out[parent] * m;
    }
}

void BM_AnimJointMatricesNoRoot(benchmark::State& state) {
    BenchScene& s = Scene();
    QoScratchReset();
    float t = 1.0f;
    uint64_t before = g_animBenchNews.load();
    for (auto _ : state) {
        QoAnimJointMatricesNoRoot(&s.skel, s.a.data(), t, 0, nullptr, s.out);
        benchmark::DoNotOptimize(s.out[kJoints - 1]);
        t = t >= 30.0f ? 1.0f : t + 0.37f;
    }
    state.counters["heap_allocs"] =
        benchmark::Counter(double(g_animBenchNews.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AnimJointMatricesNoRoot);

void BM_AnimBlendToMatricesNoRoot(benchmark::State& state) {
    BenchScene& s = Scene();
    QoScratchReset();
    float t = 1.0f;
    uint64_t before = g_animBenchNews.load();
    for (auto _ : state) {
        QoAnimBlendToMatricesNoRoot(&s.skel, s.a.data(), t, s.b.data(), t, 0.4f, 0, nullptr, s.out);
        benchmark::DoNotOptimize(s.out[kJoints - 1]);
        t = t >= 30.0f ? 1.0f : t + 0.37f;
    }
    state.counters["heap_allocs"] =
        benchmark::Counter(double(g_animBenchNews.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AnimBlendToMatricesNoRoot);

void GlmChainBench(benchmark::State& state, bool blend) {
    BenchScene& s = Scene();
    std::vector<std::vector<float>> poses;
    for (float t = 1.0f; t < 30.0f; t += 0.37f)
        poses.push_back(s.Decoded(t, blend));
    glm::mat4 out[kJoints];
    size_t i = 0;
    for (auto _ : state) {
        GlmChain(poses[i].data(), out, s.joints);
        benchmark::DoNotOptimize(out[kJoints - 1]);
        i = i + 1 == poses.size() ? 0 : i + 1;
    }
}

void BM_GlmChainFromDecoded(benchmark::State& state) { GlmChainBench(state, false); }
BENCHMARK(BM_GlmChainFromDecoded);

void BM_GlmChainFromBlended(benchmark::State& state) { GlmChainBench(state, true); }
BENCHMARK(BM_GlmChainFromBlended);

}  // namespace

BENCHMARK_MAIN();
