// Game sounds by id beside the sound interface's own play of the engine
// sample: Sfx_Play (a table lookup, then one PlaySample) and
// Char_PlayFootstepSfx (the footstep's rules, then one PlaySample) against a
// direct PlaySample of the same sample. The engine's sound is off, so every
// form stops where the interface would hand the sound to the engine: the
// ratio is the game layer's own cost.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "davade/qosound/qosound.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/interactions/GameSfx.h"

namespace {

struct SfxBenchWorld {
    SfxBenchWorld() {
        SoundInterfaceResetForTests();
        GameSfxResetForTests();
        if (!FrameworkArenaTake(&arena, 0x400000) ||
            !FrameworkMemoryStartUp(&pool, &arena.cursor, &arena.end, 0x300000, 0, nullptr))
            std::abort();
        si = new SoundInterface;
        if (!si->Init())
            std::abort();
        SoundSample s{};
        s.name = SoundPoolStrDup("step");
        si->AddSample(&s);
        sample = si->FindSample("step");
        GameSfx_SetEngineId(15, sample);
        QoSoundSetOff(1);
        for (int16_t& id : data.sounds)
            id = -1;
        type.gameData = &data;
        ch = std::make_unique<GameObject>();
        ch->type = &type;
        ch->ctx.contextId = -1;
        ch->charFlags = kCharFlagPlayerControlled;
        ch->playerIndex = 0;
        ch->voiceSfx = -1;
    }
    ~SfxBenchWorld() {
        delete si;
        FrameworkMemoryResetForTests();
        std::free(reinterpret_cast<void*>(arena.base));
        SoundInterfaceResetForTests();
        GameSfxResetForTests();
    }
    FrameworkArena arena{};
    MemoryManager pool;
    SoundInterface* si = nullptr;
    int32_t sample = -1;
    CharTypeData data{};
    CharTypeInfo type{};
    std::unique_ptr<GameObject> ch;
};

SfxBenchWorld& SfxBench_world() {
    static SfxBenchWorld world;
    return world;
}

const QoVec kSfxBenchAt = {1.0f, 2.0f, 3.0f};

void BM_SfxDirectPlaySample(benchmark::State& state) {
    SfxBenchWorld& w = SfxBench_world();
    const float at[4] = {1.0f, 2.0f, 3.0f, 1.0f};
    for (auto _ : state)
        w.si->PlaySample(w.sample, at, &g_soundNullHandle, 1.0f, 1.0f, -1, 0);
}
BENCHMARK(BM_SfxDirectPlaySample);

void BM_SfxPlayById(benchmark::State& state) {
    SfxBench_world();
    for (auto _ : state)
        benchmark::DoNotOptimize(Sfx_Play(15, &kSfxBenchAt, 1));
}
BENCHMARK(BM_SfxPlayById);

void BM_SfxFootstep(benchmark::State& state) {
    SfxBenchWorld& w = SfxBench_world();
    for (auto _ : state)
        Char_PlayFootstepSfx(w.ch.get());
}
BENCHMARK(BM_SfxFootstep);

}  // namespace

BENCHMARK_MAIN();
