// Joint animation: a 64-joint sampled animation into joint matrices, and a
// blend of two, beside the same joint chains built with glm from the same
// decoded values; node evaluation (nine channels, and a list of three) and
// keyed channel evaluation beside the plain way on the same curves (float
// arrays with std::lerp; keys in a vector found by std::upper_bound). A
// counting operator new shows the engine side takes no heap memory (the
// "heap_allocs" counter, per iteration).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "bench/support/time_reporter.h"
#include "davade/anim/qoanim.h"
#include "davade/anim/qoskeleton.h"
#include "davade/anim/tests/animwriter.h"
#include "davade/qo3d/qoanimsample.h"
#include "davade/qocore/qoscratch.h"
#include "davade/qomath/qomtx.h"
#include "tools/testsupport/qo_counting_new.h"

namespace {

// The parent index is a uint8_t and 255 marks the root, so the joint count must stay at 255 or
// below. It also sizes the skeleton, the matrix output and the decoded poses, which therefore
// change together.
constexpr int32_t kJoints = 64;

// Translations by code 11, rotations by code 7 (x, y) and code 6 (z), scale
// constant: 32 frames.
std::vector<uint8_t> BenchAnim(uint32_t seed) {
    // The seed fixes the content: the same seed gives the same bytes in every run, and two seeds
    // give two animations of equal shape to blend.
    anim_test::AnimWriter w;
    w.frames = 32;
    w.span = 32;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a power-of-two generator repeat after short periods, so the lowest
        // eight are dropped before the modulo takes a value.
        return seed >> 8;
    };
    for (int32_t j = 0; j < kJoints; ++j) {
        anim_test::Joint joint;
        joint.mask = kQoAnimMaskTrans | kQoAnimMaskRot;
        for (int c = 0; c < 3; ++c) {
            std::vector<float> f;
            for (uint32_t i = 0; i < 40; ++i)
                f.push_back(float(next() % 1000) / 500.0f - 1.0f);
            // Channels are pushed in a fixed order, translation, rotation, then scale, three of
            // each, so a joint ends with nine.
            joint.chans.push_back(anim_test::Floats(f));
        }
        for (int c = 0; c < 3; ++c) {
            anim_test::Chan ch;
            ch.code = c < 2 ? 7 : 6;
            for (uint32_t g = 0; g < w.Groups(); ++g) {
                ch.base.push_back(c < 2 ? next() % 65536 : next() % 256);
                // The limits follow the width of the stored fractions: 4096 is 12 bits for code 7,
                // 64 is 6 bits for code 6. The bases above take 16 and 8 bits in the same way.
                uint16_t top = c < 2 ? 4096 : 64;
                ch.frac.push_back({uint16_t(next() % top), uint16_t(next() % top),
                                   uint16_t(next() % top), uint16_t(next() % top)});
            }
            // The scale spreads the base steps over one full turn and the bias starts it at minus
            // pi. With 65536 steps, base 32768 gives 3.14159 - 3.14159 = 0; with 256 steps, base
            // 128 gives the same angle.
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

// Shared input of the joint benchmarks. The skeleton points at the joints array inside the same
// object, so a copied scene would still refer to the joints of the first; Scene() keeps one static
// instance and hands out a reference.
struct BenchScene {
    std::vector<uint8_t> a = BenchAnim(1), b = BenchAnim(2);
    alignas(16) uint8_t arena[8192];
    QoSkelJoint joints[kJoints];
    QoSkeleton skel{kJoints, joints, 0, nullptr};
    QoMtx out[kJoints];

    BenchScene() {
        uintptr_t cursor = reinterpret_cast<uintptr_t>(arena);
        // The default pose is carved out of the arena through the cursor. The call is not told the
        // arena's size, so a larger kJoints needs the 8192 bytes checked again.
        QoAnimDefaultPoseCreate(kJoints, &cursor);
        for (int32_t j = 0; j < kJoints; ++j) {
            QoVec t = {0.0f, 1.0f, 0.0f};
            QoMtxSetTrans(&joints[j].bind, &t);
            // Joints form a binary tree: joints 1 and 2 hang on 0, joint 63 on 31, six steps below
            // the root. A parent's index is lower than its child's, which lets GlmChain run
            // through the joints once in order.
            joints[j].parent = uint8_t(j == 0 ? 255 : (j - 1) / 2);
            joints[j].flags = 0;
        }
        // Both buffers are checked once here, outside the timed loops, and a rejected one ends the
        // program before anything is measured.
        if (!QoAnimCheck(a.data(), a.size()) || !QoAnimCheck(b.data(), b.size()))
            std::abort();
    }
    // The decoded values of a time (one pose worth), for the glm chain.
    std::vector<float> Decoded(float time, bool blend) {
        // Scratch memory is reset before the pose is created, so anything still held in scratch
        // from earlier is given up by calling this.
        QoScratchReset();
        QoAnimPose pose;
        QoAnimPoseCreate(&pose);
        pose.jointCount = kJoints;
        // Times count from 1 in these benchmarks while the sampler is given them from 0: time 1.0
        // samples at 0.0, time 2.37 at 1.37.
        QoAnimSample(a.data(), time - 1.0f, &pose, kJoints, 0, nullptr, nullptr);
        if (blend)
            QoAnimBlend(b.data(), time - 1.0f, &pose, 0.4f, kJoints, 0, nullptr);
        // The values are copied out before the pose is released, so the returned vector does not
        // depend on the pose's storage.
        std::vector<float> v(pose.values, pose.values + kJoints * kQoPoseJointFloats);
        QoAnimPoseRelease(&pose);
        return v;
    }
};

// Built on the first call. The benchmarks call it before their loops, so building the animations
// is not timed.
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
        // Within a joint's floats, 0 to 2 are the translation and 4 to 6 the angles in radians;
        // float 3 is skipped.
        glm::mat4 m = glm::eulerAngleXYZ(p[4], p[5], p[6]);
        m[3] = glm::vec4(p[0], p[1], p[2], 1.0f);
        // Mirroring on both sides negates the terms that mix z with another axis, so a translation
        // (1, 2, 3) becomes (1, 2, -3). The mirror is its own inverse, so a product of mirrored
        // matrices equals the mirrored product, and joints can be mirrored one by one.
        m = mirror * m * mirror;
        int32_t parent = joints[j].parent;
        // The parent's matrix must already be final here, which holds because parents come before
        // their children in the array.
        out[j] = parent == 255 ? m : out[parent] * m;
    }
}

void BM_AnimJointMatricesNoRoot(benchmark::State& state) {
    BenchScene& s = Scene();
    QoScratchReset();
    float t = 1.0f;
    // The count is taken after the scene is built and the scratch memory reset, so allocations
    // made by that setup stay out of the result.
    uint64_t before = QoCountingNewCount();
    for (auto _ : state) {
        QoAnimJointMatricesNoRoot(&s.skel, s.a.data(), t, 0, nullptr, s.out);
        benchmark::DoNotOptimize(s.out[kJoints - 1]);
        // The odd step makes most times fall between two frames, so interpolation is measured too.
        // The last time before the wrap is about 30.23, inside the 32 frames.
        t = t >= 30.0f ? 1.0f : t + 0.37f;
    }
    // The right side of the assignment is evaluated first, so the allocation for the new counter
    // entry comes after the reading. kAvgIterations then divides the difference by the iteration
    // count.
    state.counters["heap_allocs"] = benchmark::Counter(double(QoCountingNewCount() - before),
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AnimJointMatricesNoRoot);

void BM_AnimBlendToMatricesNoRoot(benchmark::State& state) {
    BenchScene& s = Scene();
    QoScratchReset();
    float t = 1.0f;
    uint64_t before = QoCountingNewCount();
    for (auto _ : state) {
        // The weight 0.4 is also the one in BenchScene::Decoded; change both together, or the glm
        // chain works on a different blend.
        QoAnimBlendToMatricesNoRoot(&s.skel, s.a.data(), t, s.b.data(), t, 0.4f, 0, nullptr, s.out);
        benchmark::DoNotOptimize(s.out[kJoints - 1]);
        t = t >= 30.0f ? 1.0f : t + 0.37f;
    }
    state.counters["heap_allocs"] = benchmark::Counter(double(QoCountingNewCount() - before),
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AnimBlendToMatricesNoRoot);

// Poses are decoded before the loop, so the time covers the matrix chain alone, while the engine
// benchmarks also pay for sampling and blending. Keep that in mind when setting the times side by
// side.
void GlmChainBench(benchmark::State& state, bool blend) {
    BenchScene& s = Scene();
    std::vector<std::vector<float>> poses;
    // Gives 79 poses, from time 1.0 to about 29.86, in the same steps as the engine benchmarks.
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

// ---- Node evaluation beside float arrays with std::lerp -------------------------

constexpr int32_t kNodes = 64;
// Used as both sample count and length, so one unit of time is one sample and a time's whole part
// can index the plain arrays directly.
constexpr int32_t kNodeSamples = 64;

// Nine channels a node: translation as floats (type 11), rotation as 12-bit
// fractions (type 7), scale as 6-bit fractions (type 6); 64 samples over 64
// frames. `plain` gets the same curves decoded, one float array a channel.
std::vector<uint8_t> NodeAnim(std::vector<std::vector<float>>* plain) {
    anim_test::NodeWriter w;
    w.samples = kNodeSamples;
    w.length = kNodeSamples;
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int32_t n = 0; n < kNodes; ++n) {
        std::vector<anim_test::NodeChan> chans;
        for (int c = 0; c < 9; ++c) {
            anim_test::NodeChan ch;
            ch.type = c < 3 ? 11 : (c < 6 ? 7 : 6);
            // Floats, bases and fractions are filled in for each channel whatever its type, so the
            // generator advances by the same amount per channel. The floats run from -1.0 to 0.998
            // in steps of 0.002.
            for (uint32_t i = 0; i < w.Groups() * 4; ++i)
                ch.floats.push_back(float(next() % 1000) / 500.0f - 1.0f);
            for (uint32_t g = 0; g < w.Groups(); ++g) {
                const uint16_t top = ch.type == 7 ? 4096 : 64;
                ch.base.push_back(ch.type == 7 ? next() % 65536 : next() % 256);
                ch.frac.push_back({uint16_t(next() % top), uint16_t(next() % top),
                                   uint16_t(next() % top), uint16_t(next() % top)});
            }
            // Type 7 spreads 65536 steps over a full turn starting at minus pi. The other setting
            // maps base 0 to 0.0 and base 128 to 1.0.
            ch.scale = ch.type == 7 ? 6.2831853f / 65536.0f : 2.0f / 256.0f;
            ch.bias = ch.type == 7 ? -3.14159265f : 0.0f;
            chans.push_back(ch);
        }
        w.nodes.push_back(chans);
    }
    std::vector<uint8_t> a = w.Build();
    // The plain curves: every sample of every channel, read back once.
    plain->assign(size_t(kNodes) * 9, std::vector<float>(kNodeSamples));
    for (int32_t n = 0; n < kNodes; ++n)
        for (int32_t i = 0; i < kNodeSamples; ++i) {
            float out[9];
            // Reading at whole sample times makes the engine's own decoder the source of the plain
            // arrays, so they carry the same quantised values as the packed data. The curve of
            // channel c of node n lies at n * 9 + c: node 2, channel 4 is curve 22.
            QoAnimEvalPose(a.data(), float(i), out, 9, n, nullptr);
            for (int c = 0; c < 9; ++c)
                (*plain)[size_t(n) * 9 + c][size_t(i)] = out[c];
        }
    return a;
}

// Member order matters: NodeAnim writes into plain while anim is being initialised, so plain must
// be declared, and thus constructed, first.
struct NodeScene {
    std::vector<std::vector<float>> plain;
    std::vector<uint8_t> anim = NodeAnim(&plain);
};

NodeScene& Nodes() {
    static NodeScene s;
    return s;
}

// Picks the three rotation channels; -1 ends the list. BM_PlainLerpNode covers the same channels
// with its 3 to 5 range, so the two must change together.
const int16_t kBenchList[] = {3, 4, 5, -1};

void BM_AnimEvalPoseNode(benchmark::State& state) {
    NodeScene& s = Nodes();
    // Argument 0 evaluates the nine channels of a node, argument 1 the three in kBenchList.
    const bool listed = state.range(0) != 0;
    float out[9] = {};
    float t = 0.0f;
    const uint64_t before = QoCountingNewCount();
    for (auto _ : state) {
        for (int32_t n = 0; n < kNodes; ++n)
            QoAnimEvalPose(s.anim.data(), t, out, 9, n, listed ? kBenchList : nullptr);
        benchmark::DoNotOptimize(out);
        // Times stay below 61, short of the last sample at 63, so neither side spends its time
        // held at the end of the curve.
        t = t >= 60.0f ? 0.0f : t + 0.37f;
    }
    // Counted before the state's own bookkeeping allocates.
    const double allocs = double(QoCountingNewCount() - before);
    state.counters["heap_allocs"] = benchmark::Counter(allocs, benchmark::Counter::kAvgIterations);
    // One item is one node, so the reported rate is nodes per second for both arguments.
    state.SetItemsProcessed(int64_t(state.iterations()) * kNodes);
}
BENCHMARK(BM_AnimEvalPoseNode)->Arg(0)->Arg(1);

void BM_PlainLerpNode(benchmark::State& state) {
    NodeScene& s = Nodes();
    const bool listed = state.range(0) != 0;
    float out[9] = {};
    float t = 0.0f;
    for (auto _ : state) {
        const float p = std::clamp(t, 0.0f, float(kNodeSamples - 1));
        // Capped at 62 so that i + 1 is at most 63, the last sample. Time 5.25 gives i = 5 and f =
        // 0.25; a time of 63 would give i = 62 and f = 1, which is exactly the last sample.
        const int32_t i = std::min(int32_t(p), kNodeSamples - 2);
        const float f = p - float(i);
        for (int32_t n = 0; n < kNodes; ++n)
            for (int32_t c = listed ? 3 : 0; c < (listed ? 6 : 9); ++c) {
                const std::vector<float>& curve = s.plain[size_t(n) * 9 + c];
                out[c] = std::lerp(curve[size_t(i)], curve[size_t(i) + 1], f);
            }
        benchmark::DoNotOptimize(out);
        t = t >= 60.0f ? 0.0f : t + 0.37f;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kNodes);
}
BENCHMARK(BM_PlainLerpNode)->Arg(0)->Arg(1);

// ---- Keyed channels beside keys found by std::upper_bound ---------------------

constexpr float kKeyedFrames = 256.0f;

// The slope is in value per frame; the evaluation multiplies it by the distance between two keys.
struct PlainKey {
    float frame, value, slope;
};

// One Hermite channel with a key every third frame over 256 frames.
struct KeyedScene {
    std::vector<uint8_t> anim;
    std::vector<PlainKey> keys;
    KeyedScene() {
        anim_test::KeyedComp c{1, 0.0f, {}};
        uint32_t seed = 11;
        // Keys stand at frames 1, 4, 7 and so on up to 253, 85 in number and in rising order,
        // which std::upper_bound relies on.
        for (float f = 1.0f; f < kKeyedFrames; f += 3.0f) {
            seed = seed * 1664525u + 1013904223u;
            // The value takes the top 12 bits of the seed, giving 0 to just under 8, and the slope
            // 8 lower bits, giving 0 to just under 1.
            const float v = float(seed >> 20) / 512.0f, m = float((seed >> 8) & 255) / 256.0f;
            // The writer's component and the plain vector receive identical keys, so both
            // benchmarks evaluate the same curve.
            c.keys.push_back({f, v, m});
            keys.push_back({f, v, m});
        }
        anim_test::KeyedWriter w;
        w.frames = kKeyedFrames;
        w.channels = {{c}};
        anim = w.Build();
        // Relocation works on the buffer itself and has to succeed before the evaluation calls use
        // it; a result of 0 or less ends the program.
        if (QoAnimRelocateOld(anim.data(), anim.size()) <= 0)
            std::abort();
    }
};

KeyedScene& Keyed() {
    static KeyedScene s;
    return s;
}

void BM_AnimChannelEvalKey(benchmark::State& state) {
    KeyedScene& s = Keyed();
    float t = 1.0f, sum = 0.0f;
    const uint64_t before = QoCountingNewCount();
    for (auto _ : state) {
        QoAnimKeyPos pos;
        // Finding the key and evaluating the channel are both inside the loop, as the plain
        // version also searches for each time.
        QoAnimTimeToKey(s.anim.data(), t, &pos);
        sum += QoAnimChannelEval(s.anim.data(), 0, &pos);
        // Times wrap after reaching 254. The last two of a pass, about 253.08 and 254.45, lie
        // beyond the last key at 253, so the end of the curve is measured as well.
        t = t >= kKeyedFrames - 2.0f ? 1.0f : t + 1.37f;
    }
    // Using the sum after the loop keeps the compiler from dropping the evaluations.
    benchmark::DoNotOptimize(sum);
    state.counters["heap_allocs"] = benchmark::Counter(double(QoCountingNewCount() - before),
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AnimChannelEvalKey);

void BM_PlainUpperBoundKey(benchmark::State& state) {
    KeyedScene& s = Keyed();
    float t = 1.0f, sum = 0.0f;
    for (auto _ : state) {
        const float time = std::clamp(t, 1.0f, kKeyedFrames - 0.01f);
        // Finds the first key later than the time, so a time exactly on a key starts the segment
        // at that key: time 4 gives a = 4 and b = 7.
        auto it = std::upper_bound(s.keys.begin(), s.keys.end(), time,
                                   [](float x, const PlainKey& k) { return x < k.frame; });
        const PlainKey& a = it == s.keys.begin() ? *it : *(it - 1);
        // Before the first key or past the last one both ends are the same key. The span is then
        // 0, u becomes 0 and the curve holds that key's value.
        const PlainKey& b = it == s.keys.end() || it == s.keys.begin() ? a : *it;
        const float span = b.frame - a.frame;
        const float u = span > 0.0f ? (time - a.frame) / span : 0.0f;
        const float dv = a.value - b.value, mA = a.slope * span, mB = b.slope * span;
        // Hermite cubic in nested form. At u = 0 it gives a.value; at u = 1 the slope terms cancel
        // and a.value - dv, that is b.value, is left. Time 5 between the keys at 4 and 7 has span
        // 3 and u = 1/3.
        sum += a.value + u * (mA + u * ((2.0f * dv + mA + mB) * u - 3.0f * dv - 2.0f * mA - mB));
        t = t >= kKeyedFrames - 2.0f ? 1.0f : t + 1.37f;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_PlainUpperBoundKey);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered ones, argument suffix included, and the ratios need the
    // times that the run above has gathered in the reporter. The baseline is named first.
    reporter.PrintRatio("BM_PlainLerpNode/0", "BM_AnimEvalPoseNode/0",
                        "node of nine channels against float arrays with std::lerp");
    reporter.PrintRatio("BM_PlainLerpNode/1", "BM_AnimEvalPoseNode/1",
                        "three-channel list against float arrays with std::lerp");
    reporter.PrintRatio("BM_PlainUpperBoundKey", "BM_AnimChannelEvalKey",
                        "keyed channel against keys found by std::upper_bound");
    benchmark::Shutdown();
    return 0;
}
