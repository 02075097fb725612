// The renderer's buffers and mesh draws beside the software render device
// used straight:
//
// - 1,000 slices of 64 bytes written into the shared vertex shadow and
//   uploaded with one flush, beside 1,000 dynamic device buffers of 64 bytes
//   each locked with DISCARD, written and unlocked;
// - 10,000 draws of meshes that share one layout and index buffer through
//   QoMeshDraw, beside the same draws made straight on the device
//   (declaration, stream, indices, draw), over 100 meshes of their own vertex
//   buffers (argument 100) or one mesh drawn again (argument 1); draws go to a
//   handler that does nothing, so only the calls are timed;
// - QoRndrVertexDecl finding 200 formats in its sorted table, beside a
//   std::unordered_map of the same declarations.
//
// Counters: device_calls, the device calls per draw; buffer_locks, the
// device buffer locks and unlocks of one run of the buffer writes (they are
// not among the device's counted calls). At the end the nanoseconds per item
// and the ratios.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/support/engine_device.h"
#include "davade/pc/qoinit.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qorndrdecl.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "platform/gfx/device.h"
#include "platform/gfx/draw.h"

namespace {

namespace gfx = plat::gfx;

constexpr int kBuffersSlices = 1000;
constexpr int kBuffersSliceBytes = 64;
constexpr int kBuffersDraws = 10000;
constexpr int kBuffersMeshes = 100;
constexpr int kBuffersFormats = 200;

plat::Result BuffersNoDraw(gfx::Device&, const gfx::DrawCall&) { return plat::kOk; }

// The device, the meshes and the formats, made once.
struct BuffersScene {
    BuffersScene() {
        BenchMakeEngineDevice(64, 64, 6);
        QoD3DDeviceManager& d = QoDeviceRecord;
        d.device->beginScene();
        gfx::setDrawHandler(BuffersNoDraw);

        for (gfx::VertexBuffer*& b : dynamic)
            d.device->createVertexBuffer(kBuffersSliceBytes,
                                         gfx::kUsageDynamic | gfx::kUsageWriteOnly, 0,
                                         gfx::kPoolDefault, &b);

        layout.decls[0] = layout.decls[1] = QoRndrVertexDecl(0x101, nullptr);
        QoIdxBufferInit(&indices, 6, 2, 0);
        if (auto* idx = static_cast<uint16_t*>(QoIdxBufferLock(&indices))) {
            for (uint16_t i = 0; i < 6; ++i)
                idx[i] = i;
            QoIdxBufferUnlock(&indices);
        }
        for (int m = 0; m < kBuffersMeshes; ++m) {
            QoVtxBufferInit(&vertices[m], 6, 16, 0);
            const QoMeshStream stream{&vertices[m], 0, ~0u, 0, 0, 0, 0, 16, nullptr};
            QoMeshArgs args{};
            args.indices = &indices;
            args.indexCount = 6;
            args.layout = &layout;
            args.primitiveType = kQoPrimTriangleList;
            args.vertexCount = 6;
            args.streams = &stream;
            args.streamCount = 1;
            meshes[m] = QoMeshCreate(&g_qoDefaultAllocator, &args);
        }

        // 200 formats: position with the normal, tangents, colours and
        // coordinates in their combinations.
        for (uint32_t f = 0; formats.size() < size_t(kBuffersFormats); ++f) {
            const uint32_t format = 0x1 | (f & 0xFF) << 2 | (f >> 8) << 11;
            formats.push_back(format);
            gfx::VertexDeclaration* decl = QoRndrVertexDecl(format, nullptr);
            peer.emplace(format, decl);
        }
        // Asked in a shuffled order.
        uint32_t seed = 7;
        for (size_t i = formats.size() - 1; i > 0; --i) {
            seed = seed * 1664525u + 1013904223u;
            std::swap(formats[i], formats[(seed >> 8) % (i + 1)]);
        }
    }

    gfx::VertexBuffer* dynamic[kBuffersSlices] = {};
    QoMeshLayout layout{};
    QoIdxBuffer indices{};
    QoVtxBuffer vertices[kBuffersMeshes] = {};
    QoRenderMesh* meshes[kBuffersMeshes] = {};
    std::vector<uint32_t> formats;
    std::unordered_map<uint32_t, gfx::VertexDeclaration*> peer;
};

BuffersScene& Scene() {
    static BuffersScene scene;
    return scene;
}

void BuffersCounters(benchmark::State& state, uint64_t calls, int64_t items) {
    state.counters["device_calls"] = double(calls) / double(state.iterations()) / double(items);
    state.SetItemsProcessed(int64_t(state.iterations()) * items);
}

uint8_t g_buffersPayload[kBuffersSliceBytes] = {1, 2, 3, 4};

void BM_SharedShadowSlices(benchmark::State& state) {
    Scene();
    QoVtxBuffer slice{};
    const uint64_t before = BenchAllDeviceCalls();
    for (auto _ : state) {
        for (int i = 0; i < kBuffersSlices; ++i) {
            QoVtxBufferInit(&slice, kBuffersSliceBytes / 16, 16, kQoVtxBufferShared);
            void* p = QoRndrBufferLock(&slice);
            std::memcpy(p, g_buffersPayload, kBuffersSliceBytes);
            QoRndrBufferUnlock(&slice);
        }
        QoRndrSharedBuffersFlush();
    }
    BuffersCounters(state, BenchAllDeviceCalls() - before, 1);
    state.counters["buffer_locks"] = 2;  // the flush's one lock and unlock
}
BENCHMARK(BM_SharedShadowSlices)->Unit(benchmark::kMicrosecond);

void BM_DynamicBuffersDiscard(benchmark::State& state) {
    BuffersScene& scene = Scene();
    for (auto _ : state) {
        for (gfx::VertexBuffer* b : scene.dynamic) {
            void* p = nullptr;
            b->lock(0, 0, &p, gfx::kLockDiscard);
            std::memcpy(p, g_buffersPayload, kBuffersSliceBytes);
            b->unlock();
        }
    }
    BuffersCounters(state, 0, 1);
    state.counters["buffer_locks"] = 2 * kBuffersSlices;
}
BENCHMARK(BM_DynamicBuffersDiscard)->Unit(benchmark::kMicrosecond);

void BM_MeshDraws(benchmark::State& state) {
    BuffersScene& scene = Scene();
    const int meshes = int(state.range(0));
    QoRndrStateCacheReset();
    const uint64_t before = BenchAllDeviceCalls();
    for (auto _ : state)
        for (int i = 0; i < kBuffersDraws; ++i)
            QoMeshDraw(scene.meshes[i % meshes], 0);
    BuffersCounters(state, BenchAllDeviceCalls() - before, kBuffersDraws);
}
BENCHMARK(BM_MeshDraws)->Arg(kBuffersMeshes)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DeviceDraws(benchmark::State& state) {
    BuffersScene& scene = Scene();
    const int meshes = int(state.range(0));
    gfx::Device* device = QoDeviceRecord.device;
    const uint64_t before = BenchAllDeviceCalls();
    for (auto _ : state)
        for (int i = 0; i < kBuffersDraws; ++i) {
            device->setVertexDeclaration(scene.layout.decls[1]);
            device->setStreamSource(0, scene.vertices[i % meshes].device, 0, 16);
            device->setIndices(scene.indices.device);
            device->drawIndexedPrimitive(gfx::kPrimitiveTriangleList, 0, 0, 6, 0, 2);
        }
    BuffersCounters(state, BenchAllDeviceCalls() - before, kBuffersDraws);
    QoRndrStateCacheReset();
}
BENCHMARK(BM_DeviceDraws)->Arg(kBuffersMeshes)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DeclTable(benchmark::State& state) {
    BuffersScene& scene = Scene();
    uintptr_t sum = 0;
    for (auto _ : state)
        for (uint32_t f : scene.formats)
            sum += reinterpret_cast<uintptr_t>(QoRndrVertexDecl(f, nullptr));
    benchmark::DoNotOptimize(sum);
    BuffersCounters(state, 0, kBuffersFormats);
}
BENCHMARK(BM_DeclTable);

void BM_DeclUnorderedMap(benchmark::State& state) {
    BuffersScene& scene = Scene();
    uintptr_t sum = 0;
    for (auto _ : state)
        for (uint32_t f : scene.formats)
            sum += reinterpret_cast<uintptr_t>(scene.peer.find(f)->second);
    benchmark::DoNotOptimize(sum);
    BuffersCounters(state, 0, kBuffersFormats);
}
BENCHMARK(BM_DeclUnorderedMap);

// Keeps the time per run of every benchmark to print the ratios at the end.
class BuffersReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                nsPerRun[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations) * 1e9;
        ConsoleReporter::ReportRuns(runs);
    }
    double Ratio(const char* a, const char* b) const {
        const auto x = nsPerRun.find(a);
        const auto y = nsPerRun.find(b);
        return x != nsPerRun.end() && y != nsPerRun.end() && y->second > 0 ? x->second / y->second
                                                                           : 0.0;
    }
    std::map<std::string, double> nsPerRun;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    BuffersReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto per = [&](const char* name, double items) {
        const auto it = reporter.nsPerRun.find(name);
        return it == reporter.nsPerRun.end() ? 0.0 : it->second / items;
    };
    std::printf("shared shadow: %.1f ns per slice; dynamic buffers: %.1f ns per buffer\n",
                per("BM_SharedShadowSlices", kBuffersSlices),
                per("BM_DynamicBuffersDiscard", kBuffersSlices));
    for (const char* n : {"100", "1"})
        std::printf("mesh draws over %s: %.1f ns per draw; straight to the device: %.1f ns\n", n,
                    per((std::string("BM_MeshDraws/") + n).c_str(), kBuffersDraws),
                    per((std::string("BM_DeviceDraws/") + n).c_str(), kBuffersDraws));
    std::printf("declaration table: %.1f ns per lookup; unordered_map: %.1f ns per lookup\n",
                per("BM_DeclTable", kBuffersFormats), per("BM_DeclUnorderedMap", kBuffersFormats));
    std::printf("dynamic buffers / shared shadow: %.2f x the time\n",
                reporter.Ratio("BM_DynamicBuffersDiscard", "BM_SharedShadowSlices"));
    std::printf(
        "straight to the device / mesh draws: %.2f x the time over 100 meshes, %.2f x "
        "over one\n",
        reporter.Ratio("BM_DeviceDraws/100", "BM_MeshDraws/100"),
        reporter.Ratio("BM_DeviceDraws/1", "BM_MeshDraws/1"));
    std::printf("declaration table / unordered_map: %.2f x the time\n",
                reporter.Ratio("BM_DeclTable", "BM_DeclUnorderedMap"));
    benchmark::Shutdown();
    return 0;
}
