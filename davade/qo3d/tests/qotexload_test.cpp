// DDS textures from memory and engine file handles, texture sets with level
// skipping and the hand-over queue, BMP images and the packed-value readers.
#include "davade/qo3d/tests/dds_writer.h"
#include "davade/qo3d/tests/devlayer_fixture.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexload.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qofile/qobufreader.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qofile/qomemfile.h"
#include "platform/gfx/format.h"

#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using dds_test::Put32;

// A DDS header: A8R8G8B8 or DXT1, 2-D or cube.
std::vector<uint8_t> LoadDdsHeader(uint32_t w, uint32_t h, uint32_t levels, bool dxt1, bool cube) {
    // Fields that are not written below stay 0, among them the pitch at offset 20, which therefore
    // counts as not stated. The pixel data is appended by the caller.
    std::vector<uint8_t> b(128, 0);
    std::memcpy(b.data(), "DDS ", 4);
    Put32(b, 4, 124);
    // The 0x20000 flag goes in only with more than one level, while the count at offset 28 is
    // written in either case.
    Put32(b, 8, 0x1007 | (levels > 1 ? 0x20000 : 0));
    Put32(b, 12, h);
    Put32(b, 16, w);
    Put32(b, 28, levels);
    Put32(b, 76, 32);
    // DXT1 is named by its four-character code; A8R8G8B8 is described by its bit count and four
    // channel masks.
    if (dxt1) {
        Put32(b, 80, 0x4);
        std::memcpy(&b[84], "DXT1", 4);
    } else {
        Put32(b, 80, 0x41);
        Put32(b, 88, 32);
        Put32(b, 92, 0xFF0000);
        Put32(b, 96, 0xFF00);
        Put32(b, 100, 0xFF);
        Put32(b, 104, 0xFF000000u);
    }
    Put32(b, 108, 0x1000 | (cube ? 0x8 : 0));
    // 0xFC00 has one bit for each of the six faces. The "five faces" case further down clears one
    // of them, and the loader must refuse that.
    Put32(b, 112, cube ? 0x200 | 0xFC00 : 0);
    return b;
}

uint32_t LoadLevelBytes(uint32_t w, uint32_t h, uint32_t l, bool dxt1) {
    // Each side is halved on its own and stops at 1, so 4 x 4 gives 64, 16 and 4 bytes. DXT1
    // rounds up to whole 4 x 4 blocks, so its 2 x 2 and 1 x 1 levels still take 8 bytes.
    const uint32_t lw = w >> l ? w >> l : 1, lh = h >> l ? h >> l : 1;
    return dxt1 ? ((lw + 3) / 4) * ((lh + 3) / 4) * 8 : lw * lh * 4;
}

// A whole file: every byte of face f, level l is (f * 16 + l + 1), or a
// running pattern for DXT1 so that levels differ byte by byte.
std::vector<uint8_t> LoadDds(uint32_t w, uint32_t h, uint32_t levels, bool dxt1 = false,
                             bool cube = false) {
    std::vector<uint8_t> b = LoadDdsHeader(w, h, levels, dxt1, cube);
    // The file holds a face's whole chain before the next face begins. The fill value names both:
    // face 2, level 1 is 2 * 16 + 1 + 1 = 34, so data read from a wrong place shows.
    for (uint32_t f = 0; f < (cube ? 6u : 1u); ++f)
        for (uint32_t l = 0; l < levels; ++l) {
            const uint32_t n = LoadLevelBytes(w, h, l, dxt1);
            for (uint32_t i = 0; i < n; ++i)
                b.push_back(dxt1 ? uint8_t(i * 7 + l * 31) : uint8_t(f * 16 + l + 1));
        }
    return b;
}

// The bytes of one level (and face) of a loaded texture, rows packed.
std::vector<uint8_t> LoadLevelContents(int32_t handle, uint32_t level, uint32_t face = 0) {
    // An empty result means that the handle has no texture or that the lock failed; callers
    // compare sizes first or compare whole contents, so it cannot pass for a match.
    const QoTexTableEntry* e = QoTexTableEntryOf(handle);
    if (!e)
        return {};
    plat::gfx::BaseTexture* base = e->texture->d3dTexture;
    plat::gfx::LockedRect r{};
    plat::gfx::SurfaceDesc desc{};
    // The record's pointer is to the base type, so the device type decides the cast, here and
    // again at the unlock.
    if (base->getType() == plat::gfx::kRtypeCubeTexture) {
        auto* c = static_cast<plat::gfx::CubeTexture*>(base);
        c->getLevelDesc(level, &desc);
        if (c->lockRect(face, level, &r, nullptr, 0) != plat::kOk)
            return {};
    } else {
        auto* t = static_cast<plat::gfx::Texture*>(base);
        t->getLevelDesc(level, &desc);
        if (t->lockRect(level, &r, nullptr, 0) != plat::kOk)
            return {};
    }
    const plat::gfx::FormatInfo* fi = plat::gfx::formatInfo(desc.format);
    const uint32_t row = plat::gfx::formatRowBytes(*fi, desc.width);
    std::vector<uint8_t> out;
    // For block formats a row is a row of blocks, so height and width are taken through the format
    // helpers and not used as texels. Only `row` bytes of each pitch are kept, which drops any
    // padding between rows.
    for (uint32_t y = 0; y < plat::gfx::formatRows(*fi, desc.height); ++y) {
        const auto* p = static_cast<const uint8_t*>(r.bits) + size_t(y) * uint32_t(r.pitch);
        out.insert(out.end(), p, p + row);
    }
    if (base->getType() == plat::gfx::kRtypeCubeTexture)
        static_cast<plat::gfx::CubeTexture*>(base)->unlockRect(face, level);
    else
        static_cast<plat::gfx::Texture*>(base)->unlockRect(level);
    return out;
}

// Each test starts with an empty texture table, record pool and file layer and a 16 x 16 device.
// Files opened through MemFile and the folder made by Folder are cleaned up in TearDown, also
// after a failed assertion.
class TexLoad : public devlayer_test::DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        QoTexDDSResetForTests();
        QoTexPoolResetForTests();
        QoFileResetForTests();
        QoSetWarningsOff(1);
        MakeDevice(16, 16);
    }
    void TearDown() override {
        // The handles are closed while the file layer still knows them, and the textures go before
        // the device layer is torn down.
        for (int32_t h : handles_)
            QoFileClose(h);
        QoTexDDSResetForTests();
        QoTexPoolResetForTests();
        QoFileResetForTests();
        QoSetWarningsOff(0);
        if (!root_.empty())
            std::system(("rm -rf '" + root_ + "'").c_str());
        DevLayerTest::TearDown();
    }
    // The file reads the caller's vector in place, so the vector must stay alive and keep its size
    // as long as the handle is read. The handle is closed in TearDown; a test does not close it.
    int32_t MemFile(std::vector<uint8_t>& bytes) {
        const int32_t h = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0);
        handles_.push_back(h);
        return h;
    }
    // A folder for files by name.
    std::string Folder() {
        // The folder and the file layer are set up on first use, so tests that work from memory
        // alone never touch the disk. WriteFile comes through here, so a file written by it can be
        // opened by name straight away.
        if (root_.empty()) {
            char tmpl[] = "/tmp/qotexloadXXXXXX";
            EXPECT_NE(mkdtemp(tmpl), nullptr);
            root_ = std::string(tmpl) + "/";
            QoFileInitEx(nullptr, nullptr, 0, 0, 0);
            std::strcpy(g_qoHostDevice.root, root_.c_str());
        }
        return root_;
    }
    void WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(Folder() + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<int32_t> handles_;
    std::string root_;
};

// A cube map's six faces of every level, face by face, from every kind of
// source; the slot + 1 comes back.
TEST_F(TexLoad, CubeMapsLoadFaceByFaceFromEverySource) {
    std::vector<uint8_t> file = LoadDds(4, 4, 3, false, true);
    WriteFile("sky.dds", file);
    const uint8_t* cursor = file.data();
    // There are two ways in: a cursor with its end, or a null cursor with a file handle as the
    // last argument. The cursor must end behind all six faces: 128 + 6 * 84 = 632 bytes.
    const int32_t fromMemory = QoTexLoadDDS(nullptr, &cursor, file.data() + file.size());
    EXPECT_EQ(cursor, file.data() + file.size());
    const int32_t fromMemFile = QoTexLoadDDS(nullptr, nullptr, nullptr, MemFile(file));
    const int32_t fromName = QoTexLoadDDSFile("sky.dds");
    const int32_t os = QoFileOpen("sky.dds", 0);
    const int32_t fromOsFile = QoTexLoadDDS(nullptr, nullptr, nullptr, os);
    // The handle is closed before the contents are compared, so the texture must already hold all
    // its data.
    QoFileClose(os);
    for (int32_t h : {fromMemory, fromMemFile, fromName, fromOsFile}) {
        ASSERT_GT(h, 0);
        const QoTexture* t = QoTexTableEntryOf(h)->texture;
        EXPECT_TRUE(t->kindFlags & kQoTexKindCube);
        EXPECT_EQ(t->levelCount, 3);
        for (uint32_t f = 0; f < 6; ++f)
            for (uint32_t l = 0; l < 3; ++l) {
                const std::vector<uint8_t> got = LoadLevelContents(h, l, f);
                ASSERT_EQ(got.size(), LoadLevelBytes(4, 4, l, false));
                // The first and the last byte are both checked, so a level that starts right but
                // runs into the next one is caught too.
                EXPECT_EQ(got.front(), f * 16 + l + 1) << h << " face " << f << " level " << l;
                EXPECT_EQ(got.back(), f * 16 + l + 1);
            }
    }
    // Handles are the slot plus 1, which keeps 0 free to mean failure.
    EXPECT_EQ(fromMemory, 1);  // slot 0
    EXPECT_EQ(QoTexLoadDDSFile("missing.dds"), 0);
}

// Locked rows further apart than the file's: the level is copied row by row.
TEST_F(TexLoad, PaddedPitchesAreCopiedRowByRow) {
    // A row of 3 texels is 12 bytes, and the lock now adds 12 more between rows. Copying the 36
    // bytes of level 0 in one piece would put the later rows into the padding.
    plat::gfx::test::setPitchPadding(QoDeviceRecord.device, 12);
    // Two levels: 3 x 3 with 36 bytes, then 1 x 1 with 4, since 3 halves down to 1. They lie at
    // 128 to 163 and 164 to 167 of the file.
    std::vector<uint8_t> file = LoadDdsHeader(3, 3, 2, false, false);
    for (uint32_t i = 0; i < 9 * 4; ++i)
        file.push_back(uint8_t(i));
    for (uint32_t i = 0; i < 4; ++i)
        file.push_back(uint8_t(200 + i));
    const uint8_t* cursor = file.data();
    const int32_t h = QoTexLoadDDS(nullptr, &cursor, file.data() + file.size());
    plat::gfx::test::setPitchPadding(QoDeviceRecord.device, 0);
    ASSERT_GT(h, 0);
    EXPECT_EQ(LoadLevelContents(h, 0),
              std::vector<uint8_t>(file.begin() + 128, file.begin() + 164));
    EXPECT_EQ(LoadLevelContents(h, 1), std::vector<uint8_t>(file.begin() + 164, file.end()));
}

// Damaged files give 0, leave the cursor, the table and the memory total
// alone; a full table gives 0 and releases the texture.
TEST_F(TexLoad, BadFilesAndAFullTableGiveZero) {
    // Four levels of DXT1 are 32 + 8 + 8 + 8 bytes, so the file has 184 with its header. 8 x 8
    // allows no fifth level.
    const std::vector<uint8_t> good = LoadDds(8, 8, 4, true);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"magic", 0, 0},
        {"header size", 4, 100},
        {"width 0", 16, 0},
        {"width 4097", 16, 4097},
        {"levels past the chain", 28, 5},
        {"five faces", 112, 0x200 | 0x7C00},
    };
    const int64_t memory = QoRndrMemoryTotal;
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        Put32(bad, c.at, c.value);
        const uint8_t* cursor = bad.data();
        EXPECT_EQ(QoTexLoadDDS(nullptr, &cursor, bad.data() + bad.size()), 0) << c.what;
        EXPECT_EQ(cursor, bad.data()) << c.what;
    }
    // The cuts are no file at all, one that ends inside the header, and one that lacks just the
    // last byte of the last level.
    for (size_t cut : {size_t(0), size_t(100), good.size() - 1}) {
        std::vector<uint8_t> shortFile(good.begin(), good.begin() + cut);
        const uint8_t* cursor = shortFile.data();
        EXPECT_EQ(QoTexLoadDDS(nullptr, &cursor, shortFile.data() + cut), 0) << cut;
        std::vector<uint8_t> copy = shortFile;
        // An empty vector has no bytes to open as a memory file, so length 0 is tried through the
        // cursor alone.
        if (cut) {
            EXPECT_EQ(QoTexLoadDDS(nullptr, nullptr, nullptr, MemFile(copy)), 0) << cut;
        }
    }
    // Handle 1 is the first slot: none of the refused files took it, not even for a texture given
    // up later.
    EXPECT_EQ(QoTexTableEntryOf(1), nullptr);
    EXPECT_EQ(QoRndrMemoryTotal, memory);

    static QoTexture stand;
    // One shared record fills every slot, so the good file below fails only when it is to be
    // entered in the table.
    for (int32_t i = 0; i < kQoTexTableSize; ++i)
        ASSERT_GT(QoTexTableAdd(&stand, nullptr, 0), 0);
    const uint8_t* cursor = good.data();
    EXPECT_EQ(QoTexLoadDDS(nullptr, &cursor, good.data() + good.size()), 0);
    // The texture has been made by the time the table turns out to be full, so the total is back
    // at its old value only if that texture was released again.
    EXPECT_EQ(QoRndrMemoryTotal, memory);
    // The slots that share one record are emptied here, before the DDS reset of TearDown comes to
    // the table.
    QoTexTableResetForTests();
}

// A texture set streamed from a file handle.
struct LoadSetFixture {
    // entries, present and ids run in parallel, one place for each texture. The stream holds just
    // the files of the textures that are there, back to back, so an absent entry takes no bytes in
    // it.
    std::vector<QoTexSetEntry> entries;
    std::vector<uint8_t> present;
    std::vector<int32_t> ids;
    std::vector<uint8_t> stream;
    QoTexSet set{};

    void Add(uint32_t w, uint32_t h, uint32_t levels, bool dxt1, bool cube, bool there = true) {
        std::vector<uint8_t> file = LoadDds(w, h, levels, dxt1, cube);
        QoTexSetEntry e{};
        e.width = int32_t(w);
        e.height = int32_t(h);
        e.format = dxt1 ? kQoTexFormatDxt1 : kQoTexFormatArgb;
        e.levels = int32_t(levels);
        e.flags = cube ? uint32_t(kQoTexSetEntryCube) : 0u;
        e.dataSize = uint32_t(file.size());
        e.words[0] = 0x1234;
        e.words[1] = 0xFF00FF00u;
        e.words[2] = 4;
        entries.push_back(e);
        present.push_back(there ? 1 : 0);
        // -1 is neither a handle nor the 0 of a failure, so a test can tell that the loader wrote
        // the place.
        ids.push_back(-1);
        if (there)
            stream.insert(stream.end(), file.begin(), file.end());
    }
    // The set points into the vectors, so it is to be fetched after the last Add, which may move
    // them. Each call starts from a zeroed set of version 7; the ids keep what the last load
    // wrote.
    QoTexSet* Set() {
        set = QoTexSet{};
        set.version = 7;
        set.count = int32_t(entries.size());
        set.entries = entries.data();
        set.present = present.data();
        set.ids = ids.data();
        return &set;
    }
};

TEST_F(TexLoad, SetsSkipLevelsOfLargeTexturesOnly) {
    LoadSetFixture f;
    f.Add(1024, 1024, 11, true, false);
    f.Add(128, 128, 8, true, false);
    f.Add(256, 256, 4, false, false);       // fewer than 5 levels
    f.Add(64, 64, 1, false, false, false);  // no data
    const std::vector<uint8_t> whole = f.stream;
    // At quality 0 the first texture loses its top two levels: 1024 becomes 256 and 11 levels
    // become 9. The second is too small for that, and the third has too short a chain.
    g_pcSettings.TextureQuality = 0;
    const int32_t handle = MemFile(f.stream);
    ASSERT_EQ(QoTexLoadSetQ(handle, f.Set()), 1);
    EXPECT_EQ(f.set.loadedCount, 3);
    EXPECT_GE(f.set.elapsedSeconds, 0.0f);
    // The skipped levels must be read past as well; otherwise the next entry's header would be
    // looked for inside them.
    EXPECT_EQ(QoMemFileTell(handle), int64_t(whole.size()));
    // An absent entry gets id 0 and does not stop the load or count as loaded.
    EXPECT_EQ(f.ids[3], 0);
    const QoTexture* big = QoTexTableEntryOf(f.ids[0])->texture;
    EXPECT_EQ(big->width, 256);
    EXPECT_EQ(big->height, 256);
    EXPECT_EQ(big->levelCount, 9);
    EXPECT_EQ(big->samplerDesc[0], 0x1234u);
    EXPECT_EQ(big->samplerDesc[1], 0xFF00FF00u);
    // Level 0 of the texture is level 2 of the file.
    const size_t level2 =
        128 + LoadLevelBytes(1024, 1024, 0, true) + LoadLevelBytes(1024, 1024, 1, true);
    // The file's levels 0 and 1 take 524288 and 131072 bytes, so the compared data starts at 128 +
    // 655360 = 655488.
    const std::vector<uint8_t> got = LoadLevelContents(f.ids[0], 0);
    ASSERT_EQ(got.size(), LoadLevelBytes(1024, 1024, 2, true));
    EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin() + std::ptrdiff_t(level2)));
    EXPECT_EQ(QoTexTableEntryOf(f.ids[1])->texture->width, 128);
    EXPECT_EQ(QoTexTableEntryOf(f.ids[1])->texture->levelCount, 8);
    EXPECT_EQ(QoTexTableEntryOf(f.ids[2])->texture->width, 256);
    // The queue hands the three over in order.
    EXPECT_EQ(QoTexQueueCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(QoTexQueueTake(), QoTexTableEntryOf(f.ids[i])->texture);
    EXPECT_EQ(QoTexQueueTake(), nullptr);

    // Any other quality skips nothing; a version-6 set has a word first.
    QoTexDDSResetForTests();
    // The leading word belongs to the stream, not to a texture: unless it is read past, the first
    // header would start 4 bytes early and be refused.
    std::vector<uint8_t> older = {0, 0, 0, 0};
    older.insert(older.end(), whole.begin(), whole.end());
    g_pcSettings.TextureQuality = 1;
    QoTexSet* set = f.Set();
    // Set() has just written version 7, so the older version goes in afterwards.
    set->version = 6;
    ASSERT_EQ(QoTexLoadSetQ(MemFile(older), set), 1);
    EXPECT_EQ(QoTexTableEntryOf(f.ids[0])->texture->width, 1024);
    EXPECT_EQ(QoTexTableEntryOf(f.ids[0])->texture->levelCount, 11);
}

TEST_F(TexLoad, SetPlaceholdersCubesAndDamagedEntries) {
    LoadSetFixture f;
    f.Add(8, 8, 2, false, true);
    f.Add(16, 16, 1, true, false);
    std::vector<uint8_t> copy = f.stream;
    // In this mode each texture comes out 64 wide whatever its entry says, but a cube entry still
    // gives a cube. The switch is global and is turned off again for the cases below.
    QoTexPlaceholderMode = 1;
    ASSERT_EQ(QoTexLoadSet(MemFile(copy), f.Set(), 0), 1);
    for (int i = 0; i < 2; ++i) {
        const QoTexture* t = QoTexTableEntryOf(f.ids[i])->texture;
        EXPECT_EQ(t->width, 64);
        EXPECT_EQ(bool(t->kindFlags & kQoTexKindCube), i == 0);
    }
    QoTexPlaceholderMode = 0;
    QoTexDDSResetForTests();

    // The entry disagreeing with its header, or a stream cut short: 0, and
    // nothing of the entry left in the table.
    f.entries[1].height = 32;
    copy = f.stream;
    EXPECT_EQ(QoTexLoadSet(MemFile(copy), f.Set(), 0), 0);
    // A failing entry ends the load with 0, but the textures before it stay loaded and keep their
    // ids; the caller still has them to release.
    EXPECT_GT(f.ids[0], 0);
    EXPECT_EQ(f.ids[1], 0);
    QoTexDDSResetForTests();
    f.entries[1].height = 16;
    // The second entry's level lacks its last byte, so the failure comes at the very end of the
    // data, and handle 2 must be free all the same.
    copy.assign(f.stream.begin(), f.stream.end() - 1);
    EXPECT_EQ(QoTexLoadSet(MemFile(copy), f.Set(), 0), 0);
    EXPECT_EQ(f.ids[1], 0);
    EXPECT_EQ(QoTexTableEntryOf(2), nullptr);
}

TEST_F(TexLoad, AFullQueueOverwritesNothing) {
    // There is one record more than the queue holds, and that last one is the only push to be
    // refused.
    static QoTexture records[kQoTexQueueCapacity + 1];
    for (QoTexture& t : records)
        EXPECT_EQ(QoTexQueuePush(&t), &t != &records[kQoTexQueueCapacity]);
    EXPECT_EQ(QoTexQueueCount(), kQoTexQueueCapacity);
    EXPECT_EQ(QoTexQueueTake(), &records[0]);
    // One take makes room for exactly one push. The late record then comes out last, after the
    // ones that were already waiting.
    EXPECT_TRUE(QoTexQueuePush(&records[kQoTexQueueCapacity]));
    for (int32_t i = 1; i <= kQoTexQueueCapacity; ++i)
        EXPECT_EQ(QoTexQueueTake(), &records[i]);
    EXPECT_EQ(QoTexQueueTake(), nullptr);
}

// ---------------------------------------------------------------------------
// BMP images

std::vector<uint8_t> LoadBmp(int32_t w, int32_t h, uint16_t bits,
                             const std::vector<uint8_t>& palette,
                             const std::vector<uint8_t>& rows) {
    // The two headers take 14 + 40 = 54 bytes; the palette follows them, and the pixel offset at
    // 10 is moved on by its size.
    std::vector<uint8_t> b(54, 0);
    b[0] = 'B', b[1] = 'M';
    Put32(b, 10, uint32_t(54 + palette.size()));
    Put32(b, 14, 40);
    Put32(b, 18, uint32_t(w));
    Put32(b, 22, uint32_t(h));
    b[26] = 1;
    b[28] = uint8_t(bits);
    b.insert(b.end(), palette.begin(), palette.end());
    b.insert(b.end(), rows.begin(), rows.end());
    // The file size is known only once the palette and the rows are in, so it is written last.
    Put32(b, 2, uint32_t(b.size()));
    return b;
}

TEST_F(TexLoad, BmpPalettesAndRowsComeOutRgbAndTopFirst) {
    std::vector<uint8_t> palette(1024, 0);
    palette[4] = 10, palette[5] = 20, palette[6] = 30, palette[7] = 40;  // entry 1: b, g, r, x
    // Three rows of 2 pixels, padded to 4 bytes, bottom row first.
    WriteFile("p8.bmp", LoadBmp(2, 3, 8, palette, {1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0, 0}));
    QoImage image{};
    ASSERT_EQ(QoImageLoadBMP("p8.bmp", 2, &image), 1);
    EXPECT_EQ(image.format, 5);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 3);
    EXPECT_EQ(image.mipCount, 2);
    // The file's rows 1 2, 3 4 and 5 6 come out in reverse order and without their two padding
    // bytes each.
    EXPECT_EQ(std::vector<uint8_t>(image.pixels, image.pixels + 6),
              (std::vector<uint8_t>{5, 6, 3, 4, 1, 2}));
    // Blue and red change places in a palette entry, 10 20 30 becoming 30 20 10, and the fourth
    // byte stays as it is.
    EXPECT_EQ(std::vector<uint8_t>(image.palette + 4, image.palette + 8),
              (std::vector<uint8_t>{30, 20, 10, 40}));
    // The image is on the stack, so only its buffers are freed; those from QoImageCreateBMP go
    // through QoImageFree as a whole.
    QoImageFreeBuffers(&image);

    // `top` is the first row expected, which is the file's last one. At 24 bits a row is 6 bytes
    // padded to 8; at 4 bits both pixels share one byte, padded to 4. Pixel bytes keep the order
    // of the file, as only palettes are swapped.
    struct Case {
        uint16_t bits;
        int32_t format;
        std::vector<uint8_t> palette, rows, top;
    } cases[] = {
        {24, 2, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}, {7, 8, 9, 10, 11, 12}},
        {32,
         3,
         {},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         {9, 10, 11, 12, 13, 14, 15, 16}},
        {4, 4, std::vector<uint8_t>(64, 0), {0x12, 0, 0, 0, 0x34, 0, 0, 0}, {0x34}},
    };
    for (const Case& c : cases) {
        WriteFile("x.bmp", LoadBmp(2, 2, c.bits, c.palette, c.rows));
        QoImage* made = QoImageCreateBMP("x.bmp");
        ASSERT_NE(made, nullptr) << c.bits;
        EXPECT_EQ(made->format, c.format);
        EXPECT_EQ(made->mipCount, 0);
        EXPECT_EQ(std::vector<uint8_t>(made->pixels, made->pixels + c.top.size()), c.top);
        EXPECT_EQ(made->palette != nullptr, !c.palette.empty());
        QoImageFree(made);
    }
}

TEST_F(TexLoad, BadBmpFilesAreRefused) {
    EXPECT_EQ(QoImageLoadBMP("none.bmp", 0, nullptr), 0);
    EXPECT_STREQ(QoImageMessage(), "Cannot open file: none.bmp");
    // 54 bytes of headers and two rows of 8 make 70. An offset of 60 lies inside the file, but 60
    // + 16 runs past its end, unlike 9999, which is outside altogether.
    const std::vector<uint8_t> good = LoadBmp(2, 2, 24, {}, std::vector<uint8_t>(16, 1));
    WriteFile("good.bmp", good);
    // Without an image to fill, the call just tells whether the file can be opened.
    EXPECT_EQ(QoImageLoadBMP("good.bmp", 0, nullptr), 1);  // only opened
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"16 bits", 28, 16},
        {"pixels past the end", 10, 60},
        {"pixel offset outside", 10, 9999},
        {"info header size", 14, 12},
        {"compressed", 30, 1},
        {"height 0", 22, 0},
        {"top-down", 22, 0xFFFFFFFEu},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        Put32(bad, c.at, c.value);
        WriteFile("bad.bmp", bad);
        QoImage image{};
        EXPECT_EQ(QoImageLoadBMP("bad.bmp", 0, &image), 0) << c.what;
        // A refused file must leave no buffer behind, as the loop does not free the image.
        EXPECT_EQ(image.pixels, nullptr) << c.what;
    }
    // An 8-bit file whose palette runs past the end.
    WriteFile("bad.bmp", LoadBmp(1, 1, 8, std::vector<uint8_t>(100, 0), {}));
    // 8 bits need 256 entries of 4 bytes, and the file ends after 100 bytes of palette.
    EXPECT_EQ(QoImageCreateBMP("bad.bmp"), nullptr);
    WriteFile("short.bmp", std::vector<uint8_t>(good.begin(), good.begin() + 30));
    EXPECT_EQ(QoImageCreateBMP("short.bmp"), nullptr);
}

// ---------------------------------------------------------------------------
// Packed-value readers

TEST_F(TexLoad, PackedValueReaders) {
    // Each byte gives a field of the word, cut to the field's width. In the last case the 2 in
    // byte 0 is cut to nothing, the 6 in byte 9 leaves 2 in a two-bit field (0x400), the 6 in byte
    // 10 gives 0x3000, and byte 25 sets bit 28. Bytes 26 to 28 are read but add nothing, as the
    // third case shows.
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t word;
    } cases[] = {
        {std::vector<uint8_t>(29, 0xFF), 0x1FFFFFFFu},
        {std::vector<uint8_t>(29, 0), 0},
        // Byte 1's fields: 1, 2, 3, 1 and 1 bits from bytes 8 to 12.
        {{0, 0, 0, 0, 0, 0, 0, 1, 1, 3, 7, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1},
         0x0100BF80u},
        {{2, 0, 0, 0, 0, 0, 0, 0, 0, 6, 6, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
         0x10003400u},
    };
    for (Case& c : cases) {
        // These four bytes follow the 29 directly, so the pair below comes out right only if the
        // flag reader took exactly 29. They are stored high byte first.
        c.bytes.push_back(0xAB);
        c.bytes.push_back(0xCD);
        c.bytes.push_back(0x12);
        c.bytes.push_back(0x34);
        QoBufReader r;
        QoBufReaderInit(&r, 0, nullptr);
        r.cursor = c.bytes.data();
        r.unread = uint32_t(c.bytes.size());
        // The start value has bits set that no case expects, so the reader must write the whole
        // word and not merely add bits to it.
        uint32_t word = 0xDEADBEEF;
        QoStreamReadFlags29(&r, &word);
        EXPECT_EQ(word, c.word);
        uint16_t pair[2];
        QoStreamReadSwapped16x2(&r, pair);
        EXPECT_EQ(pair[0], 0xABCD);
        EXPECT_EQ(pair[1], 0x1234);
    }
    std::vector<uint8_t> words = {7, 0, 0, 0, 9, 9, 9, 9, 1};
    const int32_t h = MemFile(words);
    QoIntAndCursor record{};
    QoFileReadIntAndCursor(h, &record);
    EXPECT_EQ(record.value, 7);
    // The value is read low byte first, unlike the swapped pairs. The cursor points into the
    // file's own memory, past the value and the four bytes after it, at the 1.
    EXPECT_EQ(record.cursor, words.data() + 8);
}

}  // namespace
