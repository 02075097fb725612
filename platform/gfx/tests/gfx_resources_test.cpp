// Resources: creation checks, locks and pitches, block decoding, volumes,
// buffers, declarations and shaders.
#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/gfx/shader/blob.h"
#include "platform/gfx/tests/gfx_fixture.h"

namespace {

using plat::kInvalidCall;
using plat::kOk;

using GfxResources = GfxFixture;

// Runs a table of texture requests, each with the expected answer and level count, then single
// calls for the other resource kinds, and last a changed format answer.
TEST_F(GfxResources, CreationChecksSizesLevelsPoolsAndFormats) {
    struct Case {
        uint32_t width, height, levels, usage;
        gfx::Format format;
        gfx::Pool pool;
        plat::Result answer;
        uint32_t levelCount;
    };
    // A level count of 0 asks for the full chain, whose length follows the larger side: 16 x 4
    // goes 16, 8, 4, 2, 1, so 5 levels. Asking for 5 is accepted and 6 refused. The rows for 4096
    // and 4097 sit on either side of the size limit.
    const Case cases[] = {
        {16, 4, 0, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, kOk, 5},
        {16, 4, 5, 0, gfx::kFormatL8, gfx::kPoolSystemMem, kOk, 5},
        {16, 4, 6, 0, gfx::kFormatL8, gfx::kPoolManaged, kInvalidCall, 0},
        {4096, 1, 1, 0, gfx::kFormatDxt5, gfx::kPoolManaged, kOk, 1},
        {4097, 1, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, kInvalidCall, 0},
        {0, 8, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, kInvalidCall, 0},
        {8, 8, 1, gfx::kUsageRenderTarget, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, kInvalidCall,
         0},
        {8, 8, 1, gfx::kUsageRenderTarget, gfx::kFormatDxt1, gfx::kPoolDefault, kInvalidCall, 0},
        {8, 8, 1, gfx::kUsageDynamic, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, kInvalidCall, 0},
        {8, 8, 1, gfx::kUsageDepthStencil, gfx::kFormatD24S8, gfx::kPoolDefault, kOk, 1},
        {8, 8, 1, 0, gfx::kFormatD24S8, gfx::kPoolManaged, kInvalidCall, 0},
        {8, 8, 1, 0, 0x7777, gfx::kPoolManaged, kInvalidCall, 0},
        {8, 8, 1, 0, gfx::kFormatA8R8G8B8, 7, kInvalidCall, 0},
    };
    for (const Case& c : cases) {
        // Starts at null for every row, because the pointer afterwards decides which branch runs:
        // a refused request has to leave it null and an accepted one has to set it.
        gfx::Texture* t = nullptr;
        EXPECT_EQ(device->createTexture(c.width, c.height, c.levels, c.usage, c.format, c.pool, &t),
                  c.answer)
            << c.width << "x" << c.height << " levels " << c.levels << " format " << c.format;
        if (t) {
            EXPECT_EQ(t->getLevelCount(), c.levelCount);
            gfx::SurfaceDesc d;
            ASSERT_EQ(t->getLevelDesc(c.levelCount - 1, &d), kOk);
            // Checks the smallest level: for a 16-wide texture with five levels it is 16 >> 4 = 1
            // pixel wide.
            EXPECT_EQ(d.width, std::max(1u, c.width >> (c.levelCount - 1)));
            EXPECT_EQ(d.format, c.format);
            EXPECT_EQ(d.pool, c.pool);
            // Levels count from 0, so the level count itself is the first index out of range.
            EXPECT_EQ(t->getLevelDesc(c.levelCount, &d), kInvalidCall);
            t->release();
        } else {
            EXPECT_NE(c.answer, kOk);
        }
    }
    gfx::VolumeTexture* v = nullptr;
    EXPECT_EQ(device->createVolumeTexture(8, 8, 257, 1, 0, gfx::kFormatL8, gfx::kPoolManaged, &v),
              kInvalidCall);
    // The sizes are multiples of 4 here, so it is the block format that a volume texture refuses.
    EXPECT_EQ(device->createVolumeTexture(8, 4, 2, 0, 0, gfx::kFormatDxt1, gfx::kPoolManaged, &v),
              kInvalidCall);
    gfx::Surface* s = nullptr;
    EXPECT_EQ(
        device->createOffscreenPlainSurface(8, 8, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, &s),
        kInvalidCall);
    EXPECT_EQ(device->createRenderTarget(8, 8, gfx::kFormatA8R8G8B8, 2, 0, false, &s),
              kInvalidCall);
    EXPECT_EQ(device->createDepthStencilSurface(8, 8, gfx::kFormatA8R8G8B8, 0, 0, false, &s),
              kInvalidCall);
    // One pointer served all three refused surface calls, so a null here covers each of them.
    EXPECT_EQ(s, nullptr);

    // A vendor depth format a test accepts can be made; a format answer never
    // makes a block format a target.
    gfx::test::setFormatAnswer([](uint32_t, gfx::ResourceType, gfx::Format) { return kOk; });
    gfx::Texture* t = nullptr;
    ASSERT_EQ(device->createTexture(8, 8, 1, gfx::kUsageDepthStencil, gfx::kFormatIntz,
                                    gfx::kPoolDefault, &t),
              kOk);
    t->release();
    EXPECT_EQ(device->createTexture(8, 8, 1, gfx::kUsageRenderTarget, gfx::kFormatDxt1,
                                    gfx::kPoolDefault, &t),
              kInvalidCall);
    // Passing null takes the accepting answer away again, so it does not outlast the checks it was
    // set for.
    gfx::test::setFormatAnswer(nullptr);
}

// Fills a level through a lock with a byte pattern and reads it back through
// a read-only lock; checks the pitch.
void gfxResourcesRoundTrip(gfx::Texture* t, uint32_t rowBytes, uint32_t rows, uint32_t pitch) {
    // A failed ASSERT returns from this helper only, not from the test that called it, so the
    // caller carries on with its next step.
    gfx::LockedRect lr;
    ASSERT_EQ(t->lockRect(0, &lr, nullptr, 0), kOk);
    EXPECT_EQ(uint32_t(lr.pitch), pitch);
    for (uint32_t y = 0; y < rows; ++y) {
        // Because 7 is odd, the byte values do not repeat within a row of up to 256 bytes, and the
        // + 1 makes the first byte differ from zeroed storage. Row 0 starts 1, 8, 15 and row 1
        // starts 32, 39. Only rowBytes of each row are touched, not the padding up to the pitch.
        for (uint32_t x = 0; x < rowBytes; ++x)
            static_cast<uint8_t*>(lr.bits)[y * pitch + x] = uint8_t(y * 31 + x * 7 + 1);
    }
    ASSERT_EQ(t->unlockRect(0), kOk);
    // Locking again refills lr, so the comparison uses the address and contents this lock gives
    // and not the pointer from the write.
    ASSERT_EQ(t->lockRect(0, &lr, nullptr, gfx::kLockReadOnly), kOk);
    for (uint32_t y = 0; y < rows; ++y) {
        for (uint32_t x = 0; x < rowBytes; ++x)
            ASSERT_EQ(static_cast<uint8_t*>(lr.bits)[y * pitch + x], uint8_t(y * 31 + x * 7 + 1));
    }
    ASSERT_EQ(t->unlockRect(0), kOk);
}

// Each format is tried with and without extra pitch, since code that takes a row's bytes for its
// pitch would pass on formats whose rows need no padding.
TEST_F(GfxResources, LockRoundTripsPerFormatAndPaddedPitch) {
    struct Case {
        gfx::Format format;
        uint32_t bytes;
    };
    const Case cases[] = {
        {gfx::kFormatA8R8G8B8, 4}, {gfx::kFormatX8R8G8B8, 4},
        {gfx::kFormatR5G6B5, 2},   {gfx::kFormatA2R10G10B10, 4},
        {gfx::kFormatL8, 1},       {gfx::kFormatA16B16G16R16F, 8},
        {gfx::kFormatR32F, 4},     {gfx::kFormatA32B32G32R32F, 16},
    };
    for (uint32_t padding : {0u, 12u}) {
        // Set before the textures are made, so that their storage is laid out with this padding.
        gfx::test::setPitchPadding(device, padding);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "format " << c.format << " padding " << padding);
            gfx::Texture* t = nullptr;
            ASSERT_EQ(device->createTexture(5, 3, 1, 0, c.format, gfx::kPoolManaged, &t), kOk);
            // Rows round up to 4 bytes before the padding is added. Five L8 pixels take 5 bytes,
            // so the pitch is 8, or 20 with padding 12; five R5G6B5 pixels take 10, so 12 or 24.
            uint32_t pitch = ((5 * c.bytes + 3) & ~3u) + padding;
            gfxResourcesRoundTrip(t, 5 * c.bytes, 3, pitch);
            // A rectangle starts at its own corner, rows a pitch apart.
            gfx::LockedRect whole;
            gfx::LockedRect part;
            // This lock only fetches the base address. The pointer is kept past the unlock for a
            // subtraction and is not read through, which relies on the storage staying put between
            // locks.
            ASSERT_EQ(t->lockRect(0, &whole, nullptr, gfx::kLockReadOnly), kOk);
            t->unlockRect(0);
            // The edges are left, top, right, bottom, with right and bottom exclusive. The corner
            // (2, 1) lies one pitch and two pixels in: for A8R8G8B8 without padding that is 20 + 8
            // = 28 bytes.
            gfx::Rect r{2, 1, 5, 3};
            ASSERT_EQ(t->lockRect(0, &part, &r, 0), kOk);
            EXPECT_EQ(static_cast<uint8_t*>(part.bits) - static_cast<uint8_t*>(whole.bits),
                      ptrdiff_t(pitch + 2 * c.bytes));
            EXPECT_EQ(uint32_t(part.pitch), pitch);
            t->unlockRect(0);
            t->release();
        }
    }
    // Block formats: one row of blocks per four rows of pixels.
    gfx::test::setPitchPadding(device, 0);
    gfx::Texture* t = nullptr;
    ASSERT_EQ(device->createTexture(12, 8, 1, 0, gfx::kFormatDxt3, gfx::kPoolManaged, &t), kOk);
    // Twelve pixels are 3 blocks of 16 bytes and eight rows are 2 rows of blocks, so the helper
    // gets byte and row counts in blocks and a pitch of 48.
    gfxResourcesRoundTrip(t, 3 * 16, 2, 48);
    gfx::LockedRect whole;
    gfx::LockedRect part;
    ASSERT_EQ(t->lockRect(0, &whole, nullptr, gfx::kLockReadOnly), kOk);
    t->unlockRect(0);
    // The corner (4, 4) is block column 1 in block row 1, hence one pitch of 48 plus one block of
    // 16.
    gfx::Rect r{4, 4, 12, 8};
    ASSERT_EQ(t->lockRect(0, &part, &r, 0), kOk);
    EXPECT_EQ(static_cast<uint8_t*>(part.bits) - static_cast<uint8_t*>(whole.bits), 48 + 16);
    t->unlockRect(0);
    t->release();
}

// Storage of every size comes zeroed, 16 bytes past a 32-byte boundary
// (where the rasteriser draws and samples it fastest), whatever the heap
// held before.
TEST_F(GfxResources, StorageStartsZeroedAtItsPlace) {
    // The sides run from a 4-byte texture to one of 4 MB, so that small and large allocations are
    // both covered.
    for (uint32_t side : {1u, 7u, 64u, 300u, 1024u}) {
        SCOPED_TRACE(testing::Message() << "side " << side);
        gfx::Texture* t = nullptr;
        ASSERT_EQ(
            device->createTexture(side, side, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, &t),
            kOk);
        gfx::LockedRect locked;
        ASSERT_EQ(t->lockRect(0, &locked, nullptr, 0), kOk);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(locked.bits) % 32, 16u);
        const auto* bytes = static_cast<const uint8_t*>(locked.bits);
        // Looks at the first row only, side * 4 bytes, and the memset below dirties the same
        // stretch.
        EXPECT_TRUE(std::all_of(bytes, bytes + size_t(side) * 4, [](uint8_t b) { return b == 0; }));
        std::memset(locked.bits, 0xAB, size_t(side) * 4);  // dirties what the next one may reuse
        t->unlockRect(0);
        t->release();
        gfx::VertexBuffer* b = nullptr;
        // Made right after the dirtied texture is released. From 16 to 16384 bytes, the buffer's
        // start must have the same placement as a texture's.
        ASSERT_EQ(device->createVertexBuffer(side * 16, 0, 0, gfx::kPoolManaged, &b), kOk);
        void* at = nullptr;
        ASSERT_EQ(b->lock(0, 0, &at, 0), kOk);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(at) % 32, 16u);
        b->unlock();
        b->release();
    }
}

// The textures share one size and have one level each, and differ in pool, usage or format, so a
// refused lock can be traced to that difference or to the rectangle passed.
TEST_F(GfxResources, LocksThatFail) {
    gfx::Texture* managed = nullptr;
    gfx::Texture* target = nullptr;
    gfx::Texture* plain = nullptr;
    gfx::Texture* dynamic = nullptr;
    gfx::Texture* blocks = nullptr;
    ASSERT_EQ(device->createTexture(8, 8, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, &managed),
              kOk);
    ASSERT_EQ(device->createTexture(8, 8, 1, gfx::kUsageRenderTarget, gfx::kFormatA8R8G8B8,
                                    gfx::kPoolDefault, &target),
              kOk);
    ASSERT_EQ(device->createTexture(8, 8, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolDefault, &plain),
              kOk);
    ASSERT_EQ(device->createTexture(8, 8, 1, gfx::kUsageDynamic, gfx::kFormatA8R8G8B8,
                                    gfx::kPoolDefault, &dynamic),
              kOk);
    ASSERT_EQ(device->createTexture(8, 8, 1, 0, gfx::kFormatDxt1, gfx::kPoolManaged, &blocks), kOk);
    gfx::LockedRect lr;

    EXPECT_EQ(managed->unlockRect(0), kInvalidCall);  // not locked
    ASSERT_EQ(managed->lockRect(0, &lr, nullptr, 0), kOk);
    EXPECT_EQ(managed->lockRect(0, &lr, nullptr, 0), kInvalidCall);  // a second lock
    // The first lock had filled lr.bits, so a null here shows that the refused lock cleared it.
    // The first lock still stands, which is why the unlock below succeeds.
    EXPECT_EQ(lr.bits, nullptr);
    ASSERT_EQ(managed->unlockRect(0), kOk);
    EXPECT_EQ(managed->lockRect(1, &lr, nullptr, 0), kInvalidCall);  // no such level

    // In turn: right edge past 8, negative left edge, zero width, and a bottom above the top. The
    // texture is unlocked at this point, so a lock already held cannot be the cause of the
    // refusal.
    const gfx::Rect outside[] = {{0, 0, 9, 8}, {-1, 0, 4, 4}, {4, 4, 4, 8}, {0, 6, 8, 5}};
    for (const gfx::Rect& r : outside)
        EXPECT_EQ(managed->lockRect(0, &lr, &r, 0), kInvalidCall);

    EXPECT_EQ(target->lockRect(0, &lr, nullptr, 0), kInvalidCall);  // a default-pool target
    EXPECT_EQ(plain->lockRect(0, &lr, nullptr, 0), kInvalidCall);   // default pool, not dynamic
    // The same pool as the plain texture, but dynamic usage makes the level lockable.
    ASSERT_EQ(dynamic->lockRect(0, &lr, nullptr, gfx::kLockDiscard), kOk);
    dynamic->unlockRect(0);
    gfx::Surface* back = nullptr;
    ASSERT_EQ(device->getBackBuffer(0, 0, gfx::kBackBufferTypeMono, &back), kOk);
    EXPECT_EQ(back->lockRect(&lr, nullptr, 0), kInvalidCall);
    // getBackBuffer hands out a reference, which has to go back before the fixture's TearDown
    // checks the counts.
    back->release();

    // All three lie inside the 8 x 8 level and are not empty, so only the 4-pixel block grid can
    // refuse them: the first has left 2, the second right 6, the third top 1.
    const gfx::Rect misaligned[] = {{2, 0, 8, 4}, {0, 0, 6, 4}, {0, 1, 4, 4}};
    for (const gfx::Rect& r : misaligned)
        EXPECT_EQ(blocks->lockRect(0, &lr, &r, 0), kInvalidCall);

    managed->release();
    target->release();
    plain->release();
    dynamic->release();
    blocks->release();
}

TEST_F(GfxResources, DxtLevelsDecodeOnUnlock) {
    gfx::Texture* t = nullptr;
    ASSERT_EQ(device->createTexture(8, 4, 1, 0, gfx::kFormatDxt1, gfx::kPoolManaged, &t), kOk);
    // This pointer is used without being released, unlike the one getVolumeLevel hands out in the
    // volume test.
    gfx::Surface* level = t->level(0);
    ASSERT_NE(level->decoded(), nullptr);
    // A new level decodes as its zero blocks: opaque black.
    EXPECT_EQ(level->decoded()[3], 255);

    // Block 0, four colours: red and blue ends, indices 0 1 2 3 in row 0.
    // Block 1, three colours (first end not above the second): indices 3 2 in row 0.
    const uint8_t blocks[16] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0,
                                0x1F, 0x00, 0x00, 0xF8, 0x0B, 0, 0, 0};
    gfx::LockedRect lr;
    ASSERT_EQ(t->lockRect(0, &lr, nullptr, 0), kOk);
    // Colour ends are stored low byte first: 00 F8 is 0xF800, red, and 1F 00 is 0x001F, blue.
    // Indices are two bits each from the low end: 0xE4 is 11 10 01 00, read as 0 1 2 3, and 0x0B
    // is 00 00 10 11, read as 3 2 0 0.
    std::memcpy(lr.bits, blocks, sizeof(blocks));
    ASSERT_EQ(t->unlockRect(0), kOk);
    // Asked for again after the unlock, which is when decoding takes place. In block 0 the middle
    // colours lie a third apart, 2 * 255 / 3 = 170 and 255 / 3 = 85; in block 1 index 2 is the
    // average, 127, and index 3 is transparent black.
    const uint8_t* rgba = level->decoded();
    const uint8_t row0[8][4] = {{255, 0, 0, 255},  {0, 0, 255, 255}, {170, 0, 85, 255},
                                {85, 0, 170, 255}, {0, 0, 0, 0},     {127, 0, 127, 255},
                                {0, 0, 255, 255},  {0, 0, 255, 255}};
    for (int x = 0; x < 8; ++x) {
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(rgba[x * 4 + c], row0[x][c]) << "texel " << x << " channel " << c;
    }
    // Row 1 uses index 0 everywhere.
    EXPECT_EQ(rgba[8 * 4 + 0], 255);
    // Decoded rows are packed without padding, 8 texels of 4 bytes, so offset 32 is the first
    // texel of row 1. It is the red end of block 0, so its blue is 0.
    EXPECT_EQ(rgba[8 * 4 + 2], 0);
    t->release();

    // A 2 x 2 level is one partly used block; system-memory levels keep no copy.
    ASSERT_EQ(device->createTexture(2, 2, 1, 0, gfx::kFormatDxt5, gfx::kPoolManaged, &t), kOk);
    EXPECT_NE(t->level(0)->decoded(), nullptr);
    t->release();
    ASSERT_EQ(device->createTexture(4, 4, 1, 0, gfx::kFormatDxt1, gfx::kPoolSystemMem, &t), kOk);
    EXPECT_EQ(t->level(0)->decoded(), nullptr);
    t->release();
}

TEST_F(GfxResources, VolumesAndCubeFaces) {
    gfx::VolumeTexture* v = nullptr;
    // Each side halves on its own and stops at 1: 4 x 2 x 3, then 2 x 1 x 1, then 1 x 1 x 1, which
    // makes 3 levels.
    ASSERT_EQ(device->createVolumeTexture(4, 2, 3, 0, 0, gfx::kFormatL8, gfx::kPoolManaged, &v),
              kOk);
    EXPECT_EQ(v->getLevelCount(), 3u);
    gfx::VolumeDesc d;
    ASSERT_EQ(v->getLevelDesc(1, &d), kOk);
    EXPECT_EQ(d.width, 2u);
    EXPECT_EQ(d.height, 1u);
    EXPECT_EQ(d.depth, 1u);
    gfx::LockedBox whole;
    ASSERT_EQ(v->lockBox(0, &whole, nullptr, 0), kOk);
    EXPECT_EQ(whole.rowPitch, 4);
    EXPECT_EQ(whole.slicePitch, 8);
    gfx::LockedBox second;
    EXPECT_EQ(v->lockBox(0, &second, nullptr, 0), kInvalidCall);
    EXPECT_EQ(second.bits, nullptr);
    // A slice is two rows of 4 bytes, so 2 * 8 + 1 * 4 + 3 = 23 is the texel at x 3, y 1, slice 2,
    // the last of the 24 bytes.
    static_cast<uint8_t*>(whole.bits)[2 * 8 + 1 * 4 + 3] = 0x77;
    ASSERT_EQ(v->unlockBox(0), kOk);
    // The order is left, top, right, bottom, front, back, with the far edges exclusive, so this
    // box holds just the texel written above and its first byte must be 0x77.
    gfx::Box box{3, 1, 4, 2, 2, 3};
    gfx::LockedBox one;
    ASSERT_EQ(v->lockBox(0, &one, &box, gfx::kLockReadOnly), kOk);
    EXPECT_EQ(*static_cast<uint8_t*>(one.bits), 0x77);
    v->unlockBox(0);
    // Fits in width and height but ends at slice 4 of a volume 3 deep.
    gfx::Box outside{0, 0, 4, 2, 0, 4};
    EXPECT_EQ(v->lockBox(0, &one, &outside, 0), kInvalidCall);
    gfx::Volume* level = nullptr;
    ASSERT_EQ(v->getVolumeLevel(0, &level), kOk);
    // The address from the earlier lock is only compared. The level must still use the same
    // storage, and the reference from getVolumeLevel is then released.
    EXPECT_EQ(level->bits(), static_cast<uint8_t*>(whole.bits));
    level->release();
    v->release();

    gfx::CubeTexture* cube = nullptr;
    ASSERT_EQ(device->createCubeTexture(4, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, &cube),
              kOk);
    // All six faces are written before any is read, so faces that shared storage would show a
    // later face's value, such as 0x105, in place of their own.
    for (uint32_t f = 0; f < 6; ++f) {
        gfx::LockedRect lr;
        ASSERT_EQ(cube->lockRect(f, 0, &lr, nullptr, 0), kOk);
        *static_cast<uint32_t*>(lr.bits) = 0x100 + f;
        ASSERT_EQ(cube->unlockRect(f, 0), kOk);
    }
    for (uint32_t f = 0; f < 6; ++f)
        EXPECT_EQ(pixel32(cube->face(f, 0), 0, 0), 0x100 + f);
    cube->release();
}

TEST_F(GfxResources, BufferLocksStayInside) {
    gfx::VertexBuffer* vb = nullptr;
    gfx::IndexBuffer* ib = nullptr;
    ASSERT_EQ(device->createVertexBuffer(64, gfx::kUsageWriteOnly, 0x102, gfx::kPoolManaged, &vb),
              kOk);
    ASSERT_EQ(device->createIndexBuffer(32, 0, gfx::kFormatIndex16, gfx::kPoolManaged, &ib), kOk);
    gfx::IndexBuffer* badIb = nullptr;
    gfx::VertexBuffer* badVb = nullptr;
    // In turn: an index buffer with a colour format, a vertex buffer of no bytes, and dynamic
    // usage in the managed pool, which textures refuse too.
    EXPECT_EQ(device->createIndexBuffer(32, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, &badIb),
              kInvalidCall);
    EXPECT_EQ(device->createVertexBuffer(0, 0, 0, gfx::kPoolManaged, &badVb), kInvalidCall);
    EXPECT_EQ(device->createVertexBuffer(16, gfx::kUsageDynamic, 0, gfx::kPoolManaged, &badVb),
              kInvalidCall);
    EXPECT_EQ(badVb, nullptr);
    void* whole = nullptr;
    void* p = nullptr;
    // A size of 0 means up to the end of the buffer. The address is kept as the base from which
    // the offsets of later locks are measured.
    ASSERT_EQ(vb->lock(0, 0, &whole, 0), kOk);
    EXPECT_EQ(vb->lock(0, 0, &p, 0), kInvalidCall);
    ASSERT_EQ(vb->unlock(), kOk);
    EXPECT_EQ(vb->unlock(), kInvalidCall);
    struct Range {
        uint32_t offset, size;
        bool ok;
    };
    // For 64 bytes: 16 + 48 ends exactly at the end and 63 + 1 is the last byte, while an offset
    // of 64 is refused even with size 0. 60 + 8 runs over to 68. 0xFFFFFFF0 + 32 wraps to 16 in 32
    // bits, so a bounds check on that sum would wrongly accept it.
    const Range ranges[] = {{16, 48, true}, {16, 0, true},  {63, 1, true},
                            {64, 0, false}, {60, 8, false}, {0xFFFFFFF0u, 32, false}};
    for (const Range& r : ranges) {
        EXPECT_EQ(vb->lock(r.offset, r.size, &p, 0), r.ok ? kOk : kInvalidCall)
            << r.offset << "+" << r.size;
        if (r.ok) {
            // Only an accepted lock is undone; left in place, it would make the next range fail as
            // a second lock.
            EXPECT_EQ(static_cast<uint8_t*>(p) - static_cast<uint8_t*>(whole), ptrdiff_t(r.offset));
            vb->unlock();
        }
    }
    gfx::VertexBufferDesc vd;
    ASSERT_EQ(vb->getDesc(&vd), kOk);
    EXPECT_EQ(vd.size, 64u);
    EXPECT_EQ(vd.fvf, 0x102u);
    gfx::IndexBufferDesc id;
    ASSERT_EQ(ib->getDesc(&id), kOk);
    EXPECT_EQ(id.format, gfx::kFormatIndex16);
    EXPECT_EQ(ib->lock(0, 33, &p, 0), kInvalidCall);
    vb->release();
    ib->release();
}

TEST_F(GfxResources, DeclarationsAndShadersKeepWhatTheyWereMadeFrom) {
    const gfx::VertexElement elements[] = {
        {0, 0, gfx::kDeclFloat3, 0, gfx::kUsagePosition, 0},
        {0, 12, gfx::kDeclColour, 0, gfx::kUsageColour, 0},
        {1, 0, gfx::kDeclFloat2, 0, gfx::kUsageTexCoord, 0},
        gfx::kDeclEnd,
    };
    gfx::VertexDeclaration* decl = nullptr;
    ASSERT_EQ(device->createVertexDeclaration(elements, &decl), kOk);
    uint32_t count = 0;
    // A null array asks for the count alone, and the count includes the end marker: three elements
    // and the marker give 4.
    ASSERT_EQ(decl->getDeclaration(nullptr, &count), kOk);
    EXPECT_EQ(count, 4u);
    gfx::VertexElement back[4];
    // The count is also the room the caller offers, so 3 is one too few for the marker and the
    // whole call is refused.
    uint32_t room = 3;
    EXPECT_EQ(decl->getDeclaration(back, &room), kInvalidCall);
    room = 4;
    ASSERT_EQ(decl->getDeclaration(back, &room), kOk);
    EXPECT_EQ(std::memcmp(back, elements, sizeof(elements)), 0);
    decl->release();

    // Refused: a stream past 3, a misaligned offset, a repeated usage, no end marker.
    gfx::VertexElement bad[3] = {elements[0], elements[1], gfx::kDeclEnd};
    bad[1].stream = 4;
    EXPECT_EQ(device->createVertexDeclaration(bad, &decl), kInvalidCall);
    bad[1] = elements[1];
    bad[1].offset = 14;
    EXPECT_EQ(device->createVertexDeclaration(bad, &decl), kInvalidCall);
    // The copy is moved to offset 12, just past the 12 bytes of the first element, so the two do
    // not overlap and only the repeated usage is wrong. Each case starts from a sound element for
    // the same reason.
    bad[1] = elements[0];
    bad[1].offset = 12;
    EXPECT_EQ(device->createVertexDeclaration(bad, &decl), kInvalidCall);
    // Offsets step by 4, the size of one float, and the usage index steps along, so neighbours
    // neither overlap nor repeat. Without a marker, the search for the end has to stop at the
    // element limit.
    std::vector<gfx::VertexElement> endless(gfx::kMaxDeclarationElements + 2);
    for (size_t i = 0; i < endless.size(); ++i)
        endless[i] = {0, uint16_t(i * 4), gfx::kDeclFloat1, 0, gfx::kUsageTexCoord, uint8_t(i)};
    EXPECT_EQ(device->createVertexDeclaration(endless.data(), &decl), kInvalidCall);

    // Shaders take compiled programs of their own stage, whole.
    const std::vector<uint8_t> code = compiledShader("ps_2_0");
    const std::vector<uint8_t> vertexCode = compiledShader("vs_2_0");
    // compiledShader returns only the output bytes, so an empty vector is how a failed compile
    // shows here.
    ASSERT_FALSE(code.empty());
    gfx::PixelShader* ps = nullptr;
    ASSERT_EQ(device->createPixelShader(code.data(), code.size(), &ps), kOk);
    uint32_t size = 0;
    ASSERT_EQ(ps->getFunction(nullptr, &size), kOk);
    EXPECT_EQ(size, code.size());
    std::vector<uint8_t> copy(size);
    ASSERT_EQ(ps->getFunction(copy.data(), &size), kOk);
    EXPECT_EQ(copy, code);
    EXPECT_EQ(ps->code(), code);
    EXPECT_NE(ps->program(), nullptr);  // checked once, for the interpreter
    ps->release();
    // A blob sound but for its code (an unknown operation) is refused.
    gfx::shader::BlobContents contents;
    ASSERT_TRUE(gfx::shader::readBlob(code.data(), code.size(), &contents));
    // The blob is taken apart, given one more byte and written again, so the container matches its
    // contents and the refusal has to come from checking the code itself.
    contents.code.push_back(0xFF);
    const std::vector<uint8_t> badCode = gfx::shader::writeBlob(contents);
    EXPECT_EQ(device->createPixelShader(badCode.data(), badCode.size(), &ps), kInvalidCall);
    EXPECT_EQ(device->createPixelShader(vertexCode.data(), vertexCode.size(), &ps), kInvalidCall);
    EXPECT_EQ(device->createPixelShader(code.data(), code.size() - 4, &ps), kInvalidCall);
    const uint8_t junk[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(device->createPixelShader(junk, sizeof(junk), &ps), kInvalidCall);
    // ps still held the released shader's address before the refused calls, so a null shows that a
    // refused creation clears the pointer.
    EXPECT_EQ(ps, nullptr);
    gfx::VertexShader* vs = nullptr;
    // In turn: a program of the wrong stage, a good pointer with size 0, and a null pointer with a
    // size.
    EXPECT_EQ(device->createVertexShader(code.data(), code.size(), &vs), kInvalidCall);
    EXPECT_EQ(device->createVertexShader(vertexCode.data(), 0, &vs), kInvalidCall);
    EXPECT_EQ(device->createVertexShader(nullptr, 4, &vs), kInvalidCall);
    ASSERT_EQ(device->createVertexShader(vertexCode.data(), vertexCode.size(), &vs), kOk);
    vs->release();
}

TEST_F(GfxResources, ObjectsAreMadeOnSeveralThreadsWhileOneDraws) {
    // The seed serves as both the fill value and the texture slot, so the two workers bind to
    // slots 1 and 2 and do not replace each other's textures. A failed creation ends the worker
    // early and shows up in the count at the end.
    auto worker = [this](int seed) {
        for (int i = 0; i < 50; ++i) {
            gfx::Texture* t = nullptr;
            if (device->createTexture(8, 8, 0, 0, gfx::kFormatDxt1, gfx::kPoolManaged, &t) != kOk)
                return;
            gfx::LockedRect lr;
            if (t->lockRect(0, &lr, nullptr, 0) == kOk) {
                // Level 0 is 8 x 8 in DXT1: 4 blocks of 8 bytes, so 32 bytes fill it exactly.
                std::memset(lr.bits, seed + i, 32);
                t->unlockRect(0);
            }
            device->setTexture(uint32_t(seed), t);
            // The worker gives up its own reference while the texture is still bound. The next
            // setTexture on the slot replaces it, and the call after the loop unbinds the last one
            // before teardown.
            t->release();
        }
        device->setTexture(uint32_t(seed), nullptr);
    };
    std::thread a(worker, 1);
    std::thread b(worker, 2);
    for (int i = 0; i < 50; ++i)
        device->clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, uint32_t(i), 1.0f, 0);
    // Both joins come before the count is read and before the test ends, since the workers use the
    // fixture's device. Two workers of 50 rounds make the 100 creations.
    a.join();
    b.join();
    EXPECT_EQ(device->stats()[gfx::Op::CreateTexture], 100u);
}

}  // namespace
