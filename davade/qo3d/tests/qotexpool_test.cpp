// The render-target pool, texture record helpers, textures by handle and by
// identity, level layouts, texture file headers and solid blocks.
#include "davade/qo3d/tests/devlayer_fixture.h"

#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"

#include <cstring>
#include <vector>

namespace {

using devlayer_test::DevLayerTest;
namespace gfx = plat::gfx;

using TexPool = DevLayerTest;

// The device must exist before this is called, since the last step creates the texture object on
// it. Null means either that the pool had no record left or that the creation failed. A record
// that is returned belongs to the test until it goes back through QoRndrTargetFree.
QoTexture* TexPoolTarget(int32_t width, int32_t height) {
    QoTexture* t = QoRndrTargetAlloc();
    if (!t)
        return nullptr;
    t->width = width;
    t->height = height;
    t->format = kQoTexFormatArgb;
    // One level keeps the memory sums simple: width times height times 4 bytes, with no smaller
    // levels to add.
    t->levelCount = 1;
    t->usage = kQoTexUsageRenderTarget;
    return QoTexCreateD3D(t) ? t : nullptr;
}

TEST_F(TexPool, SixtyFourRecordsGoOutAndComeBack) {
    MakeDevice();
    std::vector<QoTexture*> records;
    for (int32_t i = 0; i < kQoRndrTargetPoolSize; ++i) {
        QoTexture* t = QoRndrTargetAlloc();
        ASSERT_NE(t, nullptr);
        // An unused pool hands out its slots in order from 0, so the index follows the loop
        // counter.
        EXPECT_EQ(QoRndrTargetPoolIndex(t), i);
        records.push_back(t);
    }
    EXPECT_EQ(QoRndrTargetAlloc(), nullptr);
    // Three pointers the pool never handed out: a record on the stack, null, and an address 8
    // bytes into record 1. The last lies inside the pool's memory but not at the start of a
    // record. Each must be ignored, or the used count below would drop.
    QoTexture stranger{};
    QoRndrTargetFree(&stranger);
    QoRndrTargetFree(nullptr);
    QoRndrTargetFree(reinterpret_cast<QoTexture*>(reinterpret_cast<uint8_t*>(records[1]) + 8));
    EXPECT_EQ(QoRndrTargetPoolUsed(), kQoRndrTargetPoolSize);
    // With every other slot taken, the freed one is the only choice, so the next allocation must
    // return the same address.
    QoRndrTargetFree(records[5]);
    EXPECT_EQ(QoRndrTargetAlloc(), records[5]);
    for (QoTexture* t : records)
        QoRndrTargetFree(t);
    EXPECT_EQ(QoRndrTargetPoolUsed(), 0);
}

TEST_F(TexPool, OnlyOwningRecordsReleaseAndCountMemory) {
    MakeDevice();
    QoTexture* owner = TexPoolTarget(32, 32);
    ASSERT_NE(owner, nullptr);
    // 32 x 32 texels at 4 bytes are 4096. The exact match also relies on the count standing at 0
    // before the target was made.
    EXPECT_EQ(QoRndrMemoryTotal.load(), 32 * 32 * 4);

    // A record wrapping a loaded texture releases nothing when freed.
    QoTexture loaded{};
    loaded.width = 16;
    loaded.height = 8;
    loaded.format = kQoTexFormatDxt5;
    // Level count 0 asks for the full chain: 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1, the 5 levels
    // the wrap reports below.
    loaded.levelCount = 0;
    ASSERT_TRUE(QoTexCreateD3D(&loaded));
    // Read after both creations, so it holds the target's 4096 bytes plus those of the loaded
    // texture. The later checks compare against this sum.
    const int64_t total = QoRndrMemoryTotal.load();
    const int32_t handle = QoTexTableAdd(&loaded, nullptr, 1);
    QoTexture* wrap = QoRndrTargetAlloc();
    QoTexRecordWrap(wrap, handle);
    EXPECT_EQ(wrap->d3dTexture, loaded.d3dTexture);
    EXPECT_EQ(wrap->width, 16);
    EXPECT_EQ(wrap->format, kQoTexFormatDxt5);
    EXPECT_EQ(wrap->levelCount, 5);
    EXPECT_EQ(wrap->requestedLevels, 5);
    EXPECT_EQ(wrap->pool, 1);
    // The wrap does not take on render target usage, unlike the record made by TexPoolTarget.
    EXPECT_EQ(wrap->usage, 0u);
    EXPECT_EQ(QoTexRecordHandleWord(wrap), handle);
    EXPECT_EQ(QoTexRecordDescPair(wrap)[0], kQoTexDefaultSamplerDesc);
    // Freeing gives back the slot only. The memory total must not move, and the loaded texture's
    // object must still answer the call that follows.
    QoRndrTargetFree(wrap);
    EXPECT_EQ(QoRndrMemoryTotal.load(), total);
    uint32_t levels = loaded.d3dTexture->getLevelCount();  // still alive
    EXPECT_EQ(levels, 5u);

    // Before a reset the owning records let their objects go and stay taken.
    QoRndrTargetReleaseAll();
    // The object is gone but the slot is not, so the owner pointer stays valid for the later free.
    // Only its 4096 bytes leave the total; the loaded texture, which is no pool record, keeps its
    // share.
    EXPECT_EQ(owner->d3dTexture, nullptr);
    EXPECT_EQ(QoRndrTargetPoolUsed(), 1);
    EXPECT_EQ(QoRndrMemoryTotal.load(), total - 32 * 32 * 4);
    QoRndrTargetFree(owner);

    // A wrap of a handle without a texture clears the record.
    QoTexture* empty = QoRndrTargetAlloc();
    // A value other than 0, so that the check after the wrap proves the field was cleared.
    empty->width = 5;
    QoTexRecordWrap(empty, handle + 1);
    EXPECT_EQ(empty->width, 0);
    QoRndrTargetFree(empty);
    // This record is a local and not one of the pool's, so no pool call releases its object.
    QoTexReleaseD3D(&loaded);
}

TEST_F(TexPool, ResettingARecordLeavesItDescribingNothing) {
    MakeDevice();
    QoTexture* t = TexPoolTarget(16, 16);
    ASSERT_NE(t, nullptr);
    // Gives the second descriptor word a value other than its default, so that the 0 expected
    // after the reset proves something.
    QoTexSetBorderColour(t, 0xFF00FF00u);
    QoTexRecordReset(t);
    EXPECT_EQ(t->d3dTexture, nullptr);
    EXPECT_EQ(t->width, 0);
    EXPECT_EQ(t->format, 0);
    EXPECT_EQ(t->usage, 0u);
    // The empty state is not all zeros: pool rests at 1, handle at -1 and the first descriptor
    // word at its default.
    EXPECT_EQ(t->pool, 1);
    EXPECT_EQ(t->handle, -1);
    EXPECT_EQ(t->samplerDesc[0], kQoTexDefaultSamplerDesc);
    EXPECT_EQ(t->samplerDesc[1], 0u);
    // Resetting an owning record also releases its object, so the 16 x 16 x 4 = 1024 bytes are
    // taken off the total again.
    EXPECT_EQ(QoRndrMemoryTotal.load(), 0);
    QoRndrTargetFree(t);
}

TEST(TexRecord, DescriptorEditorsWriteTheirFields) {
    QoTexture t{};
    // The first level sits in bits 0 to 3 and the last in bits 4 to 7. 0x1F does not fit four bits
    // and ends up as 15, which gives 0xF3. Comparing the whole word also shows that no other bit
    // was touched.
    QoTexSetMipRange(&t, 3, 0x1F);
    EXPECT_EQ(t.samplerDesc[0], 0xF3u);
    // Three fields of three bits, at 17, 20 and 23. Values 0 to 3 are stored as they are, and 9
    // becomes 7.
    QoTexSetFilters(&t, 2, 9, 0);
    EXPECT_EQ((t.samplerDesc[0] >> 17) & 7, 2u);
    EXPECT_EQ((t.samplerDesc[0] >> 20) & 7, 7u);  // outside 0 to 3
    EXPECT_EQ((t.samplerDesc[0] >> 23) & 7, 0u);
    // Address modes are stored one higher than they are passed: 0 becomes 1 and 3 becomes 4. The 4
    // is out of range and is stored as 7.
    QoTexSetAddressUVW(&t, 0, 3, 4);
    EXPECT_EQ((t.samplerDesc[0] >> 8) & 7, 1u);
    EXPECT_EQ((t.samplerDesc[0] >> 11) & 7, 4u);
    EXPECT_EQ((t.samplerDesc[0] >> 14) & 7, 7u);
    // Changing U alone must keep its neighbours: V still reads 4 and the level range still 0xF3.
    QoTexSetAddressU(&t, 2);
    EXPECT_EQ((t.samplerDesc[0] >> 8) & 7, 3u);
    EXPECT_EQ((t.samplerDesc[0] >> 11) & 7, 4u);
    EXPECT_EQ(t.samplerDesc[0] & 0xFF, 0xF3u);
    QoTexSetBorderColour(&t, 0x12345678u);
    EXPECT_EQ(t.samplerDesc[1], 0x12345678u);

    int32_t w = 0, h = 0;
    t.width = 255;
    t.height = 96;
    // Halving 255 gives 127, which is lowered to the even 126. 96 halves to 48 and is already
    // even.
    QoTexLevelSizeEven(&t, 1, &w, &h);
    EXPECT_EQ(w, 126);
    EXPECT_EQ(h, 48);
}

TEST(TexRecord, TexturesByHandleAndSharedByIdentity) {
    // The table is shared by the whole process, so entries left by another test could match these
    // identities.
    QoTexTableResetForTests();
    QoTexture a{}, b{}, c{};
    a.width = 64;
    a.height = 32;
    const uint8_t idA[16] = {1, 2, 3};
    const uint8_t idB[16] = {9};
    // The third argument orders entries of equal identity. 30 beats 10, so the second texture is
    // the one shared below.
    const int32_t ha = QoTexTableAdd(&a, idA, 10);
    const int32_t hb = QoTexTableAdd(&b, idA, 30);  // newer, same identity
    const int32_t hc = QoTexTableAdd(&c, idB, 50);
    QoTexTableEntryOf(hc)->identityValid = -1;  // takes no part in sharing
    EXPECT_EQ(QoTexWidth(ha), 64);
    EXPECT_EQ(QoTexHeight(ha), 32);
    // Zero, a negative value, a handle not in use and one past the table must all read as 0
    // instead of indexing the table.
    for (int32_t none : {0, -1, 99, kQoTexTableSize + 1}) {
        EXPECT_EQ(QoTexRefCount(none), 0) << none;
        EXPECT_EQ(QoTexWidth(none), 0) << none;
    }
    EXPECT_EQ(QoTexRefCount(hb), 1);

    int32_t handles[3] = {7, 0, 0};
    const uint8_t* identities[3] = {nullptr, idA, idB};
    QoSceneTextures scene{handles, identities, 3};
    EXPECT_EQ(QoSceneTexHandle(&scene, 0), 7);  // the stored handle
    // With the shared bit set, the slot's identity is looked up. Both textures with idA match and
    // the newer wins. Its handle is written into the scene slot and it gains a reference, going
    // from 1 to 2, while the older one stays at 1.
    EXPECT_EQ(QoSceneTexHandle(&scene, 1 | kQoSceneTexShared), hb);
    EXPECT_EQ(handles[1], hb);
    EXPECT_EQ(QoTexRefCount(hb), 2);
    EXPECT_EQ(QoTexRefCount(ha), 1);
    EXPECT_EQ(QoSceneTexHandle(&scene, 2 | kQoSceneTexShared), 0);  // only an invalid match
    EXPECT_EQ(QoSceneTexHandle(&scene, 0 | kQoSceneTexShared), 0);  // no identity
    EXPECT_EQ(QoSceneTexHandle(&scene, 3), 0);                      // outside the scene
    EXPECT_EQ(QoSceneTexHandle(&scene, 3 | kQoSceneTexShared), 0);
    EXPECT_EQ(QoSceneTexHandle(&scene, -1), 0);
    QoTexTableResetForTests();
}

TEST(TexRecord, SpareRecordsComeBackFirstInLastOut) {
    // The spare list is shared between tests, so this one needs it empty at the start and takes
    // both of its local records back before they go out of scope.
    EXPECT_EQ(QoTexRecordTake(), nullptr);  // an empty list
    QoTexture a{}, b{};
    a.width = 3;
    QoTexRecordGive(&a);
    QoTexRecordGive(&b);
    EXPECT_EQ(QoTexRecordTake(), &b);
    QoTexture* again = QoTexRecordTake();
    EXPECT_EQ(again, &a);
    EXPECT_EQ(a.width, 0);  // cleared
    EXPECT_EQ(QoTexRecordTake(), nullptr);
}

TEST(TexRecord, LevelLayoutsWalkTheChain) {
    // The column last is the index of the last level, not a count, so 256 x 64 with its 9 levels
    // has 8. The column faces is how many whole faces lie before the wanted one. Offsets add up
    // the earlier levels: for level 7 in the first row, 65536 + 16384 + 4096 + 1024 + 256 + 64 +
    // 16 = 87376.
    const struct {
        const char* what;
        int32_t width, height, format, last;
        bool whole;
        int32_t level, faces;
        uint32_t offset, size, unit;
    } cases[] = {
        {"32-bit, level 7 is 2 x 1", 256, 64, 7, 8, false, 7, 0, 87376, 8, 4},
        {"32-bit, level 8 is 1 x 1", 256, 64, 7, 8, false, 8, 0, 87384, 4, 4},
        {"DXT1 2 x 2 is one 4 x 4 block", 16, 16, 1, 4, false, 3, 0, 168, 8, 8},
        {"DXT5 blocks of 16", 8, 8, 6, 3, false, 1, 0, 64, 16, 16},
        {"the third face of a cube", 4, 4, 7, 2, true, 1, 2, 2 * 84 + 64, 16, 4},
        {"half floats", 4, 2, 8, 0, false, 0, 0, 0, 64, 8},
        {"a format of no size", 8, 8, 102, 1, false, 1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting at 1 makes the zeros expected in some rows prove that the outputs were written.
        uint32_t offset = 1, size = 1, unit = 1;
        ASSERT_TRUE(QoTexLevelLayout(c.width, c.height, c.format, c.last, c.whole, c.level, c.faces,
                                     &offset, &size, &unit));
        EXPECT_EQ(offset, c.offset);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(unit, c.unit);
    }
    uint32_t offset = 1, size = 1, unit = 1;
    // Refused in turn: a level past the last one, a last level far beyond what 16 x 16 can have,
    // and an offset too large. A hundred faces of 4096 x 4096 are 1677721600 texels, which
    // overflow 32 bits from three bytes a texel on.
    EXPECT_FALSE(QoTexLevelLayout(16, 16, 7, 2, false, 3, 0, &offset, &size, &unit));
    EXPECT_FALSE(QoTexLevelLayout(16, 16, 7, 40, false, 1, 0, &offset, &size, &unit));
    EXPECT_FALSE(QoTexLevelLayout(4096, 4096, 9, 0, true, 0, 100, &offset, &size, &unit));
    EXPECT_EQ(size, 0u);
}

// A texture file header: magic, description size 124, height, width, mip
// count, FourCC, caps and caps2.
std::vector<uint8_t> TexPoolHeader(uint32_t width, uint32_t height, uint32_t mips, uint32_t fourCc,
                                   uint32_t caps = 0x1000, uint32_t caps2 = 0) {
    std::vector<uint8_t> h(128, 0);
    // Copying the bytes avoids writing through a misaligned or wrongly typed pointer into the byte
    // buffer.
    auto put = [&h](size_t at, uint32_t v) { std::memcpy(h.data() + at, &v, 4); };
    put(0, 0x20534444u);
    put(4, 124);
    // Height comes before width in this layout. The 256 x 128 header below would show a swap.
    put(12, height);
    put(16, width);
    put(28, mips);
    put(76, 32);
    put(84, fourCc);
    put(108, caps);
    put(112, caps2);
    return h;
}

TEST(TexRecord, TextureFileHeadersDescribeTheRecord) {
    const uint32_t dxt5 = gfx::fourCc('D', 'X', 'T', '5');
    QoTexture t{};
    // Set beforehand, so that reading a flat texture's header has to clear it.
    t.kindFlags = kQoTexKindCube;
    std::vector<uint8_t> h = TexPoolHeader(256, 128, 9, dxt5);
    EXPECT_EQ(QoTexRecordFromDDS(&t, h.data(), h.size()), 6);
    EXPECT_EQ(t.width, 256);
    EXPECT_EQ(t.height, 128);
    EXPECT_EQ(t.levelCount, 9);
    EXPECT_EQ(t.format, 6);
    EXPECT_EQ(t.layoutKind, 4);
    EXPECT_EQ(t.kindFlags & kQoTexKindCube, 0u);

    // In caps2, bit 9 marks a cube and bits 10 to 15 stand for its six faces. 0xFE00 sets all
    // seven, while 0x7E00 in the next header lacks bit 15.
    h = TexPoolHeader(64, 64, 0, 113, 0x1008, 0xFE00);  // a cube, no mip count: one level
    EXPECT_EQ(QoTexRecordFromDDS(&t, h.data(), h.size()), 8);
    EXPECT_EQ(t.kindFlags & kQoTexKindCube, uint32_t(kQoTexKindCube));
    EXPECT_EQ(t.levelCount, 1);
    h = TexPoolHeader(64, 64, 1, 116, 0x1008, 0x7E00);  // a face missing: no cube
    EXPECT_EQ(QoTexRecordFromDDS(&t, h.data(), h.size()), 9);
    EXPECT_EQ(t.kindFlags & kQoTexKindCube, 0u);

    // Refused headers leave the record as it was.
    const QoTexture before = t;
    std::vector<std::vector<uint8_t>> bad = {
        TexPoolHeader(64, 64, 1, gfx::fourCc('A', 'T', 'I', '2')), TexPoolHeader(0, 64, 1, dxt5),
        TexPoolHeader(64, 8192, 1, dxt5), TexPoolHeader(64, 32, 8, dxt5),  // the chain has 7 levels
    };
    bad.push_back(TexPoolHeader(64, 64, 1, dxt5));
    bad.back()[0] = 'X';  // the magic
    bad.push_back(TexPoolHeader(64, 64, 1, dxt5));
    bad.back()[4] = 100;  // the description size
    for (size_t i = 0; i < bad.size(); ++i) {
        // The same record goes through every refused header, so a field written before the refusal
        // would show at that index.
        EXPECT_EQ(QoTexRecordFromDDS(&t, bad[i].data(), bad[i].size()), 0) << i;
        EXPECT_EQ(t.width, before.width) << i;
        EXPECT_EQ(t.height, before.height) << i;
        EXPECT_EQ(t.levelCount, before.levelCount) << i;
        EXPECT_EQ(t.format, before.format) << i;
    }
    h = TexPoolHeader(64, 64, 1, dxt5);
    // The header itself is good, so the length, one byte under 128, is the only ground for
    // refusal.
    EXPECT_EQ(QoTexRecordFromDDS(&t, h.data(), 127), 0);  // short
}

TEST(TexRecord, SolidBlocksHoldTwoColoursAndNoIndices) {
    uint8_t block[8];
    // Filled with a pattern so that the four zero index bytes must really be written.
    std::memset(block, 0xEE, sizeof block);
    // Colours come in with red in the low byte and are packed as 5, 6 and 5 bits, low byte first.
    // Red 0xF8 keeps 31 in its top five bits, giving 0xF800, stored as 00 F8. Zero indices make
    // every texel use the first colour.
    QoTexSolidBlock(block, 0x00FFFFFFu, 0x000000F8u);  // white; red 0xF8
    const uint8_t expected[8] = {0xFF, 0xFF, 0x00, 0xF8, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(block, expected, 8), 0);
    // Blue 0xFC loses three bits and gives 0x001F; green 0xFC loses two and gives 63 << 5 =
    // 0x07E0.
    QoTexSolidBlock(block, 0x00FC0000u, 0x0000FC00u);  // blue 0xF8 (low 5), green 0xFC (middle 6)
    const uint8_t colours[4] = {0x1F, 0x00, 0xE0, 0x07};
    EXPECT_EQ(std::memcmp(block, colours, 4), 0);
}

TEST_F(TexPool, DeviceFormatsGiveEngineIds) {
    // Ids 111 and 113 belong to whichever formats the device record names for depth, so both
    // fields are filled before the table is walked.
    QoDeviceRecord.depthTextureFormat = gfx::kFormatIntz;
    QoDeviceRecord.depthStencilFormat = gfx::kFormatDf24;
    const struct {
        uint32_t format;
        int32_t id;
    } cases[] = {{gfx::kFormatA8R8G8B8, 102},
                 {gfx::kFormatX8R8G8B8, 102},
                 {gfx::kFormatD24S8, 104},
                 {gfx::kFormatL8, 114},
                 {gfx::kFormatIntz, 111},
                 {gfx::kFormatDf24, 113},
                 {gfx::kFormatDxt1, 1},
                 {gfx::kFormatDxt5, 6},
                 {gfx::kFormatR32F, 110},
                 {gfx::kFormatR5G6B5, 0},
                 {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(QoD3DFormatToTexType(c.format), c.id) << c.format;
    // A chosen format wins over the table: D24S8 chosen for depth-stencil.
    QoDeviceRecord.depthStencilFormat = gfx::kFormatD24S8;
    // The same format gave 104 above, while another one was chosen for depth-stencil.
    EXPECT_EQ(QoD3DFormatToTexType(gfx::kFormatD24S8), 113);
    QoDeviceRecord.depthTextureFormat = gfx::kFormatL8;
    EXPECT_EQ(QoD3DFormatToTexType(gfx::kFormatL8), 111);
}

}  // namespace
