// Blend-shape meshes (both builds, the weights hash and the frame cache) and
// billboard meshes, read back from the per-frame streams they write.
#include "davade/qo3d/tests/mtl_fixture.h"

#include "davade/qo3d/qoblendshape.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qocore/qoutil.h"
#include "davade/qomath/qomtx.h"

#include <cstring>
#include <vector>

namespace {

template <class T>
T* BlendShapePush(QoArray<T>& array, const T& value) {
    T* p = array.GetAtGrow(array.Count());
    if (p)
        *p = value;
    return p;
}

// A source mesh: three float3 positions in a system buffer, one stream.
struct BlendShapeSource {
    QoVtxBuffer buffer{};
    QoVtxDecl slots{};
    QoMeshLayout layout{};
    QoRenderMesh* mesh = nullptr;
    QoBlendShape shapes[2]{};

    BlendShapeSource() {
        EXPECT_TRUE(QoVtxBufferInit(&buffer, 3, 12, kQoVtxBufferSystem));
        auto* p = reinterpret_cast<float*>(QoRndrBufferLock(&buffer));
        for (int i = 0; i < 9; ++i)
            p[i] = float(i);
        slots.elements[0] = {0, 3};
        layout.slots = &slots;
        layout.slotStreams = 1;
        QoMeshArgs args{};
        args.layout = &layout;
        mesh = QoMeshCreate(&g_qoDefaultAllocator, &args);
        EXPECT_TRUE(QoMeshAddStream(mesh, &buffer, 0, 0xFFFFFFFFu, 0));
        for (QoBlendShape& s : shapes) {
            s.deltas3.Init(&g_qoDefaultAllocator, 0, 8);
            s.deltas4.Init(&g_qoDefaultAllocator, 0, 8);
        }
        shapes[0].index = 0;
        shapes[0].next = &shapes[1];
        shapes[1].index = 1;
        mesh->blendShapes = &shapes[0];
    }
    ~BlendShapeSource() {
        for (QoBlendShape& s : shapes) {
            s.deltas3.Free();
            s.deltas4.Free();
        }
        QoMeshDestroy(mesh);
        QoMemArenaFree(buffer.memory, &g_qoDefaultAllocator);
    }
};

class BlendShapes : public mtl_test::MtlTest {
protected:
    void SetUp() override {
        MtlTest::SetUp();
        QoBlendShapeResetForTests();
        GiveBuffer(1 << 18);
    }
    void TearDown() override {
        QoBlendShapeResetForTests();
        QoCameraResetForTests();
        MtlTest::TearDown();
    }
    static const float* Stream(const QoRenderMesh* m, uint32_t stream = 0) {
        return static_cast<const float*>(QoRndrBufferLock(m->streams[stream].buffer));
    }
};

TEST_F(BlendShapes, ThreeFloatDeltasAddByWeightAndShapesAtZeroOrBelowAddNothing) {
    BlendShapeSource src;
    for (int i = 0; i < 5; ++i)  // two deltas more than the stream has vertices
        ASSERT_NE(BlendShapePush(src.shapes[0].deltas3, QoVec{1.0f, 0.0f, 0.0f}), nullptr);
    ASSERT_NE(BlendShapePush(src.shapes[1].deltas3, QoVec{0.0f, 4.0f, 0.0f}), nullptr);  // one only
    const struct {
        float w0, w1;
        float expect[9];
    } cases[] = {
        {0.5f, 0.25f, {0.5f, 2, 2, 3.5f, 4, 5, 6.5f, 7, 8}},
        {0.0f, 1.0f, {0, 5, 2, 3, 4, 5, 6, 7, 8}},
        {-1.0f, -1.0f, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        const float w[2] = {c.w0, c.w1};
        const QoBlendWeights weights{0, 2, w};
        QoRenderMesh* out = QoMeshApplyBlendShapes(src.mesh, &weights);
        ASSERT_NE(out, nullptr);
        ASSERT_NE(out, src.mesh);
        EXPECT_EQ(out->layout, &src.layout);  // the source's own declaration
        EXPECT_EQ(out->vertexCount, 3);
        const float* p = Stream(out);
        for (int i = 0; i < 9; ++i)
            EXPECT_FLOAT_EQ(p[i], c.expect[i]) << c.w0 << " " << i;
    }
    const float* original = Stream(src.mesh);
    EXPECT_EQ(original[0], 0.0f);  // the source is left alone

    // A slot outside the weight set counts as no weight.
    const float one[1] = {0.0f};
    src.shapes[1].index = 7;
    const QoBlendWeights shortSet{0, 1, one};
    const float* p = Stream(QoMeshApplyBlendShapes(src.mesh, &shortSet));
    EXPECT_EQ(p[1], 1.0f);
}

TEST_F(BlendShapes, FourFloatPathMakesAFourFloatPositionStream) {
    BlendShapeSource src;
    src.shapes[0].kind = 1;
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(BlendShapePush(src.shapes[0].deltas4, QoVec4{0.0f, 0.0f, 1.0f, 2.0f}), nullptr);
    const float w[2] = {0.5f, 0.0f};
    const QoBlendWeights weights{0, 2, w};
    QoRenderMesh* out = QoMeshApplyBlendShapes(src.mesh, &weights);
    ASSERT_NE(out, nullptr);
    ASSERT_NE(out->layout, &src.layout);
    EXPECT_EQ(out->layout->slots[0].elements[0].type, 4);
    EXPECT_EQ(out->streams[0].buffer->stride, 16);
    const float* p = Stream(out);
    const float expect[12] = {0, 1, 2.5f, 1, 3, 4, 5.5f, 1, 6, 7, 8.5f, 1};
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(p[i], expect[i]) << i;
}

TEST_F(BlendShapes, TheWeightsHashIsDjb2OverTheirBytes) {
    const QoBlendWeights none{0, 0, nullptr};
    EXPECT_EQ(QoBlendWeightsHash(&none), 5381u);
    const float one[1] = {1.0f};  // bytes 00 00 80 3f
    const QoBlendWeights single{0, 1, one};
    uint32_t h = 5381;
    for (uint8_t b : {0x00, 0x00, 0x80, 0x3F})
        h = h * 33u + b;
    EXPECT_EQ(QoBlendWeightsHash(&single), h);
}

TEST_F(BlendShapes, TheFrameCacheKeepsSixteenAndReplacesTheOldestStamp) {
    BlendShapeSource src;
    ASSERT_NE(BlendShapePush(src.shapes[0].deltas3, QoVec{1.0f, 0.0f, 0.0f}), nullptr);
    float w[17][1];
    QoRenderMesh* made[17] = {};
    for (int i = 0; i < 17; ++i)
        w[i][0] = float(i + 1);
    const auto apply = [&](int i) {
        const QoBlendWeights weights{0, 1, w[i]};
        return QoMeshApplyBlendShapes(src.mesh, &weights);
    };
    for (int i = 0; i < 16; ++i)
        made[i] = apply(i);
    EXPECT_EQ(apply(3), made[3]);  // built once a frame
    EXPECT_EQ(apply(0), made[0]);  // entry 0 now has a newer stamp than entry 1
    made[16] = apply(16);          // replaces the oldest: weights 2
    EXPECT_EQ(apply(0), made[0]);
    EXPECT_NE(apply(1), made[1]);  // built again

    QoBlendShapeCacheClear();  // the system tick's clear
    EXPECT_EQ(QoBlendShapes.stamp, 0u);
    EXPECT_NE(apply(0), made[0]);
}

// With the profiler on, a build is timed into the current entry and counted;
// a cache hit is not. Off, the entry is left alone.
TEST_F(BlendShapes, BuildsAreTimedIntoTheCurrentProfileEntry) {
    BlendShapeSource src;
    ASSERT_NE(BlendShapePush(src.shapes[0].deltas3, QoVec{1.0f, 0.0f, 0.0f}), nullptr);
    const float w[2][1] = {{1.0f}, {2.0f}};
    QoProfileEntry entry{};
    QoProfileSetCurrent(&entry);
    const QoBlendWeights first{0, 1, w[0]};
    ASSERT_NE(QoMeshApplyBlendShapes(src.mesh, &first), nullptr);
    EXPECT_EQ(entry.calls, 0u);  // the profiler is off

    QoProfilerOn = true;
    const QoBlendWeights second{0, 1, w[1]};
    ASSERT_NE(QoMeshApplyBlendShapes(src.mesh, &second), nullptr);
    ASSERT_NE(QoMeshApplyBlendShapes(src.mesh, &second), nullptr);  // a hit
    EXPECT_EQ(entry.calls, 1u);
    QoProfilerOn = false;
    QoProfileSetCurrent(nullptr);
}

TEST_F(BlendShapes, AFrameThatCannotHoldTheMeshGivesNull) {
    BlendShapeSource src;
    ASSERT_NE(BlendShapePush(src.shapes[0].deltas3, QoVec{1.0f, 0.0f, 0.0f}), nullptr);
    const float w[1] = {1.0f};
    const QoBlendWeights weights{0, 1, w};
    GiveBuffer(64);  // too small for the mesh
    EXPECT_EQ(QoMeshApplyBlendShapes(src.mesh, &weights), nullptr);
    // Without shapes or weights the source is drawn as it is.
    EXPECT_EQ(QoMeshApplyBlendShapes(src.mesh, nullptr), src.mesh);
}

TEST_F(BlendShapes, BillboardsWriteSixVerticesASpriteAlongTheAxes) {
    const QoSprite sprites[2] = {{1, 2, 3, 0.5f, 0.25f, 0xFF112233u}, {0, 0, 0, 1, 1, 7u}};
    QoMtx world;
    QoMtxSetIdentity(&world);
    world.m[0][0] = world.m[1][1] = 2.0f;  // scale 2 on both rows
    world.m[3][0] = 10.0f;
    QoMtx axes;
    QoMtxSetIdentity(&axes);
    const QoSpriteGroup group{0, 0, 2, sprites};
    QoRenderMesh* mesh = QoBillboardMeshBuild(&group, &axes, &world);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount, 12);
    const auto* v = reinterpret_cast<const uint8_t*>(Stream(mesh));
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(mesh->streams[0].buffer->stride, 28);
    // Centre (12, 4, 3); R = 2 x 0.5 along x, U = 2 x 0.25 along y.
    const float expect[6][5] = {
        {11, 4.5f, 3, 0, 0}, {13, 4.5f, 3, 1, 0}, {11, 3.5f, 3, 0, 1},
        {11, 3.5f, 3, 0, 1}, {13, 4.5f, 3, 1, 0}, {13, 3.5f, 3, 1, 1},
    };
    for (int i = 0; i < 6; ++i) {
        const float* p = reinterpret_cast<const float*>(v + i * 28);
        const float* uv = reinterpret_cast<const float*>(v + i * 28 + 20);
        uint32_t c0, c1;
        std::memcpy(&c0, v + i * 28 + 12, 4);
        std::memcpy(&c1, v + i * 28 + 16, 4);
        EXPECT_FLOAT_EQ(p[0], expect[i][0]) << i;
        EXPECT_FLOAT_EQ(p[1], expect[i][1]) << i;
        EXPECT_FLOAT_EQ(p[2], expect[i][2]) << i;
        EXPECT_EQ(uv[0], expect[i][3]) << i;
        EXPECT_EQ(uv[1], expect[i][4]) << i;
        EXPECT_EQ(c0, 0xFF112233u);
        EXPECT_EQ(c1, 0xFF112233u);
    }

    // No scale on the first two rows: every corner at the centre.
    QoMtx flat = world;
    std::memset(flat.m[0], 0, sizeof flat.m[0]);
    std::memset(flat.m[1], 0, sizeof flat.m[1]);
    v = reinterpret_cast<const uint8_t*>(Stream(QoBillboardMeshBuild(&group, &axes, &flat)));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(reinterpret_cast<const float*>(v + i * 28)[0], 10.0f) << i;

    // No sprites: a mesh with an empty stream.
    const QoSpriteGroup empty{0, 0, 0, nullptr};
    QoRenderMesh* none = QoBillboardMeshBuild(&empty, &axes, &world);
    ASSERT_NE(none, nullptr);
    ASSERT_EQ(none->streams.Count(), 1u);
    EXPECT_EQ(none->streams[0].buffer->size, 0);
}

TEST_F(BlendShapes, CameraFacingBillboardsTurnAboutTheWorldsUpRow) {
    const QoSprite sprite = {0, 0, 0, 1, 1, 0};
    QoMtx world;
    QoMtxSetIdentity(&world);
    QoCameraCurrent->mtx.m[3][0] = 10.0f;  // the camera on +x, level with the sprite
    QoCameraCurrent->mtx.m[3][2] = 0.0f;
    const QoSpriteGroup group{0, 1, 1, &sprite};
    const float* p = Stream(QoBillboardMeshBuild(&group, nullptr, &world));
    ASSERT_NE(p, nullptr);
    // Facing +x about +y: the quad spans z and y (corner 0 is -R + U).
    EXPECT_NEAR(p[0], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(p[1], 1.0f);
    EXPECT_NEAR(std::abs(p[2]), 1.0f, 1e-6f);
}

}  // namespace
