// The view loop's overhead: a frame of a scene of N meshes (N = 100 and
// 1,000 instances of 12 triangles, one material) drawn with QoSceneDraw in
// phase 0 of QoRndrDrawViews, handed over and replayed with the material
// set-up into a 64 x 64 target, beside the same triangles drawn straight through plat::gfx with
// the same shader, vertex buffer, declaration, states and target (the states
// set once, a world matrix and a draw per mesh). Time per frame (counter
// draws: the device draws of an engine frame) and, at the end, the ratio for
// each N.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/support/engine_device.h"
#include "bench/support/time_reporter.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qomtlsetup.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorndrdecl.h"
#include "davade/qo3d/qorndrviews.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qo3d/qovtxdecl.h"
#include "davade/qomath/qomtx.h"
#include "davade/shaderBuilder/qoshaderconst.h"
#include "platform/gfx/device.h"

namespace {

namespace gfx = plat::gfx;

// Builds one shared scene on first use and times two ways of drawing its first N instances. On the
// engine path QoRndrDrawViews reaches the scene through the phase 0 callback of view 0, and the
// recorded list is then replayed to the device. On the direct path a plain loop makes the device
// calls itself. Both take the vertex buffer, declaration, texture and instance positions from the
// same ViewsBenchScene, so the ratio printed by main compares equal work.
constexpr int32_t kViewsBenchTriangles = 12;

// Eight floats, 32 bytes, in the order of the declaration built below: position, normal, one
// texture coordinate pair. The vertices are copied as raw bytes, so a change here needs the same
// change in the format flags.
struct ViewsBenchVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

// The device, one material of the built-in path, one vertex buffer of 12
// triangles (a small box) with its mesh, and 1,000 world matrices.
struct ViewsBenchScene {
    // Backs the render buffer for the life of the scene; it must not be resized once
    // QoRenderBufferInit has been given its address.
    std::vector<uint8_t> bufferMemory;
    QoMaterial* material = nullptr;
    gfx::Texture* texture = nullptr;
    QoTexture record{};
    QoVtxBuffer vb{};
    QoMeshLayout layout{};
    QoMeshStream stream{};
    QoRenderMesh* mesh = nullptr;
    int32_t stride = 0;
    // Transposed once during set-up, so that the direct loop uploads ready matrices and does not
    // pay for the transposition in its timed part.
    std::vector<QoMtx> worldsTransposed;
    // The scene: 1,000 instances of the mesh (the first `count` drawn).
    QoScene scene{};
    QoSceneDrawBlock draw{};
    QoSceneMesh sceneMesh{};
    uint16_t partMaterial = 0;
    // One mesh part whose material index list is the single entry partMaterial, 0, which selects
    // the only material of the scene.
    QoSceneMeshPart part{0, 1, &partMaterial};
    std::vector<QoSceneInstance> instances;
    uint8_t renderState[kQoSceneRenderStateSize] = {};

    ViewsBenchScene() {
        // The device has to exist first: the texture below is created through
        // QoDeviceRecord.device.
        BenchMakeEngineDevice(64, 64, 6);
        QoShaderConstBuildRegistry(6);
        QoBuiltinShadersCreate();
        // The plain slot gets the fallback pair, the same pair that BM_DirectFrame binds, so that
        // both paths run the same shaders.
        QoBuiltinShaders[kQoBuiltinPlain] = QoBuiltinShaders[kQoBuiltinFallback];
        QoMtlInitEx(4);
        // Each half is 4 MB, 4,194,304 bytes; the block holds two halves and 16 spare bytes,
        // 8,388,624 in all.
        const uint32_t half = 4u << 20;
        bufferMemory.assign(size_t(half) * 2 + 16, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(bufferMemory.data());
        const uintptr_t end = cursor + bufferMemory.size();
        QoRenderBufferInit(&cursor, &end, half);

        QoDeviceRecord.device->createTexture(4, 4, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged,
                                             &texture);
        record.d3dTexture = texture;
        material = QoMtlCreate(-1, 0);
        material->textureHandle = QoTexTableAdd(&record, nullptr, 0);
        material->setup.shaderOptions = 0x10;
        // Comes after the texture handle and the shader options are set, so that the update works
        // from their final values.
        QoMtlUpdate(material);

        // A box of half-size 0.05: six faces of two triangles.
        std::vector<ViewsBenchVertex> v;
        const float h = 0.05f;
        // Each axis gives two faces, at -h and h. The other two coordinates take the corners from
        // c in cyclic order: for axis 1, corner 0 and side h, y is h, z is -h and x is -h.
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-h, h}) {
                float q[4][3];
                const float c[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
                for (int k = 0; k < 4; ++k) {
                    q[k][axis] = side;
                    q[k][(axis + 1) % 3] = c[k][0];
                    q[k][(axis + 2) % 3] = c[k][1];
                }
                // Splits the quad along its 0-2 diagonal into two triangles without an index
                // buffer. Six faces of six vertices make 36, which are the 12 triangles of
                // kViewsBenchTriangles.
                for (int k : {0, 1, 2, 0, 2, 3})
                    v.push_back({q[k][0], q[k][1], q[k][2], 0, 0, -1, 0.5f, 0.5f});
            }
        // Both declaration slots share one declaration. The call also fills in stride, which the
        // vertex buffer and the direct path's stream source use afterwards.
        layout.decls[0] = layout.decls[1] = QoRndrVertexDecl(
            kQoVtxFmtPosition | kQoVtxFmtNormal | (1u << kQoVtxFmtTexShift), &stride);
        QoVtxBufferInit(&vb, int32_t(v.size()), stride, 0);
        // The copy and the unlock happen only when the lock gives a pointer.
        if (void* p = QoRndrBufferLock(&vb)) {
            std::memcpy(p, v.data(), v.size() * sizeof v[0]);
            QoRndrBufferUnlock(&vb);
        }
        stream.buffer = &vb;
        stream.modeMask = ~0u;
        QoMeshArgs args{};
        args.layout = &layout;
        args.primitiveType = kQoPrimTriangleList;
        args.vertexCount = int32_t(v.size());
        args.streams = &stream;
        args.streamCount = 1;
        mesh = QoMeshCreate(&g_qoDefaultAllocator, &args);

        // Sized once for the largest N. The draw block keeps a pointer to this storage, so the
        // vector must not grow later.
        instances.resize(1000);
        for (int32_t i = 0; i < 1000; ++i) {
            QoSceneInstance& in = instances[size_t(i)];
            QoMtxSetIdentity(&in.matrix);
            // A grid of 32 columns, 0.12 apart, for boxes 0.1 wide. Instance 33 is in column 1,
            // row 1, so x and y are -1.78, and its depth is 3.5 because 33 % 7 is 5. Box edges
            // reach at most 1.95 sideways at depths from 2.95, which keeps the whole grid inside
            // the 90 degree view set below.
            in.matrix.m[3][0] = float(i % 32) * 0.12f - 1.9f;
            in.matrix.m[3][1] = float((i / 32) % 32) * 0.12f - 1.9f;
            in.matrix.m[3][2] = 3.0f + float(i % 7) * 0.1f;
            in.baseMatrix = in.matrix;
            in.boundsMin = {-h, -h, -h};
            in.boundsMax = {h, h, h};
            in.flags = kQoInstanceVisible;
            // Every instance has an index of its own, equal to its place in the array.
            in.visibilityIndex = i;
            in.meshParts = &part;
            in.meshPartCount = 1;
            QoMtx t;
            QoMtxTranspose(&t, &in.matrix);
            worldsTransposed.push_back(t);
        }
        sceneMesh.renderMesh = mesh;
        // The instance count is left out here; BM_ViewsFrame sets it from its argument before each
        // run.
        draw.instances = instances.data();
        draw.meshes = &sceneMesh;
        draw.meshCount = 1;
        draw.renderState = renderState;
        scene.draw = &draw;
        scene.materials = &material;
        scene.materialCount = 1;
        QoSceneSetLayerVisible(0, 1);

        QoMtxSetIdentity(&QoCameraMain.mtx);
        // 90 degrees in radians. BM_DirectFrame copies this camera, so a change here moves both
        // paths together.
        QoCameraMain.fov = 1.5707964f;
        QoCameraMain.aspect = 1.0f;
        QoCameraMain.nearclip = 1.0f;
        QoCameraMain.farclip = 100.0f;
        QoEngineViewSetClear(0, 0xB00, 0xFF000000u, 1.0f);
        // The view keeps the address of this object, so the scene must stay where it was built;
        // the function-local static in ViewsScene ensures that.
        QoEngineViews[0].callbacks[0] = DrawScene;
        QoEngineViews[0].callbackArguments[0] = this;
    }

    // Phase 0: the scene.
    static void DrawScene(int32_t, void* argument) {
        QoSceneDraw(&static_cast<ViewsBenchScene*>(argument)->scene);
    }
};

// Built on the first call and shared by both benchmarks, so the device and the engine tables are
// set up once, outside the timed loops.
ViewsBenchScene& ViewsScene() {
    static ViewsBenchScene scene;
    return scene;
}

void BM_ViewsFrame(benchmark::State& state) {
    ViewsBenchScene& s = ViewsScene();
    s.draw.instanceCount = int32_t(state.range(0));
    gfx::Device* d = QoDeviceRecord.device;
    // The device's count runs on across runs, and the library may call this function several times
    // with different iteration counts, so only the difference from this start value is used.
    const uint64_t before = d->stats()[gfx::Op::DrawPrimitive];
    for (auto _ : state) {
        QoRndrDrawViews();
        // Hands over what QoRndrDrawViews has just recorded, so it has to stand between the
        // recording and the replay.
        QoRenderBufferFlip();
        // The same clear as in BM_DirectFrame, so its cost falls on both sides of the ratio.
        d->clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000u, 1.0f, 0);
        d->beginScene();
        QoRndrDrawStateNewFrame();
        QoDrawListReplay(0, kQoViewSlotScene, QoEngineViewRenderSlots(0)[kQoViewSlotScene]);
        d->endScene();
    }
    // Draws per frame: the growth of the device's count divided by the frames. One device draw for
    // each of 100 meshes would show as 100.
    state.counters["draws"] =
        double(d->stats()[gfx::Op::DrawPrimitive] - before) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * s.draw.instanceCount);
}
BENCHMARK(BM_ViewsFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_DirectFrame(benchmark::State& state) {
    ViewsBenchScene& s = ViewsScene();
    const int32_t n = int32_t(state.range(0));
    gfx::Device* d = QoDeviceRecord.device;
    const QoShaderConstRecord* world = QoShaderConstFindName("world");
    // Without a world constant, or with a negative register for it, register 4 is used, the first
    // one after the four that the view-projection matrix takes from 0.
    const uint32_t worldRegister =
        world && world->vertexRegister >= 0 ? uint32_t(world->vertexRegister) : 4;
    const QoBuiltinShaderPair& p = QoBuiltinShaders[kQoBuiltinFallback];
    // Works on a copy, so that updating the matrices leaves the engine's main camera as it was.
    QoCamera camera = QoCameraMain;
    QoCameraUpdateMatrices(&camera);
    QoMtx viewProj;
    QoMtxTranspose(&viewProj, &camera.viewProj);
    const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (auto _ : state) {
        // From here to the mesh loop are the fixed costs of a frame, paid once whatever N is.
        d->clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000u, 1.0f, 0);
        d->beginScene();
        d->setVertexDeclaration(s.layout.decls[0]);
        d->setStreamSource(0, s.vb.device, 0, uint32_t(s.stride));
        d->setVertexShader(p.vertex);
        d->setPixelShader(p.pixel);
        d->setTexture(0, s.texture);
        d->setSamplerState(0, gfx::ss::kMagFilter, gfx::kFilterLinear);
        d->setSamplerState(0, gfx::ss::kMinFilter, gfx::kFilterLinear);
        d->setVertexShaderConstantF(18, colour, 1);
        d->setVertexShaderConstantF(0, &viewProj.m[0][0], 4);
        d->setRenderState(gfx::rs::kZEnable, 1);
        d->setRenderState(gfx::rs::kZWriteEnable, 1);
        d->setRenderState(gfx::rs::kZFunc, gfx::kCmpLessEqual);
        d->setRenderState(gfx::rs::kAlphaBlendEnable, 0);
        d->setRenderState(gfx::rs::kCullMode, gfx::kCullCcw);
        for (int32_t i = 0; i < n; ++i) {
            // Two device calls per mesh: four registers of world matrix, then the draw. This is
            // the floor against which the engine's cost per mesh is measured.
            d->setVertexShaderConstantF(worldRegister, &s.worldsTransposed[size_t(i)].m[0][0], 4);
            d->drawPrimitive(gfx::kPrimitiveTriangleList, 0, kViewsBenchTriangles);
        }
        d->endScene();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_DirectFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names are the registered function names followed by a slash and the argument; a change
    // to either BENCHMARK line has to be repeated here.
    reporter.PrintRatio("BM_DirectFrame/100", "BM_ViewsFrame/100",
                        "view loop and replay / straight to the device, 100 meshes");
    reporter.PrintRatio("BM_DirectFrame/1000", "BM_ViewsFrame/1000",
                        "view loop and replay / straight to the device, 1,000 meshes");
    benchmark::Shutdown();
    return 0;
}
