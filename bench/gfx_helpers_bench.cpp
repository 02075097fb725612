// The render device's copies and texture loading, each beside a peer in the
// same run:
// - stretchRect with linear filtering, 1280 x 720 to 640 x 360 (A8R8G8B8),
//   beside a plain C++ bilinear loop over the same words;
// - textureFromMemory of a 512 x 512 PNG (its one level) beside libpng's own
//   read of the same bytes into memory;
// - textureFromMemory of a 1024 x 1024 DXT1 DDS (its one level, a managed
//   texture that keeps a decoded copy) beside libsquish's own decode of the
//   same blocks (libsquish spreads an image over OpenMP threads, so these
//   two count the CPU time of the whole process; OMP_NUM_THREADS=1 compares
//   one thread with one thread).
// Items are destination pixels (stretch) or texels (loads); the ratio of
// the items/s of a pair is the cost of the device's path over its peer.
#include <benchmark/benchmark.h>
#include <png.h>
#include <squish.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/x.h"

namespace {

namespace gfx = plat::gfx;

std::vector<uint32_t> benchNoise(size_t n, uint32_t seed) {
    std::vector<uint32_t> px(n);
    for (auto& p : px) {
        seed = seed * 1664525u + 1013904223u;
        p = seed;
    }
    return px;
}

struct BenchDevice {
    BenchDevice() {
        object = gfx::createObject(gfx::kSdkVersion);
        gfx::PresentParameters p;
        p.backBufferWidth = 64;
        p.backBufferHeight = 64;
        p.backBufferFormat = gfx::kFormatX8R8G8B8;
        p.windowed = false;
        object->createDevice(0, gfx::kDeviceTypeHardware, nullptr,
                             gfx::kCreateHardwareVertexProcessing, &p, &device);
    }
    ~BenchDevice() {
        if (device)
            device->release();
        object->release();
    }
    gfx::Object* object = nullptr;
    gfx::Device* device = nullptr;
};

constexpr uint32_t kSrcW = 1280, kSrcH = 720, kDstW = 640, kDstH = 360;

void BM_StretchRectLinear(benchmark::State& state) {
    BenchDevice d;
    gfx::Surface* src = nullptr;
    gfx::Surface* dst = nullptr;
    d.device->createRenderTarget(kSrcW, kSrcH, gfx::kFormatA8R8G8B8, 0, 0, false, &src);
    d.device->createRenderTarget(kDstW, kDstH, gfx::kFormatA8R8G8B8, 0, 0, false, &dst);
    std::vector<uint32_t> px = benchNoise(size_t(kSrcW) * kSrcH, 7);
    for (uint32_t y = 0; y < kSrcH; ++y)
        std::memcpy(src->bits() + size_t(y) * src->pitch(), &px[size_t(y) * kSrcW], kSrcW * 4);
    for (auto _ : state) {
        d.device->stretchRect(src, nullptr, dst, nullptr, gfx::kFilterLinear);
        benchmark::DoNotOptimize(dst->bits()[0]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDstW * kDstH);
    src->release();
    dst->release();
}
BENCHMARK(BM_StretchRectLinear)->Unit(benchmark::kMillisecond);

// The peer: pixel centres matched, four taps, float weights, per channel.
void BM_PlainBilinearLoop(benchmark::State& state) {
    std::vector<uint32_t> src = benchNoise(size_t(kSrcW) * kSrcH, 7);
    std::vector<uint32_t> dst(size_t(kDstW) * kDstH);
    for (auto _ : state) {
        for (uint32_t y = 0; y < kDstH; ++y) {
            float fy = std::max(0.0f, (y + 0.5f) * kSrcH / kDstH - 0.5f);
            uint32_t y0 = std::min(uint32_t(fy), kSrcH - 1), y1 = std::min(y0 + 1, kSrcH - 1);
            float wy = fy - float(y0);
            for (uint32_t x = 0; x < kDstW; ++x) {
                float fx = std::max(0.0f, (x + 0.5f) * kSrcW / kDstW - 0.5f);
                uint32_t x0 = std::min(uint32_t(fx), kSrcW - 1), x1 = std::min(x0 + 1, kSrcW - 1);
                float wx = fx - float(x0);
                uint32_t p00 = src[y0 * kSrcW + x0], p01 = src[y0 * kSrcW + x1];
                uint32_t p10 = src[y1 * kSrcW + x0], p11 = src[y1 * kSrcW + x1];
                uint32_t out = 0;
                for (int c = 0; c < 32; c += 8) {
                    float top = float(p00 >> c & 0xFF) * (1 - wx) + float(p01 >> c & 0xFF) * wx;
                    float bottom = float(p10 >> c & 0xFF) * (1 - wx) + float(p11 >> c & 0xFF) * wx;
                    out |= uint32_t(std::lround(top * (1 - wy) + bottom * wy)) << c;
                }
                dst[y * kDstW + x] = out;
            }
        }
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDstW * kDstH);
}
BENCHMARK(BM_PlainBilinearLoop)->Unit(benchmark::kMillisecond);

// A 512 x 512 RGBA PNG: gradients with some noise, as texture art compresses.
std::vector<uint8_t> benchPng() {
    std::vector<uint32_t> noise = benchNoise(512 * 512, 3);
    std::vector<uint8_t> rgba(512 * 512 * 4);
    for (uint32_t i = 0; i < 512 * 512; ++i) {
        uint32_t x = i % 512, y = i / 512;
        rgba[i * 4] = uint8_t(x / 2 + (noise[i] & 7));
        rgba[i * 4 + 1] = uint8_t(y / 2 + (noise[i] >> 8 & 7));
        rgba[i * 4 + 2] = uint8_t((x + y) / 4);
        rgba[i * 4 + 3] = 255;
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = 512;
    image.height = 512;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<uint8_t> file(size);
    png_image_write_to_memory(&image, file.data(), &size, 0, rgba.data(), 0, nullptr);
    file.resize(size);
    return file;
}

// textureFromMemory of a file's one level, again and again.
void benchLoad(benchmark::State& state, const std::vector<uint8_t>& file, int64_t texels) {
    BenchDevice d;
    gfx::x::TextureOptions o;
    o.levels = gfx::x::kLevelsFromFile;
    for (auto _ : state) {
        gfx::Texture* t = nullptr;
        gfx::x::textureFromMemory(d.device, file.data(), file.size(), &o, &t, nullptr);
        benchmark::DoNotOptimize(t);
        t->release();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * texels);
}

void BM_TextureFromPng512(benchmark::State& state) { benchLoad(state, benchPng(), 512 * 512); }
BENCHMARK(BM_TextureFromPng512)->Unit(benchmark::kMillisecond);

void BM_LibpngRead512(benchmark::State& state) {
    std::vector<uint8_t> file = benchPng();
    std::vector<uint8_t> out(512 * 512 * 4);
    for (auto _ : state) {
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        image.format = PNG_FORMAT_BGRA;
        png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 512 * 512);
}
BENCHMARK(BM_LibpngRead512)->Unit(benchmark::kMillisecond);

// A 1024 x 1024 DXT1 DDS of one level, blocks compressed from noise.
std::vector<uint8_t> benchDds() {
    std::vector<uint8_t> file(128, 0);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
    std::memcpy(file.data(), "DDS ", 4);
    put(4, 124);
    put(8, 0x81007);
    put(12, 1024);
    put(16, 1024);
    put(20, 1024 * 1024 / 2);
    put(76, 32);
    put(80, 4);
    std::memcpy(&file[84], "DXT1", 4);
    put(108, 0x1000);
    std::vector<uint32_t> blocks = benchNoise(1024 * 1024 / 8, 11);
    file.insert(file.end(), reinterpret_cast<uint8_t*>(blocks.data()),
                reinterpret_cast<uint8_t*>(blocks.data() + blocks.size()));
    return file;
}

void BM_TextureFromDxt1Dds1024(benchmark::State& state) {
    benchLoad(state, benchDds(), 1024 * 1024);
}
BENCHMARK(BM_TextureFromDxt1Dds1024)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_SquishDecompress1024(benchmark::State& state) {
    std::vector<uint8_t> file = benchDds();
    std::vector<uint8_t> rgba(1024 * 1024 * 4);
    for (auto _ : state) {
        squish::DecompressImage(rgba.data(), 1024, 1024, file.data() + 128, squish::kDxt1);
        benchmark::DoNotOptimize(rgba.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1024 * 1024);
}
BENCHMARK(BM_SquishDecompress1024)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
