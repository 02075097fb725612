// Vertex and index buffer records: creation kinds, the shared shadows and
// their upload, the dynamic list across a reset, binds and draws, refusals.
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qo3d/tests/draw_capture.h"

#include "davade/qo3d/qorndrdecl.h"

#include <cstring>
#include <vector>

namespace {

using devlayer_test::DevLayerTest;
using devlayer_test::g_drawsSeen;
namespace gfx = plat::gfx;

using VtxBuffer = DevLayerTest;

// Creates vertex and index buffer records of each kind and follows their bytes from lock to
// device, bind and draw. System, managed and dynamic records have storage of their own; shared
// ones are slices of a common memory shadow, which QoRndrSharedBuffersFlush copies to one device
// buffer before the slices are bound. The tests read the globals behind this: the dynamic list,
// the shared buffers, the memory total and the refusal count. The last test converts vertices
// between layouts in plain memory, with no device.
gfx::VertexBufferDesc VtxDescOf(gfx::VertexBuffer* vb) {
    gfx::VertexBufferDesc d{};
    vb->getDesc(&d);
    return d;
}

TEST_F(VtxBuffer, EachKindLivesWhereItsFlagsSay) {
    MakeDevice();
    QoVtxBuffer system, managed, dynamic;
    // The system flag wins over the dynamic one: both are recorded, but no device buffer is made.
    ASSERT_TRUE(QoVtxBufferInit(&system, 10, 12, kQoVtxBufferSystem | kQoVtxBufferDynamic));
    EXPECT_EQ(system.system, 1);
    EXPECT_EQ(system.dynamic, 1);
    EXPECT_EQ(system.device, nullptr);
    EXPECT_EQ(system.size, 120);
    auto* bytes = static_cast<uint8_t*>(QoRndrBufferLock(&system));
    ASSERT_EQ(bytes, system.memory);
    // Byte 119 is the last of 10 x 12, so the memory is zeroed to its end.
    EXPECT_EQ(bytes[119], 0);

    ASSERT_TRUE(QoVtxBufferInit(&managed, 4, 16, 0));
    ASSERT_NE(managed.device, nullptr);
    EXPECT_EQ(VtxDescOf(managed.device).pool, gfx::kPoolManaged);
    EXPECT_EQ(VtxDescOf(managed.device).size, 64u);

    ASSERT_TRUE(QoVtxBufferInit(&dynamic, 8, 32, kQoVtxBufferDynamic));
    const gfx::VertexBufferDesc d = VtxDescOf(dynamic.device);
    EXPECT_EQ(d.pool, gfx::kPoolDefault);
    EXPECT_EQ(d.usage, gfx::kUsageDynamic | gfx::kUsageWriteOnly);
    // The system buffer was created first and also carries the dynamic flag, yet slot 0 belongs to
    // this one: records without a device buffer do not enter the list.
    EXPECT_EQ(QoRndrDynamicBuffers[0], &dynamic);
    // 4 x 16 plus 8 x 32 bytes. The 120 bytes of system memory are not counted.
    EXPECT_EQ(QoRndrMemoryTotal.load(), 64 + 256);
    // Only the system buffer is never bound.
    EXPECT_FALSE(QoVtxBufferBind(&system, 0, 0));
    EXPECT_TRUE(QoVtxBufferBind(&managed, 1, 16));
    EXPECT_EQ(QoD3DStateCache.streamOffset[1], 16u);
    EXPECT_EQ(QoRndrStreamBindings[1], &managed);

    QoVtxBufferFree(&system);
    QoVtxBufferFree(&managed);
    QoVtxBufferFree(&dynamic);
    EXPECT_EQ(QoRndrDynamicBuffers[0], nullptr);
    // The managed buffer was still bound to stream 1 when freed; the free has to clear the
    // binding, or it would point at a dead record.
    EXPECT_EQ(QoRndrStreamBindings[1], nullptr);
    EXPECT_EQ(QoRndrMemoryTotal.load(), 0);
    EXPECT_EQ(system.memory, nullptr);

    QoVtxBuffer bad;
    // 0x10000000 x 16 is 2 to the power 32, which wraps to 0 in 32 bits, so the size has to be
    // checked in a wider type. The next two are refused for a negative count and for a stride
    // above 65535.
    EXPECT_FALSE(QoVtxBufferInit(&bad, 0x10000000, 16, kQoVtxBufferSystem));  // 4 GiB
    EXPECT_FALSE(QoVtxBufferInit(&bad, -1, 4, kQoVtxBufferSystem));
    EXPECT_FALSE(QoVtxBufferInit(&bad, 1, 70000, kQoVtxBufferSystem));
    EXPECT_EQ(bad.memory, nullptr);
}

TEST_F(VtxBuffer, ARecordWithoutItsDeviceBufferLocksAndDrawsNothing) {
    // No device: the creation fails and leaves nothing to crash on.
    QoVtxBuffer vb;
    QoIdxBuffer ib;
    EXPECT_FALSE(QoVtxBufferInit(&vb, 3, 12, 0));
    EXPECT_FALSE(QoIdxBufferInit(&ib, 3, 2, 0));
    EXPECT_EQ(vb.device, nullptr);
    EXPECT_EQ(QoRndrBufferLock(&vb), nullptr);
    // Unlocking after a failed lock has to be harmless, so callers can pair the two calls without
    // a test.
    QoRndrBufferUnlock(&vb);
    EXPECT_EQ(QoIdxBufferLock(&ib), nullptr);

    MakeDevice();
    devlayer_test::CaptureDraws();
    const uint32_t before = QoRndrBufferRefusals.load();
    EXPECT_FALSE(QoVtxBufferBind(&vb, 0, 0));
    // The refused bind left stream 0 empty, so this draw is refused as well.
    QoRndrDraw(kQoPrimTriangleList, 3);
    QoIdxBufferDraw(&ib, kQoPrimTriangleList, 0, 0, 3, 3);
    EXPECT_TRUE(g_drawsSeen.empty());
    // One refusal each for the bind, the plain draw and the indexed draw.
    EXPECT_EQ(QoRndrBufferRefusals.load(), before + 3);
    QoVtxBufferFree(&vb);
    QoIdxBufferFree(&ib);
}

TEST_F(VtxBuffer, DrawsCountPrimitivesFromTheirVertices) {
    MakeDevice();
    QoVtxBuffer vb;
    ASSERT_TRUE(QoVtxBufferInit(&vb, 8, 12, 0));
    ASSERT_TRUE(QoVtxBufferBind(&vb, 0, 0));
    QoD3DSetVertexDeclaration(QoRndrVertexDecl(kQoVtxFmtPosition, nullptr));
    Dev()->beginScene();
    devlayer_test::CaptureDraws();
    // Lists divide and drop the remainder: 6 / 3 = 2 triangles, 5 / 2 = 2 lines. Strips subtract:
    // 4 - 2 = 2 triangles, 4 - 1 = 3 lines. One vertex in a triangle strip gives -1, which must
    // end as no draw and not as a huge unsigned count.
    const struct {
        int32_t type, count;
        uint32_t d3dType, primitives;  // 0 primitives: nothing drawn
    } cases[] = {
        {kQoPrimTriangleList, 6, gfx::kPrimitiveTriangleList, 2},
        {kQoPrimTriangleStrip, 4, gfx::kPrimitiveTriangleStrip, 2},
        {kQoPrimLineList, 5, gfx::kPrimitiveLineList, 2},
        {kQoPrimLineStrip, 4, gfx::kPrimitiveLineStrip, 3},
        {kQoPrimTriangleStrip, 1, 0, 0},  // no primitive
        {5, 6, 0, 0},                     // no such type
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " of " << c.count);
        // Cleared per row, so the size check below counts this draw alone.
        g_drawsSeen.clear();
        QoRndrDraw(c.type, c.count);
        if (!c.primitives) {
            EXPECT_TRUE(g_drawsSeen.empty());
            continue;
        }
        ASSERT_EQ(g_drawsSeen.size(), 1u);
        EXPECT_EQ(g_drawsSeen[0].call.primitiveType, c.d3dType);
        EXPECT_EQ(g_drawsSeen[0].call.primitiveCount, c.primitives);
        EXPECT_EQ(g_drawsSeen[0].call.startVertex, 0u);
    }
    QoVtxBufferFree(&vb);
}

TEST_F(VtxBuffer, SharedSlicesAreWrittenInMemoryAndUploadedOncePerFrame) {
    MakeDevice(64, 64, 6);
    QoVtxBuffer a, b, c;
    ASSERT_TRUE(QoVtxBufferInit(&a, 3, 6, kQoVtxBufferShared));  // 18 bytes
    ASSERT_TRUE(QoVtxBufferInit(&b, 2, 8, kQoVtxBufferShared));
    EXPECT_EQ(a.offset, 0);
    EXPECT_EQ(b.offset, 20);  // aligned up to 4
    // 20 + 2 x 8 = 36: the two padding bytes after the first slice are included.
    EXPECT_EQ(QoRndrSharedVertices.used, 36u);
    // A writer that keeps the used count itself: the slice starts aligned.
    ASSERT_TRUE(QoVtxBufferInit(&c, 0, 4, kQoVtxBufferShared | kQoVtxBufferNoGrow));
    EXPECT_EQ(c.offset, 36);
    EXPECT_EQ(QoRndrSharedVertices.used, 36u);

    // Taken before the locks: for a shared slice, lock and unlock are plain pointer work in the
    // shadow, and the whole statistics record has to stay equal.
    const gfx::Stats before = Dev()->stats();
    auto* pa = static_cast<uint8_t*>(QoRndrBufferLock(&a));
    auto* pb = static_cast<uint8_t*>(QoRndrBufferLock(&b));
    ASSERT_EQ(pa, QoRndrSharedVertices.shadow);
    ASSERT_EQ(pb, QoRndrSharedVertices.shadow + 20);
    std::memset(pa, 0xA1, 18);
    std::memset(pb, 0xB2, 16);
    QoRndrBufferUnlock(&a);
    QoRndrBufferUnlock(&b);
    const gfx::Stats after = Dev()->stats();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);  // no device call
    EXPECT_EQ(QoRndrSharedVertices.vertices, nullptr);

    // The flush makes the device buffer at the shadow's size and copies in
    // what was written; the next frame starts empty.
    QoRndrSharedBuffersFlush();
    gfx::VertexBuffer* device = QoRndrSharedVertices.vertices;
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(VtxDescOf(device).size, QoRndrSharedVertices.capacity);
    EXPECT_EQ(VtxDescOf(device).usage, gfx::kUsageWriteOnly);  // level 6, one GPU
    EXPECT_EQ(QoRndrSharedVertices.used, 0u);
    // Byte 17 is the last of the first slice and 35 the last of the second (20 + 16 - 1), so both
    // were copied in full.
    EXPECT_EQ(device->data()[17], 0xA1);
    EXPECT_EQ(device->data()[35], 0xB2);
    // A shared slice ignores the caller's offset, here 999. It can still be bound after the flush
    // has set used back to 0, because the record keeps its own offset.
    ASSERT_TRUE(QoVtxBufferBind(&b, 2, 999));
    EXPECT_EQ(QoD3DStateCache.streamOffset[2], 20u);  // the slice's own offset
    EXPECT_EQ(QoD3DStateCache.streamStride[2], 8u);

    // Without growth the next flush keeps the device buffer.
    QoRndrSharedBuffersFlush();
    EXPECT_EQ(QoRndrSharedVertices.vertices, device);
}

TEST_F(VtxBuffer, SharedShadowsGrowToTheirMaximumOnly) {
    MakeDevice(64, 64, 3);  // below level 6: dynamic shared buffers
    QoVtxBuffer big, tooBig;
    ASSERT_TRUE(QoVtxBufferInit(&big, 1, 40000, kQoVtxBufferShared));
    QoRndrSharedBuffersFlush();
    const uint32_t first = QoRndrSharedVertices.capacity;
    EXPECT_EQ(VtxDescOf(QoRndrSharedVertices.vertices).usage,
              gfx::kUsageDynamic | gfx::kUsageWriteOnly);
    // 160000 bytes no longer fit. The shadow grows at once, while the device buffer is merely
    // marked for resizing and replaced at the next flush.
    ASSERT_TRUE(QoVtxBufferInit(&big, 4, 40000, kQoVtxBufferShared));
    EXPECT_GT(QoRndrSharedVertices.capacity, first);
    EXPECT_EQ(QoRndrSharedVertices.resizeRequested, 1);
    QoRndrSharedBuffersFlush();
    EXPECT_EQ(VtxDescOf(QoRndrSharedVertices.vertices).size, QoRndrSharedVertices.capacity);
    // Equal to the new capacity alone, so the replaced device buffer was taken off the total and
    // the shadow is not counted.
    EXPECT_EQ(QoRndrMemoryTotal.load(), int64_t(QoRndrSharedVertices.capacity));

    // A slice beyond the stated maximum is refused and changes nothing.
    const uint32_t capacity = QoRndrSharedVertices.capacity;
    EXPECT_TRUE(QoVtxBufferInit(&tooBig, 1, 0, kQoVtxBufferShared));  // empty: fine
    // (max / 4 + 1) x 4 is the smallest multiple of 4 above the maximum.
    EXPECT_FALSE(
        QoVtxBufferInit(&tooBig, int32_t(kQoSharedVertexMax / 4) + 1, 4, kQoVtxBufferShared));
    EXPECT_EQ(tooBig.shared, 0);
    EXPECT_EQ(QoRndrSharedVertices.capacity, capacity);
}

TEST_F(VtxBuffer, StagingStartsBothSharedBuffersOnce) {
    // Before the device: the shadows only.
    ASSERT_TRUE(QoRndrStagingInit());
    for (const QoRndrSharedBuffer* s : {&QoRndrSharedVertices, &QoRndrSharedIndices}) {
        EXPECT_NE(s->shadow, nullptr);
        EXPECT_EQ(s->capacity, kQoStagingBytes);
        EXPECT_EQ(s->used, 0u);
    }
    EXPECT_EQ(QoRndrSharedVertices.vertices, nullptr);

    // With the device, its buffers at the shadows' size; slices then take
    // their bytes from the same shadow, which does not grow for them.
    MakeDevice(64, 64, 6);
    // The second call has to keep this shadow: a new one would invalidate pointers and slices
    // already handed out.
    uint8_t* const shadow = QoRndrSharedVertices.shadow;
    ASSERT_TRUE(QoRndrStagingInit());
    EXPECT_EQ(QoRndrSharedVertices.shadow, shadow);
    ASSERT_NE(QoRndrSharedVertices.vertices, nullptr);
    ASSERT_NE(QoRndrSharedIndices.indices, nullptr);
    EXPECT_EQ(VtxDescOf(QoRndrSharedVertices.vertices).size, kQoStagingBytes);
    QoVtxBuffer slice;
    ASSERT_TRUE(QoVtxBufferInit(&slice, 1000, 32, kQoVtxBufferShared));
    // The slice starts at offset 0, so its lock returns the shadow itself; its 32000 bytes fit in
    // the staging size.
    EXPECT_EQ(QoRndrBufferLock(&slice), shadow);
    EXPECT_EQ(QoRndrSharedVertices.capacity, kQoStagingBytes);
    EXPECT_EQ(QoRndrSharedVertices.resizeRequested, 0);
}

TEST_F(VtxBuffer, SharedIndexSlicesAreSixteenBitAndShiftTheStartIndex) {
    MakeDevice();
    QoIdxBuffer first, second, wide;
    // Refused because the one shared index buffer is 16-bit, and 4-byte indices cannot live in it.
    EXPECT_FALSE(QoIdxBufferInit(&wide, 3, 4, kQoVtxBufferShared));
    ASSERT_TRUE(QoIdxBufferInit(&first, 3, 2, kQoVtxBufferShared));
    ASSERT_TRUE(QoIdxBufferInit(&second, 6, 2, kQoVtxBufferShared));
    // Index slices are not padded to 4 as vertex slices are: 3 x 2 = 6 is used as it is, a whole
    // number of 16-bit indices.
    EXPECT_EQ(second.offset, 6);
    auto* idx = static_cast<uint16_t*>(QoIdxBufferLock(&second));
    ASSERT_NE(idx, nullptr);
    for (uint16_t i = 0; i < 6; ++i)
        idx[i] = uint16_t(i + 100);
    QoRndrSharedBuffersFlush();
    gfx::IndexBuffer* shared = QoRndrSharedIndices.indices;
    ASSERT_NE(shared, nullptr);
    gfx::IndexBufferDesc desc{};
    shared->getDesc(&desc);
    EXPECT_EQ(desc.format, gfx::kFormatIndex16);
    // Index 3 of the device buffer is byte 6, the first entry of the second slice.
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(shared->data())[3], 100);

    QoD3DSetVertexDeclaration(QoRndrVertexDecl(kQoVtxFmtPosition, nullptr));
    Dev()->beginScene();
    devlayer_test::CaptureDraws();
    // The arguments after the type are base vertex 5, start index 1, 6 indices and 10 vertices.
    // The slice's offset is added to the start index, so the base vertex passes through unchanged.
    QoIdxBufferDraw(&second, kQoPrimTriangleList, 5, 1, 6, 10);
    ASSERT_EQ(g_drawsSeen.size(), 1u);
    const gfx::DrawCall& call = g_drawsSeen[0].call;
    EXPECT_EQ(g_drawsSeen[0].indices, shared);
    EXPECT_EQ(call.startIndex, 4u);  // 1 + offset 6 / 2
    EXPECT_EQ(call.baseVertexIndex, 5);
    EXPECT_EQ(call.numVertices, 10u);
    EXPECT_EQ(call.primitiveCount, 2u);

    // An own 32-bit buffer binds itself.
    QoIdxBuffer own;
    // Four bytes per index are accepted here, because this record has a device buffer of its own
    // and the format follows the index size.
    ASSERT_TRUE(QoIdxBufferInit(&own, 4, 4, 0));
    own.device->getDesc(&desc);
    EXPECT_EQ(desc.format, gfx::kFormatIndex32);
    QoIdxBufferDraw(&own, kQoPrimLineStrip, 0, 0, 4, 4);
    ASSERT_EQ(g_drawsSeen.size(), 2u);
    EXPECT_EQ(g_drawsSeen[1].indices, own.device);
    EXPECT_EQ(g_drawsSeen[1].call.primitiveCount, 3u);
    QoIdxBufferFree(&own);
}

TEST_F(VtxBuffer, DynamicAndSharedBuffersComeBackAfterAReset) {
    MakeDevice();
    QoVtxBuffer dynamic, slice;
    ASSERT_TRUE(QoVtxBufferInit(&dynamic, 4, 16, kQoVtxBufferDynamic));
    ASSERT_TRUE(QoVtxBufferInit(&slice, 4, 16, kQoVtxBufferShared));
    QoRndrSharedBuffersFlush();
    // Bound on purpose: a stream still referring to the buffer would keep it alive through the
    // reset.
    ASSERT_TRUE(QoVtxBufferBind(&dynamic, 0, 0));

    // Default-pool resources have to be gone before the device can be reset, so the order is
    // release, reset, rebuild.
    QoRndrReleaseDefaultPool(1);
    EXPECT_EQ(dynamic.device, nullptr);
    EXPECT_EQ(QoRndrSharedVertices.vertices, nullptr);
    EXPECT_EQ(QoRndrMemoryTotal.load(), 0);
    gfx::PresentParameters pp = QoDeviceRecord.presentation;
    ASSERT_EQ(Dev()->reset(&pp), plat::kOk);  // nothing of the default pool held
    QoRndrRebuildDefaultPool();
    ASSERT_NE(dynamic.device, nullptr);
    // 4 x 16 bytes: the record keeps its size while its device buffer is gone, and the rebuild
    // works from that. Contents are not checked.
    EXPECT_EQ(VtxDescOf(dynamic.device).size, 64u);
    EXPECT_NE(QoRndrSharedVertices.vertices, nullptr);
    void* p = QoRndrBufferLock(&dynamic);
    EXPECT_NE(p, nullptr);
    QoRndrBufferUnlock(&dynamic);
    QoVtxBufferFree(&dynamic);
}

TEST_F(VtxBuffer, TheDynamicListHoldsThirtyTwo) {
    MakeDevice();
    // Sized once at the start, because the dynamic list stores the records' addresses and a
    // growing vector would move them.
    std::vector<QoVtxBuffer> buffers(kQoDynamicBufferSlots + 1);
    for (int32_t i = 0; i < kQoDynamicBufferSlots; ++i)
        ASSERT_TRUE(QoVtxBufferInit(&buffers[size_t(i)], 1, 4, kQoVtxBufferDynamic));
    QoVtxBuffer& last = buffers.back();
    EXPECT_FALSE(QoVtxBufferInit(&last, 1, 4, kQoVtxBufferDynamic));
    EXPECT_EQ(last.device, nullptr);
    // Freeing a record in the middle opens its slot, and the next creation takes slot 7, not the
    // end of the list.
    QoVtxBufferFree(&buffers[7]);
    EXPECT_TRUE(QoVtxBufferInit(&last, 1, 4, kQoVtxBufferDynamic));
    EXPECT_EQ(QoRndrDynamicBuffers[7], &last);
    // Record 7 is freed a second time here, so a free of an already emptied record has to do
    // nothing.
    for (QoVtxBuffer& b : buffers)
        QoVtxBufferFree(&b);
}

TEST(QoVtxConvert, EachElementMovesToItsNewPlace) {
    QoVtxDecl file = {};
    file.elements[0] = {8, 2};   // 8 bytes at 8
    file.elements[1] = {0, 1};   // 4 bytes at 0
    file.elements[4] = {4, 7};   // 4 bytes at 4
    file.elements[7] = {0, 77};  // unknown: dropped
    QoVtxDecl engine;
    // The engine layout packs the known elements in slot order: 8 bytes at 0, 4 at 8, 4 at 12,
    // making 16 per vertex. The file's own offsets do not carry over.
    QoVtxLayoutToEngine(&file, &engine);
    EXPECT_EQ(engine.elements[0].offset, 0);
    EXPECT_EQ(engine.elements[1].offset, 8);
    EXPECT_EQ(engine.elements[4].offset, 12);
    EXPECT_EQ(engine.elements[7].type, 0);

    engine.elements[4].type = 9;  // another type in the same slot: zeros
    // The output starts as 0xEE, so a byte the conversion skips would show, and the zeros expected
    // below must really be written.
    std::vector<uint8_t> in(32), out(32, 0xEE);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = uint8_t(i);
    QoVtxConvert(&engine, out.data(), &file, in.data(), 2);
    // First vertex: input bytes 8 to 15, then 0 to 3, then four zeros. The second repeats this 16
    // bytes on, so the file's stride is 16, the end of its furthest element.
    const std::vector<uint8_t> expected = {8,  9,  10, 11, 12, 13, 14, 15, 0,  1,  2,
                                           3,  0,  0,  0,  0,  24, 25, 26, 27, 28, 29,
                                           30, 31, 16, 17, 18, 19, 0,  0,  0,  0};
    EXPECT_EQ(out, expected);

    // Halves become floats where the engine's layout asks for floats.
    QoVtxDecl halves = {};
    halves.elements[0] = {0, kQoVtxTypeHalf2};
    QoVtxDecl floats = {};
    floats.elements[0] = {0, kQoVtxTypeFloat2};
    const uint16_t h[2] = {0x3C00, 0xC000};  // 1.0, -2.0
    float f[2] = {};
    // Four input bytes become eight. Both values are exact in either format, so they can be
    // compared without a tolerance.
    QoVtxConvert(&floats, f, &halves, h, 1);
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_EQ(f[1], -2.0f);
}

}  // namespace
