// 64 voices of 16-bit mono at 22,050 Hz, frequency ratios 1.0 and 1.37, each
// with a six-channel output matrix, mixed to stereo in 10 ms blocks on the
// manual sink; beside it SDL2 doing the same work in the same run: one
// SDL_AudioStream per voice resampling to 48 kHz float stereo, and
// SDL_MixAudioFormat adding each voice with its volume. The counter
// voice_s_per_cpu_s is voice-seconds mixed per CPU second; the program ends
// with the ratio of the two at each frequency ratio.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/support/counter_reporter.h"
#include "platform/audio.h"

namespace {

namespace audio = plat::audio;

constexpr int kVoices = 64;
constexpr int kSourceRate = 22050;
// Block length in frames and in seconds describe the same block, 480 / 48000 = 0.01, so a change
// here needs one in kBlockSeconds too.
constexpr int kBlockFrames = 480;  // 10 ms at 48 kHz
constexpr double kBlockSeconds = 0.01;
// SetRate stores the result under this name and the reporter in main looks it up by the same name.
constexpr const char* kRateCounter = "voice_s_per_cpu_s";

std::vector<int16_t> SourceSamples() {
    std::vector<int16_t> s(kSourceRate);  // one second
    uint32_t x = 1;
    for (size_t i = 0; i < s.size(); ++i) {
        // A fixed start value gives both mixers identical samples. The noise spans -2048 to 2047
        // on a sine of 8000, so a sample stays within about 10,050 and fits 16 bits without
        // clipping.
        x = x * 1664525u + 1013904223u;
        s[i] = int16_t(8000.0 * std::sin(double(i) * 0.05) + double(int32_t(x >> 20) - 2048));
    }
    return s;
}

void SetRate(benchmark::State& state) {
    // One iteration mixes 64 x 0.01 = 0.64 voice-seconds. kIsRate divides the total by the
    // measured CPU time: 1000 iterations in 0.5 s give 640 / 0.5 = 1280.
    state.counters[kRateCounter] = benchmark::Counter(
        double(state.iterations()) * kVoices * kBlockSeconds, benchmark::Counter::kIsRate);
}

void BM_PlatAudioMix(benchmark::State& state) {
    // The benchmark argument is the frequency ratio in hundredths, as arguments are integers: 137
    // becomes 1.37.
    const float ratio = float(state.range(0)) / 100.0f;
    // Selected before the engine is created; the loop then draws blocks from the engine's manual
    // sink itself.
    audio::setSinkKind(audio::SinkKind::Manual);
    audio::Engine* engine = nullptr;
    audio::MasteringVoice* mastering = nullptr;
    audio::createEngine(&engine);
    engine->initialize();
    engine->createMasteringVoice(&mastering);
    audio::ManualSink* sink = engine->manualSink();
    // The submitted buffers point into this vector, which lives until the function returns, after
    // the engine has been released.
    std::vector<int16_t> samples = SourceSamples();
    // A mono 16-bit frame takes 2 bytes, so the byte rate is 22050 x 2 = 44100.
    audio::WaveFormat f = {audio::kFormatPcm, 1, kSourceRate, kSourceRate * 2, 2, 16, 0};
    audio::Buffer b;
    b.audioBytes = uint32_t(samples.size() * 2);
    b.audioData = reinterpret_cast<const uint8_t*>(samples.data());
    // Endless looping keeps the 64 voices sounding for however many iterations the library
    // chooses.
    b.loopCount = audio::kLoopInfinite;
    for (int i = 0; i < kVoices; ++i) {
        audio::SourceVoice* v = nullptr;
        engine->createSourceVoice(&v, &f, 0, 2.0f, nullptr);
        // Staggered starts keep the voices from reading the same samples at once. The last one
        // starts at 63 x 97 = 6111, well inside the 22050 samples.
        b.playBegin = uint32_t(i * 97);
        b.loopBegin = b.playBegin;
        v->submitBuffer(&b);
        float a = float(i) * 0.098f;
        // The first two gains move round a circle of radius 0.5 from voice to voice, some of them
        // negative, so the voices have different matrices.
        float m[6] = {std::cos(a) * 0.5f, std::sin(a) * 0.5f, 0.3f, 0.0f, 0.2f, 0.1f};
        v->setOutputMatrix(mastering, 1, 6, m, 6);
        v->setVolume(0.8f);
        v->setFrequencyRatio(ratio);
        v->start();
    }
    for (auto _ : state) {
        const float* out = sink->render(kBlockFrames);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    SetRate(state);
    // The engine goes first, then the global audio state. The library may call this function
    // several times while it settles on an iteration count, and each call sets up from the
    // beginning.
    engine->release();
    audio::resetAudioForTests();
}
BENCHMARK(BM_PlatAudioMix)->Arg(100)->Arg(137)->Unit(benchmark::kMicrosecond);

void BM_SdlAudioStreamMix(benchmark::State& state) {
    const double ratio = double(state.range(0)) / 100.0;
    std::vector<int16_t> samples = SourceSamples();
    // A frequency ratio is a faster source rate for the stream.
    const int rate = int(std::lround(kSourceRate * ratio));
    std::vector<SDL_AudioStream*> streams(kVoices);
    std::vector<size_t> cursors(kVoices);
    for (int i = 0; i < kVoices; ++i) {
        streams[i] = SDL_NewAudioStream(AUDIO_S16SYS, 1, rate, AUDIO_F32SYS, 2, 48000);
        cursors[i] = size_t(i * 97);
        if (!streams[i]) {
            state.SkipWithError(SDL_GetError());
            return;
        }
    }
    std::vector<float> out(kBlockFrames * 2), voice(kBlockFrames * 2);
    const int blockBytes = kBlockFrames * 2 * int(sizeof(float));
    // SDL's full volume is 128, so 0.8 becomes 102, or about 0.797, near the 0.8 set on the other
    // mixer's voices.
    const int volume = int(0.8 * SDL_MIX_MAXVOLUME);
    constexpr size_t kPut = 256;
    for (auto _ : state) {
        // SDL_MixAudioFormat adds to what the buffer holds, so it must start from silence for each
        // block.
        std::fill(out.begin(), out.end(), 0.0f);
        for (int i = 0; i < kVoices; ++i) {
            // Tops the stream up until a whole block can be read. 256 samples become about 557
            // output frames at 22050 Hz, more than the 480 of a block, but about 407 at ratio
            // 1.37, where some blocks need a second put.
            while (SDL_AudioStreamAvailable(streams[i]) < blockBytes) {
                size_t n = std::min(kPut, samples.size() - cursors[i]);
                SDL_AudioStreamPut(streams[i], samples.data() + cursors[i], int(n * 2));
                // The put is cut at the end of the samples and the cursor then wraps to 0. It thus
                // stays below the sample count and n is at least 1, so the loop goes forward.
                cursors[i] = (cursors[i] + n) % samples.size();
            }
            SDL_AudioStreamGet(streams[i], voice.data(), blockBytes);
            SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                               reinterpret_cast<const Uint8*>(voice.data()), AUDIO_F32SYS,
                               uint32_t(blockBytes), volume);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetRate(state);
    for (SDL_AudioStream* s : streams)
        SDL_FreeAudioStream(s);
}
BENCHMARK(BM_SdlAudioStreamMix)->Arg(100)->Arg(137)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchCounterReporter reporter(kRateCounter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* arg : {"100", "137"}) {
        // The names are the registered ones with their argument. A ratio that is not above 0
        // prints no line.
        if (const double ratio = reporter.Ratio(std::string("BM_PlatAudioMix/") + arg,
                                                std::string("BM_SdlAudioStreamMix/") + arg);
            ratio > 0)
            std::printf(
                "frequency ratio %s: plat::audio mixes %.2f x the voice-seconds of SDL2 "
                "per CPU second\n",
                std::string(arg) == "100" ? "1.00" : "1.37", ratio);
    }
    benchmark::Shutdown();
    return 0;
}
