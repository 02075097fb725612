// A frame drawn through the view loop and replayed by the render frame: a
// scene of two instances, each a mesh with a textured material of its own
// colour, fills the left and the right half of a 32 x 32 target.
#include "davade/qo3d/tests/sceneframe_fixture.h"
#include "davade/qo3d/tests/screen_replay.h"

#include "davade/pc/qorenderthread.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qo3d/qorndrbuildpass.h"
#include "davade/qo3d/qorndrdecl.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrviews.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qo3d/qovtxdecl.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

namespace gfx = plat::gfx;

// Builds two textured quads through the engine's own buffer, mesh, material and scene calls, draws
// them through the view loop and checks both the pass records and the final pixels. FrameMesh owns
// the buffer and mesh of one quad, FrameScene ties two of them into a scene, and FrameDrawScene is
// the view callback that reaches that scene through g_frameScene. The order matters: the meshes
// are made before Build copies their pointers, QoRndrDrawViews records the frame,
// QoRenderBufferFlip hands the record over, and QoRenderFrame replays it before the pixels are
// read.
struct FrameVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

// One mesh of a quad from x0 to x1 across the whole height, at depth 2.
struct FrameMesh {
    QoVtxBuffer vb{};
    QoMeshLayout layout{};
    QoMeshStream stream{};
    QoRenderMesh* mesh = nullptr;

    // Returns void because gtest's ASSERT macros leave the function they stand in with a plain
    // return.
    void Make(float x0, float x1) {
        // With a 90 degree view the half-height at depth 2 is 2 * tan(45) = 2, so y from 2 to -2
        // spans the target. An x of -2 lands on the left edge, 0 on the centre and 2 on the right
        // edge.
        const float c[4][2] = {{x0, 2}, {x1, 2}, {x0, -2}, {x1, -2}};
        FrameVertex v[6];
        // The triangles 0-1-2 and 1-3-2 share the diagonal 1-2 and are wound the same way, so both
        // halves of the quad face the same side.
        const int order[6] = {0, 1, 2, 1, 3, 2};
        for (int i = 0; i < 6; ++i)
            v[i] = {c[order[i]][0], c[order[i]][1], 2.0f, 0, 0, -1, 0.5f, 0.5f};
        int32_t stride = 0;
        layout.decls[0] = layout.decls[1] = QoRndrVertexDecl(
            kQoVtxFmtPosition | kQoVtxFmtNormal | (1u << kQoVtxFmtTexShift), &stride);
        // Three position, three normal and two texture floats make 32 bytes. The raw copy below
        // relies on the declaration and FrameVertex agreeing on that size.
        ASSERT_EQ(stride, int32_t(sizeof(FrameVertex)));
        ASSERT_TRUE(QoVtxBufferInit(&vb, 6, stride, 0));
        void* p = QoRndrBufferLock(&vb);
        ASSERT_NE(p, nullptr);
        std::memcpy(p, v, sizeof v);
        QoRndrBufferUnlock(&vb);
        // The stream and the layout hand out addresses of members, so a FrameMesh must stay where
        // it is once it is made.
        stream.buffer = &vb;
        stream.modeMask = ~0u;
        QoMeshArgs args{};
        args.layout = &layout;
        args.primitiveType = kQoPrimTriangleList;
        args.vertexCount = 6;
        args.streams = &stream;
        args.streamCount = 1;
        mesh = QoMeshCreate(&g_qoDefaultAllocator, &args);
        ASSERT_NE(mesh, nullptr);
    }
    // The mesh goes before the vertex buffer that its stream names.
    ~FrameMesh() {
        QoMeshDestroy(mesh);
        QoVtxBufferFree(&vb);
    }
};

// The scene the phase-0 callback draws: two instances, each of one mesh
// with a material of its own.
struct FrameScene {
    FrameMesh meshes[2];
    QoMaterial* materials[2] = {};
    QoTexture textures[2] = {};
    // Released by the test body after the pixel checks, not by a destructor.
    gfx::Texture* deviceTextures[2] = {};
    QoLightSetRecord lights{};
    QoScene scene{};
    QoSceneDrawBlock draw{};
    QoSceneMesh sceneMeshes[2]{};
    uint16_t partMaterials[2] = {0, 1};
    // Each part points at its own entry of partMaterials in the same object, so a copied
    // FrameScene would still point into the one it was copied from.
    QoSceneMeshPart parts[2] = {{0, 1, &partMaterials[0]}, {1, 1, &partMaterials[1]}};
    QoSceneInstance instances[2]{};
    uint8_t renderState[kQoSceneRenderStateSize] = {};

    // Copies the mesh pointers by value, so Make must have run for both meshes. The materials are
    // passed as the array itself, so its entries are read through the pointer.
    void Build() {
        for (int i = 0; i < 2; ++i) {
            sceneMeshes[i].renderMesh = meshes[i].mesh;
            QoSceneInstance& in = instances[i];
            QoMtxSetIdentity(&in.matrix);
            QoMtxSetIdentity(&in.baseMatrix);
            // The boxes follow the quads: x from -2 to 0 on the left and from 0 to 2 on the right,
            // with 0.1 of thickness either side of depth 2.
            in.boundsMin = {i == 0 ? -2.0f : 0.0f, -2.0f, 1.9f};
            in.boundsMax = {i == 0 ? 0.0f : 2.0f, 2.0f, 2.1f};
            in.flags = kQoInstanceVisible;
            in.visibilityIndex = i;
            in.meshParts = &parts[i];
            in.meshPartCount = 1;
        }
        draw.instances = instances;
        draw.instanceCount = 2;
        draw.meshes = sceneMeshes;
        draw.meshCount = 2;
        draw.renderState = renderState;
        scene.draw = &draw;
        scene.materials = materials;
        scene.materialCount = 2;
    }
};
// Borrowed from the test, which owns the scene and sets this before the views are drawn.
FrameScene* g_frameScene = nullptr;

void FrameDrawScene(int32_t, void*) {
    // The lights are made current before the draw, so that the meshes are drawn with this scene's
    // ambient light.
    QoLightingSetCurrent(&g_frameScene->lights, nullptr);
    QoSceneDraw(&g_frameScene->scene);
}

using ViewLoopFrame = mtl_test::SceneFrameTest;

TEST_F(ViewLoopFrame, ATwoMeshSceneDrawnThroughTheViewsAndReplayed) {
    StartShaders(32, 32, 6);
    // Views, pass records and cameras are globals, so whatever an earlier test left in them is
    // cleared first.
    QoEngineViewResetForTests();
    QoRndrPassResetForTests();
    QoCameraResetForTests();
    // One scene a run: its meshes and buffers go with it.
    const std::unique_ptr<FrameScene> held = std::make_unique<FrameScene>();
    FrameScene& scene = *held;
    g_frameScene = &scene;
    // As A8R8G8B8 these are red 192, green 128, blue 64 and the same with red and blue exchanged.
    // Swapped halves or swapped channels would therefore miss by 128.
    const uint32_t texels[2] = {0xFFC08040u, 0xFF4080C0u};
    for (int i = 0; i < 2; ++i) {
        scene.meshes[i].Make(i == 0 ? -2.0f : 0.0f, i == 0 ? 0.0f : 2.0f);
        ASSERT_EQ(QoD3DCreateTexture(1, 1, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged,
                                     &scene.deviceTextures[i]),
                  plat::kOk);
        gfx::LockedRect locked{};
        ASSERT_EQ(scene.deviceTextures[i]->lockRect(0, &locked, nullptr, 0), plat::kOk);
        *static_cast<uint32_t*>(locked.bits) = texels[i];
        scene.deviceTextures[i]->unlockRect(0);
        scene.textures[i] = QoTexture{};
        scene.textures[i].width = scene.textures[i].height = 1;
        scene.textures[i].d3dTexture = scene.deviceTextures[i];
        const int32_t handle = QoTexTableAdd(&scene.textures[i], nullptr, 0);
        QoMaterial* m = mtl_test::LitTexturedMaterial(handle);
        scene.materials[i] = m;
    }
    scene.Build();
    QoSceneSetLayerVisible(0, 1);
    // White ambient over an otherwise zero light record should leave the texel colour unchanged,
    // so the texels serve as the expected pixels.
    scene.lights.ambient[0] = scene.lights.ambient[1] = scene.lights.ambient[2] = 1.0f;

    // The main camera at the origin looking along +z, 90 degrees, square.
    QoMtxSetIdentity(&QoCameraMain.mtx);
    QoCameraMain.fov = 1.5707964f;
    QoCameraMain.aspect = 1.0f;
    QoCameraMain.nearclip = 1.0f;
    QoCameraMain.farclip = 100.0f;
    // The clear colour is opaque black, so a pixel that no quad covered reads 0 and fails against
    // 64, 128 or 192.
    QoEngineViewSetClear(0, 0xB00, 0xFF000000u, 1.0f);
    QoEngineViews[0].callbacks[0] = FrameDrawScene;

    EXPECT_EQ(QoRndrDrawViews(), 0);
    EXPECT_EQ(QoRndrPassRecord.passCount, 3);
    const int32_t phases[3] = {0, 3, 4};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(QoRndrPassRecord.passes[i].view, 0);
        EXPECT_EQ(QoRndrPassRecord.passes[i].phase, phases[i]);
        EXPECT_EQ(QoEngineViews[0].passMarks[phases[i]], i);
    }
    EXPECT_EQ(QoRndrPassRecord.passes[0].pass, 0) << "phase 0 drew the meshes";
    ASSERT_NE(QoRndrFramePassGet(0), nullptr);
    EXPECT_EQ(QoRndrFramePassGet(0)->layers, 1);
    EXPECT_EQ(QoRndrFramePassGet(0)->screen, 0);

    // The flip moves the three recorded passes to the replay list; QoRenderFrame has to follow it
    // to find them there.
    QoRenderBufferFlip();
    EXPECT_EQ(QoRndrPassReplayCount, 3);
    QoRenderFrame();

    const std::vector<uint32_t> px = screen_replay::Pixels(32, 32);
    // The samples lie near the borders and on both sides of the split: x = 15 is the last column
    // of the left quad and x = 16 the first of the right one.
    for (int y : {1, 16, 30})
        for (int x : {1, 15, 16, 30}) {
            const uint32_t want = x < 16 ? texels[0] : texels[1];
            const uint32_t got = px[size_t(y) * 32 + x];
            // Compares blue, green and red in turn and leaves alpha out.
            for (int shift : {0, 8, 16}) {
                const int g = int((got >> shift) & 0xFF), w = int((want >> shift) & 0xFF);
                EXPECT_NEAR(g, w, 3) << x << ", " << y << std::hex << " " << got;
            }
        }
    for (int i = 0; i < 2; ++i)
        QoD3DReleaseResource(scene.deviceTextures[i]);
}

}  // namespace
