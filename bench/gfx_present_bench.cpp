// present() of a 1280 x 720 back buffer: through a gamma ramp (every channel
// looked up) and through the identity ramp (a copy that sets alpha), each
// converting into the device's scratch frame and publishing it to the frame
// slot; beside a plain memcpy of the same 3.5 MiB. Frames per second are the
// items/s; the ratio to memcpy is the cost of presenting over one copy.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/ui_window.h"

namespace {

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 720;
constexpr size_t kPixels = size_t(kWidth) * kHeight;

void PresentFrames(benchmark::State& state, bool invert) {
    namespace gfx = plat::gfx;
    plat::ui::resetWindowingForTests("headless");
    gfx::Object* object = gfx::createObject(gfx::kSdkVersion);
    gfx::PresentParameters pp;
    pp.backBufferWidth = kWidth;
    pp.backBufferHeight = kHeight;
    pp.backBufferFormat = gfx::kFormatA8R8G8B8;
    gfx::Device* device = nullptr;
    if (object->createDevice(0, gfx::kDeviceTypeHardware, nullptr,
                             gfx::kCreateHardwareVertexProcessing, &pp, &device) != plat::kOk) {
        state.SkipWithError("no device");
        object->release();
        return;
    }
    gfx::GammaRamp ramp;
    for (int i = 0; i < 256; ++i) {
        auto v = uint16_t((invert ? 255 - i : i) * 257);
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = v;
    }
    device->setGammaRamp(0, 0, &ramp);
    device->clear(0, nullptr, gfx::kClearTarget, 0x00336699, 1.0f, 0);
    for (auto _ : state) {
        if (device->present(nullptr, nullptr, nullptr, nullptr) != plat::kOk) {
            state.SkipWithError("present failed");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels * 4));
    device->release();
    object->release();
    plat::ui::resetWindowingForTests();
}

void BM_PresentRamp1280x720(benchmark::State& state) { PresentFrames(state, true); }
BENCHMARK(BM_PresentRamp1280x720)->Unit(benchmark::kMicrosecond);

void BM_PresentIdentity1280x720(benchmark::State& state) { PresentFrames(state, false); }
BENCHMARK(BM_PresentIdentity1280x720)->Unit(benchmark::kMicrosecond);

void BM_PresentMemcpy1280x720(benchmark::State& state) {
    std::vector<uint32_t> src(kPixels, 0x00336699);
    std::vector<uint32_t> dst(kPixels);
    for (auto _ : state) {
        ++src[0];
        std::memcpy(dst.data(), src.data(), kPixels * 4);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels * 4));
}
BENCHMARK(BM_PresentMemcpy1280x720)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
