// Render meshes: creation, streams by declaration mode, animated strides,
// morph targets, the skipped state calls, and two triangles drawn through
// the device's fixed-function path into an 8 x 8 target.
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qo3d/tests/draw_capture.h"

#include "davade/qo3d/qorndrdecl.h"

#include <cstring>
#include <vector>

namespace {

using devlayer_test::DevLayerTest;
using devlayer_test::g_drawsSeen;
namespace gfx = plat::gfx;

using Mesh = DevLayerTest;

// Position (x, y, z) and a colour word: format 0x101, 16 bytes.
struct MeshVertex {
    // Three floats and one 32-bit word leave no padding, so the struct can be copied into a buffer
    // as it is; the first test checks its size against the declaration's stride.
    float x, y, z;
    uint32_t colour;
};

// Screen pixel (x, y) of an 8 x 8 target as a clip-space position.
MeshVertex MeshAt(float x, float y, uint32_t colour) {
    // Maps 0..8 to -1..1 and turns y over, because clip space points up: pixel (1, 5) becomes
    // (-0.75, -0.25). Depth is a constant 0.5.
    return MeshVertex{x / 4.0f - 1.0f, 1.0f - y / 4.0f, 0.5f, colour};
}

// Makes the buffer and copies the vertices in. On false the test must stop, as there is nothing to
// draw from.
bool MeshFill(QoVtxBuffer* vb, const std::vector<MeshVertex>& vertices, uint32_t flags = 0) {
    if (!QoVtxBufferInit(vb, int32_t(vertices.size()), sizeof(MeshVertex), flags))
        return false;
    void* p = QoRndrBufferLock(vb);
    if (!p)
        return false;
    std::memcpy(p, vertices.data(), vertices.size() * sizeof(MeshVertex));
    // The lock has to be given back before the buffer is drawn from.
    QoRndrBufferUnlock(vb);
    return true;
}

// Bit n of the mask lets the stream take part in declaration mode n. An animated stream starts at
// base + step x vertex count x frame.
QoMeshStream MeshStream(QoVtxBuffer* vb, uint32_t modeMask, uint32_t base = 0, uint32_t step = 0) {
    QoMeshStream s{};
    s.buffer = vb;
    s.baseOffset = base;
    s.modeMask = modeMask;
    s.step = step;
    return s;
}

TEST_F(Mesh, TwoColouredTrianglesLandOnTheirPixels) {
    MakeDevice(8, 8);
    constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
    // Without depth test and culling, coverage alone decides the pixels; neither the shared depth
    // nor the winding can drop a triangle.
    QoD3DSetRenderState(gfx::rs::kZEnable, 0);
    QoD3DSetRenderState(gfx::rs::kCullMode, gfx::kCullNone);
    QoD3DClear(0, nullptr, gfx::kClearTarget, kBlue, 1.0f, 0);
    Dev()->beginScene();

    QoVtxBuffer red, green;
    // Red's slanted edge runs along x + y = 6 and green's along x + y = 10, which leaves a blue
    // band between them.
    ASSERT_TRUE(MeshFill(&red, {MeshAt(1, 1, kRed), MeshAt(5, 1, kRed), MeshAt(1, 5, kRed)}));
    ASSERT_TRUE(
        MeshFill(&green, {MeshAt(7, 3, kGreen), MeshAt(7, 7, kGreen), MeshAt(3, 7, kGreen)}));
    QoIdxBuffer indices;
    ASSERT_TRUE(QoIdxBufferInit(&indices, 3, 2, 0));
    // The index size given above is 2 bytes, hence the 16-bit pointer.
    auto* idx = static_cast<uint16_t*>(QoIdxBufferLock(&indices));
    ASSERT_NE(idx, nullptr);
    idx[0] = 2;  // the same triangle, from its last corner
    idx[1] = 0;
    idx[2] = 1;
    QoIdxBufferUnlock(&indices);

    int32_t stride = 0;
    QoMeshLayout layout{};
    // Both entries get the same declaration, so the mesh draws alike whichever one its mode picks.
    layout.decls[0] = layout.decls[1] = QoRndrVertexDecl(0x101, &stride);
    ASSERT_EQ(stride, int32_t(sizeof(MeshVertex)));
    const QoMeshStream redStream = MeshStream(&red, ~0u);
    const QoMeshStream greenStream = MeshStream(&green, ~0u);
    QoMeshArgs args{};
    args.layout = &layout;
    args.primitiveType = kQoPrimTriangleList;
    args.vertexCount = 3;
    args.streams = &redStream;
    args.streamCount = 1;
    QoRenderMesh* plain = QoMeshCreate(&g_qoDefaultAllocator, &args);
    // The same arguments serve again with indices added. The first mesh must have taken its values
    // at creation, since it is still expected to draw without indices.
    args.indices = &indices;
    args.indexCount = 3;
    args.streams = &greenStream;
    QoRenderMesh* indexed = QoMeshCreate(&g_qoDefaultAllocator, &args);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(indexed, nullptr);
    QoMeshDraw(plain, 0);
    QoMeshDraw(indexed, 0);
    EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), 1u);
    EXPECT_EQ(Calls(gfx::Op::DrawIndexedPrimitive), 1u);
    EXPECT_EQ(Dev()->stats().failed[size_t(gfx::Op::DrawIndexedPrimitive)], 0u);

    // The back buffer is copied to a system memory surface of the same size and format, as the
    // transfer requires, and read there.
    gfx::Surface* readback = nullptr;
    ASSERT_EQ(Dev()->createOffscreenPlainSurface(8, 8, gfx::kFormatA8R8G8B8, gfx::kPoolSystemMem,
                                                 &readback),
              plat::kOk);
    ASSERT_EQ(Dev()->getRenderTargetData(QoDeviceRecord.backBuffer, readback), plat::kOk);
    gfx::LockedRect locked{};
    ASSERT_EQ(readback->lockRect(&locked, nullptr, gfx::kLockReadOnly), plat::kOk);
    // The pitch counts bytes and may exceed 8 x 4, so the row is found in bytes before x steps in
    // whole pixels.
    auto pixel = [&](int x, int y) {
        return static_cast<const uint32_t*>(static_cast<const void*>(
            static_cast<const uint8_t*>(locked.bits) + y * locked.pitch))[x];
    };
    // Pixel centres lie on whole coordinates, and left and top edges belong to a triangle while
    // right and bottom ones don't: (1, 1) is red but (5, 1) is not, and (6, 4), on green's slanted
    // left edge, is green.
    const struct {
        int x, y;
        uint32_t colour;
    } expected[] = {
        {1, 1, kRed},   {2, 2, kRed},   {4, 1, kRed},   {1, 4, kRed},    // the red corner
        {6, 6, kGreen}, {6, 4, kGreen}, {4, 6, kGreen}, {6, 5, kGreen},  // the green one
        {0, 0, kBlue},  {7, 0, kBlue},  {0, 7, kBlue},  {4, 4, kBlue},   // between and around
        {5, 1, kBlue},  {7, 7, kBlue},                                   // right and bottom edges
    };
    for (const auto& e : expected)
        EXPECT_EQ(pixel(e.x, e.y), e.colour) << e.x << ", " << e.y;
    readback->unlockRect();
    readback->release();

    // Meshes go first because they refer to the buffers; destroying a mesh leaves the buffers for
    // the test to free.
    QoMeshDestroy(plain);
    QoMeshDestroy(indexed);
    QoVtxBufferFree(&red);
    QoVtxBufferFree(&green);
    QoIdxBufferFree(&indices);
}

TEST_F(Mesh, StreamsFollowTheDeclarationModeAndTheAnimationFrame) {
    MakeDevice();
    QoVtxBuffer a, b, c;
    ASSERT_TRUE(QoVtxBufferInit(&a, 16, 12, 0));
    ASSERT_TRUE(QoVtxBufferInit(&b, 16, 16, 0));
    ASSERT_TRUE(QoVtxBufferInit(&c, 16, 8, 0));
    QoMeshLayout layout{};
    layout.decls[0] = QoRndrVertexDecl(0x1, nullptr);
    layout.decls[1] = QoRndrVertexDecl(0x101, nullptr);
    const QoMeshStream streams[3] = {
        MeshStream(&a, 1u << 1),                  // mode 1 only
        MeshStream(&b, ~0u, 16, 4),               // every mode, animated: 4 x 3 bytes a frame
        MeshStream(&c, 1u << 0 | 1u << 2, 8, 0),  // modes 0 and 2
    };
    QoMeshArgs args{};
    args.layout = &layout;
    args.primitiveType = kQoPrimTriangleList;
    args.vertexCount = 3;
    // The bit stands for the stream at index 1, not for mode 1: the frame's offset shows up below
    // in mode 0.
    args.animatedMask = 1u << 1;
    args.streams = streams;
    args.streamCount = 3;
    QoRenderMesh* mesh = QoMeshCreate(&g_qoDefaultAllocator, &args);
    ASSERT_NE(mesh, nullptr);
    Dev()->beginScene();
    devlayer_test::CaptureDraws();

    // Slot 3 lies beyond what this mesh uses, so the draw has to empty it; otherwise the old
    // buffer would stay bound.
    QoVtxBufferBind(&c, 3, 0);  // left bound from an earlier draw
    QoRndrDeclMode = 0;
    // Mode 0 skips a, and the streams that remain close up: b goes to slot 0 and c to slot 1. At
    // frame 2 b starts at 16 + 4 x 3 x 2 = 40, while c keeps its base of 8.
    QoMeshDraw(mesh, 2);
    ASSERT_EQ(g_drawsSeen.size(), 1u);
    const devlayer_test::DrawSeen& zero = g_drawsSeen[0];
    EXPECT_EQ(zero.declaration, layout.decls[1]);
    EXPECT_EQ(zero.streams[0].buffer, b.device);
    EXPECT_EQ(zero.streams[0].offset, 16u + 4u * 3u * 2u);
    EXPECT_EQ(zero.streams[1].buffer, c.device);
    EXPECT_EQ(zero.streams[1].offset, 8u);
    EXPECT_EQ(zero.streams[2].buffer, nullptr);
    EXPECT_EQ(zero.streams[3].buffer, nullptr);

    QoRndrDeclMode = 1;
    // Mode 1 takes a and b and the other declaration; frame 0 leaves b at its base. The reference
    // to the first draw isn't used from here on, since the list may move its entries as it grows.
    QoMeshDraw(mesh, 0);
    const devlayer_test::DrawSeen& one = g_drawsSeen.back();
    EXPECT_EQ(one.declaration, layout.decls[0]);
    EXPECT_EQ(one.streams[0].buffer, a.device);
    EXPECT_EQ(one.streams[0].stride, 12u);
    EXPECT_EQ(one.streams[1].buffer, b.device);
    EXPECT_EQ(one.streams[1].offset, 16u);
    EXPECT_EQ(one.streams[2].buffer, nullptr);

    // The same mesh again: only the draw reaches the device.
    Dev()->resetStats();
    // Declaration and streams already match what is bound, so setting them again is skipped.
    QoMeshDraw(mesh, 0);
    EXPECT_EQ(Calls(gfx::Op::SetVertexDeclaration), 0u);
    EXPECT_EQ(Calls(gfx::Op::SetStreamSource), 0u);
    EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), 1u);

    // A mode no stream takes, and a mode without its declaration.
    QoRndrDeclMode = 5;
    // Only b's mask has bit 5, so it stands alone in slot 0.
    QoMeshDraw(mesh, 0);
    EXPECT_EQ(g_drawsSeen.back().streams[0].buffer, b.device);
    EXPECT_EQ(g_drawsSeen.back().streams[1].buffer, nullptr);
    // The mesh reads the layout through the pointer it was given, so this change reaches it; a
    // layout must outlive its meshes.
    layout.decls[1] = nullptr;
    const size_t draws = g_drawsSeen.size();
    // The counter is shared and may already be above zero, so only its growth is checked.
    const uint32_t refusals = QoRndrBufferRefusals.load();
    QoMeshDraw(mesh, 0);
    EXPECT_EQ(g_drawsSeen.size(), draws);
    EXPECT_EQ(QoRndrBufferRefusals.load(), refusals + 1);

    QoMeshDestroy(mesh);
    QoVtxBufferFree(&a);
    QoVtxBufferFree(&b);
    QoVtxBufferFree(&c);
}

TEST_F(Mesh, MorphTargetsTakeTheFirstTwoStreams) {
    MakeDevice();
    QoVtxBuffer targets[3], own;
    for (QoVtxBuffer& t : targets)
        ASSERT_TRUE(QoVtxBufferInit(&t, 4, 12, 0));
    ASSERT_TRUE(QoVtxBufferInit(&own, 4, 4, 0));
    QoMeshLayout layout{};
    layout.decls[1] = QoRndrVertexDecl((1u << 28) | (1u << 8), nullptr);
    ASSERT_NE(layout.decls[1], nullptr);
    QoVtxBuffer* morphs[3] = {&targets[0], &targets[1], &targets[2]};
    // Mode 3 alone binds this stream, which lets the two draws below differ by nothing but the
    // stream after the morph slots.
    const QoMeshStream stream = MeshStream(&own, 1u << 3);  // mode 3 only
    QoMeshArgs args{};
    args.layout = &layout;
    args.primitiveType = kQoPrimTriangleStrip;
    args.vertexCount = 4;
    args.streams = &stream;
    args.streamCount = 1;
    args.morphs = morphs;
    args.morphCount = 3;
    QoRenderMesh* mesh = QoMeshCreate(&g_qoDefaultAllocator, &args);
    ASSERT_NE(mesh, nullptr);
    Dev()->beginScene();
    devlayer_test::CaptureDraws();

    // Slot 0 takes list entry 2 and slot 1 entry 0, so a draw that ignored the selection and bound
    // the list in order would fail.
    QoRndrMorphTargets[0] = 2;
    QoRndrMorphTargets[1] = 0;
    QoRndrDeclMode = 0;  // the own stream is not bound
    QoMeshDraw(mesh, 0);
    ASSERT_EQ(g_drawsSeen.size(), 1u);
    EXPECT_EQ(g_drawsSeen[0].streams[0].buffer, targets[2].device);
    EXPECT_EQ(g_drawsSeen[0].streams[1].buffer, targets[0].device);
    EXPECT_EQ(g_drawsSeen[0].streams[2].buffer, nullptr);
    // A strip of 4 vertices makes 4 - 2 = 2 triangles.
    EXPECT_EQ(g_drawsSeen[0].call.primitiveCount, 2u);
    QoRndrDeclMode = 3;
    // The mesh's own streams start after the two morph slots, hence slot 2.
    QoMeshDraw(mesh, 0);
    EXPECT_EQ(g_drawsSeen.back().streams[2].buffer, own.device);

    // With three targets the valid selections are 0 to 2. One bad selection drops the whole draw,
    // so the count stays at 2.
    QoRndrMorphTargets[1] = 3;  // outside the list: refused
    QoMeshDraw(mesh, 0);
    EXPECT_EQ(g_drawsSeen.size(), 2u);

    QoMeshDestroy(mesh);
    for (QoVtxBuffer& t : targets)
        QoVtxBufferFree(&t);
    QoVtxBufferFree(&own);
}

// An allocator that gives `left` blocks, then none; it counts what comes back.
int32_t g_meshBlocksLeft = 0;
// Blocks handed out minus blocks returned: above zero means a leak, below zero a block freed
// twice.
int32_t g_meshBlocksOut = 0;
void* MeshTestAlloc(uint32_t size, uint32_t alignment) {
    // A refusal leaves before the counters change, so only real blocks are counted.
    if (g_meshBlocksLeft <= 0)
        return nullptr;
    --g_meshBlocksLeft;
    ++g_meshBlocksOut;
    return ::operator new(size, std::align_val_t(alignment));
}
// The callback isn't told the alignment. The 16 used here must equal what the allocation asked
// for, as aligned new and delete have to agree.
void MeshTestFree(void* block) {
    --g_meshBlocksOut;
    ::operator delete(block, std::align_val_t(16));
}

TEST_F(Mesh, AMeshThatCannotBeMadeGivesItsBlockBack) {
    // Creation only needs lists that aren't empty; nothing is drawn, so a null morph, a zeroed
    // stream and no device will do.
    QoVtxBuffer* morph = nullptr;
    QoMeshStream stream{};
    QoMeshArgs args{};
    args.streams = &stream;
    args.streamCount = 1;
    args.morphs = &morph;
    args.morphCount = 1;
    const QoAllocator allocator = QoAllocatorCallbacks(MeshTestAlloc, MeshTestFree);
    // Creation takes exactly three blocks here. With 0 the first request fails; with 1 or 2 a
    // later one does, and what was already taken must come back.
    for (int32_t blocks = 0; blocks < 3; ++blocks) {
        g_meshBlocksLeft = blocks;
        g_meshBlocksOut = 0;
        EXPECT_EQ(QoMeshCreate(&allocator, &args), nullptr) << blocks;
        EXPECT_EQ(g_meshBlocksOut, 0) << blocks;
    }
    g_meshBlocksLeft = 3;
    QoRenderMesh* mesh = QoMeshCreate(&allocator, &args);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(mesh) % 16, 0u);
    // No allocator is passed, so the mesh has to remember the one that made it.
    QoMeshDestroy(mesh);
    EXPECT_EQ(g_meshBlocksOut, 0);

    // An arena too small for the mesh.
    alignas(16) uint8_t small[32];
    // The arena ends after 32 bytes, and creation must report null instead of running past that
    // end.
    uintptr_t cursor = uintptr_t(small);
    const QoAllocator arena = QoAllocatorArena(&cursor, uintptr_t(small + sizeof small));
    EXPECT_EQ(QoMeshCreate(&arena, &args), nullptr);
}

}  // namespace
