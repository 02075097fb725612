// The filter chain's meshes written through the element access: their
// vertices, the refusals, and full coverage of a target when drawn.
#include "davade/qo3d/qofiltermesh.h"

#include "davade/qo3d/qomeshvectors.h"
#include "davade/qo3d/qorndrdecl.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qo3d/qovtxstreams.h"
#include "davade/qo3d/tests/devlayer_fixture.h"

#include <cstring>
#include <vector>

namespace {

using devlayer_test::DevLayerTest;
namespace gfx = plat::gfx;

using FilterMesh = DevLayerTest;

// Position, colours 0 and 1, texture coordinates: 28 bytes.
struct FilterMeshVertex {
    float x, y, z;
    uint32_t colour0, colour1;
    float u, v;
};

QoVtxDecl FilterMeshSlots(bool withColours = true) {
    QoVtxDecl d{};
    d.elements[0] = {0, 3};
    if (withColours) {
        d.elements[2] = {12, 9};
        d.elements[4] = {16, 9};
    }
    d.elements[5] = {20, 2};
    return d;
}

// One stream over the buffer, its layout keeping the slot table.
struct FilterMeshRig {
    QoVtxBuffer buffer{};
    QoVtxDecl slots{};
    QoMeshLayout layout{};
    QoRenderMesh* mesh = nullptr;

    bool Make(int32_t count, uint32_t flags, const QoVtxDecl& table, int32_t stride = 28) {
        slots = table;
        layout.slots = &slots;
        layout.slotStreams = 1;
        if (!QoVtxBufferInit(&buffer, count, stride, flags))
            return false;
        QoMeshStream stream{};
        stream.buffer = &buffer;
        stream.modeMask = ~0u;
        QoMeshArgs args{};
        args.layout = &layout;
        args.primitiveType = kQoPrimTriangleList;
        args.vertexCount = count;
        args.streams = &stream;
        args.streamCount = 1;
        mesh = QoMeshCreate(&g_qoDefaultAllocator, &args);
        return mesh != nullptr;
    }
    std::vector<FilterMeshVertex> Read() {
        std::vector<FilterMeshVertex> out(size_t(buffer.size) / sizeof(FilterMeshVertex));
        const void* p = QoRndrBufferLock(&buffer);
        if (p)
            std::memcpy(out.data(), p, out.size() * sizeof(FilterMeshVertex));
        QoRndrBufferUnlock(&buffer);
        return out;
    }
    ~FilterMeshRig() {
        if (mesh)
            QoMeshDestroy(mesh);
        QoVtxBufferFree(&buffer);
    }
};

TEST_F(FilterMesh, LevelTrianglesCoverEachTargetWithItsTexelOffset) {
    QoScreenWidth = 640;
    QoScreenHeight = 480;
    FilterMeshRig rig;
    ASSERT_TRUE(rig.Make(kQoFilterLevelVertices, kQoVtxBufferSystem, FilterMeshSlots()));
    ASSERT_TRUE(QoFilterLevelTriangles(rig.mesh));
    const std::vector<FilterMeshVertex> v = rig.Read();
    ASSERT_EQ(v.size(), 39u);
    const struct {
        int32_t level;
        float size[2];
    } cases[] = {{0, {640, 480}}, {1, {2048, 2048}}, {2, {1024, 1024}}, {11, {2, 2}}, {12, {1, 1}}};
    for (const auto& c : cases) {
        const float ox = -1.0f / c.size[0], oy = 1.0f / c.size[1];
        const FilterMeshVertex* t = &v[size_t(c.level) * 3];
        EXPECT_FLOAT_EQ(t[0].x, -1.0f + ox) << c.level;
        EXPECT_FLOAT_EQ(t[0].y, 1.0f + oy) << c.level;
        EXPECT_FLOAT_EQ(t[1].x, 3.0f + ox) << c.level;
        EXPECT_FLOAT_EQ(t[2].y, -3.0f + oy) << c.level;
        EXPECT_EQ(t[1].u, 2.0f);
        EXPECT_EQ(t[2].v, 2.0f);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(t[k].z, 0.0f);
            EXPECT_EQ(t[k].colour0, 0xFFFFFFFFu);
            EXPECT_EQ(t[k].colour1, 0xFF000000u);
        }
    }
    // Without a screen size the offset is that of one pixel.
    int32_t w = 0, h = 0;
    QoScreenWidth = QoScreenHeight = 0;
    QoFilterLevelSize(0, &w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
}

TEST_F(FilterMesh, TileGridRunsAcrossTheScreenWithVFlipped) {
    QoScreenWidth = 320;
    QoScreenHeight = 200;
    FilterMeshRig rig;
    ASSERT_TRUE(rig.Make(kQoFilterTileVertices, kQoVtxBufferSystem, FilterMeshSlots(false)));
    ASSERT_TRUE(QoFilterTileGrid(rig.mesh));
    const std::vector<FilterMeshVertex> v = rig.Read();
    ASSERT_EQ(v.size(), 1536u);
    const float ox = -1.0f / 320.0f, oy = 1.0f / 200.0f;
    // The first tile is the top-left one: its top-left corner first.
    EXPECT_FLOAT_EQ(v[0].x, -1.0f + ox);
    EXPECT_FLOAT_EQ(v[0].y, 1.0f + oy);
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[0].v, 0.0f);
    EXPECT_FLOAT_EQ(v[5].x, -1.0f + 0.125f + ox);  // its bottom-right corner
    EXPECT_FLOAT_EQ(v[5].y, 1.0f - 0.125f + oy);
    EXPECT_FLOAT_EQ(v[5].u, 0.0625f);
    EXPECT_FLOAT_EQ(v[5].v, 0.0625f);
    // The last vertex is the screen's bottom-right corner.
    EXPECT_FLOAT_EQ(v.back().x, 1.0f + ox);
    EXPECT_FLOAT_EQ(v.back().y, -1.0f + oy);
    EXPECT_EQ(v.back().u, 1.0f);
    EXPECT_EQ(v.back().v, 1.0f);
    for (const FilterMeshVertex& f : v) {
        ASSERT_EQ(f.z, 0.01f);
        ASSERT_EQ(f.colour0, 0u);  // the layout has no colours: left alone
    }
}

TEST_F(FilterMesh, RefusesMeshesItCannotFillWhole) {
    QoScreenWidth = QoScreenHeight = 64;
    {
        FilterMeshRig small;  // one vertex short
        ASSERT_TRUE(small.Make(kQoFilterLevelVertices - 1, kQoVtxBufferSystem, FilterMeshSlots()));
        EXPECT_FALSE(QoFilterLevelTriangles(small.mesh));
        EXPECT_FALSE(QoFilterTileGrid(small.mesh));
        for (const FilterMeshVertex& f : small.Read())
            ASSERT_EQ(f.colour0, 0u);
    }
    {
        QoVtxDecl halves = FilterMeshSlots();
        halves.elements[0] = {0, 6};  // a position of half floats
        FilterMeshRig rig;
        ASSERT_TRUE(rig.Make(kQoFilterTileVertices, kQoVtxBufferSystem, halves));
        EXPECT_FALSE(QoFilterTileGrid(rig.mesh));
    }
    {
        QoVtxDecl beyond = FilterMeshSlots();
        beyond.elements[5] = {24, 2};  // reaches past a 28-byte stride
        FilterMeshRig rig;
        ASSERT_TRUE(rig.Make(kQoFilterLevelVertices, kQoVtxBufferSystem, beyond));
        QoVtxStreamAccess access;
        ASSERT_TRUE(QoVtxStreamsBegin(&access, rig.mesh));
        QoVtxElementRef e;
        EXPECT_FALSE(access.Element(5, &e));
        EXPECT_EQ(e.base, nullptr);
        EXPECT_TRUE(access.Element(4, &e));
        EXPECT_FALSE(access.Element(16, &e));
        QoVtxStreamsEnd(&access);
    }
    {
        FilterMeshRig rig;  // no slot tables
        ASSERT_TRUE(rig.Make(kQoFilterLevelVertices, kQoVtxBufferSystem, FilterMeshSlots()));
        rig.layout.slots = nullptr;
        EXPECT_FALSE(QoFilterLevelTriangles(rig.mesh));
    }
    EXPECT_FALSE(QoFilterLevelTriangles(nullptr));
}

// Opening the streams locks nothing: each stream locks once an element of it
// is asked for, and the end unlocks only what was locked.
TEST_F(FilterMesh, StreamsLockOnlyWhenAnElementIsAskedFor) {
    MakeDevice(8, 8);
    FilterMeshRig rig;
    ASSERT_TRUE(rig.Make(kQoFilterLevelVertices, 0, FilterMeshSlots()));
    gfx::VertexBuffer* device = rig.buffer.device;
    ASSERT_NE(device, nullptr);
    // Whether the device buffer is locked now: a lock of a locked buffer fails.
    auto locked = [device] {
        void* p = nullptr;
        if (device->lock(0, 0, &p, 0) != plat::kOk)
            return true;
        device->unlock();
        return false;
    };
    QoVtxStreamAccess access;
    ASSERT_TRUE(QoVtxStreamsBegin(&access, rig.mesh));
    EXPECT_EQ(access.slotMask, (1u << 0) | (1u << 2) | (1u << 4) | (1u << 5));
    EXPECT_EQ(access.stride, 28u);
    EXPECT_EQ(access.vertexCount, kQoFilterLevelVertices);
    EXPECT_EQ(access.streams[0].data, nullptr);
    EXPECT_FALSE(locked());
    QoVtxStreamsEnd(&access);  // never locked: nothing to unlock
    EXPECT_FALSE(locked());

    ASSERT_TRUE(QoVtxStreamsBegin(&access, rig.mesh));
    QoVtxElementRef uv, position;
    ASSERT_TRUE(access.Element(5, &uv));
    EXPECT_TRUE(locked());
    ASSERT_TRUE(access.Element(0, &position));  // the same stream, locked once
    EXPECT_EQ(uv.base - position.base, 20);
    QoVtxStreamsEnd(&access);
    EXPECT_FALSE(locked());
}

// Whether a device buffer is locked now: a lock of a locked buffer fails.
bool FilterMeshLocked(gfx::VertexBuffer* device) {
    void* p = nullptr;
    if (device->lock(0, 0, &p, 0) != plat::kOk)
        return true;
    device->unlock();
    return false;
}

// A shared slice's stream locks to its place in the shadow and is never
// unlocked on the device: ending the access only forgets it.
TEST_F(FilterMesh, SharedStreamsAreSkippedWhenTheAccessEnds) {
    MakeDevice(8, 8);
    ASSERT_TRUE(QoRndrStagingInit());
    QoRndrSharedBuffersCreate();
    gfx::VertexBuffer* shared = QoRndrSharedVertices.vertices;
    ASSERT_NE(shared, nullptr);
    FilterMeshRig rig;
    ASSERT_TRUE(rig.Make(kQoFilterLevelVertices, kQoVtxBufferShared, FilterMeshSlots()));
    QoVtxStreamAccess access;
    ASSERT_TRUE(QoVtxStreamsBegin(&access, rig.mesh));
    EXPECT_EQ(access.streams[0].shared, 1);
    QoVtxElementRef uv;
    ASSERT_TRUE(access.Element(5, &uv));
    EXPECT_EQ(uv.base, QoRndrSharedVertices.shadow + rig.buffer.offset + 20);
    std::memset(uv.base, 0x5A, 4);
    EXPECT_FALSE(FilterMeshLocked(shared));
    QoVtxStreamsEnd(&access);
    EXPECT_EQ(access.streams[0].data, nullptr);
    EXPECT_FALSE(FilterMeshLocked(shared));
    EXPECT_EQ(QoRndrSharedVertices.shadow[rig.buffer.offset + 20], 0x5A);  // the shadow keeps it
}

// A stream record locks only for a flag it carries and keeps its data; a
// persistent one is never unlocked, a plain one is. The single-buffer unlock
// answers the device lock's index when it unlocked, else its argument.
TEST_F(FilterMesh, StreamRecordsLockByFlagAndUnlockUnlessKeptLocked) {
    MakeDevice(8, 8);
    QoVtxBuffer buffer{};
    ASSERT_TRUE(QoVtxBufferInit(&buffer, 4, 28, 0));
    ASSERT_NE(buffer.device, nullptr);
    QoVtxStreamRecord r{};
    r.buffer = &buffer;
    r.flags = (1u << 0) | (1u << 5);
    EXPECT_EQ(QoVtxStreamLockByFlag(&r, 1u << 2), nullptr);
    EXPECT_FALSE(FilterMeshLocked(buffer.device));
    uint8_t* p = QoVtxStreamLockByFlag(&r, 1u << 5);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(QoVtxStreamLockByFlag(&r, 1u << 0), p);  // kept, locked once
    EXPECT_TRUE(FilterMeshLocked(buffer.device));
    QoVtxStreamUnlock(&r);
    EXPECT_EQ(r.data, nullptr);
    EXPECT_FALSE(FilterMeshLocked(buffer.device));

    r.persistent = 1;
    ASSERT_NE(QoVtxStreamLockByFlag(&r, 1u << 0), nullptr);
    QoVtxStreamUnlock(&r);
    EXPECT_EQ(r.data, nullptr);
    EXPECT_TRUE(FilterMeshLocked(buffer.device));  // skipped
    buffer.device->unlock();
    r.persistent = 0;

    ASSERT_NE(QoVtxStreamLockByFlag(&r, 1u << 0), nullptr);
    EXPECT_EQ(QoVtxStreamUnlockBuffer(&r, -7), QoDeviceLock);
    EXPECT_EQ(r.data, nullptr);
    EXPECT_FALSE(FilterMeshLocked(buffer.device));
    EXPECT_EQ(QoVtxStreamUnlockBuffer(&r, -7), -7);  // not locked

    // The five-argument lock reaches part of the device buffer.
    void* part = nullptr;
    ASSERT_EQ(QoVtxBufferLockRange(&buffer, 28, 28, &part, 0), plat::kOk);
    ASSERT_NE(part, nullptr);
    std::memset(part, 0x33, 28);
    buffer.device->unlock();
    EXPECT_EQ(buffer.device->data()[27], 0);
    EXPECT_EQ(buffer.device->data()[28], 0x33);
    QoVtxBuffer none{};
    part = &none;
    EXPECT_EQ(QoVtxBufferLockRange(&none, 0, 0, &part, 0), plat::kInvalidCall);
    EXPECT_EQ(part, nullptr);
    QoVtxBufferFree(&buffer);

    // A reset record points at the shared empty record: it locks to null for
    // any flag and answers the argument on unlock.
    r.data = p;
    QoVtxStreamRecordReset(&r);
    EXPECT_EQ(r.buffer, &QoVtxStreamEmpty);
    EXPECT_EQ(r.data, nullptr);
    EXPECT_EQ(r.flags, 0u);
    EXPECT_EQ(QoVtxStreamLockByFlag(&r, ~0u), nullptr);
    r.flags = ~0u;
    EXPECT_EQ(QoVtxStreamLockByFlag(&r, 1u), nullptr);
    EXPECT_EQ(QoVtxStreamUnlockBuffer(&r, 3), 3);
}

TEST_F(FilterMesh, DrawnMeshesColourEveryPixelOfTheTarget) {
    MakeDevice(8, 8);
    QoD3DSetRenderState(gfx::rs::kZEnable, 0);
    FilterMeshRig levels, tiles;
    ASSERT_TRUE(levels.Make(kQoFilterLevelVertices, 0, FilterMeshSlots()));
    ASSERT_TRUE(tiles.Make(kQoFilterTileVertices, 0, FilterMeshSlots()));
    ASSERT_TRUE(QoFilterLevelTriangles(levels.mesh));
    ASSERT_TRUE(QoFilterTileGrid(tiles.mesh));
    gfx::VertexDeclaration* decl = QoRndrVertexDeclFromSlots(&levels.slots, 1, 0xFFFFu);
    ASSERT_NE(decl, nullptr);
    levels.layout.decls[0] = levels.layout.decls[1] = decl;
    tiles.layout.decls[0] = tiles.layout.decls[1] = decl;
    levels.mesh->vertexCount = 3;  // level 0 only

    gfx::Surface* readback = nullptr;
    ASSERT_EQ(Dev()->createOffscreenPlainSurface(8, 8, gfx::kFormatA8R8G8B8, gfx::kPoolSystemMem,
                                                 &readback),
              plat::kOk);
    for (QoRenderMesh* mesh : {levels.mesh, tiles.mesh}) {
        QoD3DClear(0, nullptr, gfx::kClearTarget, 0xFF0000FFu, 1.0f, 0);
        Dev()->beginScene();
        QoMeshDraw(mesh, 0);  // the default cull mode: clockwise triangles only
        Dev()->endScene();
        ASSERT_EQ(Dev()->getRenderTargetData(QoDeviceRecord.backBuffer, readback), plat::kOk);
        gfx::LockedRect locked{};
        ASSERT_EQ(readback->lockRect(&locked, nullptr, gfx::kLockReadOnly), plat::kOk);
        for (int y = 0; y < 8; ++y) {
            const auto* row = static_cast<const uint32_t*>(static_cast<const void*>(
                static_cast<const uint8_t*>(locked.bits) + y * locked.pitch));
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(row[x], 0xFFFFFFFFu)
                    << (mesh == tiles.mesh ? "tiles " : "level ") << x << ", " << y;
        }
        readback->unlockRect();
    }
    readback->release();
    decl->release();
}

TEST(MeshVectors, WeightedSumsGrowTheirArraysAndReadNewElementsAsZero) {
    QoMeshVectors mesh;
    float sum3[3] = {1, 1, 1};
    QoVec* e = QoMeshAddWeightedVec3(&mesh, 4, 2.0f, sum3);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e, mesh.vec3.GetAt(4));
    EXPECT_GE(mesh.vec3.Count(), 5u);
    EXPECT_EQ(sum3[0], 1.0f);  // a new element is zero
    *e = QoVec{1, 2, 3};
    EXPECT_EQ(QoMeshAddWeightedVec3(&mesh, 4, 0.5f, sum3), e);
    EXPECT_EQ(sum3[0], 1.5f);
    EXPECT_EQ(sum3[2], 2.5f);

    float sum4[4] = {};
    QoMeshAddWeightedVec4(2, &mesh, 1.0f, sum4);
    mesh.vec4[2] = QoVec4{1, 2, 3, 4};
    QoMeshAddWeightedVec4(2, &mesh, -1.0f, sum4);
    EXPECT_EQ(sum4[3], -4.0f);
    EXPECT_EQ(sum4[0], -1.0f);
    mesh.vec3.Free();
    mesh.vec4.Free();
}

}  // namespace
