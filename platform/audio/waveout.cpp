// The wave-out device's volume: a stored value, the same for every opened
// device, that changes nothing on the system.
#include "platform/audio.h"

#include <atomic>

namespace plat::audio {
namespace {

constexpr uint32_t kWaveOutFullVolume = 0xFFFFFFFFu;  // both sides full
std::atomic<uint32_t> g_waveOutVolume{kWaveOutFullVolume};

class WaveOutDevice final : public WaveOut {
public:
    Result getVolume(uint32_t* volume) override {
        if (!volume)
            return kInvalidCall;
        *volume = g_waveOutVolume.load();
        return kOk;
    }
    Result setVolume(uint32_t volume) override {
        g_waveOutVolume.store(volume);
        return kOk;
    }
    Result close() override {
        delete this;
        return kOk;
    }
};

}  // namespace

Result waveOutOpen(WaveOut** out) {
    if (!out)
        return kInvalidCall;
    *out = new WaveOutDevice;
    return kOk;
}

namespace detail {
void waveOutResetForTests() { g_waveOutVolume.store(kWaveOutFullVolume); }
}  // namespace detail

}  // namespace plat::audio
