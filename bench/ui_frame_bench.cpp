// A 1280 x 720 frame published into the frame slot and shown by the pump in
// an SDL window under the offscreen video driver; the render device's
// present() of a 1280 x 720 back buffer through a gamma ramp (every channel
// looked up) and through the identity ramp (a copy that sets alpha), each
// converting into the device's scratch frame and publishing it; beside a
// plain memcpy of the same 3.5 MiB in the same run. Frames per second are
// the items/s; the ratio to memcpy is the cost of each path over one copy.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/ui_window.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr size_t kPixels = size_t(kWidth) * kHeight;

intptr_t BenchProc(plat::ui::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

std::vector<uint32_t> MakeFrame() {
    std::vector<uint32_t> px(kPixels);
    uint32_t s = 1;
    for (auto& p : px) {
        s = s * 1664525u + 1013904223u;
        p = s;
    }
    return px;
}

void BM_PublishAndShow1280x720(benchmark::State& state) {
    namespace ui = plat::ui;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ui::resetWindowingForTests("sdl");
    ui::registerClass("BenchWindow", BenchProc, 0);
    ui::Window* w =
        ui::createWindow("BenchWindow", "bench", ui::kWsOverlappedWindow, 0, 0, kWidth, kHeight);
    if (!w || std::string(ui::backendName()) != "sdl") {
        state.SkipWithError("the SDL offscreen driver is not available");
        ui::resetWindowingForTests();
        return;
    }
    ui::showWindow(w, ui::kSwShowNormal);
    std::vector<uint32_t> px = MakeFrame();
    ui::Message m;
    for (auto _ : state) {
        ++px[0];
        ui::publishFrame(px.data(), kWidth, kHeight, kWidth * 4);
        ui::pumpBackend();
        while (ui::peekMessage(&m, true)) {
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels * 4));
    ui::resetWindowingForTests();
}
BENCHMARK(BM_PublishAndShow1280x720)->Unit(benchmark::kMicrosecond);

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

void BM_Memcpy1280x720(benchmark::State& state) {
    std::vector<uint32_t> src = MakeFrame();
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
BENCHMARK(BM_Memcpy1280x720)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
