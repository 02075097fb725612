// Cutscene evaluation: a prepared cutscene of 32 animated nodes (sampled,
// ten channels each) and 32 effect items, evaluated over its whole frame
// range at half-frame steps: every node's matrix and alpha, and every item's
// state and matrix, as the node and item passes read them each update. And
// the once-a-frame step of 100 looping instances beside a plain vector loop
// of the same frame arithmetic (the step's own cost over the arithmetic).
#include <benchmark/benchmark.h>

#include <vector>

#include "dovidaz/charsys/CutsceneEval.h"
#include "dovidaz/charsys/CutsceneInst.h"
#include "dovidaz/charsys/tests/cutscene_writer.h"
// The writer's definitions: a benchmark is one program of one source.
#include "dovidaz/charsys/tests/cutscene_writer_support.cpp"

namespace {

constexpr int32_t kCutsceneBenchNodes = 32;

// Builds a block in which each node has ten channels and each item nine, all with four samples to
// go with the four frames. Node i differs from the other nodes just in its first channel, which
// runs from i to i + 3; the items are identical.
std::vector<uint8_t> CutsceneBench_block() {
    cutscene_test::Writer w;
    w.version = 10;
    w.frames = 4.0f;
    w.kinds = {{"hook", kCutsceneKindHooked}};
    for (int32_t i = 0; i < kCutsceneBenchNodes; ++i) {
        const float f = float(i);
        std::vector<std::vector<float>> c = {{f, f + 1, f + 2, f + 3},
                                             {0, 1, 2, 3},
                                             {3, 2, 1, 0},
                                             {0, 0.1f, 0.2f, 0.3f},
                                             {0, 0.2f, 0.4f, 0.6f},
                                             {0.3f, 0.2f, 0.1f, 0},
                                             {1, 1, 1, 1},
                                             {1, 1.1f, 1.2f, 1.3f},
                                             {1, 1, 1, 1},
                                             {0.2f, 0.5f, 0.8f, 1}};
        cutscene_test::Node n;
        n.name = "node";
        n.anim = cutscene_test::SampledAnim(c, 0x09);
        n.flags = kCutsceneNodeMoved | kCutsceneNodeVisible;
        w.nodes.push_back(n);
        std::vector<std::vector<float>> s(9, std::vector<float>{0, 1, 2, 3});
        // The one item channel that is not a ramp: its third sample drops to 0 and the fourth
        // returns to 1.
        s[7] = {1, 1, 0, 1};
        cutscene_test::Item item;
        item.anim = cutscene_test::SampledAnim(s, 0x01);
        w.items.push_back(item);
    }
    return w.Build();
}

void BM_CutsceneEvaluateFrameRange(benchmark::State& state) {
    cutscene_test::Prepared p(CutsceneBench_block());
    // Refusal shows as null data, so the run has to stop here, before the header is read through
    // that pointer.
    if (!p.data) {
        state.SkipWithError("the cutscene block was refused");
        return;
    }
    const float end = CutsceneData_Header(p.data)->frameCount;
    for (auto _ : state) {
        float sum = 0.0f;
        // The step 0.5 is exact in binary, so rounding cannot lose the last step: a frameCount of
        // 4 gives t = 1, 1.5, 2, 2.5, 3, 3.5 and 4.
        for (float t = 1.0f; t <= end; t += 0.5f) {
            for (uint32_t i = 0; i < p.data->nodeCount; ++i) {
                QoMtx m;
                float alpha;
                CutsceneNode_Evaluate(p.data, CutsceneData_Node(p.data, i), t, &m, &alpha);
                sum += m.m[3][0] + alpha;
            }
            for (uint32_t i = 0; i < p.data->itemCount; ++i) {
                const CutsceneItemRec* item = CutsceneData_Item(p.data, i);
                float strength = 0.0f, scale = 1.0f;
                // Restarts at 0 for each item at each step. The matrix call then receives the
                // cursor as the state call left it, so the two calls must stay in this order.
                int32_t cursor = 0;
                if (CutsceneItem_EvaluateState(p.data, item, t, &cursor, &strength, &scale)) {
                    QoMtx m;
                    CutsceneItem_EvaluateMatrix(p.data, item, t, &m, &cursor);
                    sum += m.m[3][1] + strength;
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    // With a frameCount of 4 this is (4 - 1) * 2 + 1 = 7 steps of 64 records, 448 per iteration.
    // An item counts even when its state call returns false and its matrix is skipped. The formula
    // must change together with the start or increment of t.
    state.SetItemsProcessed(state.iterations() * int64_t(p.data->nodeCount + p.data->itemCount) *
                            int64_t((end - 1.0f) * 2.0f + 1.0f));
}
BENCHMARK(BM_CutsceneEvaluateFrameRange);

constexpr int32_t kCutsceneBenchInstances = 100;

void BM_CutsceneStepInstances(benchmark::State& state) {
    cutscene_test::Writer w;
    w.frames = 100.0f;
    w.endFrame = 99;
    cutscene_test::Prepared p(w.Build(), 1, nullptr, 1 << 20);
    if (!p.data) {
        state.SkipWithError("the cutscene block was refused");
        return;
    }
    for (int32_t i = 0; i < kCutsceneBenchInstances; ++i) {
        CutsceneInst* inst = CutsceneInst_Create(p.data, nullptr, nullptr, "bench", &p.bump, 1,
                                                 nullptr, nullptr, nullptr);
        if (!inst) {
            state.SkipWithError("no room for the instances");
            return;
        }
        // Rates run from 0.5 to 1.49, which spreads the wraps over different iterations instead of
        // having all instances reach the end together.
        inst->rate = 0.5f + 0.01f * float(i);
        CutsceneInst_Play(inst);
        // Or-ed in after CutsceneInst_Play, so the other bits of flagsA stay as that call left
        // them.
        inst->flagsA |= kCutsceneLoop;
    }
    for (auto _ : state)
        CutsceneInsts_StepAll(0, 1, 1.0f);
    state.SetItemsProcessed(state.iterations() * kCutsceneBenchInstances);
}
BENCHMARK(BM_CutsceneStepInstances);

struct CutsceneBenchPlain {
    float frame, rate;
    bool stepping;
};

// The records keep their state between iterations, so each iteration is one further pass over all
// 100, not a restart.
void BM_CutsceneStepPlainVector(benchmark::State& state) {
    std::vector<CutsceneBenchPlain> all(kCutsceneBenchInstances);
    for (int32_t i = 0; i < kCutsceneBenchInstances; ++i)
        all[size_t(i)] = {1.0f, 0.5f + 0.01f * float(i), false};
    const float end = 99.0f;
    for (auto _ : state) {
        for (CutsceneBenchPlain& c : all) {
            // A record that is not stepping uses this pass to start and does not advance, both at
            // first and after each wrap.
            if (!c.stepping) {
                c.stepping = true;
                continue;
            }
            c.frame += c.rate;
            if (c.frame >= end) {
                // The overshoot carries into the next round: 98.75 + 0.5 = 99.25 wraps to 1.25. At
                // rate 0.5 from frame 1, one idle pass and 196 steps reach 99 exactly and wrap to
                // 1, a cycle of 197 passes.
                c.frame = 1.0f + (c.frame - end);
                c.stepping = false;
            }
        }
        benchmark::DoNotOptimize(all.data());
    }
    state.SetItemsProcessed(state.iterations() * kCutsceneBenchInstances);
}
BENCHMARK(BM_CutsceneStepPlainVector);

}  // namespace

BENCHMARK_MAIN();
