// Draw lists and the material set-up:
//  - one million pushes into a draw list in the render buffer, beside
//    std::vector::push_back of the same commands;
//  - the replay of a 100,000-command list through a table of no-op handlers,
//    beside a plain loop over the same commands with a switch;
//  - 10,000 material set-ups of two alternating materials, then of one
//    material repeated, beside setting the same states straight through the
//    software render device. Counter device_calls: the device calls made per
//    10,000 set-ups.
// At the end the ratios of the pairs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/support/engine_device.h"
#include "bench/support/time_reporter.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qomtlsetup.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotextable.h"
#include "davade/shaderBuilder/qoshaderconst.h"
#include "platform/gfx/device.h"

namespace {

namespace gfx = plat::gfx;

// Pushed in one timed iteration, so a half of the render buffer must hold this many commands;
// raise it together with the half size in BenchGiveBuffer.
constexpr int32_t kPushes = 1000000;
// Length of the replay list with its end command, which leaves 99,999 commands before the end.
constexpr int32_t kReplayed = 100000;
constexpr int32_t kSetups = 10000;

// The render buffer: halves large enough for a million commands.
std::vector<uint8_t>& BenchBufferMemory() {
    // Static, because the render buffer keeps using this memory after the benchmark that set it up
    // has returned.
    static std::vector<uint8_t> memory;
    return memory;
}

// Sets the render buffer up once. The push benchmark and the replay list both call this; whichever
// comes second finds halfSize set and returns, so the assign below can't clear commands already
// stored.
void BenchGiveBuffer() {
    if (QoRenderBufferRecord.halfSize)
        return;
    // 24 MB is 25,165,824 bytes, about 25 for each of the million commands pushed into one half.
    const uint32_t half = 24u << 20;
    BenchBufferMemory().assign(size_t(half) * 2 + 16, 0);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(BenchBufferMemory().data());
    const uintptr_t end = cursor + BenchBufferMemory().size();
    QoRenderBufferInit(&cursor, &end, half);
}

void BM_DrawListPush(benchmark::State& state) {
    BenchGiveBuffer();
    for (auto _ : state) {
        // Two flips: each run fills the same half, as the vector reuses its memory.
        QoRenderBufferFlip();
        QoRenderBufferFlip();
        // A fresh, empty list for each iteration; only the buffer memory behind it is used again.
        QoDrawList list{};
        for (int32_t i = 0; i < kPushes; ++i)
            QoDrawListPush(&list, kQoCmdWorld, kQoCmdKindCall, &list);
        benchmark::DoNotOptimize(list.count);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPushes);
}
BENCHMARK(BM_DrawListPush)->Unit(benchmark::kMillisecond);

// The vector keeps its memory from run to run, as the render buffer does.
void BM_VectorPush(benchmark::State& state) {
    // Local to the function, so each call starts without capacity: its first iteration pays for
    // the growth, and later ones reuse the memory because clear() keeps the capacity.
    std::vector<QoDrawCmd> list;
    for (auto _ : state) {
        list.clear();
        for (int32_t i = 0; i < kPushes; ++i)
            list.push_back(QoDrawCmd{kQoCmdWorld, kQoCmdKindCall, {}, 0, &list});
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPushes);
}
BENCHMARK(BM_VectorPush)->Unit(benchmark::kMillisecond);

// A list of 100,000 commands: calls of four codes with some markers.
struct BenchReplay {
    // The same commands twice: list lies in the render buffer for QoDrawListRun, flat in a vector
    // for the switch loop. Pushing into the buffer again can overwrite list, so the push benchmark
    // has to run before this is built, as the order of registration arranges.
    QoDrawList list{};
    std::vector<QoDrawCmd> flat;
    BenchReplay() {
        BenchGiveBuffer();
        QoRenderBufferFlip();
        static constexpr uint8_t kCodes[5] = {kQoCmdWorld, kQoCmdDrawMesh, kQoCmdFade,
                                              kQoCmdMarker, kQoCmdSkin};
        // The codes repeat every five commands and the marker is the fourth, so i = 3, 8, 13 and
        // so on get the skip kind. Of the 99,999 commands 20,000 are markers and 79,999 are calls.
        for (int32_t i = 0; i < kReplayed - 1; ++i) {
            const uint8_t code = kCodes[i % 5];
            const uint8_t kind = code == kQoCmdMarker ? kQoCmdKindSkip : kQoCmdKindCall;
            QoDrawListPush(&list, code, kind, nullptr);
            flat.push_back(QoDrawCmd{code, kind, {}, 0, nullptr});
        }
        // The end command must come last in both copies; the switch loop breaks when it meets this
        // kind.
        QoDrawListPush(&list, kQoCmdListEnd, kQoCmdKindEnd, nullptr);
        flat.push_back(QoDrawCmd{kQoCmdListEnd, kQoCmdKindEnd, {}, 0, nullptr});
    }
};

BenchReplay& Replay() {
    static BenchReplay replay;
    return replay;
}

int g_benchCalls = 0;
// Shared by both replay benchmarks. Counting in a global and passing the result to DoNotOptimize
// gives the handler an effect the compiler can't remove.
void BenchNoOp(void*) { benchmark::DoNotOptimize(++g_benchCalls); }

void BM_DrawListRun(benchmark::State& state) {
    BenchReplay& r = Replay();
    // Every slot gets the handler, so no code in the list can meet an uninitialised pointer.
    QoDrawHandler table[kQoDrawHandlerCount];
    for (QoDrawHandler& h : table)
        h = BenchNoOp;
    for (auto _ : state)
        benchmark::DoNotOptimize(QoDrawListRun(r.list.first, table, 4));
    state.SetItemsProcessed(int64_t(state.iterations()) * kReplayed);
}
BENCHMARK(BM_DrawListRun)->Unit(benchmark::kMicrosecond);

void BM_SwitchLoop(benchmark::State& state) {
    BenchReplay& r = Replay();
    for (auto _ : state) {
        for (const QoDrawCmd& c : r.flat) {
            if (c.kind == kQoCmdKindEnd)
                break;
            // Markers are dropped here by their kind, before the switch looks at the code.
            if (c.kind != kQoCmdKindCall)
                continue;
            // These four cases are the call codes that BenchReplay pushes, so the default is not
            // reached with this list.
            switch (c.code) {
                case kQoCmdWorld:
                case kQoCmdDrawMesh:
                case kQoCmdFade:
                case kQoCmdSkin:
                    BenchNoOp(c.data);
                    break;
                default:
                    break;
            }
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kReplayed);
}
BENCHMARK(BM_SwitchLoop)->Unit(benchmark::kMicrosecond);

// Two textured materials of the built-in path, opaque and blended.
struct BenchMaterials {
    QoMaterial* m[2] = {};
    gfx::Texture* textures[2] = {};
    QoTexture records[2] = {};
    BenchMaterials() {
        // The order matters: the device has to exist before createTexture is called on it, and the
        // built-in shaders before the fallback pair is copied into the plain slot.
        BenchMakeEngineDevice(64, 64, 6);
        QoShaderConstBuildRegistry(6);
        QoBuiltinShadersCreate();
        // The plain built-in slot draws with the fallback pair here.
        QoBuiltinShaders[kQoBuiltinPlain] = QoBuiltinShaders[kQoBuiltinFallback];
        QoMtlInitEx(4);
        // The index picks the variant: 0 gets blend and depth mode 0 with red at 1.0, 1 gets mode
        // 1 with red at 0.5. Texture, blending, depth and colour therefore all differ when the two
        // alternate. QoMtlUpdate comes last, after the fields are filled in.
        for (int i = 0; i < 2; ++i) {
            QoDeviceRecord.device->createTexture(4, 4, 1, 0, gfx::kFormatA8R8G8B8,
                                                 gfx::kPoolManaged, &textures[i]);
            records[i].d3dTexture = textures[i];
            m[i] = QoMtlCreate(-1, 0);
            m[i]->textureHandle = QoTexTableAdd(&records[i], nullptr, 0);
            m[i]->setup.shaderOptions = 0x10;
            QoMtlSetBlendMode(m[i], i);
            QoMtlSetDepthMode(m[i], i);
            m[i]->r = i ? 0.5f : 1.0f;
            QoMtlUpdate(m[i]);
        }
    }
};

// The first call builds the device as well, so benchmarks call this before they read
// QoDeviceRecord.device or touch the state cache.
BenchMaterials& Materials() {
    static BenchMaterials materials;
    return materials;
}

void BM_MaterialSetup(benchmark::State& state) {
    BenchMaterials& b = Materials();
    const bool alternate = state.range(0) != 0;
    // Each call of the benchmark begins with a reset cache, whatever states the previous one left
    // behind.
    QoRndrStateCacheReset();
    const uint64_t before = BenchAllDeviceCalls();
    // Arg(1) gives the materials 0, 1, 0, 1 and so on; Arg(0) sets material 0 every time.
    for (auto _ : state)
        for (int32_t i = 0; i < kSetups; ++i)
            QoRndrCmdSetMaterial(b.m[alternate ? (i & 1) : 0]);
    // The difference covers all iterations, so dividing by their number leaves the calls for one
    // round of 10,000 set-ups.
    state.counters["device_calls"] =
        double(BenchAllDeviceCalls() - before) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * kSetups);
}
BENCHMARK(BM_MaterialSetup)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The states one set-up of these materials sets, straight to the device.
void BenchDirectSetup(gfx::Device* d, const BenchMaterials& b, int i) {
    // The pair that BenchMaterials also copies into the plain slot, so both sides of the
    // comparison draw with the same shaders.
    const QoBuiltinShaderPair& p = QoBuiltinShaders[kQoBuiltinFallback];
    d->setVertexDeclaration(QoDeviceRecord.vertexDecls[1]);
    d->setVertexShader(p.vertex);
    d->setPixelShader(p.pixel);
    d->setTexture(0, b.textures[i]);
    d->setSamplerState(0, gfx::ss::kAddressU, gfx::kAddressWrap);
    d->setSamplerState(0, gfx::ss::kAddressV, gfx::kAddressWrap);
    d->setSamplerState(0, gfx::ss::kMagFilter, gfx::kFilterLinear);
    d->setSamplerState(0, gfx::ss::kMinFilter, gfx::kFilterLinear);
    d->setSamplerState(0, gfx::ss::kMipFilter, gfx::kFilterPoint);
    const float colour[4] = {b.m[i]->r, b.m[i]->g, b.m[i]->b, b.m[i]->alpha};
    d->setVertexShaderConstantF(18, colour, 1);
    d->setRenderState(gfx::rs::kZEnable, 1);
    // The blended material, i = 1, tests depth but doesn't write it; the opaque one does both.
    d->setRenderState(gfx::rs::kZWriteEnable, i ? 0 : 1);
    d->setRenderState(gfx::rs::kZFunc, gfx::kCmpLessEqual);
    d->setRenderState(gfx::rs::kAlphaTestEnable, 0);
    d->setRenderState(gfx::rs::kSeparateAlphaBlendEnable, 0);
    d->setRenderState(gfx::rs::kAlphaBlendEnable, i);
    d->setRenderState(gfx::rs::kBlendOp, gfx::kBlendOpAdd);
    d->setRenderState(gfx::rs::kSrcBlend, gfx::kBlendSrcAlpha);
    d->setRenderState(gfx::rs::kDestBlend, gfx::kBlendInvSrcAlpha);
    d->setRenderState(gfx::rs::kCullMode, gfx::kCullCcw);
    d->setRenderState(gfx::rs::kColourWriteEnable, 7);
    d->setRenderState(gfx::rs::kStencilEnable, 1);
    d->setRenderState(gfx::rs::kStencilFunc, gfx::kCmpAlways);
    d->setRenderState(gfx::rs::kStencilPass, gfx::kStencilOpReplace);
    d->setRenderState(gfx::rs::kStencilRef, 0);
}

void BM_DirectStates(benchmark::State& state) {
    BenchMaterials& b = Materials();
    const bool alternate = state.range(0) != 0;
    gfx::Device* d = QoDeviceRecord.device;
    const uint64_t before = BenchAllDeviceCalls();
    // BenchDirectSetup makes 25 device calls for either material and skips none, so one iteration
    // makes 250,000 whether the materials alternate or repeat.
    for (auto _ : state)
        for (int32_t i = 0; i < kSetups; ++i)
            BenchDirectSetup(d, b, alternate ? (i & 1) : 0);
    state.counters["device_calls"] =
        double(BenchAllDeviceCalls() - before) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * kSetups);
}
BENCHMARK(BM_DirectStates)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

// Has its own main because the ratios need the times the reporter collects, so they are printed
// after the run. The names must match the registered ones, including the "/1" or "/0" that Arg
// adds. Each label puts the second benchmark over the first.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_DrawListPush", "BM_VectorPush", "std::vector::push_back / draw-list push");
    reporter.PrintRatio("BM_DrawListRun", "BM_SwitchLoop", "switch loop / draw-list run");
    reporter.PrintRatio("BM_MaterialSetup/1", "BM_DirectStates/1",
                        "straight to the device / material set-up, alternating");
    reporter.PrintRatio("BM_MaterialSetup/0", "BM_DirectStates/0",
                        "straight to the device / material set-up, repeated");
    benchmark::Shutdown();
    return 0;
}
