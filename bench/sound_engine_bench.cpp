// 64 positional voices of 16-bit mono at 48 kHz, renewed every frame with the
// listener moving, through the sound engine's update and the manual sink
// rendering 1/60 s a frame; beside it the same 64 voices straight on
// plat::audio with fixed output matrices, in the same run. The counter
// voice_s_per_cpu_s is voice-seconds played per CPU second; the program ends
// with the ratio of the two.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/support/counter_reporter.h"
#include "davade/qosound/qosoundengine.h"
#include "platform/audio.h"

namespace {

namespace audio = plat::audio;

constexpr int kSoundBenchVoices = 64;
constexpr uint32_t kSoundBenchFrameSamples = 800;  // 1/60 s at 48 kHz
constexpr double kSoundBenchFrameSeconds = 1.0 / 60.0;
constexpr const char* kSoundBenchCounter = "voice_s_per_cpu_s";

// A sine of about 382 Hz with a peak of 8000, well inside the 16-bit range, so the cast cannot
// overflow.
std::vector<int16_t> SoundBenchSamples() {
    std::vector<int16_t> s(48000);  // one second
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(8000.0 * std::sin(double(i) * 0.05));
    return s;
}

// Builds a mono 16-bit PCM wave file in memory: a 44-byte header, then the samples. The fields are
// copied in the host's byte order, which matches the format on a little-endian machine. For 48,000
// samples the data takes 96,000 bytes, the file 96,044, and the RIFF size field holds 96,036.
std::vector<uint8_t> SoundBenchWave(const std::vector<int16_t>& pcm) {
    const uint32_t dataBytes = uint32_t(pcm.size() * 2);
    std::vector<uint8_t> f(44 + dataBytes);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&f[at], &v, 2); };
    std::memcpy(&f[0], "RIFF", 4);
    put32(4, uint32_t(f.size() - 8));
    std::memcpy(&f[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, 48000);
    put32(28, 96000);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(&f[36], "data", 4);
    put32(40, dataBytes);
    std::memcpy(&f[44], pcm.data(), dataBytes);
    return f;
}

// Call this after the timed loop, when the iteration count is complete. Each iteration plays 64/60
// voice-seconds, so 600 iterations make 640; over 0.5 s of CPU time the rate is 1,280.
void SoundBenchRate(benchmark::State& state) {
    state.counters[kSoundBenchCounter] =
        benchmark::Counter(double(state.iterations()) * kSoundBenchVoices * kSoundBenchFrameSeconds,
                           benchmark::Counter::kIsRate);
}

void BM_SoundEngineUpdate(benchmark::State& state) {
    // The sink kind is chosen before the engine is created, as the loop pulls its sound from the
    // manual sink. The library may call this function several times to settle the iteration count,
    // hence the resets at the end.
    audio::setSinkKind(audio::SinkKind::Manual);
    QoSoundInitV(nullptr, nullptr, 0, 0);
    QoSoundEventManager* m = QoSoundEventManager::Get();
    if (!m || !m->xaudio2) {
        state.SkipWithError("no sound engine");
        return;
    }
    const std::vector<uint8_t> file = SoundBenchWave(SoundBenchSamples());
    int32_t samples[2];
    for (int i = 0; i < 2; ++i) {  // at most 32 voices play one sample
        samples[i] = QoSoundRegisterSample(i ? "bench1.wav" : "bench0.wav", 0);
        m->loader->Load(m->Sample(samples[i]), file.data(), int32_t(file.size()));
    }
    float camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    QoSoundSetListener(camera, 0);
    for (int i = 0; i < kSoundBenchVoices; ++i) {
        // The voices stand on an 8 by 8 grid, x from -4 to 3 and z from 1 to 8: voice 13 is at (1,
        // 0, 2).
        const float at[3] = {float(i % 8) - 4.0f, 0.0f, float(i / 8) + 1.0f};
        QoSoundPlayLooping(samples[i & 1], -1, at, 48000, 12000, nullptr);
    }
    audio::ManualSink* sink = m->xaudio2->manualSink();
    uint32_t frame = 0;
    for (auto _ : state) {
        // The matrix's x translation swings between -3 and 3, one period taking about 628 frames,
        // or 10.5 s of played sound.
        camera[12] = std::sin(float(frame++) * 0.01f) * 3.0f;
        // Renews each loop by its index where the set-up passed -1. This relies on the new engine
        // having numbered the loops 0 to 63 in starting order, so start no other sound before
        // them, and keep the i & 1 choice of sample the same in both places.
        for (int i = 0; i < kSoundBenchVoices; ++i)
            QoSoundPlayLooping(samples[i & 1], i, nullptr, 48000, 12000, nullptr);
        m->Update(1);
        const float* out = sink->render(kSoundBenchFrameSamples);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    SoundBenchRate(state);
    QoSoundEngineResetForTests();
    audio::resetAudioForTests();
}
BENCHMARK(BM_SoundEngineUpdate)->Unit(benchmark::kMicrosecond);

// The baseline has no per-frame update: gains are set once and the loop only renders, so the gap
// to the other benchmark is the cost of the sound engine's own work.
void BM_PlatAudioFixedMatrices(benchmark::State& state) {
    audio::setSinkKind(audio::SinkKind::Manual);
    audio::Engine* engine = nullptr;
    audio::MasteringVoice* mastering = nullptr;
    audio::createEngine(&engine);
    engine->initialize();
    engine->createMasteringVoice(&mastering);
    audio::ManualSink* sink = engine->manualSink();
    const std::vector<int16_t> samples = SoundBenchSamples();
    audio::WaveFormat f = {audio::kFormatPcm, 1, 48000, 96000, 2, 16, 0};
    // b refers to the samples without owning them, so the vector must stay alive and unchanged
    // until the engine is released.
    audio::Buffer b;
    b.audioBytes = uint32_t(samples.size() * 2);
    b.audioData = reinterpret_cast<const uint8_t*>(samples.data());
    // One second of samples lasts just 60 frames of 800, so without endless looping later
    // iterations would time voices that have run out.
    b.loopCount = audio::kLoopInfinite;
    for (int i = 0; i < kSoundBenchVoices; ++i) {
        audio::SourceVoice* v = nullptr;
        engine->createSourceVoice(&v, &f, 0, 2.0f, nullptr);
        v->submitBuffer(&b);
        // The angle runs from 0 to about 6.17, nearly a full turn, so the voices get differing
        // first and second gains, some of them negative. The matrix takes one source channel to
        // six outputs.
        const float a = float(i) * 0.098f;
        const float matrix[6] = {std::cos(a) * 0.5f, std::sin(a) * 0.5f, 0.3f, 0.0f, 0.2f, 0.1f};
        v->setOutputMatrix(mastering, 1, 6, matrix, 6);
        v->setVolume(0.7f);
        v->start();
    }
    for (auto _ : state) {
        const float* out = sink->render(kSoundBenchFrameSamples);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    SoundBenchRate(state);
    engine->release();
    audio::resetAudioForTests();
}
BENCHMARK(BM_PlatAudioFixedMatrices)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The reporter looks for the counter by the same constant that SoundBenchRate stores it under;
    // the two must stay equal.
    QoBenchCounterReporter reporter(kSoundBenchCounter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed for a positive ratio only. A value of 0.80 would mean the sound engine plays four
    // fifths of the voice-seconds that plat::audio alone manages in the same CPU time.
    if (const double ratio = reporter.Ratio("BM_SoundEngineUpdate", "BM_PlatAudioFixedMatrices");
        ratio > 0)
        std::printf(
            "the sound engine plays %.2f x the voice-seconds of plat::audio alone per CPU second\n",
            ratio);
    benchmark::Shutdown();
    return 0;
}
