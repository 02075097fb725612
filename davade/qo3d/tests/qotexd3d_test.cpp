// Texture records' device objects: creation and memory sizes, the ATI depth
// surface, locks of levels, faces and slices, surface references.
#include "davade/qo3d/tests/devlayer_fixture.h"

#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qocore/qocritsect.h"

#include <vector>

namespace {

using devlayer_test::DevLayerTest;
namespace gfx = plat::gfx;

using TexD3D = DevLayerTest;

// The record starts zeroed and gets just the inputs of a creation, so a null d3dTexture or a
// memorySize of 0 seen after a refusal is the state it began with. Passing 0 for `levels` asks for
// the whole chain.
QoTexture TexD3DRecord(int32_t width, int32_t height, int32_t format, int32_t levels,
                       uint32_t kind = 0, uint32_t usage = 0, int32_t depth = 0) {
    QoTexture t{};
    t.width = width;
    t.height = height;
    t.format = format;
    t.levelCount = levels;
    t.kindFlags = kind;
    t.usage = usage;
    t.depth = depth;
    return t;
}

TEST_F(TexD3D, TexturesCountTheirMemory) {
    MakeDevice();
    // The byte counts follow the record's own sum: level 0, times 3/2 as soon as there is more
    // than one level. DXT1 at 256 x 256 is 32768 for level 0 and 49152 with its chain, not the
    // exact 43704. The cube is 64 * 64 * 4 * 6 = 98304, and the volume has one byte a texel: 16 *
    // 16 * 4 slices = 1024.
    const struct {
        const char* what;
        QoTexture record;
        uint32_t levels;  // made
        uint32_t bytes;
        int32_t dimension;
    } cases[] = {
        {"DXT1, the whole chain", TexD3DRecord(256, 256, 1, 0), 9, 49152, 1},
        {"DXT1, one level", TexD3DRecord(256, 256, 1, 1), 1, 32768, 1},
        {"a cube", TexD3DRecord(64, 64, 7, 1, kQoTexKindCube), 1, 98304, 3},
        {"a volume", TexD3DRecord(16, 16, 114, 1, kQoTexKindVolume, 0, 4), 1, 1024, 2},
        {"half floats, two levels", TexD3DRecord(8, 4, 8, 2), 2, 384, 1},
    };
    int64_t total = 0;
    std::vector<QoTexture> made;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QoTexture t = c.record;
        ASSERT_TRUE(QoTexCreateD3D(&t));
        EXPECT_EQ(uint32_t(t.levelCount), c.levels);
        // levelCount now holds what was made, so the wish survives only here: 0 asked and 9 made
        // in the first case.
        EXPECT_EQ(t.requestedLevels, uint16_t(c.record.levelCount));
        EXPECT_EQ(t.memorySize, c.bytes);
        EXPECT_EQ(t.dimension, c.dimension);
        EXPECT_EQ(t.handle, -1);
        EXPECT_EQ(t.pool, 1);
        EXPECT_EQ(t.d3dTexture->pool(), gfx::kPoolManaged);
        total += c.bytes;
        EXPECT_EQ(QoRndrMemoryTotal.load(), total);
        // The copy carries the texture pointer on, and the loop below releases through it; the
        // local record goes out of scope without a release.
        made.push_back(t);
    }
    for (QoTexture& t : made) {
        QoTexReleaseD3D(&t);
        EXPECT_EQ(t.d3dTexture, nullptr);
    }

    // An id outside the table makes nothing.
    for (int32_t id : {0, 3, 5, 12, 103, 115}) {
        QoTexture t = TexD3DRecord(16, 16, id, 1);
        EXPECT_FALSE(QoTexCreateD3D(&t)) << id;
        // A refused creation must leave nothing to release and nothing to count.
        EXPECT_EQ(t.d3dTexture, nullptr);
        EXPECT_EQ(t.memorySize, 0u);
    }
}

TEST_F(TexD3D, TargetsLiveInTheDefaultPool) {
    MakeDevice();
    QoTexture colour = TexD3DRecord(32, 16, 7, 1, 0, kQoTexUsageRenderTarget);
    ASSERT_TRUE(QoTexCreateD3D(&colour));
    EXPECT_EQ(colour.pool, 0);
    EXPECT_EQ(colour.d3dTexture->pool(), gfx::kPoolDefault);
    EXPECT_EQ(colour.d3dTexture->usage(), gfx::kUsageRenderTarget);
    // Depth away from ATI: a D24S8 depth texture.
    QoTexture depth = TexD3DRecord(32, 16, 104, 1, 0, kQoTexUsageRenderTarget);
    ASSERT_TRUE(QoTexCreateD3D(&depth));
    EXPECT_EQ(depth.ownDepth, nullptr);
    // The record asks for a render target in both cases; the depth format alone turns the device
    // usage into depth-stencil.
    EXPECT_EQ(depth.d3dTexture->usage(), gfx::kUsageDepthStencil);
    gfx::SurfaceDesc desc{};
    static_cast<gfx::Texture*>(depth.d3dTexture)->getLevelDesc(0, &desc);
    EXPECT_EQ(desc.format, gfx::kFormatD24S8);
    QoTexReleaseD3D(&colour);
    QoTexReleaseD3D(&depth);
}

TEST_F(TexD3D, DepthOnAtiIsASurfaceOfItsOwn) {
    gfx::AdapterIdentifier id = gfx::test::defaultIdentifier();
    id.vendorId = 0x1002;
    // The adapter is set before MakeDevice, so the device is already an ATI one for everything
    // made on it.
    gfx::test::setIdentifier(&id);
    MakeDevice();
    QoDeviceRecord.depthStencilFormat = gfx::kFormatD24S8;
    for (int32_t format : {104, 113}) {
        SCOPED_TRACE(format);
        QoTexture t = TexD3DRecord(40, 20, format, 0, 0, kQoTexUsageRenderTarget);
        // Taken anew each round, so the check below measures this surface alone, whatever the
        // round before left in the total.
        const int64_t before = QoRndrMemoryTotal.load();
        ASSERT_TRUE(QoTexCreateD3D(&t));
        EXPECT_EQ(t.d3dTexture, nullptr);
        ASSERT_NE(t.ownDepth, nullptr);
        // The record asked for 0 levels, but a surface has no chain: the count becomes 1.
        EXPECT_EQ(t.levelCount, 1);
        EXPECT_EQ(t.pool, 0);
        EXPECT_EQ(t.memorySize, 40u * 20u * 4u);
        EXPECT_EQ(QoRndrMemoryTotal.load(), before + 40 * 20 * 4);
        gfx::SurfaceDesc desc{};
        t.ownDepth->getDesc(&desc);
        EXPECT_EQ(desc.format, gfx::kFormatD24S8);
        EXPECT_EQ(desc.usage, gfx::kUsageDepthStencil);

        // A surface reference binds the own surface and never releases it.
        QoSurfaceRef ref{};
        ref.Set(&t, false, 0, 0);
        EXPECT_EQ(ref.surface, t.ownDepth);
        EXPECT_EQ(ref.width, 40);
        ref.Release();
        gfx::SurfaceDesc again{};
        // The surface must still answer after the reference let go of it; the record remains its
        // owner until QoTexReleaseD3D.
        EXPECT_EQ(t.ownDepth->getDesc(&again), plat::kOk);
        QoTexReleaseD3D(&t);
        EXPECT_EQ(t.ownDepth, nullptr);
    }
}

TEST_F(TexD3D, LocksReachLevelsFacesSlicesAndTheReadbackCopy) {
    MakeDevice();
    // 2-D: the level; with a read-back copy, the copy, and its unlock leaves
    // the levels alone.
    QoTexture plain = TexD3DRecord(8, 8, 7, 2);
    ASSERT_TRUE(QoTexCreateD3D(&plain));
    auto* tex = static_cast<gfx::Texture*>(plain.d3dTexture);
    EXPECT_EQ(QoTexLock(&plain, 1, 0), tex->level(1)->bits());
    EXPECT_TRUE(tex->level(1)->locked());
    // The unlock takes no level, so the record has to remember that level 1 was the one locked.
    QoTexUnlock(&plain);
    EXPECT_FALSE(tex->level(1)->locked());
    EXPECT_EQ(QoTexLock(&plain, 5, 0), nullptr);

    QoTexture copied = TexD3DRecord(8, 8, 7, 1, 0, kQoTexUsageReadback);
    ASSERT_TRUE(QoTexCreateD3D(&copied));
    ASSERT_NE(copied.readback, nullptr);
    EXPECT_EQ(copied.readback->pool(), gfx::kPoolSystemMem);
    auto* level0 = static_cast<gfx::Texture*>(copied.d3dTexture)->level(0);
    gfx::LockedRect r{};
    // Level 0 is locked behind the record's back. If QoTexUnlock touched the level instead of the
    // copy, this lock would be gone at the check below.
    ASSERT_EQ(level0->lockRect(&r, nullptr, 0), plat::kOk);
    EXPECT_EQ(QoTexLock(&copied, 0, 0), copied.readback->bits());
    QoTexUnlock(&copied);
    EXPECT_FALSE(copied.readback->locked());
    EXPECT_TRUE(level0->locked());
    level0->unlockRect();

    // Cube: the face of the level.
    QoTexture cube = TexD3DRecord(8, 8, 7, 1, kQoTexKindCube);
    ASSERT_TRUE(QoTexCreateD3D(&cube));
    auto* c = static_cast<gfx::CubeTexture*>(cube.d3dTexture);
    EXPECT_EQ(QoTexLock(&cube, 0, 4), c->face(4, 0)->bits());
    EXPECT_EQ(QoTexLock(&cube, 0, 6), nullptr);
    // The refused lock of face 6 came in between, yet this must still unlock face 4: a failed lock
    // may not replace the remembered one.
    QoTexUnlock(&cube);
    EXPECT_FALSE(c->face(4, 0)->locked());

    // Volume: slice `face` of the mapped level, by the level's slice pitch.
    QoTexture volume = TexD3DRecord(4, 4, 7, 1, kQoTexKindVolume, 0, 3);
    ASSERT_TRUE(QoTexCreateD3D(&volume));
    auto* base = static_cast<uint8_t*>(QoTexLock(&volume, 0, 0));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(volume.kindFlags & kQoTexKindVolumeMapped, uint32_t(kQoTexKindVolumeMapped));
    // A second lock while the level is mapped moves within the same mapping. A slice is 4 * 4
    // texels of 4 bytes, so slice 2 starts 128 bytes after the base.
    EXPECT_EQ(static_cast<uint8_t*>(QoTexLock(&volume, 0, 2)), base + 2 * 4 * 4 * 4);
    EXPECT_EQ(QoTexLock(&volume, 0, 3), nullptr);  // past the depth
    // One unlock ends the mapping, although two locks succeeded.
    QoTexUnlock(&volume);
    EXPECT_EQ(volume.kindFlags & kQoTexKindVolumeMapped, 0u);

    // Locked for writing: the record's locked bit while it is.
    plain.flags = kQoTexFlagInUse;
    EXPECT_NE(QoTexLockForWrite(&plain, 0, 0), nullptr);
    EXPECT_EQ(plain.flags, uint32_t(kQoTexFlagInUse | kQoTexFlagLocked));
    QoTexUnlockForWrite(&plain);
    EXPECT_EQ(plain.flags, uint32_t(kQoTexFlagInUse));
    // A lock that fails must not leave the locked bit behind, since no unlock would follow to
    // clear it.
    EXPECT_EQ(QoTexLockForWrite(&plain, 5, 0), nullptr);
    EXPECT_EQ(plain.flags, uint32_t(kQoTexFlagInUse));

    for (QoTexture* t : {&plain, &copied, &cube, &volume})
        QoTexReleaseD3D(t);
    // The read-back copy is not released with the device texture and needs a release of its own.
    copied.readback->release();
}

TEST_F(TexD3D, SurfaceReferencesBindOneLevelOnce) {
    MakeDevice();
    // The record comes from the target pool because the owning reference below gives it back
    // there; a record on the stack would not do.
    QoTexture* t = QoRndrTargetAlloc();
    ASSERT_NE(t, nullptr);
    *t = TexD3DRecord(16, 8, 7, 0, 0, kQoTexUsageRenderTarget);
    ASSERT_TRUE(QoTexCreateD3D(t));
    QoFrameCount = 41;
    QoSurfaceRef ref{};
    ref.Set(t, true, 1, 0);
    ASSERT_NE(ref.surface, nullptr);
    EXPECT_EQ(ref.width, 8);
    EXPECT_EQ(ref.height, 4);
    EXPECT_EQ(t->lastUseFrame, 41u);
    gfx::Surface* first = ref.surface;
    QoFrameCount = 42;
    ref.Set(t, true, 1, 3);  // the face counts for cubes only: nothing happens
    EXPECT_EQ(ref.surface, first);
    EXPECT_EQ(ref.face, 0);
    // The frame is 42 by now, so the stamp of 41 shows that the repeated Set returned without
    // binding again.
    EXPECT_EQ(t->lastUseFrame, 41u);
    ref.Set(t, true, 0, 0);
    EXPECT_EQ(ref.width, 16);
    // Owned: the pool record goes with the reference.
    EXPECT_EQ(QoRndrTargetPoolUsed(), 1);
    // Releasing an owning reference gives back the surface, the device texture, its share of the
    // memory total and the pool record.
    ref.Release();
    EXPECT_EQ(QoRndrTargetPoolUsed(), 0);
    EXPECT_EQ(ref.texture, nullptr);
    EXPECT_EQ(QoRndrMemoryTotal.load(), 0);

    // Cube faces.
    QoTexture cube = TexD3DRecord(8, 8, 7, 1, kQoTexKindCube, kQoTexUsageRenderTarget);
    ASSERT_TRUE(QoTexCreateD3D(&cube));
    ref.Set(&cube, false, 0, 5);
    EXPECT_EQ(ref.surface, static_cast<gfx::CubeTexture*>(cube.d3dTexture)->face(5, 0));
    // For a cube the face is part of what is bound, so the same level with another face does bind
    // again.
    ref.Set(&cube, false, 0, 2);
    EXPECT_EQ(ref.face, 2);
    ref.Release();
    QoTexReleaseD3D(&cube);
}

TEST(TexLock, TheTextureLockIsMadeOnce) {
    const int32_t saved = QoTextureLock;
    // A value of 0 means that no lock has been made yet; that is what QoTexLockInit goes by. The
    // process-wide lock is put back at the end.
    QoTextureLock = 0;
    QoTexLockInit();
    const int32_t made = QoTextureLock;
    EXPECT_GT(made, 0);
    QoTexLockInit();
    EXPECT_EQ(QoTextureLock, made);
    if (made != 1)
        QoCritSectDestroy(made);
    QoTextureLock = saved;
}

}  // namespace
