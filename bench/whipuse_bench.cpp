// The whip's start selection for one player character among 64 characters
// of a level: one iteration runs the three passes of a frame and ends the
// frame's offer.
//   - BM_WhipSelectFrame/0: nothing in reach, every search of the passes
//     runs (the character cones walk all 64 characters, most of them kept
//     out by the cones' boxes);
//   - BM_WhipSelectFrame/1: another ability offered a target first, so no
//     search runs at all.
// "searches" counts the searches per frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "davade/qocore/qoseams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/WhipUse.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/gizmos/GlowTargets.h"

namespace {

constexpr int32_t kWhipBenchChars = 64;

struct WhipBenchLevel {
    WhipBenchLevel() {
        CharContextIds_SetAll();
        data.flagWords[1] = kCharTypeHasWhip;
        type.gameData = &data;
        chars = std::make_unique<GameObject[]>(kWhipBenchChars);
        for (int32_t i = 0; i < kWhipBenchChars; ++i) {
            GameObject& c = chars[size_t(i)];
            c.index = i;
            c.type = &type;
            c.charFlags = kCharFlagInUse | kCharFlagActive;
            c.playerIndex = -1;
            c.ctx.contextId = kCharContextNone;
            // A ring of characters 3 to 50 units away, all out of reach.
            const float d = 3.0f + float(i % 16) * 3.0f;
            c.pos = {(i & 1) ? d : -d, 0.0f, (i & 2) ? d : -d};
            c.centre = {c.pos.x, 0.5f, c.pos.z};
            c.onGround = 1;
            c.interactionKind = c.interactFrameKind = kGlowNone;
        }
        GameObject& w = chars[0];
        w.pos = {0.0f, 0.0f, 0.0f};
        w.centre = {0.0f, 0.5f, 0.0f};
        w.charFlags |= kCharFlagPlayerControlled;
        w.playerIndex = 0;
        w.input = &pad;
        GameObjects = chars.get();
        NumGameObjects = kWhipBenchChars;
    }
    ~WhipBenchLevel() {
        GameObjects = nullptr;
        NumGameObjects = 0;
        WhipUseResetForTests();
        CharContextIdsResetForTests();
        QoSeamsResetForTests();
    }

    CharTypeData data = {};
    CharTypeInfo type = {};
    PadInput pad = {};
    std::unique_ptr<GameObject[]> chars;
};

void BM_WhipSelectFrame(benchmark::State& state) {
    WhipBenchLevel level;
    GameObject* w = &level.chars[0];
    GameObject* other = &level.chars[1];
    const bool offeredFirst = state.range(0) != 0;
    WhipUse_Searches = 0;
    for (auto _ : state) {
        if (offeredFirst)
            Character_SetInteractTarget(w, other, kGlowThrowObj);
        for (int32_t pass = 0; pass < 3; ++pass)
            Whip_Update(w, pass);
        Character_EndInteractFrame(w);
        QoSeamsResetForTests();
    }
    state.counters["searches"] =
        benchmark::Counter(double(WhipUse_Searches), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WhipSelectFrame)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
