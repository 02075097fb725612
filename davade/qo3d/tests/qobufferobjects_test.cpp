// Buffer, stream and mesh objects in allocator blocks (each giving its block
// back when it cannot be made), mesh copies, and carving from the shared
// shadows.
#include "davade/qo3d/tests/devlayer_fixture.h"

#include "davade/qocore/qomem.h"

#include <cstring>
#include <new>

namespace {

using devlayer_test::DevLayerTest;
namespace gfx = plat::gfx;

using BufferObjects = DevLayerTest;

// An allocator that gives `left` blocks, then none; it counts the blocks
// still out.
int32_t g_bufObjBlocksLeft = 0;
// Blocks handed out less blocks given back. A zero at the end of a stage shows that nothing taken
// from this allocator was kept.
int32_t g_bufObjBlocksOut = 0;
void* BufObjAlloc(uint32_t size, uint32_t alignment) {
    // A refused request touches neither counter, so the budget picks which allocation fails: after
    // BufObjGive(1) the first request succeeds and the second gets null.
    if (g_bufObjBlocksLeft <= 0)
        return nullptr;
    --g_bufObjBlocksLeft;
    ++g_bufObjBlocksOut;
    return ::operator new(size, std::align_val_t(alignment));
}
void BufObjFree(void* block) {
    --g_bufObjBlocksOut;
    ::operator delete(block, std::align_val_t(16));
}
// The allocator itself holds no state. Its budget and its tally live in the two globals, so a test
// must call BufObjGive before it relies on either.
constexpr QoAllocator kBufObjHeap = QoAllocatorCallbacks(BufObjAlloc, BufObjFree);

// Starts a new stage. The tally of blocks still out is zeroed too, so a block lost before this
// call can no longer be noticed; check the tally first.
void BufObjGive(int32_t blocks) {
    g_bufObjBlocksLeft = blocks;
    g_bufObjBlocksOut = 0;
}

bool BufObjAligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % 16 == 0; }

TEST_F(BufferObjects, AnIndexRecordHoldsItsBufferOrGivesItsBlockBack) {
    // Buffers that are neither system nor shared need a device. Without one the same calls return
    // null, as WithoutADeviceBufferTheBlockGoesBack shows.
    MakeDevice();
    // One block is enough because the buffer is a member of the record, not an allocation of its
    // own.
    BufObjGive(1);
    QoIndexBufferObject* o = QoIndexBufferObjectCreate(&kBufObjHeap, 6, 4, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(BufObjAligned(o));
    EXPECT_EQ(o->reserved, 0u);
    EXPECT_EQ(o->flags, 0u);
    EXPECT_EQ(o->count, 6);
    EXPECT_EQ(o->elementSize, 4);
    EXPECT_EQ(o->owner, nullptr);
    EXPECT_NE(o->buffer.device, nullptr);
    EXPECT_EQ(o->buffer.size, 24);
    EXPECT_EQ(o->buffer.indexSize, 4);
    // The buffer goes first: it lies inside the record's block, so giving the block back before
    // this would leave nothing valid to pass here.
    QoIdxBufferFree(&o->buffer);
    QoMemArenaFree(o, &kBufObjHeap);
    EXPECT_EQ(g_bufObjBlocksOut, 0);

    // A shared slice takes its offset from the index shadow.
    ASSERT_TRUE(QoRndrStagingInit());
    QoRndrSharedIndices.used = 10;
    BufObjGive(1);
    o = QoIndexBufferObjectCreate(&kBufObjHeap, 3, 2, kQoVtxBufferShared);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->flags, uint32_t(kQoVtxBufferShared));
    EXPECT_EQ(o->buffer.shared, 1);
    EXPECT_EQ(o->buffer.offset, 10);
    // Three indices of 2 bytes take 6 bytes, so the cursor moves from 10 to 16 and the slice
    // begins at the old cursor.
    EXPECT_EQ(QoRndrSharedIndices.used, 16u);
    QoMemArenaFree(o, &kBufObjHeap);

    // No block; an index size the buffers refuse; no device.
    BufObjGive(0);
    EXPECT_EQ(QoIndexBufferObjectCreate(&kBufObjHeap, 6, 2, 0), nullptr);
    // The allocator can supply the block this time, so the null below comes from the element size
    // of 3, and the tally shows that the block is not kept.
    BufObjGive(1);
    EXPECT_EQ(QoIndexBufferObjectCreate(&kBufObjHeap, 6, 3, 0), nullptr);
    EXPECT_EQ(g_bufObjBlocksOut, 0);
    EXPECT_EQ(QoIndexBufferObjectCreate(nullptr, 6, 2, 0), nullptr);
}

TEST_F(BufferObjects, AVertexStreamTakesItsStrideFromTheDescription) {
    MakeDevice();
    // Zeroed elements add nothing to the stride. Only slots 0, 3 and 7 are filled, and the gaps
    // between them do not matter: 12 + 4 + 8 = 24, and five vertices make 120 bytes.
    QoVtxDecl decl{};
    decl.elements[0] = {0, 3};   // 12 bytes
    decl.elements[3] = {12, 1};  // 4 bytes
    decl.elements[7] = {16, 2};  // 8 bytes
    BufObjGive(1);
    QoVtxBuffer* s = QoVertexStreamCreate(&kBufObjHeap, &decl, 5, kQoVtxBufferSystem);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(BufObjAligned(s));
    EXPECT_EQ(s->stride, 24);
    EXPECT_EQ(s->size, 120);
    EXPECT_EQ(s->system, 1);
    QoVtxBufferFree(s);
    QoMemArenaFree(s, &kBufObjHeap);

    BufObjGive(1);
    s = QoVertexStreamCreate(&kBufObjHeap, &decl, 5, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->device, nullptr);
    QoVtxBufferFree(s);
    QoMemArenaFree(s, &kBufObjHeap);
    EXPECT_EQ(g_bufObjBlocksOut, 0);

    // No block, a count the buffers refuse, no description: null, and no
    // block kept.
    BufObjGive(0);
    EXPECT_EQ(QoVertexStreamCreate(&kBufObjHeap, &decl, 5, 0), nullptr);
    BufObjGive(1);
    EXPECT_EQ(QoVertexStreamCreate(&kBufObjHeap, &decl, -1, 0), nullptr);
    EXPECT_EQ(g_bufObjBlocksOut, 0);
    BufObjGive(1);
    EXPECT_EQ(QoVertexStreamCreate(&kBufObjHeap, nullptr, 5, 0), nullptr);
    EXPECT_EQ(g_bufObjBlocksOut, 0);
}

TEST_F(BufferObjects, WithoutADeviceBufferTheBlockGoesBack) {
    QoVtxDecl decl{};
    decl.elements[0] = {0, 3};
    // One block for each of the two calls, and no MakeDevice in this test, so the device buffer is
    // what fails.
    BufObjGive(2);
    EXPECT_EQ(QoIndexBufferObjectCreate(&kBufObjHeap, 6, 2, 0), nullptr);
    EXPECT_EQ(QoVertexStreamCreate(&kBufObjHeap, &decl, 5, 0), nullptr);
    // None left proves that both calls did take their block; none out proves that both returned
    // it. Either check alone would also pass for a call that did nothing or one that leaked.
    EXPECT_EQ(g_bufObjBlocksLeft, 0);
    EXPECT_EQ(g_bufObjBlocksOut, 0);
}

TEST_F(BufferObjects, AMeshCopySharesBuffersAndOwnsItsLists) {
    // The meshes only point at these locals. They are not from kBufObjHeap, so they never enter
    // the tally, and they must outlive both meshes.
    QoVtxBuffer a{}, b{}, morph{};
    QoIdxBuffer indices{};
    QoMeshLayout layout{};
    QoMeshStream streams[2] = {};
    streams[0].buffer = &a;
    streams[0].modeMask = 1;
    streams[1].buffer = &b;
    streams[1].baseOffset = 64;
    QoVtxBuffer* morphs[1] = {&morph};
    QoMeshArgs args{};
    args.indices = &indices;
    args.baseVertex = 3;
    args.indexCount = 30;
    args.startIndex = 6;
    args.layout = &layout;
    args.animatedMask = 2;
    args.primitiveType = kQoPrimTriangleStrip;
    args.vertexCount = 12;
    args.streams = streams;
    args.streamCount = 2;
    args.morphs = morphs;
    args.morphCount = 1;
    BufObjGive(7);  // three for each mesh, one for a grown list
    QoRenderMesh* source = QoMeshCreate(&kBufObjHeap, &args);
    ASSERT_NE(source, nullptr);

    QoRenderMesh* copy = QoMeshCreateCopy(&kBufObjHeap, source);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(BufObjAligned(copy));
    EXPECT_EQ(copy->indices, &indices);
    EXPECT_EQ(copy->layout, &layout);
    EXPECT_EQ(copy->baseVertex, 3);
    EXPECT_EQ(copy->indexCount, 30);
    EXPECT_EQ(copy->startIndex, 6);
    EXPECT_EQ(copy->animatedMask, 2u);
    EXPECT_EQ(copy->primitiveType, int32_t(kQoPrimTriangleStrip));
    EXPECT_EQ(copy->vertexCount, 12);
    ASSERT_EQ(copy->streams.Count(), 2u);
    // Different addresses for element 0 show separate list storage, while the equal buffer
    // pointers inside show that the buffers are shared.
    EXPECT_NE(copy->streams.GetAt(0), source->streams.GetAt(0));
    EXPECT_EQ(copy->streams[1].buffer, &b);
    EXPECT_EQ(copy->streams[1].baseOffset, 64u);
    ASSERT_EQ(copy->morphs.Count(), 1u);
    EXPECT_NE(copy->morphs.GetAt(0), source->morphs.GetAt(0));
    EXPECT_EQ(copy->morphs[0], &morph);

    // Its own lists: the source goes, the copy still has what it drew.
    QoMeshDestroy(source);
    // Source and copy have used six of the seven blocks. The third stream does not fit the copied
    // list of two, so growing it takes the last one.
    EXPECT_TRUE(QoMeshAddStream(copy, &a, 0, 4, 0));
    EXPECT_EQ(copy->streams.Count(), 3u);
    QoMeshDestroy(copy);
    // This covers the list block that growth replaced as well as the final ones.
    EXPECT_EQ(g_bufObjBlocksOut, 0);

    // Without blocks for the mesh or its lists, nothing is kept.
    BufObjGive(3);
    source = QoMeshCreate(&kBufObjHeap, &args);
    ASSERT_NE(source, nullptr);
    for (int32_t blocks = 0; blocks < 3; ++blocks) {
        // Set directly and not through BufObjGive, which would also zero the tally that still
        // holds the source's three blocks. With 0, 1 or 2 blocks the copy fails at a later
        // allocation each time, and the tally must return to 3.
        g_bufObjBlocksLeft = blocks;
        EXPECT_EQ(QoMeshCreateCopy(&kBufObjHeap, source), nullptr) << blocks;
        EXPECT_EQ(g_bufObjBlocksOut, 3) << blocks;
    }
    EXPECT_EQ(QoMeshCreateCopy(&kBufObjHeap, nullptr), nullptr);
    QoMeshDestroy(source);
}

TEST_F(BufferObjects, RegionsAreCarvedFromTheSharedShadows) {
    ASSERT_TRUE(QoRndrStagingInit());
    // References to the globals, so v.shadow and v.used are read afresh after each call, including
    // after the shadow has grown.
    QoRndrSharedBuffer& v = QoRndrSharedVertices;
    QoRndrSharedBuffer& i = QoRndrSharedIndices;

    // Vertex region: base + used, no alignment.
    v.used = 5;
    auto* p = static_cast<uint8_t*>(QoRegionAlloc(10));
    EXPECT_EQ(p, v.shadow + 5);
    EXPECT_EQ(v.used, 15u);
    p = static_cast<uint8_t*>(QoRegionAlloc(3));
    EXPECT_EQ(p, v.shadow + 15);
    EXPECT_EQ(v.used, 18u);

    // Index region: the cursor aligned up to 4 first.
    i.used = 6;
    // The cursor 6 is rounded up to 8 and 10 bytes end at 18. The next request rounds 18 up to 20
    // and ends at 24.
    p = static_cast<uint8_t*>(QoRegionAllocAligned(10));
    EXPECT_EQ(p, i.shadow + 8);
    EXPECT_EQ(i.used, 18u);
    p = static_cast<uint8_t*>(QoRegionAllocAligned(4));
    EXPECT_EQ(p, i.shadow + 20);
    EXPECT_EQ(i.used, 24u);

    // Past the capacity the shadow grows, keeping what was written.
    std::memset(v.shadow, 0xAB, v.used);
    const uint32_t capacity = v.capacity;
    // With 18 bytes in use, asking for the whole capacity must pass it by 18, whatever the
    // capacity is. Byte 17 is the last one written before the growth, so it shows that the old
    // contents were carried over.
    p = static_cast<uint8_t*>(QoRegionAlloc(capacity));
    ASSERT_NE(p, nullptr);
    EXPECT_GT(v.capacity, capacity);
    EXPECT_EQ(p, v.shadow + 18);
    EXPECT_EQ(v.shadow[17], 0xAB);
    EXPECT_EQ(v.used, 18u + capacity);

    // Past the maximum: null, nothing moved.
    const uint32_t used = v.used;
    // The cursor is above zero, so a request for the full maximum cannot fit.
    EXPECT_EQ(QoRegionAlloc(kQoSharedVertexMax), nullptr);
    EXPECT_EQ(v.used, used);
    const uint32_t indexUsed = i.used;
    EXPECT_EQ(QoRegionAllocAligned(kQoSharedIndexMax), nullptr);
    // In 32 bits 24 + UINT32_MAX wraps to 23, which would look like a fitting end. The size has to
    // be refused without trusting that sum.
    EXPECT_EQ(QoRegionAllocAligned(UINT32_MAX), nullptr);
    EXPECT_EQ(i.used, indexUsed);
}

}  // namespace
