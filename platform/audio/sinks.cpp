// Where the mix goes: an SDL audio device whose callback pulls the mixer, a
// thread that pulls 10 ms blocks in real time and drops them, or a manual
// sink that the program pulls itself.
#include "platform/audio/audio_internal.h"
#include "platform/os.h"
#include "platform/ui_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace plat::audio::detail {
namespace {

// At 48,000 frames a second this is 480 frames, 10 ms of sound.
constexpr uint32_t kNullSinkBlockFrames = kMixRate / 100;

class ManualSinkImpl final : public Sink, public ManualSink {
public:
    explicit ManualSinkImpl(EngineImpl* e) : engine_(e) {}
    SinkKind kind() const override { return SinkKind::Manual; }
    ManualSink* manual() override { return this; }
    const float* render(uint32_t frames) override {
        // The buffer grows and never shrinks, so a pointer returned earlier dangles once a larger
        // render reallocates it, and the next render overwrites its contents in any case. It holds
        // at least two floats, so render(0) still returns a non-null pointer.
        if (out_.size() < size_t(frames) * 2 || out_.empty())
            out_.resize(std::max<size_t>(size_t(frames) * 2, 2));
        enginePull(engine_, out_.data(), frames);
        return out_.data();
    }

private:
    EngineImpl* engine_;
    std::vector<float> out_;
};

class RealtimeNullSink final : public Sink {
public:
    explicit RealtimeNullSink(EngineImpl* e) : engine_(e) {
        stop_ = os::createEvent(true, false);
        thread_ = os::createThread(threadMain, this, 0, false, "AudioNullSink");
    }
    // The order matters: the thread waits on stop_ and uses this object, so it is told to stop and
    // joined before the handle is closed.
    ~RealtimeNullSink() override {
        os::setEvent(stop_);
        if (thread_)
            os::joinThread(thread_);
        os::closeHandle(stop_);
    }
    SinkKind kind() const override { return SinkKind::RealtimeNull; }

private:
    static uint32_t threadMain(void* argument) {
        auto* self = static_cast<RealtimeNullSink*>(argument);
        float block[kNullSinkBlockFrames * 2];
        const uint64_t period = os::clockFrequency() / 100;
        uint64_t due = os::clockNow();
        for (;;) {
            enginePull(self->engine_, block, kNullSinkBlockFrames);
            // The deadline advances by a fixed period, not from the time of waking, so mixing time
            // and late wake-ups do not add up to drift.
            due += period;
            uint64_t now = os::clockNow();
            // Far behind (the process was stopped): go on from now, no burst.
            if (now > due + 10 * period)
                due = now;
            uint64_t ahead = due > now ? due - now : 0;
            // Clock ticks are divided as nanoseconds and rounded up, so the thread does not wake
            // early: 2,300,000 ahead gives 3 ms. When late, ahead is 0, the wait is 0 ms and the
            // next block follows at once.
            uint64_t ms = (ahead + 999999) / 1000000;
            if (ms > 10)
                ms = 10;
            // One wait both paces the thread and notices the stop event, so the destructor is held
            // up by at most about one block.
            if (os::waitOne(self->stop_, uint32_t(ms)) == os::kWaitObject0)
                break;
        }
        return 0;
    }

    EngineImpl* engine_;
    os::Handle stop_ = nullptr;
    os::Handle thread_ = nullptr;
};

class SdlSink final : public Sink {
public:
    explicit SdlSink(EngineImpl* e) : engine_(e) {}
    // Closing the device ends the callbacks that use this object, so it comes before the audio
    // subsystem goes down. SDL as a whole is shut down when no other subsystem, such as video, is
    // still up.
    ~SdlSink() override {
        if (device_)
            SDL_CloseAudioDevice(device_);
        if (audioUp_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            if (SDL_WasInit(0) == 0)
                SDL_Quit();
        }
    }
    SinkKind kind() const override { return SinkKind::Sdl; }

    bool open() {
        // As the window backend does: the program's own handlers take SIGINT
        // and SIGTERM.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        // Set before the device is opened, so that the destructor gives the subsystem back even
        // when open() fails further down.
        audioUp_ = true;
        SDL_AudioSpec want;
        std::memset(&want, 0, sizeof want);
        want.freq = int(kMixRate);
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 512;
        want.callback = deviceCallback;
        want.userdata = this;
        SDL_AudioSpec have;
        // No changes allowed: SDL converts to whatever the device takes.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0)
            return false;
        // SDL opens devices paused; the callbacks start from here, when device_ is already set.
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

private:
    static void SDLCALL deviceCallback(void* userdata, Uint8* stream, int length) {
        auto* self = static_cast<SdlSink*>(userdata);
        // The length is in bytes: 512 stereo float frames arrive as 4096, and 4096 / 8 = 512.
        uint32_t frames = uint32_t(length) / (2 * sizeof(float));
        float* out = reinterpret_cast<float*>(stream);
        enginePull(self->engine_, out, frames);
        for (uint32_t i = 0; i < frames * 2; ++i) {
            float v = out[i];
            // Infinities clamp to full scale. A NaN fails both comparisons and v == v as well, so
            // it becomes silence.
            out[i] = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : (v == v ? v : 0.0f));
        }
    }

    EngineImpl* engine_;
    SDL_AudioDeviceID device_ = 0;
    bool audioUp_ = false;
};

bool sinkWantsSdl(SinkKind kind) {
    if (kind == SinkKind::Sdl)
        return true;
    if (kind != SinkKind::Automatic)
        return false;
    // An automatic choice follows the window backend, and the environment is asked when no backend
    // has a name yet.
    const char* backend = ui::backendName();
    if (!backend || !*backend)
        backend = ui::backendFromEnvironment();
    return backend && std::strcmp(backend, "sdl") == 0;
}

}  // namespace

// Does not return null: when SDL cannot open a device, the half-opened sink is destroyed at the
// end of its block and the null sink takes over, so voices still advance and get their callbacks.
std::unique_ptr<Sink> openSink(SinkKind kind, EngineImpl* engine) {
    if (kind == SinkKind::Manual)
        return std::make_unique<ManualSinkImpl>(engine);
    if (sinkWantsSdl(kind)) {
        auto sdl = std::make_unique<SdlSink>(engine);
        if (sdl->open())
            return sdl;
    }
    return std::make_unique<RealtimeNullSink>(engine);
}

}  // namespace plat::audio::detail
