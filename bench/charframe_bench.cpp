// The characters' frame over 128 AI creatures of one type with four
// update-rate bands, standing on a physics floor with capsule bodies: three
// quarters of them off screen (behind the main camera) and the rest in front
// of it between 4 and 46 units away, all walking at 0.5 m/s. One
// Chars_FrameUpdate per iteration at frames of 1/30 s; every 300 frames the
// creatures are put back where they started, outside the timing.
//   - BM_CharFrameReducedRate: far and hidden creatures are stepped only
//     every n-th frame (staggered by index) and coast in between;
//   - BM_CharFrameFullRate: the same frame with reduced-rate updates off.
// The ratio of the two times is what the reduced rate saves; "stepped"
// counts the creatures stepped per frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "davade/qocore/qoseams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharMotion.h"
#include "game/characters/CharTick.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/tests/charmotion_fixture.h"
#include "game/flow/CharFrameCamSeams.h"

namespace {

constexpr int32_t kCharFrameBenchChars = CharMotionScene::kChars;  // 128
constexpr int32_t kCharFrameBenchFrames = 300;
constexpr float kCharFrameBenchDt = 1.0f / 30.0f;

int32_t CharFrameBenchCull(const QoVec* centre, float) { return centre->z < 0.0f ? 1 : 0; }

struct CharFrameBenchLevel {
    CharFrameBenchLevel() {
        static constexpr float kBands[4] = {40.0f, 25.0f, 15.0f, 8.0f};
        static constexpr uint8_t kSteps[4] = {6, 4, 3, 2};
        CharMotionResetForTests();
        CharContextIds_SetAll();
        std::memcpy(scene.type.data.timeBaseTimes, kBands, sizeof kBands);
        std::memcpy(scene.type.data.timeBaseSteps, kSteps, sizeof kSteps);
        for (int32_t i = 0; i < kCharFrameBenchChars; ++i) {
            GameObject* c = scene.Add(0.0f, 0.0f);
            c->index = i & 63;  // indices stay below 64 as the allocator gives them
            c->modeFlags |= kModeFlagAiSetMember;
            c->onGround = 1;
            c->framesAlive = 255;
            c->loopSfx = -1;
            c->zoneIndex = -1;
            c->playerIndex = -1;
            c->fadeOverride = kCharNoFadeOverride;
        }
        GameObjects = scene.chars;
        NumGameObjects = kCharFrameBenchChars;
        GameCam_CullHook = CharFrameBenchCull;
        Reset();
    }
    ~CharFrameBenchLevel() {
        GameObjects = nullptr;
        NumGameObjects = 0;
        GameCam_CullHook = nullptr;
        CharTickResetForTests();
        CharContextIdsResetForTests();
        QoSeamsResetForTests();
    }
    CharFrameBenchLevel(const CharFrameBenchLevel&) = delete;
    CharFrameBenchLevel& operator=(const CharFrameBenchLevel&) = delete;

    // Every fourth creature in front of the camera; 4 to 46 units away.
    void Reset() {
        for (int32_t i = 0; i < kCharFrameBenchChars; ++i) {
            GameObject* c = &scene.chars[i];
            const float distance = 4.0f + float(i % 15) * 3.0f;
            const QoVec p = {float(i % 9) - 4.0f, 0.0f, (i % 4 == 0) ? distance : -distance};
            Char_SetPosition(c, &p);
            Char_UpdateCentre(c);
            c->prevPos = c->moveStartPos = c->simPosition = p;
            c->vel = c->wantedVel = {0.5f, 0.0f, 0.0f};
            c->scheduleFlags = kCharScheduleStepped;
        }
        frame = 0;
    }

    CharMotionFloorBackend ground;
    CharMotionScene scene{4 * kCharFrameBenchChars + 16};
    WorldInfo world{};
    int32_t frame = 0;
};

void CharFrameBenchRun(benchmark::State& state, bool reducedRate) {
    CharFrameBenchLevel level;
    Chars_SetReducedRate(reducedRate);
    int64_t stepped = 0;
    for (auto _ : state) {
        if (level.frame == kCharFrameBenchFrames) {
            state.PauseTiming();
            level.Reset();
            state.ResumeTiming();
        }
        GameFrameTime = kCharFrameBenchDt;
        Chars_FrameUpdate(&level.world);
        ++level.world.frameCounter;
        ++level.frame;
        QoSeamsResetForTests();
        for (int32_t i = 0; i < kCharFrameBenchChars; ++i)
            stepped += (level.scene.chars[i].scheduleFlags & kCharScheduleStepped) != 0;
    }
    state.counters["stepped"] = benchmark::Counter(double(stepped) / double(state.iterations()));
}

void BM_CharFrameReducedRate(benchmark::State& state) { CharFrameBenchRun(state, true); }
void BM_CharFrameFullRate(benchmark::State& state) { CharFrameBenchRun(state, false); }

}  // namespace

BENCHMARK(BM_CharFrameReducedRate);
BENCHMARK(BM_CharFrameFullRate);
BENCHMARK_MAIN();
