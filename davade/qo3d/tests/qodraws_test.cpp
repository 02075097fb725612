// The fixed-geometry draws: the screen quad, target copies, instanced ribbon
// batches and the shadow-volume batch.
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qo3d/tests/draw_capture.h"

#include "davade/qo3d/qoribbonbatch.h"
#include "davade/qo3d/qorndrdecl.h"
#include "davade/qo3d/qoscreenquad.h"
#include "davade/qo3d/qoshadowvolume.h"

#include <cstring>
#include <vector>

namespace {

using devlayer_test::DevLayerTest;
using devlayer_test::g_drawsSeen;
namespace gfx = plat::gfx;

using Draws = DevLayerTest;

// The quad is handed over as user-memory vertices, so nothing is drawn until QoDeviceVertexDecls
// has made the declaration that line up with them.
TEST_F(Draws, TheScreenQuadIsTwoTrianglesOfSixVertices) {
    MakeDevice(64, 32);
    QoRndrDrawScreenQuad(0, 0, 0, 8, 8, 0, 0, 1, 1, 0);  // no declaration yet: nothing
    EXPECT_EQ(Calls(gfx::Op::DrawPrimitiveUP), 0u);
    QoDeviceVertexDecls();
    Dev()->beginScene();
    devlayer_test::CaptureDraws();
    // The arguments are x, y, depth, width, height, the two texture corners and the colour, so the
    // far corner lands at 2 + 10 = 12 and 4 + 6 = 10.
    QoRndrDrawScreenQuad(2, 4, 0.5f, 10, 6, 0.25f, 0.5f, 0.75f, 1.0f, 0x11223344u);
    ASSERT_EQ(g_drawsSeen.size(), 1u);
    const devlayer_test::DrawSeen& d = g_drawsSeen[0];
    EXPECT_EQ(d.declaration, QoDeviceRecord.vertexDecls[1]);
    EXPECT_EQ(d.call.primitiveType, gfx::kPrimitiveTriangleList);
    EXPECT_EQ(d.call.primitiveCount, 2u);
    // Four position floats (16 bytes), a packed colour (4) and two texture floats (8) make 28
    // bytes.
    ASSERT_EQ(d.call.vertexStride, 28u);
    ASSERT_EQ(d.vertices.size(), 6u * 28u);
    // Each row is x, y, u, v. The two triangles share the diagonal from top right to bottom left
    // and wind the same way.
    const float corners[6][4] = {{2, 4, 0.25f, 0.5f},  {12, 4, 0.75f, 0.5f}, {2, 10, 0.25f, 1},
                                 {12, 4, 0.75f, 0.5f}, {12, 10, 0.75f, 1},   {2, 10, 0.25f, 1}};
    for (int v = 0; v < 6; ++v) {
        // Seven floats span the whole vertex, but f[4] holds the colour's bits, so the colour is
        // copied out separately from offset 16 as an integer.
        float f[7];
        std::memcpy(f, d.vertices.data() + v * 28, sizeof f);
        uint32_t colour;
        std::memcpy(&colour, d.vertices.data() + v * 28 + 16, 4);
        EXPECT_EQ(f[0], corners[v][0]) << v;
        EXPECT_EQ(f[1], corners[v][1]) << v;
        EXPECT_EQ(f[2], 0.5f) << v;
        EXPECT_EQ(f[3], 1.0f) << v;
        EXPECT_EQ(colour, 0x11223344u) << v;
        EXPECT_EQ(f[5], corners[v][2]) << v;
        EXPECT_EQ(f[6], corners[v][3]) << v;
    }
}

TEST_F(Draws, TargetCopiesFilterOnlyBetweenSizes) {
    MakeDevice(16, 16);
    QoRenderTarget* a = QoRndrTargetAcquire();
    QoRenderTarget* b = QoRndrTargetAcquire();
    // The first two targets were acquired at the device's 16 by 16. Changing the screen size
    // before the third acquire makes that one 8 by 8, the size the readback surface needs to
    // match.
    QoScreenWidth = 8;
    QoScreenHeight = 8;
    QoRenderTarget* small = QoRndrTargetAcquire();
    ASSERT_NE(small, nullptr);
    QoD3DColorFill(a->surface, nullptr, 0xFF102030u);
    EXPECT_EQ(QoRndrTargetCopy(a, b), plat::kOk);
    EXPECT_EQ(QoRndrTargetCopy(a, small), plat::kOk);
    EXPECT_EQ(Calls(gfx::Op::StretchRect), 2u);
    EXPECT_EQ(QoRndrTargetCopy(a, nullptr), plat::kInvalidCall);
    gfx::Surface* readback = nullptr;
    ASSERT_EQ(Dev()->createOffscreenPlainSurface(8, 8, gfx::kFormatA8R8G8B8, gfx::kPoolSystemMem,
                                                 &readback),
              plat::kOk);
    ASSERT_EQ(Dev()->getRenderTargetData(small->surface, readback), plat::kOk);
    // With rows of 8 texels, index 9 is the second texel of the second row, so the fill colour has
    // to survive the scaling beyond the first row.
    EXPECT_EQ(static_cast<const uint32_t*>(static_cast<const void*>(readback->bits()))[9],
              0xFF102030u);
    readback->release();
}

TEST_F(Draws, RibbonBatchesHoldAStripPerLevel) {
    MakeDevice();
    QoRibbonBatch batch{};
    batch.levelCount = 12;  // at most 9
    // Ten instances give the 800 bytes checked below, which is 80 bytes an instance.
    ASSERT_TRUE(QoRibbonBatchCreate(&batch, 10));
    EXPECT_EQ(batch.levelCount, 9);
    EXPECT_EQ(batch.instances.size, 800);
    EXPECT_EQ(batch.instances.dynamic, 1);
    // Level 1: one triangle; level 3: 8 vertices from x 0 to 1, y alternating.
    auto* one =
        static_cast<const float*>(static_cast<const void*>(batch.levelVertices[0].device->data()));
    // A vertex is four floats, 16 bytes, so vertex j starts at float 4 * j.
    EXPECT_EQ(batch.levelVertices[0].size, 3 * 16);
    EXPECT_EQ(one[4 * 2], 1.0f);
    EXPECT_EQ(one[4 * 2 + 1], 0.0f);
    EXPECT_EQ(one[4 * 1 + 1], 0.5f);
    auto* three =
        static_cast<const float*>(static_cast<const void*>(batch.levelVertices[2].device->data()));
    EXPECT_EQ(batch.levelVertices[2].size, 8 * 16);
    // The end positions are doubled and the rest step by a fifth: x is (j - 1) / 5 held between 0
    // and 1, so j = 0 gives 0, j = 3 gives 0.4 and j = 7 gives 1.
    const float xs[8] = {0, 0, 0.2f, 0.4f, 0.6f, 0.8f, 1, 1};
    for (int j = 0; j < 8; ++j) {
        EXPECT_FLOAT_EQ(three[4 * j], xs[j]) << j;
        EXPECT_EQ(three[4 * j + 1], j % 2 ? -0.5f : 0.5f) << j;
    }
    auto* idx = static_cast<const uint16_t*>(
        static_cast<const void*>(batch.levelIndices[2].device->data()));
    EXPECT_EQ(idx[7], 7);

    void* instances = nullptr;
    ASSERT_TRUE(QoRibbonBatchLock(&batch, &instances));
    QoRndrBufferUnlock(&batch.instances);

    // QoRibbonBatchDraw takes no declaration, so one is bound before it is called.
    QoD3DSetVertexDeclaration(QoRndrVertexDecl(kQoVtxFmtPosition, nullptr));
    Dev()->beginScene();
    devlayer_test::CaptureDraws();
    // Levels count from 1 while the arrays count from 0: level 3 uses levelVertices[2] and
    // levelIndices[2].
    QoRibbonBatchDraw(&batch, 3, 10);
    QoRibbonBatchDraw(&batch, 1, 4);
    QoRibbonBatchDraw(&batch, 10, 4);  // no such level
    QoRibbonBatchDraw(&batch, 2, 0);
    ASSERT_EQ(g_drawsSeen.size(), 2u);
    EXPECT_EQ(g_drawsSeen[0].call.primitiveType, gfx::kPrimitiveTriangleStrip);
    // A strip of 8 vertices makes 8 - 2 = 6 triangles.
    EXPECT_EQ(g_drawsSeen[0].call.primitiveCount, 6u);
    EXPECT_EQ(g_drawsSeen[0].call.numVertices, 8u);
    EXPECT_EQ(g_drawsSeen[0].streams[0].buffer, batch.levelVertices[2].device);
    // Stream 0 carries the instance count in its frequency, combined with the indexed-data flag.
    EXPECT_EQ(g_drawsSeen[0].streams[0].frequency, 10u | gfx::kStreamIndexedData);
    EXPECT_EQ(g_drawsSeen[0].indices, batch.levelIndices[2].device);
    EXPECT_EQ(g_drawsSeen[1].call.primitiveType, gfx::kPrimitiveTriangleList);
    EXPECT_EQ(g_drawsSeen[1].call.primitiveCount, 1u);
    EXPECT_EQ(g_drawsSeen[1].streams[0].frequency, 4u | gfx::kStreamIndexedData);
    // Stream frequency is device state that outlasts the draw, so it is put back to 1 to end
    // instancing.
    QoD3DSetStreamSourceFreq(0, 1);

    QoRibbonBatchFree(&batch);
    // A total of zero shows that the instance buffer and the buffers of all nine levels were given
    // back.
    EXPECT_EQ(QoRndrMemoryTotal.load(), 0);
    QoRibbonBatch none{};  // no instances: nothing kept
    // The level count of 0 is replaced by the default even though creation fails for want of
    // instances.
    EXPECT_FALSE(QoRibbonBatchCreate(&none, 0));
    EXPECT_EQ(none.levelCount, kQoRibbonDefaultLevels);
    EXPECT_EQ(none.levelVertices[0].device, nullptr);
}

TEST_F(Draws, ShadowVolumesDrawTheirSidesThenTheirCaps) {
    MakeDevice(64, 64, 0);
    ASSERT_TRUE(QoShadowVolumeBufferCreate());
    ASSERT_TRUE(QoShadowVolumeBufferCreate());  // made again: one buffer alive
    // The total equals a single buffer's size, so the second create gave back the first buffer.
    EXPECT_EQ(QoRndrMemoryTotal.load(), kQoShadowVolumeBytes);
    gfx::VertexBufferDesc desc{};
    QoShadowVolumeBuffer.device->getDesc(&desc);
    EXPECT_EQ(desc.size, uint32_t(kQoShadowVolumeBytes));
    EXPECT_EQ(
        desc.usage,
        gfx::kUsageDynamic | gfx::kUsageWriteOnly | gfx::kUsageSoftwareProcessing);  // level 0

    Dev()->beginScene();
    devlayer_test::CaptureDraws();
    const QoShadowCap caps[3] = {{60, 10}, {0, 2}, {600, 10}};  // too few; past the vertices
    // Of 120 vertices the sides take all, 120 / 3 = 40 triangles. Of the caps only the first is
    // drawn: a fan needs three vertices, and 600 lies beyond 120.
    QoShadowVolumeDraw(120, caps, 3);
    ASSERT_EQ(g_drawsSeen.size(), 2u);
    EXPECT_EQ(g_drawsSeen[0].call.primitiveType, gfx::kPrimitiveTriangleList);
    EXPECT_EQ(g_drawsSeen[0].call.primitiveCount, 40u);
    EXPECT_EQ(g_drawsSeen[0].streams[0].stride, 12u);
    EXPECT_EQ(g_drawsSeen[0].declaration, QoRndrVertexDecl(kQoVtxFmtPosition, nullptr));
    EXPECT_EQ(g_drawsSeen[1].call.primitiveType, gfx::kPrimitiveTriangleFan);
    // A cap's start counts 12-byte vertices, but its fan steps 72 bytes, every sixth vertex. Start
    // 60 therefore becomes 60 / 6 = 10, the same byte offset of 720, and its 10 vertices make 8
    // triangles. The last one read is 60 + 9 * 6 = 114, still inside the 120.
    EXPECT_EQ(g_drawsSeen[1].call.startVertex, 10u);
    EXPECT_EQ(g_drawsSeen[1].call.primitiveCount, 8u);
    EXPECT_EQ(g_drawsSeen[1].streams[0].stride, 72u);
}

}  // namespace
