/*
 * Checks the ready-made primitive meshes at two levels: the shape functions fill plain vectors
 * that need no device, and the start-up code turns such shapes into meshes with vertex and index
 * buffers. The finished meshes sit in global pointers, so the fixture releases them before and
 * after each test. A device has to exist before QoPrimInit, or the pointers stay null. Buffer
 * contents are read between a lock and an unlock. The last test makes allocation fail and compares
 * the renderer's memory total with its starting value.
 */
#include "davade/qo3d/qoprimmesh.h"

#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qocore/qomem.h"

#include <new>
#include <vector>

namespace {

using devlayer_test::DevLayerTest;

struct PrimMeshes : DevLayerTest {
    void SetUp() override {
        DevLayerTest::SetUp();
        QoPrimMeshesRelease();
    }
    // The meshes go first, while the device layer that owns their buffers' memory accounting is
    // still up.
    void TearDown() override {
        QoPrimMeshesRelease();
        DevLayerTest::TearDown();
    }
    // Leaves the buffer locked; the caller unlocks stream 0 when done reading.
    static const float* Vertices(QoRenderMesh* mesh) {
        return static_cast<const float*>(QoRndrBufferLock(mesh->streams[0].buffer));
    }
};

// There are 32 bands of 33 columns with two vertices each, 2112 in all; the 33rd column closes the
// ring. One strip through them has 2110 triangles, written out as 6330 list indices. Column 8 of
// band 16 therefore starts at float (16 * 33 + 8) * 6.
TEST(PrimMeshShapes, TheSphereRunsFromTopToBottomAsAStripWithAlternatingWinding) {
    std::vector<float> v(size_t(kQoPrimSphereVertices) * 3);
    QoPrimSphereVertices(v.data());
    EXPECT_EQ(kQoPrimSphereVertices, 2112);
    EXPECT_EQ(kQoPrimSphereIndices, 6330);
    EXPECT_NEAR(v[0], 0.0f, 1e-6f);
    EXPECT_NEAR(v[1], 1.0f, 1e-5f);  // the first band starts at the top
    EXPECT_NEAR(v[2], 0.0f, 1e-6f);
    EXPECT_NEAR(v[v.size() - 2], -1.0f, 1e-5f);  // the last band ends at the bottom
    for (size_t i = 0; i < v.size(); i += 3) {
        const float r = v[i] * v[i] + v[i + 1] * v[i + 1] + v[i + 2] * v[i + 2];
        ASSERT_NEAR(r, 1.0f, 1e-4f) << i / 3;
    }
    // Column 8 of band 16: t = pi/2, a0 = pi/2: (1, 0, 0).
    const float* c = &v[size_t(16 * 33 + 8) * 6];
    EXPECT_NEAR(c[0], 1.0f, 1e-5f);
    EXPECT_NEAR(c[1], 0.0f, 1e-5f);
    EXPECT_NEAR(c[2], 0.0f, 1e-5f);

    std::vector<uint16_t> idx(kQoPrimSphereIndices);
    QoPrimSphereIndexList(idx.data());
    // Triangle i uses i, i + 1, i + 2, with the last two swapped when i is odd, so that the strip
    // keeps one facing. The final triangle, 2109, is odd and ends 2111, 2110.
    const uint16_t first[6] = {0, 1, 2, 1, 3, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(idx[size_t(i)], first[i]) << i;
    EXPECT_EQ(idx[6327], 2109);
    EXPECT_EQ(idx[6328], 2111);
    EXPECT_EQ(idx[6329], 2110);
}

// Vertices 0 to n - 1 are the rim at z = depth, n is the apex at the origin and n + 1 the base
// centre. With 36 sides a step is 10 degrees, so vertex 9 is a quarter turn round, at (0, 1, 1).
TEST(PrimMeshShapes, TheConeHasItsRimApexAndBaseCentre) {
    const int32_t n = kQoPrimConeSides;
    std::vector<float> v(size_t(n + 2) * 3);
    QoPrimConeVertices(n, 1.0f, v.data());
    const struct {
        int32_t k;
        float x, y, z;
    } points[] = {{0, 1, 0, 1},   {9, 0, 1, 1}, {18, -1, 0, 1},
                  {27, 0, -1, 1}, {n, 0, 0, 0}, {n + 1, 0, 0, 1}};
    for (const auto& p : points) {
        SCOPED_TRACE(p.k);
        EXPECT_NEAR(v[size_t(p.k) * 3], p.x, 2e-4f);
        EXPECT_NEAR(v[size_t(p.k) * 3 + 1], p.y, 2e-4f);
        EXPECT_EQ(v[size_t(p.k) * 3 + 2], p.z);
    }
    std::vector<uint16_t> idx(size_t(n) * 6);
    QoPrimConeIndexList(n, idx.data());
    // Each side gives one triangle from the apex (36) and one from the base centre (37), with the
    // rim edge reversed between them so that both face outwards.
    const uint16_t first[6] = {36, 1, 0, 37, 0, 1};
    const uint16_t last[6] = {36, 0, 35, 37, 35, 0};  // the last segment wraps
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(idx[size_t(i)], first[i]);
        EXPECT_EQ(idx[size_t(35 * 6 + i)], last[i]);
    }
}

TEST_F(PrimMeshes, ThePrimitiveStartUpMakesEveryMeshWithADevice) {
    QoPrimInit();  // no device: no meshes
    EXPECT_EQ(QoPrimSphereMesh, nullptr);
    MakeDevice();
    QoPrimInit();

    ASSERT_NE(QoPrimSphereMesh, nullptr);
    EXPECT_EQ(QoPrimSphereMesh->vertexCount, 2112);
    EXPECT_EQ(QoPrimSphereMesh->indexCount, 6330);
    const float* sphere = Vertices(QoPrimSphereMesh);
    ASSERT_NE(sphere, nullptr);
    EXPECT_NEAR(sphere[1], 1.0f, 1e-5f);
    QoRndrBufferUnlock(QoPrimSphereMesh->streams[0].buffer);

    ASSERT_NE(QoPrimConeMesh, nullptr);
    EXPECT_EQ(QoPrimConeMesh->vertexCount, 38);
    EXPECT_EQ(QoPrimConeMesh->indexCount, 216);
    const float* cone = Vertices(QoPrimConeMesh);
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(cone[2], 1.0f);  // depth 1.0
    QoRndrBufferUnlock(QoPrimConeMesh->streams[0].buffer);

    for (int32_t i = 0; i < kQoPrimBoxMeshes; ++i) {
        ASSERT_NE(QoPrimBoxMeshes[i], nullptr) << i;
        EXPECT_EQ(QoPrimBoxMeshes[i]->vertexCount, 8);
        EXPECT_EQ(QoPrimBoxMeshes[i]->indexCount, 36);
        EXPECT_EQ(QoPrimBoxMeshes[i]->indices, QoPrimBoxMeshes[0]->indices);  // one list
    }
    // One look at the contents is enough, because the boxes share this index buffer.
    const auto* boxIdx = static_cast<const uint16_t*>(QoIdxBufferLock(QoPrimBoxMeshes[0]->indices));
    ASSERT_NE(boxIdx, nullptr);
    for (int32_t i = 0; i < kQoPrimBoxIndexCount; ++i)
        EXPECT_EQ(boxIdx[i], kQoPrimBoxIndexList[i]) << i;
    QoIdxBufferUnlock(QoPrimBoxMeshes[0]->indices);

    for (int32_t i = 0; i < kQoPrimPairs; ++i) {
        ASSERT_NE(QoPrimPairFirst[i], nullptr);
        ASSERT_NE(QoPrimPairSecond[i], nullptr);
        EXPECT_EQ(QoPrimPairFirst[i]->vertexCount, 117);
        EXPECT_EQ(QoPrimPairFirst[i]->indexCount, 9);
        EXPECT_EQ(QoPrimPairSecond[i]->vertexCount, 9);
        // The second mesh of a pair is drawn without indices, so null is its proper state and not
        // a failed build.
        EXPECT_EQ(QoPrimPairSecond[i]->indices, nullptr);
    }

    // A second start-up keeps what was made.
    QoRenderMesh* sphereBefore = QoPrimSphereMesh;
    QoPrimInit();
    EXPECT_EQ(QoPrimSphereMesh, sphereBefore);
    // Resetting the slots releases the meshes too and clears their pointers.
    QoPrimSlotsResetForTests();
    EXPECT_EQ(QoPrimSphereMesh, nullptr);
    EXPECT_EQ(QoPrimBoxMeshes[127], nullptr);
}

// An allocator that refuses every block.
void* PrimMeshNoAlloc(uint32_t, uint32_t) { return nullptr; }
// Nothing to do: the matching allocator never hands out a block.
void PrimMeshNoFree(void*) {}

TEST_F(PrimMeshes, AMeshThatCannotBeMadeLeavesItsSlotNullAndItsBuffersFreed) {
    MakeDevice();
    // Taken after the device is made, so the later comparison covers just what the mesh builds add
    // and give back.
    const int64_t memory = QoRndrMemoryTotal.load();
    const QoAllocator refusing = QoAllocatorCallbacks(PrimMeshNoAlloc, PrimMeshNoFree);
    QoPrimBuildMeshes(&refusing);
    EXPECT_EQ(QoPrimSphereMesh, nullptr);
    EXPECT_EQ(QoPrimConeMesh, nullptr);
    for (int32_t i = 0; i < kQoPrimBoxMeshes; ++i)
        EXPECT_EQ(QoPrimBoxMeshes[i], nullptr);
    for (int32_t i = 0; i < kQoPrimPairs; ++i)
        EXPECT_EQ(QoPrimPairFirst[i], nullptr);
    QoPrimMeshesRelease();  // the shared box list goes too
    EXPECT_EQ(QoRndrMemoryTotal.load(), memory);

    // A cone whose indices would not fit 16 bits is refused.
    QoPrimBuildCone(&g_qoDefaultAllocator, 20000, 0, 1.0f);
    // 20000 sides would need 20002 vertices, which 16 bits can number, but 20000 * 6 = 120000
    // indices, a count past 65535.
    EXPECT_EQ(QoPrimConeMesh, nullptr);
    QoPrimBuildCone(&g_qoDefaultAllocator, 3, 0, 2.0f);
    ASSERT_NE(QoPrimConeMesh, nullptr);
    // Three rim vertices, the apex and the base centre.
    EXPECT_EQ(QoPrimConeMesh->vertexCount, 5);
}

}  // namespace
