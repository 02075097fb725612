// The on-foot control over 64 walking characters of one type, each with its
// own pad whose stick turns a little every frame (half of them AI characters
// with a face point, every eighth one in the air, every fourth with the
// run speed-up), at frames of 1/30 s:
//   - BM_CharControlOnFoot: one CharControl_OnFoot per character;
//   - BM_CharControlFloor: the same characters, where a plain loop only
//     eases each velocity toward its stick's velocity (the least any
//     control can do).
// The ratio of the two times is what the control's rules cost over that
// floor. (The stand-ins the control calls note themselves in the seam log;
// past its first entries a note only counts, and the log is cleared once at
// the end.)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qoangle.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharMotion.h"
#include "game/characters/CharOnFoot.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/maths/gamemaths.h"

namespace {

constexpr int32_t kCharControlBenchChars = 64;
constexpr float kCharControlBenchDt = 1.0f / 30.0f;

struct CharControlBenchLevel {
    CharControlBenchLevel() {
        CharContextIds_SetAll();
        data.runSpeed = 4.0f;
        data.walkSpeed = 2.0f;
        data.acceleration = 10.0f;
        data.turnRate = 1.0f;
        data.turnRate2 = 0.6f;
        data.banking = 0.2f;
        type.gameData = &data;
        chars = std::make_unique<GameObject[]>(kCharControlBenchChars);
        for (int32_t i = 0; i < kCharControlBenchChars; ++i) {
            GameObject* c = &chars[i];
            c->type = &type;
            c->input = &pads[i];
            c->ctx.contextId = -1;
            c->anim.currentAnim = c->anim.targetAnim = -1;
            c->charFlags = kCharFlagInUse | kCharFlagActive;
            c->playerIndex = -1;
            c->partySlot = -1;
            c->accelScale = 1.0f;
            c->onGround = (i % 8) ? 1 : 0;
            c->followFlags = (i % 4 == 0) ? kCharFollowSpeedUp : 0u;
            c->pos = {float(i % 8) * 2.0f, 0.0f, float(i / 8) * 2.0f};
            if (i % 2) {
                c->modeFlags = kModeFlagAiSetMember;
                pads[i].facePoint = &target;
            } else {
                c->charFlags |= kCharFlagPlayerControlled;
            }
        }
    }
    ~CharControlBenchLevel() {
        CharContextIdsResetForTests();
        QoSeamsResetForTests();
    }
    CharControlBenchLevel(const CharControlBenchLevel&) = delete;
    CharControlBenchLevel& operator=(const CharControlBenchLevel&) = delete;

    // This frame's sticks: each turns by its own step.
    void Sticks() {
        ++frame;
        for (int32_t i = 0; i < kCharControlBenchChars; ++i) {
            pads[i].stickAngle = uint16_t(frame * (97 + i * 13));
            pads[i].stickMag = (frame + i) % 16 ? 4.0f : 0.0f;
        }
    }

    CharTypeData data = {};
    CharTypeInfo type = {};
    std::unique_ptr<GameObject[]> chars;
    PadInput pads[kCharControlBenchChars] = {};
    QoVec target = {5.0f, 0.0f, 5.0f};
    int32_t frame = 0;
};

void BM_CharControlOnFoot(benchmark::State& state) {
    CharControlBenchLevel level;
    GameFrameTime = kCharControlBenchDt;
    for (auto _ : state) {
        level.Sticks();
        for (int32_t i = 0; i < kCharControlBenchChars; ++i)
            CharControl_OnFoot(&level.chars[i]);
        benchmark::DoNotOptimize(level.chars[0].vel);
    }
    state.SetItemsProcessed(state.iterations() * kCharControlBenchChars);
}

void BM_CharControlFloor(benchmark::State& state) {
    CharControlBenchLevel level;
    GameFrameTime = kCharControlBenchDt;
    for (auto _ : state) {
        level.Sticks();
        for (int32_t i = 0; i < kCharControlBenchChars; ++i) {
            GameObject* c = &level.chars[i];
            const PadInput& pad = level.pads[i];
            const float x = pad.stickMag * QoSinAng(pad.stickAngle);
            const float z = pad.stickMag * QoCosAng(pad.stickAngle);
            c->vel.x = LerpFrameScaled(c->vel.x, x, level.data.acceleration);
            c->vel.z = LerpFrameScaled(c->vel.z, z, level.data.acceleration);
        }
        benchmark::DoNotOptimize(level.chars[0].vel);
    }
    state.SetItemsProcessed(state.iterations() * kCharControlBenchChars);
}

}  // namespace

BENCHMARK(BM_CharControlOnFoot);
BENCHMARK(BM_CharControlFloor);
BENCHMARK_MAIN();
