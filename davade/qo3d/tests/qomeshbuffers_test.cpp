// A mesh's device buffers, shared part, geometry, block and items released
// in one call, and nothing more on a second.
#include "davade/qo3d/qomeshbuffers.h"

#include "davade/qo3d/tests/counting_record.h"
#include "davade/qocore/qocritsect.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// Counts the calls of the release callback below. It is a global because the callback gets nothing
// but the shared part, so a test has to set it to 0 before counting.
int g_meshBuffersSharedReleases = 0;
void MeshBuffersReleaseShared(QoMeshShared*) { ++g_meshBuffersSharedReleases; }

// A mesh with `buffers` system vertex buffers in each array, an owned block
// and two items from the record.
void MeshBuffersFill(QoMeshBuffers* mesh, QoMeshShared* shared, QoMeshGeometry* geometry,
                     const QoAllocator* record) {
    // The pointers are stored without raising refCount or useCount, so the caller has to start
    // both counts at the number of meshes it fills.
    mesh->shared = shared;
    mesh->geometry = geometry;
    for (int a = 0; a < 2; ++a) {
        QoArray<QoVtxBuffer>& array = mesh->buffers[a];
        ASSERT_TRUE(array.Resize(uint32_t(a + 1), uint32_t(a + 1)));
        for (uint32_t i = 0; i < array.count; ++i) {
            array[i] = QoVtxBuffer{};
            ASSERT_TRUE(QoVtxBufferInit(&array[i], 4, 16, kQoVtxBufferSystem));
        }
    }
    mesh->block = QoMemArenaAlloc(record, 32, 16);
    // With the block above, the items make three allocations from the record for each mesh. Two
    // meshes thus give the 6 allocs the first test expects, and each release gives 3 frees.
    for (int i = 0; i < 2; ++i) {
        void* at = QoMemArenaAlloc(record, sizeof(QoMeshItem), 16);
        ASSERT_NE(at, nullptr);
        auto* item = new (at) QoMeshItem();
        ASSERT_TRUE(item->contents.Resize(8, 8));
        mesh->items.InsertAfter(item, nullptr);
    }
}

TEST(MeshBuffers, ReleaseGivesEverythingBackOnce) {
    counting_record::Reset();
    g_meshBuffersSharedReleases = 0;
    // The lock is a global that this test creates for itself and sets back to 0 after destroying
    // it, so that no later test finds a dead handle.
    QoGeometryLock = QoCritSectCreate("mesh geometry");
    QoMeshShared shared{2, MeshBuffersReleaseShared};
    QoMeshGeometry geometry{2, 1};
    QoMeshBuffers a{}, b{};
    MeshBuffersFill(&a, &shared, &geometry, &counting_record::kRecord);
    MeshBuffersFill(&b, &shared, &geometry, &counting_record::kRecord);
    EXPECT_EQ(counting_record::allocs, 6);

    QoMeshBuffersRelease(&a, &counting_record::kRecord);
    EXPECT_EQ(shared.refCount, 1);
    EXPECT_EQ(g_meshBuffersSharedReleases, 0);
    EXPECT_EQ(geometry.useCount, 1);
    // One user is left, so the geometry keeps its state. It becomes kQoMeshGeometryUnused when
    // mesh b takes useCount to 0.
    EXPECT_EQ(geometry.state, 1);
    EXPECT_EQ(counting_record::frees, 3);
    EXPECT_EQ(a.shared, nullptr);
    EXPECT_EQ(a.geometry, nullptr);
    EXPECT_EQ(a.block, nullptr);
    EXPECT_EQ(a.buffers[0].data, nullptr);
    EXPECT_EQ(a.buffers[1].data, nullptr);
    EXPECT_EQ(a.items.head, nullptr);
    EXPECT_EQ(a.items.count, 0);

    QoMeshBuffersRelease(&b, &counting_record::kRecord);
    EXPECT_EQ(g_meshBuffersSharedReleases, 1);
    EXPECT_EQ(geometry.useCount, 0);
    EXPECT_EQ(geometry.state, kQoMeshGeometryUnused);
    EXPECT_EQ(counting_record::frees, 6);

    // A second release finds nothing to give back.
    QoMeshBuffersRelease(&b, &counting_record::kRecord);
    QoMeshBuffersRelease(nullptr, &counting_record::kRecord);
    // The counts stay at 0 and do not go to -1, because the first release of a mesh clears the
    // pointers through which a second would reach them.
    EXPECT_EQ(shared.refCount, 0);
    EXPECT_EQ(g_meshBuffersSharedReleases, 1);
    EXPECT_EQ(geometry.useCount, 0);
    EXPECT_EQ(counting_record::frees, 6);
    QoCritSectDestroy(QoGeometryLock);
    QoGeometryLock = 0;
}

TEST(MeshBuffers, AnArenaRecordOnlyForgetsTheBlockAndItems) {
    alignas(16) static uint8_t arena[1024];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena);
    const QoAllocator record = QoAllocatorArena(&cursor, cursor + sizeof arena);
    QoMeshBuffers mesh{};
    // With null shared and geometry pointers the release has just the buffers, the block and the
    // items to deal with.
    MeshBuffersFill(&mesh, nullptr, nullptr, &record);
    ASSERT_NE(mesh.block, nullptr);
    QoMeshBuffersRelease(&mesh, &record);
    EXPECT_EQ(mesh.block, nullptr);
    EXPECT_EQ(mesh.items.count, 0);
    EXPECT_EQ(mesh.buffers[1].data, nullptr);
    // Without an allocator record the same.
    MeshBuffersFill(&mesh, nullptr, nullptr, &record);
    QoMeshBuffersRelease(&mesh, nullptr);
    EXPECT_EQ(mesh.block, nullptr);
    EXPECT_EQ(mesh.items.head, nullptr);
}

}  // namespace
