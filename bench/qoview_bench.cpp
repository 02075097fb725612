// Visibility tests and immediate-mode rectangles:
//  - one million boxes through QoViewIsBoxVisible (clip space, eight corners
//    in two groups of four lanes) beside a plain scalar test of the same
//    corners;
//  - one million boxes through QoCameraIsBoxVisible (six planes in two groups
//    of four lanes) beside a plain scalar test of the same planes;
//  - 100,000 rectangles a frame written through rectangle-list batches (two
//    corners each, four vertices copied by the layer) beside copying the
//    same 600,000 vertices with memcpy into a dynamic device buffer.
// At the end the ratios of the pairs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bench/support/engine_device.h"
#include "bench/support/time_reporter.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"
#include "platform/gfx/device.h"

namespace {

// The timings come in pairs, and each pair shares its input: the box list and the camera are
// function-level statics built on first use, so the four box benchmarks count over the same data.
// ViewBenchCamera has to run before a box test, as the scalar corner test reads the global culling
// record and the plane tests read the camera it returns. The rectangle pair shares a set-up that
// makes the device and the render buffer once. main runs what was registered, then asks the
// reporter for three ratios by benchmark name.
constexpr int32_t kViewBenchBoxes = 1000000;
constexpr int32_t kViewBenchRects = 100000;

// Both forms of a box are stored, corners for the clip-space tests and centre with half sizes for
// the plane tests, so no timed loop pays for a conversion.
struct ViewBenchBox {
    QoVec mn, mx, centre, half;
};

const std::vector<ViewBenchBox>& ViewBenchBoxes() {
    static std::vector<ViewBenchBox> boxes = [] {
        std::vector<ViewBenchBox> b(kViewBenchBoxes);
        // The fixed seed gives each run the same boxes: centres from -50 to 100 in x and y and
        // from -100 to 200 in z, half sizes from 0.2 to 6.
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> pos(-100, 200), size(0.2f, 6);
        for (ViewBenchBox& x : b) {
            x.centre = {pos(rng) * 0.5f, pos(rng) * 0.5f, pos(rng)};
            x.half = {size(rng), size(rng), size(rng)};
            x.mn = {x.centre.x - x.half.x, x.centre.y - x.half.y, x.centre.z - x.half.z};
            x.mx = {x.centre.x + x.half.x, x.centre.y + x.half.y, x.centre.z + x.half.z};
        }
        return b;
    }();
    return boxes;
}

QoCamera& ViewBenchCamera() {
    static QoCamera c = [] {
        // The screen size and the camera's fields are set before QoRndrSetCamera, and cam is
        // returned after it, so that anything the call writes through the pointer is in the copy
        // the benchmarks use. The aspect is height over width: 480 / 640 = 0.75.
        QoScreenWidth = 640;
        QoScreenHeight = 480;
        QoCamera cam = QoCameraMain;
        QoMtxSetRotYf(&cam.mtx, 0.3f);
        cam.fov = 1.2f;
        cam.aspect = 0.75f;
        cam.nearclip = 1.0f;
        cam.farclip = 150.0f;
        QoRndrSetCamera(nullptr, &cam, 0);
        return cam;
    }();
    return c;
}

void BM_ViewIsBoxVisible(benchmark::State& state) {
    ViewBenchCamera();
    const auto& boxes = ViewBenchBoxes();
    for (auto _ : state) {
        int32_t n = 0;
        for (const ViewBenchBox& b : boxes)
            n += QoViewIsBoxVisible(&b.mn, &b.mx, nullptr, 0);
        // Handing over the sum keeps the compiler from dropping the tests as unused work.
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ViewIsBoxVisible)->Unit(benchmark::kMillisecond);

void BM_ViewScalarCorners(benchmark::State& state) {
    ViewBenchCamera();
    const auto& boxes = ViewBenchBoxes();
    const QoCullingRecord& k = QoCulling;
    for (auto _ : state) {
        int32_t n = 0;
        for (const ViewBenchBox& b : boxes) {
            // out[k] stays 1 only if all eight corners lie beyond plane k; one corner on the inner
            // side clears it for good.
            int out[6] = {1, 1, 1, 1, 1, 1};
            for (int i = 0; i < 8; ++i) {
                // The bits of i pick the corner: i = 5 (binary 101) takes mx.x, mn.y and mx.z.
                const float p[3] = {i & 1 ? b.mx.x : b.mn.x, i & 2 ? b.mx.y : b.mn.y,
                                    i & 4 ? b.mx.z : b.mn.z};
                float c[4];
                for (int j = 0; j < 4; ++j)
                    c[j] = p[0] * k.viewProj[0][j] + p[1] * k.viewProj[1][j] +
                           p[2] * k.viewProj[2][j] + k.viewProj[3][j];
                out[0] &= c[0] > c[3];
                out[1] &= c[0] < -c[3];
                out[2] &= c[1] > c[3];
                out[3] &= c[1] < -c[3];
                // Depth is compared with the record's own limits, not with w as x and y are.
                out[4] &= c[2] < k.nearZ;
                out[5] &= c[2] > k.farZ;
            }
            // A box is rejected only when a single plane has all its corners outside. One that
            // straddles two planes beyond a corner of the view still counts as visible.
            n += !(out[0] | out[1] | out[2] | out[3] | out[4] | out[5]);
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ViewScalarCorners)->Unit(benchmark::kMillisecond);

void BM_CameraIsBoxVisible(benchmark::State& state) {
    QoCamera& c = ViewBenchCamera();
    const auto& boxes = ViewBenchBoxes();
    for (auto _ : state) {
        int32_t n = 0;
        for (const ViewBenchBox& b : boxes)
            n += QoCameraIsBoxVisible(&c, &b.centre, &b.half, 0);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_CameraIsBoxVisible)->Unit(benchmark::kMillisecond);

void BM_CameraScalarPlanes(benchmark::State& state) {
    const QoCamera& c = ViewBenchCamera();
    const auto& boxes = ViewBenchBoxes();
    for (auto _ : state) {
        int32_t n = 0;
        for (const ViewBenchBox& b : boxes) {
            int visible = 1;
            for (int p = 0; p < 6; ++p) {
                const auto& s = p < 4 ? c.sidePlanes : c.depthPlanes;
                // Planes are stored as columns, rows 0 to 2 the normal and row 3 the offset: p = 5
                // reads column 1 of depthPlanes.
                const int col = p < 4 ? p : p - 4;
                // r is the box's reach along the normal. For a normal (0.6, 0, -0.8) and half
                // sizes (1, 2, 3) it is 0.6 + 0 + 2.4 = 3, so the box is out once its centre is
                // more than 3 behind the plane; just touching still counts as visible.
                const float r = std::fabs(s[0][col]) * b.half.x + std::fabs(s[1][col]) * b.half.y +
                                std::fabs(s[2][col]) * b.half.z;
                if (s[0][col] * b.centre.x + s[1][col] * b.centre.y + s[2][col] * b.centre.z +
                        s[3][col] <
                    -r)
                    visible = 0;
            }
            n += visible;
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_CameraScalarPlanes)->Unit(benchmark::kMillisecond);

std::vector<uint8_t>& ViewBenchBufferMemory() {
    // Static because the render buffer is set up over this storage and goes on using it after the
    // set-up returns; resizing the vector later would move it away.
    static std::vector<uint8_t> memory;
    return memory;
}

void ViewBenchPrimSetUp() {
    if (!QoDevice)
        BenchMakeEngineDevice(640, 480, 6);
    // A non-zero halfSize means an earlier benchmark has done this already. The block holds two
    // halves of 8 MiB and 16 bytes more.
    if (!QoRenderBufferRecord.halfSize) {
        const uint32_t half = 8u << 20;
        ViewBenchBufferMemory().assign(size_t(half) * 2 + 16, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(ViewBenchBufferMemory().data());
        const uintptr_t end = cursor + ViewBenchBufferMemory().size();
        QoRenderBufferInit(&cursor, &end, half);
    }
    QoPrimInit();
}

// 100,000 rectangles in batches of 1,000, format 5 (position and colour).
void BM_PrimRectangles(benchmark::State& state) {
    ViewBenchPrimSetUp();
    for (auto _ : state) {
        // The division is exact for 100,000; a count that is no multiple of 1,000 would lose its
        // remainder.
        for (int32_t batch = 0; batch < kViewBenchRects / 1000; ++batch) {
            QoPrim2dBegin(kQoPrimTypeRectList, 5, nullptr, 1000, 0);
            for (int32_t r = 0; r < 1000; ++r) {
                const float x = float(r % 640), y = float(batch % 224);
                QoPrimVtxColour(0, 0x80FFFFFFu);
                QoPrimVtxPos2D(0, x, y, 0);
                QoPrimVtxColour(0, 0x80FFFFFFu);
                QoPrimVtxPos2D(0, x + 4, y + 4, 0);
            }
            QoPrim2dEnd(0);
        }
        QoRenderBufferFlip();
    }
}
BENCHMARK(BM_PrimRectangles)->Unit(benchmark::kMillisecond);

void BM_MemcpyVertices(benchmark::State& state) {
    ViewBenchPrimSetUp();
    namespace gfx = plat::gfx;
    // Six vertices of 20 bytes for each rectangle, 12,000,000 bytes copied per iteration.
    const uint32_t stride = 20, count = 6 * kViewBenchRects;
    std::vector<uint8_t> source(size_t(stride) * count, 0x3F);
    gfx::VertexBuffer* vb = nullptr;
    QoDeviceRecord.device->createVertexBuffer(uint32_t(source.size()),
                                              gfx::kUsageDynamic | gfx::kUsageWriteOnly, 0,
                                              gfx::kPoolDefault, &vb);
    if (!vb) {
        state.SkipWithError("no vertex buffer");
        return;
    }
    for (auto _ : state) {
        void* data = nullptr;
        vb->lock(0, 0, &data, gfx::kLockDiscard);
        if (data)
            std::memcpy(data, source.data(), source.size());
        vb->unlock();
        benchmark::DoNotOptimize(data);
    }
    vb->release();
}
BENCHMARK(BM_MemcpyVertices)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered functions' names. As the labels say, the second
    // benchmark is divided by the first.
    reporter.PrintRatio("BM_ViewIsBoxVisible", "BM_ViewScalarCorners",
                        "scalar corners / QoViewIsBoxVisible");
    reporter.PrintRatio("BM_CameraIsBoxVisible", "BM_CameraScalarPlanes",
                        "scalar planes / QoCameraIsBoxVisible");
    reporter.PrintRatio("BM_PrimRectangles", "BM_MemcpyVertices",
                        "memcpy of the vertices / rectangle batches");
    benchmark::Shutdown();
    return 0;
}
