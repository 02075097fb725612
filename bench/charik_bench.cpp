// Limb solvers per character: the leg chain alone (both legs solved to a
// moved ankle and their feet tilted to the ground), and the whole foot
// placement (the stride slope against the ground, the slope under both feet,
// then the two leg solves and foot tilts).
//
//   32 characters, each a pelvis with two legs of hip, knee, ankle and toe,
//   walking in a row over rolling ground of 64 x 64 one-metre quads (a
//   KdTerrain on a static body in a PholmWorld). Every iteration starts each
//   character from its bind pose and advances its walk cycle by 1/60 of a
//   second, so the stance foot changes (and casts) twice per cycle. Each
//   character stands at the ground's height under its origin. Time is per
//   iteration of all 32 characters; the items per second count characters.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "davade/anim/qoskeleton.h"
#include "davade/qo3d/qocharmodel.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharIK.h"
#include "dovidaz/charsys/CharInst.h"
#include "physics/collision/kdterrain.h"
#include "physics/collision/tests/kdterrain_builder.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

namespace {

constexpr int kCharIKBenchCharacters = 32;
constexpr int kCharIKBenchJoints = 9;
constexpr int kCharIKBenchCells = 64;

float CharIKBenchHeight(float x, float z) {
    return 0.4f * std::sin(0.3f * x) * std::cos(0.2f * z) + 0.1f * std::sin(1.3f * x + 0.7f * z);
}

// The leg skeleton: pelvis, then hip, knee, ankle and toe of each leg.
struct CharIKBenchModel {
    CharIKBenchModel() {
        const QoVec at[kCharIKBenchJoints] = {
            {0.0f, 1.0f, 0.0f},    {0.1f, 1.0f, 0.0f},  {0.1f, 0.55f, 0.05f},
            {0.1f, 0.1f, 0.0f},    {0.1f, 0.0f, 0.15f}, {-0.1f, 1.0f, 0.0f},
            {-0.1f, 0.55f, 0.05f}, {-0.1f, 0.1f, 0.0f}, {-0.1f, 0.0f, 0.15f}};
        const uint8_t parent[kCharIKBenchJoints] = {kQoSkelRoot, 0, 1, 2, 3, 0, 5, 6, 7};
        for (int j = 0; j < kCharIKBenchJoints; ++j) {
            QoSkelJoint& s = skel[j];
            s = {};
            QoMtxSetIdentity(&s.bind);
            const QoVec base = parent[j] == kQoSkelRoot ? QoVec{} : at[parent[j]];
            s.bind.m[3][0] = at[j].x - base.x;
            s.bind.m[3][1] = at[j].y - base.y;
            s.bind.m[3][2] = at[j].z - base.z;
            s.parent = parent[j];
            map[j] = uint8_t(j);
            QoMtxSetIdentity(&bind[j]);
            bind[j].m[3][0] = at[j].x;
            bind[j].m[3][1] = at[j].y;
            bind[j].m[3][2] = at[j].z;
        }
        for (int l = 0; l < 2; ++l) {
            locators[l] = {};
            locators[l].joint = uint8_t(1 + 4 * l);
            QoMtxSetIdentity(&locators[l].offset);
        }
        model.skeleton = {kCharIKBenchJoints, skel, 0, nullptr};
        model.jointToMatrix = map;
        model.jointToMatrixCount = kCharIKBenchJoints;
        model.locatorJoints = locators;
        model.locatorJointCount = 2;
        scene.charModel = &model;
        scene.locatorCount = 2;
    }
    QoSkelJoint skel[kCharIKBenchJoints];
    uint8_t map[kCharIKBenchJoints];
    QoCharLocatorJoint locators[2];
    QoCharModel model = {};
    QoScene scene = {};
    QoMtx bind[kCharIKBenchJoints];
};

struct CharIKBenchCharacter {
    CharInst inst;
    CharAnimEntry entry;
    CharAnimState state{&inst, &entry, 1};
    CharFootPlacement feet;
    QoMtx joints[kCharIKBenchJoints];
};

struct CharIKBenchScene {
    CharIKBenchScene() : world(new PholmWorld(16)) {
        ground.AddGrid(kCharIKBenchCells, kCharIKBenchCells, 1.0f, -0.5f * kCharIKBenchCells,
                       -0.5f * kCharIKBenchCells, CharIKBenchHeight);
        body = new RigidBody(nullptr, new KdTerrain(ground.Build(4)));
        world->AddEntity(body);
        for (int i = 0; i < kCharIKBenchCharacters; ++i) {
            auto c = std::make_unique<CharIKBenchCharacter>();
            QoMtxSetIdentity(&c->inst.world);
            const float x = -24.0f + 1.5f * float(i);
            c->inst.world.m[3][0] = x;
            c->inst.world.m[3][1] = CharIKBenchHeight(x, 0.0f);
            c->entry.speedFrameRate = 1.4f;
            c->entry.cycleCount = 1;
            c->state.progress = float(i) / float(kCharIKBenchCharacters);
            c->inst.newestState = c->inst.oldestState = &c->state;
            c->feet.instance = &c->inst;
            c->feet.scene = &model.scene;
            c->feet.legs[0].startLocator = 0;
            c->feet.legs[1].startLocator = 1;
            c->feet.FindLegs();
            for (CharLegIK& leg : c->feet.legs) {
                leg.Measure(model.bind);
                leg.groundBlendRange = 0.3f;
            }
            characters.push_back(std::move(c));
        }
    }
    ~CharIKBenchScene() {
        for (auto& c : characters)
            c->inst.newestState = c->inst.oldestState = nullptr;
        delete world;
        delete body;
    }
    // The bind pose with each ankle lifted and moved by the walk.
    void StartPose(CharIKBenchCharacter* c) {
        for (int j = 0; j < kCharIKBenchJoints; ++j)
            c->joints[j] = model.bind[j];
        const float phase = c->state.progress * 6.2831853f;
        for (int l = 0; l < 2; ++l) {
            const float s = std::sin(phase + 3.1415927f * float(l));
            const QoVec step = {0.0f, 0.1f * (s > 0.0f ? s : 0.0f), 0.2f * s};
            CharPose_ShiftJoints(&model.scene, 3 + 4 * l, step, c->joints);
        }
    }
    void Advance(CharIKBenchCharacter* c) {
        c->state.progress += 1.0f / 60.0f;
        if (c->state.progress >= 1.0f)
            c->state.progress -= 1.0f;
    }

    CharIKBenchModel model;
    KdTerrainBuilder ground;
    PholmWorld* world;
    RigidBody* body;
    std::vector<std::unique_ptr<CharIKBenchCharacter>> characters;
};

const QoVec kCharIKBenchUp = {0.0f, 1.0f, 0.0f};

// Every character once per iteration: its next pose, the ground passes when
// asked for, then both legs solved and their feet tilted.
void CharIKBench_Run(benchmark::State& st, bool placement) {
    CharIKBenchScene s;
    PholmRayHit hits[2];
    for (auto _ : st) {
        for (auto& c : s.characters) {
            s.Advance(c.get());
            s.StartPose(c.get());
            if (placement) {
                c->feet.UpdateStride(c->inst.world, c->joints, s.world);
                c->feet.AdaptToSlope(c->joints, s.world, &hits[0], &hits[1]);
            }
            for (const CharLegIK& leg : c->feet.legs) {
                leg.Solve(c->joints);
                leg.AlignFootToGround(kCharIKBenchUp, c->inst.world, c->joints);
            }
            benchmark::DoNotOptimize(c->joints);
        }
    }
    st.counters["characters"] = double(s.characters.size());
    st.SetItemsProcessed(int64_t(st.iterations()) * kCharIKBenchCharacters);
}

void BM_LegSolve(benchmark::State& st) { CharIKBench_Run(st, false); }
BENCHMARK(BM_LegSolve);

void BM_FootPlacement(benchmark::State& st) { CharIKBench_Run(st, true); }
BENCHMARK(BM_FootPlacement);

}  // namespace

BENCHMARK_MAIN();
