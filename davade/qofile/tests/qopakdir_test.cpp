/*
 * Builds small pak images in memory, runs the pak directory functions on them and checks lookup,
 * member access, marking, compaction, validation and loading. Entries are numbered from 1, and a
 * lookup that finds nothing gives 0. Tests that damage an image overwrite single words by offset:
 * an entry takes 28 bytes, with the name offset at 0, the data offset at 4, the data size at 8 and
 * the flags at 16. Tests that install a warning hook set it back to null at their end, because the
 * hook outlives a test.
 */
#include "davade/qofile/qopakdir.h"

#include "davade/pc/qoreport.h"
#include "qofile_fixture.h"
#include "qopak_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pak_support::Bytes;
using pak_support::GetLE32;
using pak_support::LoadedEntry;
using pak_support::PutLE32;

void IgnoreWarning(const char*) {}

// The seed sets the first byte and each later byte adds 3 modulo 256, so seed 2 gives 2, 5, 8.
// Members with different seeds therefore can't be mistaken for one another.
Bytes Data(size_t size, uint8_t seed) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i)
        b[i] = uint8_t(seed + i * 3);
    return b;
}

// Entry 3 is the excluded one. The other names mix both slash kinds and letter cases, which the
// lookups below depend on.
std::vector<LoadedEntry> Sample() {
    return {{"levels\\hub\\hub.txt", Data(40, 1)},
            {"Chars\\Hero.chr", Data(17, 2)},
            {"hidden.bin", Data(33, 3), kQoPakDirExcluded},
            {"sfx/bank.sfx", Data(100, 4)}};
}

TEST(QoPakDir, EntriesStartWhereTheMagicSays) {
    // The magic decides how many bytes precede the first entry: 12, 24, or 20 for other values.
    // The loop below runs one image through each of the three layouts.
    EXPECT_EQ(QoPakDirEntriesAt(0x12345678u), 12);
    EXPECT_EQ(QoPakDirEntriesAt(0x1234567Au), 24);
    EXPECT_EQ(QoPakDirEntriesAt(0u), 20);
    for (uint32_t magic : {0x12345678u, 0x1234567Au, 0xABCDEF01u}) {
        Bytes image = pak_support::WriteLoaded(magic, Sample());
        ASSERT_TRUE(QoPakDirValidate(image.data(), int64_t(image.size()))) << magic;
        EXPECT_EQ(QoPakDirFind(image.data(), "CHARS\\HERO.CHR"), 2) << magic;
        EXPECT_EQ(QoPakDirGetSize(image.data()), int32_t(image.size()));
    }
}

TEST(QoPakDir, FindSwapsSlashesAndIgnoresCase) {
    Bytes image = pak_support::WriteLoaded(0x12345678u, Sample());
    void* dir = image.data();
    // A leftover status is planted so that the lookup's reset to 0 can be seen.
    QoPakSetStatus(77);
    EXPECT_EQ(QoPakDirFind(dir, "LEVELS/HUB/HUB.TXT"), 1);
    EXPECT_EQ(QoPakGetStatus(), 0);
    EXPECT_EQ(QoPakDirFind(dir, "levels\\hub\\hub.txt"), 1);
    EXPECT_EQ(QoPakDirFind(dir, "SFX\\BANK.SFX"), 4);  // stored with '/'
    EXPECT_EQ(QoPakDirFind(dir, "hidden.bin"), 0);     // excluded
    // A name that is merely the beginning of entry 1's name must not match.
    EXPECT_EQ(QoPakDirFind(dir, "levels"), 0);
    EXPECT_EQ(QoPakDirFind(dir, nullptr), 0);
    int32_t size = 0;
    const uint8_t* data = QoPakDirGetMember(dir, 4, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Bytes(data, data + size), Data(100, 4));
    // Entry 3 is excluded and entry 5 is one past the last, so neither gives data.
    EXPECT_EQ(QoPakDirGetMember(dir, 3, &size), nullptr);
    EXPECT_EQ(QoPakDirGetMember(dir, 5, &size), nullptr);
}

TEST(QoPakDir, MarksStayOffExcludedEntries) {
    Bytes image = pak_support::WriteLoaded(0x1234567Au, Sample());
    void* dir = image.data();
    // Reads the flags word straight from the image. This magic puts the entries at 24, so entry
    // 2's flags are at 24 + 28 + 16 = 68.
    auto flags = [&](int entry) { return GetLE32(image, 24 + size_t(entry - 1) * 28 + 16); };
    QoPakSetStatus(5);
    EXPECT_EQ(QoPakDirSetMark(dir, 2, 1), 1);
    EXPECT_EQ(QoPakGetStatus(), 0);
    EXPECT_EQ(flags(2), kQoPakDirMarked);
    EXPECT_EQ(QoPakDirSetMark(dir, 2, 0), 1);
    EXPECT_EQ(flags(2), 0u);
    // Marking an excluded entry reports success, yet its flags word must stay exactly as it was.
    EXPECT_EQ(QoPakDirSetMark(dir, 3, 1), 1);
    EXPECT_EQ(flags(3), kQoPakDirExcluded);
    EXPECT_EQ(QoPakDirSetMark(dir, 0, 1), 0);
    EXPECT_EQ(QoPakDirSetMark(dir, 5, 1), 0);
    QoPakSetStatus(5);
    EXPECT_EQ(QoPakDirGetSize(dir), int32_t(image.size()));
    EXPECT_EQ(QoPakGetStatus(), 0);
}

TEST(QoPakDir, CompactionPacksTheDataThatIsStillWanted) {
    QoSetWarningHook(IgnoreWarning);
    std::vector<LoadedEntry> entries = Sample();
    Bytes image = pak_support::WriteLoaded(0x12345678u, entries, 50);
    const int32_t before = QoPakDirGetSize(image.data());
    const int32_t saved = QoPakDirCompact(image.data());
    // The bound is 33 + 150 = 183 bytes: 33 is the size of the excluded hidden.bin, and 50 is the
    // value passed to WriteLoaded above.
    EXPECT_GT(saved, 33 + 3 * 50);
    EXPECT_EQ(QoPakDirGetSize(image.data()), before - saved);
    // Entry 3 is left out because it is excluded. The others keep their numbers after compaction,
    // and their data must start at a multiple of 16 from the image start.
    for (int entry : {1, 2, 4}) {
        int32_t size = 0;
        const uint8_t* data = QoPakDirGetMember(image.data(), entry, &size);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(Bytes(data, data + size), entries[size_t(entry - 1)].data);
        EXPECT_EQ((data - image.data()) % 16, 0);
    }
    EXPECT_EQ(QoPakDirCompact(image.data()), 0);  // nothing more to gain
    EXPECT_TRUE(QoPakDirValidate(image.data(), before - saved));

    Bytes none = pak_support::WriteLoaded(0x12345678u, {});
    EXPECT_EQ(QoPakDirCompact(none.data()), 0);

    QoSetWarningHook(nullptr);
}

TEST(QoPakDir, CompactionLeavesAloneWhatItWouldDamage) {
    QoSetWarningHook(IgnoreWarning);
    // Member 1 is excluded and its data starts with a zero byte; compaction
    // would move member 2's data over it.
    const std::vector<LoadedEntry> entries = {{"ONE", Data(40, 0), kQoPakDirExcluded},
                                              {"TWO", Data(30, 7)}};
    const Bytes good = pak_support::WriteLoaded(0x12345678u, entries, 20);
    const uint32_t start = GetLE32(good, 12 + 4);
    // The zero byte has to be there, as it serves as the terminator of the name planted next.
    // Member 2's data starts with 7, so moving it here would let the name run on.
    ASSERT_EQ(good[start], 0);
    // Member 2 named "AB" right before the data: the first data byte ends it.
    Bytes nameOnData = good;
    nameOnData[start - 2] = 'A';
    nameOnData[start - 1] = 'B';
    PutLE32(nameOnData, 12 + 28, start - 2);
    ASSERT_TRUE(QoPakDirValidate(nameOnData.data(), int64_t(nameOnData.size())));
    ASSERT_EQ(QoPakDirFind(nameOnData.data(), "AB"), 2);
    // Member 2's name inside member 1's data and size words.
    Bytes nameInTable = good;
    PutLE32(nameInTable, 12 + 28, 12 + 4);
    // Member 2's data overlapping member 1's.
    Bytes overlap = good;
    // Member 1 covers 40 bytes from start, so member 2's 30 bytes, now at start + 8 to start + 37,
    // lie wholly inside it.
    PutLE32(overlap, 12 + 28 + 4, start + 8);
    for (Bytes* image : {&nameOnData, &nameInTable, &overlap}) {
        // A refusal must leave the image identical byte for byte, not just return 0.
        const Bytes copy = *image;
        EXPECT_EQ(QoPakDirCompact(image->data()), 0);
        EXPECT_EQ(*image, copy);
    }
    EXPECT_EQ(QoPakDirFind(nameOnData.data(), "AB"), 2);
    // The unaltered image does shrink, which shows that the refusals above come from the planted
    // changes.
    Bytes plain = good;
    EXPECT_GT(QoPakDirCompact(plain.data()), 0);
    QoSetWarningHook(nullptr);
}

TEST(QoPakDir, InconsistentImagesAreRejectedAndNeverOverread) {
    const Bytes good = pak_support::WriteLoaded(0x12345678u, Sample());
    ASSERT_TRUE(QoPakDirValidate(good.data(), int64_t(good.size())));
    // Returns a copy of the good image with one word replaced, so a rejected case has a single
    // cause.
    auto with = [&](size_t at, uint32_t v) {
        Bytes b = good;
        PutLE32(b, at, v);
        return b;
    };
    // In the last case the size is the largest signed 32-bit value. Added to a nonzero data offset
    // it no longer fits 32 signed bits, so the range check must not be done by a plain int32_t
    // sum.
    const struct {
        const char* name;
        Bytes image;
    } cases[] = {
        {"total past the bytes", with(8, uint32_t(good.size() + 1))},
        {"total shorter than the header", with(8, 4)},
        {"entries past the total", with(4, 1000000)},
        {"name offset past the total", with(12, uint32_t(good.size()))},
        {"data past the total", with(12 + 4, uint32_t(good.size() - 2))},
        {"data size past the total", with(12 + 8, 0x7FFFFFFF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(QoPakDirValidate(c.image.data(), int64_t(c.image.size())));
    }
    // Find never looks past the total-size word, whatever the count says.
    Bytes hostile = with(4, 0xFFFFFFFFu);
    // The count is -1 when read as signed, and entry 4 must still be found.
    EXPECT_EQ(QoPakDirFind(hostile.data(), "sfx/bank.sfx"), 4);
    Bytes unterminated = good;
    // The total now ends two characters into "sfx/bank.sfx", so the name has no terminator within
    // the image and can't match.
    PutLE32(unterminated, 8, GetLE32(good, 12 + 3 * 28) + 2);  // cut inside the 4th name
    EXPECT_EQ(QoPakDirFind(unterminated.data(), "sfx/bank.sfx"), 0);
    EXPECT_EQ(QoPakDirSetMark(unterminated.data(), 5, 1), 0);
    // Eleven bytes are one short of the 12-byte header.
    EXPECT_FALSE(QoPakDirValidate(good.data(), 11));
}

TEST(QoPakDir, MemberDataStaysInsideTheImage) {
    Bytes image = pak_support::WriteLoaded(kQoPakDirMagic, Sample());
    const uint8_t* data = nullptr;
    int32_t size = -1;
    ASSERT_TRUE(QoPakMemberData(image.data(), 2, &data, &size));
    EXPECT_EQ(size, 17);
    EXPECT_EQ(Bytes(data, data + size), Data(17, 2));
    // Out of range, excluded, and data that would pass the image.
    const int64_t entry4 = 12 + 3 * kQoPakDirEntrySize;
    Bytes past = image;
    // Entry 4's size word is at 96 + 8 = 104. A size equal to the whole image must pass its end,
    // as the data starts after the header.
    PutLE32(past, size_t(entry4) + 8, uint32_t(image.size()));
    const struct {
        const Bytes* image;
        int32_t entry;
    } refused[] = {{&image, 0}, {&image, 5}, {&image, 3}, {&past, 4}, {nullptr, 1}};
    for (const auto& r : refused) {
        // Both outputs are set to other values before each call, to prove that a refusal clears
        // them.
        data = image.data();
        size = -1;
        EXPECT_FALSE(QoPakMemberData(r.image ? r.image->data() : nullptr, r.entry, &data, &size))
            << r.entry;
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0);
    }
}

struct PakDirFileTest : FileLayerTest {};

TEST_F(PakDirFileTest, LoadReadsTheWholeArchiveIntoTheBlock) {
    QoSetWarningHook(IgnoreWarning);
    const Bytes image = pak_support::WriteLoaded(0x1234567Au, Sample());
    put("whole.pak", std::string(image.begin(), image.end()));
    // The cursor starts one byte into the block to force an alignment step. Rounding up to 16
    // costs at most 15 bytes, so the 64 spare bytes are enough.
    std::vector<uint8_t> block(image.size() + 64);
    uintptr_t cursor = uintptr_t(block.data()) + 1;
    const uintptr_t end = uintptr_t(block.data()) + block.size();
    void* dir = QoPakDirLoad("whole.pak", &cursor, end, 16);
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(uintptr_t(dir) % 16, 0u);
    EXPECT_EQ(cursor, uintptr_t(dir) + image.size());
    EXPECT_EQ(QoPakDirFind(dir, "chars/hero.chr"), 2);

    // Too small a block, a missing file, a damaged directory.
    uintptr_t small = uintptr_t(block.data());
    // One byte less than the image can't hold it even if no alignment is needed. The cursor must
    // stay put on failure, so the caller can use the space for something else.
    EXPECT_EQ(QoPakDirLoad("whole.pak", &small, small + image.size() - 1, 16), nullptr);
    EXPECT_EQ(small, uintptr_t(block.data()));
    EXPECT_EQ(QoPakDirLoad("none.pak", &small, end, 16), nullptr);
    Bytes bad = image;
    // With this magic, offset 24 is the first entry's name offset.
    PutLE32(bad, 24, 0x7FFFFFFF);
    put("bad.pak", std::string(bad.begin(), bad.end()));
    EXPECT_EQ(QoPakDirLoad("bad.pak", &small, end, 16), nullptr);
    EXPECT_EQ(small, uintptr_t(block.data()));
    QoSetWarningHook(nullptr);
}

}  // namespace
