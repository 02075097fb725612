// Character instances per frame: AdvanceAnims, ComputePose and Render of 32
// instances of a 60-joint model, each playing two or three states that keep
// blending, beside the floor: QoAnimEvalPose of the same nodes at the same
// times alone (nine channels a node, per state).
//
//   A binary-tree skeleton of 60 joints; three sampled animations of 30
//   frames (every joint turning on three float channels, the root also
//   moving along x). Instance i plays two states (i even) or three, with
//   blend times long enough that none ever becomes fully in, started at
//   staggered frames. Render submits one skinned layer through a mesh-draw
//   hook that only counts (the palettes are built, nothing is recorded;
//   "meshes" per iteration shows all 32 submit).
//   A counting operator new shows none of this takes heap memory
//   ("heap_allocs" per iteration).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <vector>

#include "bench/support/charsys_pools.h"
#include "bench/support/time_reporter.h"
#include "davade/anim/qoanim.h"
#include "davade/anim/qoskeleton.h"
#include "davade/anim/tests/animwriter.h"
#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qoanimsample.h"
#include "davade/qo3d/qocharmodel.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoskinnedmodel.h"
#include "davade/qocore/qolisttemplate.h"
#include "davade/qocore/qoscratch.h"
#include "davade/qomath/qohalf.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Resource/Resource.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "tools/testsupport/qo_counting_new.h"

namespace {

constexpr int32_t kJoints = 60;
constexpr int32_t kInstances = 32;
constexpr int32_t kAnims = 3;
constexpr int32_t kFrames = 30;
constexpr float kDt = 1.0f / 60.0f;

std::vector<uint8_t> CharInstBench_anim(int32_t seed) {
    anim_test::AnimWriter w;
    w.frames = kFrames;
    w.span = kFrames;
    for (int32_t j = 0; j < kJoints; ++j) {
        std::vector<float> rx, ry, rz, tx;
        for (int32_t k = 0; k < kFrames; ++k) {
            const float t = float(k + seed + j);
            rx.push_back(0.01f * t);
            ry.push_back(0.02f * t);
            rz.push_back(-0.015f * t);
            tx.push_back(0.05f * float(k));
        }
        anim_test::Joint joint{kQoAnimMaskRot,
                               {anim_test::Const(14), anim_test::Const(14), anim_test::Const(14),
                                anim_test::Floats(rx), anim_test::Floats(ry), anim_test::Floats(rz),
                                anim_test::Const(15), anim_test::Const(15), anim_test::Const(15)}};
        if (j == 0) {
            joint.mask |= kQoAnimMaskTrans;
            joint.chans[0] = anim_test::Floats(tx);
        }
        w.joints.push_back(joint);
    }
    return w.Build();
}

int64_t g_charInstBenchMeshes = 0;

int32_t CharInstBench_draw(const QoModelMesh*, const QoMtx*, int32_t, const QoMtx* palette,
                           const void*, const QoMtx*, const QoMtx*) {
    benchmark::DoNotOptimize(palette);
    ++g_charInstBenchMeshes;
    return 1;
}

struct Bench {
    Bench() : poseArena(0x4000) {
        QoScratchReset();
        uintptr_t cursor = reinterpret_cast<uintptr_t>(poseArena.data());
        QoAnimDefaultPoseCreate(64, &cursor);
        QoRndrForcedVisibility = 1;
        QoModelMeshDraw = CharInstBench_draw;

        // The model: skeleton, map, one skinned layer.
        skelJoints.resize(kJoints);
        inverseBind.resize(kJoints);
        jointToMatrix.resize(kJoints);
        for (int32_t j = 0; j < kJoints; ++j) {
            QoMtxSetIdentity(&skelJoints[j].bind);
            skelJoints[j].bind.m[3][1] = 0.1f;
            skelJoints[j].parent = uint8_t(j == 0 ? 255 : (j - 1) / 2);
            QoMtxSetIdentity(&inverseBind[j]);
            jointToMatrix[j] = uint8_t(j);
        }
        mesh = {&mesh, 1, &mesh};
        part = {0, nullptr, &mesh, nullptr, nullptr};
        skinned = {kJoints, inverseBind.data(), 1, &part, 0, 0, nullptr, nullptr, {}, {}};
        model.skeleton = {kJoints, skelJoints.data(), 0, nullptr};
        model.jointToMatrix = jointToMatrix.data();
        model.jointToMatrixCount = kJoints;
        model.layers = &skinned;
        model.layerCount = 1;
        scene.charModel = &model;
        ResourceKey key{};
        key.kind = kResourceCharacter;
        auto* character = ::new (modelBytes) CharacterResource(&modelEntry, key);
        character->model = &scene;
        character->state = kResourceLoaded;
        modelEntry.resource = character;
        def.model.entry = &modelEntry;

        // The entries: long blends, so the states stay on the stacks.
        for (int32_t a = 0; a < kAnims; ++a) {
            anims[a] = CharInstBench_anim(a * 7);
            key.kind = kResourceAnim;
            auto* r = ::new (animBytes[a]) AnimResource(&animEntries[a], key);
            r->anim = anims[a].data();
            r->state = kResourceLoaded;
            animEntries[a].resource = r;
            CharAnimEntry& e = entries.emplace_back();
            e.anim.entry = &animEntries[a];
            e.actionId = int16_t(a);
            e.exitFrame = QoFloatToHalf(float(kFrames));
            e.blendIn = e.blendOut = QoFloatToHalf(60000.0f);
            e.trackRoot = 0x2;
            e.trackRootRot = 0x2;
        }
        for (int32_t i = 0; i < kInstances; ++i) {
            CharInst* inst = CharSysAllocInstance()->Init(&def, nullptr);
            const int32_t states = i % 2 == 0 ? 2 : 3;
            for (int32_t s = 0; s < states; ++s) {
                inst->PlayAnim(&entries[size_t((i + s) % kAnims)], 0);
                inst->newestState->frame = 1.0f + float((i * 3 + s * 5) % (kFrames - 1));
            }
            instances.push_back(inst);
        }
        Frame();  // the first frame allocates the joint arrays
    }

    void Frame() {
        for (CharInst* inst : instances) {
            inst->AdvanceAnims(kDt, 1.0f);
            inst->ComputePose();
            inst->Render(nullptr, nullptr, nullptr);
        }
        ++QoFrameCount;
    }

    CharSysBenchPools pools{"charinst bench: framework", 0x100000, "charinst bench", 0x400000};
    std::vector<uint8_t> poseArena;
    std::vector<QoSkelJoint> skelJoints;
    std::vector<QoMtx> inverseBind;
    std::vector<uint8_t> jointToMatrix;
    QoModelMesh mesh = {};
    QoSkinnedModelPart part = {};
    QoSkinnedModel skinned = {};
    QoCharModel model = {};
    QoScene scene = {};
    ResourceEntry modelEntry;
    alignas(CharacterResource) uint8_t modelBytes[sizeof(CharacterResource)];
    std::vector<uint8_t> anims[kAnims];
    ResourceEntry animEntries[kAnims];
    alignas(AnimResource) uint8_t animBytes[kAnims][sizeof(AnimResource)];
    CharDef def;  // kept to the end of the program, as are the rest
    std::deque<CharAnimEntry> entries;
    std::vector<CharInst*> instances;
};

Bench& Shared() {
    static Bench* bench = new Bench;
    return *bench;
}

void CharInstBench_count(benchmark::State& state, uint64_t allocsBefore) {
    state.counters["heap_allocs"] = benchmark::Counter(double(QoCountingNewCount() - allocsBefore),
                                                       benchmark::Counter::kAvgIterations);
}

void BM_AdvanceAnims(benchmark::State& state) {
    Bench& b = Shared();
    const uint64_t before = QoCountingNewCount();
    for (auto _ : state)
        for (CharInst* inst : b.instances)
            inst->AdvanceAnims(kDt, 1.0f);
    CharInstBench_count(state, before);
}
BENCHMARK(BM_AdvanceAnims);

void BM_ComputePose(benchmark::State& state) {
    Bench& b = Shared();
    const uint64_t before = QoCountingNewCount();
    for (auto _ : state)
        for (CharInst* inst : b.instances)
            benchmark::DoNotOptimize(inst->ComputePose());
    CharInstBench_count(state, before);
}
BENCHMARK(BM_ComputePose);

void BM_Render(benchmark::State& state) {
    Bench& b = Shared();
    const uint64_t before = QoCountingNewCount();
    const int64_t meshes = g_charInstBenchMeshes;
    for (auto _ : state) {
        for (CharInst* inst : b.instances)
            benchmark::DoNotOptimize(inst->Render(nullptr, nullptr, nullptr));
        ++QoFrameCount;
    }
    CharInstBench_count(state, before);
    state.counters["meshes"] = benchmark::Counter(double(g_charInstBenchMeshes - meshes),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Render);

// The floor: the same nodes at the same times, nine channels each.
void BM_AnimEvalPoseFloor(benchmark::State& state) {
    Bench& b = Shared();
    float out[9];
    for (auto _ : state)
        for (CharInst* inst : b.instances)
            for (CharAnimState* s = inst->oldestState; s; s = s->newer) {
                const void* anim = s->entry->GetAnim();
                for (int32_t n = 0; n < kJoints; ++n) {
                    QoAnimEvalPose(anim, s->frame - 1.0f, out, 9, n, nullptr);
                    benchmark::DoNotOptimize(out);
                }
            }
}
BENCHMARK(BM_AnimEvalPoseFloor);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_AnimEvalPoseFloor", "BM_ComputePose",
                        "pose of 32 instances against evaluating their nodes alone");
    reporter.PrintRatio("BM_AnimEvalPoseFloor", "BM_AdvanceAnims",
                        "advance of 32 instances against evaluating their nodes alone");
    reporter.PrintRatio("BM_AnimEvalPoseFloor", "BM_Render",
                        "draw of 32 instances against evaluating their nodes alone");
    benchmark::Shutdown();
    return 0;
}
