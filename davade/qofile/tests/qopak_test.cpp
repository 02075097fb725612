/*
 * Checks the archive reader from end to end: images built by pak_support are written to disk,
 * opened with QoPakOpen, and what lookups and reads return is compared with the bytes that went
 * in. PakTest owns the storage the archives are opened into and the list of archives that member
 * opens search. That list is either passed to QoFileOpenEx or made global with QoFileSetPakList,
 * after which the plain file calls find members too. Later tests damage the images, some in the
 * directory, which has to fail the open, and some in the member data, which has to fail only the
 * reads that reach it.
 */
#include "davade/qofile/qopak.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofileload.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qolz2k.h"
#include "qofile_fixture.h"
#include "qopak_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using pak_support::Archive;
using pak_support::Bytes;
using pak_support::Member;

std::vector<std::string> g_pakWarnings;
void CapturePakWarning(const char* line) { g_pakWarnings.emplace_back(line); }

// The same size and seed give the same bytes on each run. The last word may overshoot, so the
// result is cut back to the exact size.
Bytes Pattern(size_t size, uint32_t seed) {
    // Compressible but not trivial: words from a small set.
    static const char* const kWords[] = {"stone ", "gate ", "key ", "lever ", "torch ", "\n"};
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < size) {
        const char* w = kWords[rng() % 6];
        out.insert(out.end(), w, w + std::strlen(w));
        out.push_back(uint8_t('0' + rng() % 10));
    }
    out.resize(size);
    return out;
}

// QoPakOpen is given room between cursor and end, which both point into arena, so arena must not
// be resized while an archive is open. The list has four slots and Use does not check for a fifth;
// tests that loop over versions set list.count back to 0 first.
struct PakTest : FileLayerTest {
    std::vector<uint8_t> arena = std::vector<uint8_t>(4 << 20);
    uintptr_t cursor = 0;
    uintptr_t end = 0;
    std::vector<QoPak*> open;
    QoPak* slots[4] = {};
    QoPakList list{0, slots};

    void SetUp() override {
        FileLayerTest::SetUp();
        g_pakWarnings.clear();
        QoSetWarningHook(CapturePakWarning);
        cursor = uintptr_t(arena.data());
        end = cursor + arena.size();
    }
    void TearDown() override {
        // Archives are closed before the reader's own state is reset and before the base fixture
        // is torn down, the reverse of the order they were set up in.
        for (QoPak* pak : open)
            QoPakClose(pak);
        QoPakResetForTests();
        QoLz2kResetForTests();
        QoSetWarningHook(nullptr);
        FileLayerTest::TearDown();
    }

    void Write(const std::string& name, const Bytes& bytes) {
        put(name, std::string(bytes.begin(), bytes.end()));
    }
    QoPak* Open(const std::string& name, int32_t* size = nullptr) {
        QoPak* pak = QoPakOpen(name.c_str(), &cursor, end, size, kQoFileModeRead);
        if (pak)
            open.push_back(pak);
        return pak;
    }
    QoPak* WriteAndOpen(const Archive& a, const std::string& name = "test.pak") {
        Write(name, pak_support::WriteArchive(a));
        return Open(name);
    }
    void Use(QoPak* pak) { slots[list.count++] = pak; }

    // All of a member read through the file layer in reads of `step` bytes.
    Bytes ReadAll(const char* name, int32_t step = 1000) {
        const int32_t h = QoFileOpenEx(name, kQoFileModeRead, &list);
        // A failed open gives the text <no> instead of an empty result, so it cannot pass for an
        // empty member. A read that fails with -1 ends the loop below like the end of the data and
        // shows up as missing bytes.
        if (!h)
            return {'<', 'n', 'o', '>'};
        Bytes out;
        std::vector<uint8_t> buf(static_cast<size_t>(step));
        for (int32_t n; (n = QoFileRead(h, buf.data(), step)) > 0;)
            out.insert(out.end(), buf.begin(), buf.begin() + n);
        QoFileClose(h);
        return out;
    }
};

// The empty name leaves the start value untouched; each byte is then XORed in and the result
// multiplied, in that order, wrapping at 32 bits. Byte 0xE9 is 233 unsigned but -23 signed, which
// widens to 0xFFFFFFE9 and changes the upper bits as well.
TEST(QoPakHash, EmptyNameAndSignedBytes) {
    EXPECT_EQ(QoPakHashName(""), 0x811C9DC5u);
    EXPECT_EQ(QoPakHashName("a"), (0x811C9DC5u ^ 0x61u) * 0x199933u);
    const uint32_t ab = ((0x811C9DC5u ^ 0x61u) * 0x199933u ^ 0x62u) * 0x199933u;
    EXPECT_EQ(QoPakHashName("ab"), ab);
    // A byte above 127 is taken as a negative value.
    EXPECT_EQ(QoPakHashName("\xE9"), (0x811C9DC5u ^ 0xFFFFFFE9u) * 0x199933u);
}

TEST_F(PakTest, BothFormsFindAndReadTheirMembers) {
    for (int32_t version : {0, -1, -2, -3}) {
        SCOPED_TRACE(version);
        Archive a;
        a.version = version;
        a.negativePosition = version <= -2;
        a.members = {{"LEVELS\\HUB\\HUB.TXT", Pattern(3000, 1)},
                     {"CHARS\\HERO.CHR", Pattern(700, 2)},
                     {"EMPTY.DAT", {}},
                     {"SOUND\\BANK.SFX", Pattern(90000, 3), true}};
        // Each version gets its own file name, since the archives of earlier rounds stay open
        // until TearDown.
        const std::string file = "v" + std::to_string(-version) + ".pak";
        QoPak* pak = WriteAndOpen(a, file);
        ASSERT_NE(pak, nullptr);
        EXPECT_EQ(pak->count, 4);
        list.count = 0;
        Use(pak);
        for (const Member& m : a.members) {
            SCOPED_TRACE(m.name);
            const int32_t index = QoPakLookup(pak, m.name.c_str());
            ASSERT_GE(index, 0);
            EXPECT_EQ(pak->entries[index].size, int32_t(m.data.size()));
            // An empty member is found by lookup but cannot be opened as a member, so only its
            // size is checked.
            if (!m.data.empty()) {
                EXPECT_EQ(ReadAll(m.name.c_str(), 333), m.data);
            }
        }
        EXPECT_EQ(QoPakLookup(pak, "MISSING.TXT"), -1);
        EXPECT_EQ(QoPakLookup(pak, ""), -1);  // pair 0 names nothing
        // Member opens normalise the name.
        EXPECT_EQ(ReadAll("chars/hero.chr") == a.members[1].data, version > -2);
        // With the case already right, the forward slash is accepted in both forms; the lower-case
        // name before it matches only in the plain form.
        EXPECT_EQ(ReadAll("CHARS/HERO.CHR"), a.members[1].data);
        EXPECT_EQ(QoPakOpenMemberCount(), 0);
    }
    EXPECT_TRUE(g_pakWarnings.empty());
}

TEST_F(PakTest, FileLayerAsksTheGlobalListFirst) {
    Archive a;
    a.members = {{"DATA\\A.BIN", Pattern(100, 4)}, {"DATA\\EMPTY.BIN", {}}};
    QoPak* pak = WriteAndOpen(a);
    ASSERT_NE(pak, nullptr);
    Use(pak);
    mk("DATA");
    put("DATA/EMPTY.BIN", "on disk");
    QoFileSetPakList(&list);
    EXPECT_EQ(QoFileExists("DATA\\A.BIN"), 100);
    EXPECT_EQ(QoFileSize("data/a.bin"), 100);
    // An empty member counts as absent, and its open goes to the disk.
    EXPECT_EQ(QoFileExists("DATA\\EMPTY.BIN"), 0);
    EXPECT_EQ(slurp("DATA\\EMPTY.BIN"), "on disk");
    const int32_t h = QoFileOpen("DATA\\A.BIN", kQoFileModeRead);
    // Handles from kQoPakHandleBase upwards belong to archive members, so this shows that the open
    // did not go to the disk.
    ASSERT_GE(h, kQoPakHandleBase);
    EXPECT_EQ(QoFileGetLength(h), 100);
    EXPECT_EQ(QoFileSeek(h, 60, 0), 60);
    uint8_t buf[100];
    EXPECT_EQ(QoFileRead(h, buf, 100), 40);  // 40 left
    EXPECT_EQ(0, std::memcmp(buf, a.members[0].data.data() + 60, 40));
    EXPECT_EQ(QoFileRead(h, buf, 100), 0);
    EXPECT_EQ(QoFileEof(h), 1);
    EXPECT_EQ(QoFileSeek(h, -1000, 1), 0);  // clamped to the member
    EXPECT_EQ(QoFileTell(h), 0);
    // An offset beyond 32 bits is refused, not cut to byte 5.
    EXPECT_EQ(QoFileReadAt(h, buf, 1, 0x100000005), 0);
    EXPECT_EQ(QoFileTell(h), 0);
    QoFileClose(h);
    // Only reading opens members.
    EXPECT_EQ(QoPakMemberOpen(&list, "DATA\\A.BIN", kQoFileModeReadWait), 0);
    // The archive is closed in TearDown, so the global list is withdrawn before that.
    QoFileSetPakList(nullptr);
}

TEST_F(PakTest, ListsAreAskedInOrder) {
    Archive first, second;
    first.members = {{"COMMON.BIN", {1, 1, 1}}, {"EMPTY.BIN", {}}};
    second.members = {{"COMMON.BIN", {2, 2}}, {"ONLY2.BIN", {9}}, {"EMPTY.BIN", {5}}};
    second.version = -3;
    Use(WriteAndOpen(first, "one.pak"));
    Use(WriteAndOpen(second, "two.pak"));
    ASSERT_NE(slots[0], nullptr);
    ASSERT_NE(slots[1], nullptr);
    EXPECT_EQ(ReadAll("COMMON.BIN"), Bytes({1, 1, 1}));
    EXPECT_EQ(ReadAll("ONLY2.BIN"), Bytes({9}));
    // A member with nothing stored is skipped for the next archive's.
    EXPECT_EQ(ReadAll("EMPTY.BIN"), Bytes({5}));
    // The size query stops at the first archive that names the member, even if it is empty there,
    // while the open above went on to the second archive. A result of 0 therefore means present
    // but empty, and -1 means that no archive in the list has the name.
    EXPECT_EQ(QoPakMemberSize(&list, "EMPTY.BIN"), 0);
    EXPECT_EQ(QoPakMemberSize(&list, "ONLY2.BIN"), 1);
    EXPECT_EQ(QoPakMemberSize(&list, "NONE.BIN"), -1);
}

TEST_F(PakTest, LocateNamesTheArchiveOfTheListAndTheStoredOffset) {
    Archive first, second;
    // In the plain form data starts right after the 8-byte header, so the first member is stored
    // at 8 and SHARED.PAK at 8 + 300 = 308.
    first.members = {{"CHARS\\HERO\\HERO_AN3_PS3.PAK", Bytes(300, 1)}, {"SHARED.PAK", {1}}};
    second.version = -3;
    second.members = {{"SHARED.PAK", {2}}, {"CHARS\\VILLAIN_AN3_PS3.PAK", Bytes(40, 2)}};
    Use(WriteAndOpen(first, "one.pak"));
    Use(WriteAndOpen(second, "two.pak"));
    ASSERT_NE(slots[1], nullptr);
    auto stored = [](const QoPak* pak, const char* name) {
        // The offset goes through uint32_t so that a high top bit is not spread into the upper 32
        // bits, which hold the archive's index in the list. The name has to exist, as the lookup
        // result is used as an index unchecked.
        return int64_t(uint32_t(pak->entries[QoPakLookup(pak, name)].offset));
    };
    EXPECT_EQ(QoPakLocate("SHARED.PAK"), -1);  // no global list yet
    QoFileSetPakList(&list);
    const struct {
        const char* path;
        int64_t expected;
    } cases[] = {
        {"chars/hero/hero_an3_ps3.pak", stored(slots[0], "CHARS\\HERO\\HERO_AN3_PS3.PAK")},
        {"SHARED.PAK", stored(slots[0], "SHARED.PAK")},  // the first archive holding it
        {"CHARS\\VILLAIN_AN3_PS3.PAK",
         int64_t(1) << 32 | stored(slots[1], "CHARS\\VILLAIN_AN3_PS3.PAK")},
        {"MISSING.PAK", -1},
        {"", -1},
        {nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(null)");
        EXPECT_EQ(QoPakLocate(c.path), c.expected);
    }
    // The second archive's member lies after the first's: the offsets order.
    EXPECT_GT(stored(slots[0], "SHARED.PAK"), stored(slots[0], "CHARS\\HERO\\HERO_AN3_PS3.PAK"));
    QoFileSetPakList(nullptr);
}

TEST_F(PakTest, DirectoryPositionsAndTheBaseOffset) {
    // A first word of -3 puts the directory at byte 768.
    Archive a;
    a.version = -3;
    a.negativePosition = true;
    a.directoryAt = 768;
    // The member is padded to byte 256 and ends at 306, so a directory at 768 clears it and leaves
    // a gap of zeros.
    a.members = {{"X.BIN", Pattern(50, 5)}};
    Bytes file = pak_support::WriteArchive(a);
    EXPECT_EQ(int32_t(pak_support::GetLE32(file, 0)), -3);
    Write("at768.pak", file);
    QoPak* pak = Open("at768.pak");
    ASSERT_NE(pak, nullptr);
    Use(pak);
    EXPECT_EQ(ReadAll("X.BIN"), a.members[0].data);

    // The same archive behind 1000 other bytes, read with a base offset.
    a.prefix = 1000;
    Write("shifted.pak", pak_support::WriteArchive(a));
    QoPakSetBaseOffset(1000);
    QoPak* shifted = Open("shifted.pak");
    ASSERT_NE(shifted, nullptr);
    // Replacing the slot, rather than adding a second one, makes sure the first archive cannot
    // answer the read. The positions inside the image are unchanged: the directory is now at file
    // byte 1000 + 768 = 1768.
    slots[0] = shifted;
    EXPECT_EQ(ReadAll("X.BIN"), a.members[0].data);
}

TEST_F(PakTest, UnsortedHashesAreSortedAtLoadStoredOrderKeptOtherwise) {
    for (int32_t version : {-2, -3}) {
        Archive a;
        a.version = version;
        // Each member's single byte equals the hash given for it, so following an entry's offset
        // into the file shows whether the entry moved together with its hash.
        a.members = {
            {"THIRTY", {30}, false, 30u}, {"TEN", {10}, false, 10u}, {"TWENTY", {20}, false, 20u}};
        Bytes file = pak_support::WriteArchive(a);
        if (version == -3) {
            // Store the -3 directory unsorted on purpose: it is taken as it stands.
            const auto l = pak_support::Locate(file);
            const uint32_t h[3] = {30, 10, 20};
            for (int k = 0; k < 3; ++k)
                pak_support::PutLE32(file, size_t(l.hashes) + 4 * size_t(k), h[k]);
        }
        Write("sort.pak", file);
        QoPak* pak = Open("sort.pak");
        ASSERT_NE(pak, nullptr);
        const std::vector<uint32_t> hashes(pak->hashes, pak->hashes + 3);
        if (version == -2) {
            EXPECT_EQ(hashes, (std::vector<uint32_t>{10, 20, 30}));
            for (int k = 0; k < 3; ++k)  // each entry moved with its hash
                EXPECT_EQ(file[size_t(pak->entries[k].offset) * 256], hashes[size_t(k)]);
        } else {
            EXPECT_EQ(hashes, (std::vector<uint32_t>{30, 10, 20}));
        }
        // Both rounds use the same file name, so the archive is closed here. The open list is
        // cleared as well, or TearDown would close it a second time.
        QoPakClose(pak);
        open.clear();
    }
}

TEST_F(PakTest, SortingAtLoadKeepsTheSelectionOrderOfTies) {
    // Hashes from a small range, so most of them are tied, in a scrambled
    // order; each member is told apart by its size.
    Archive a;
    a.version = -2;
    std::vector<uint32_t> stored;
    // 601 is prime, so i * 7919 % 601 gives 600 different values, and taking them modulo 23 leaves
    // about 26 members for each hash. For i = 1 that is 106 and then 14; for i = 2 it is 212 and
    // then 5.
    for (int i = 0; i < 600; ++i) {
        const uint32_t hash = uint32_t(i * 7919 % 601) % 23;
        stored.push_back(hash);
        a.members.push_back({"M" + std::to_string(i), Bytes(size_t(i) + 1, 1), false, hash});
    }
    QoPak* pak = WriteAndOpen(a);
    ASSERT_NE(pak, nullptr);
    const std::vector<size_t> order = pak_support::SelectionOrder(stored);
    // Comparing hashes alone would pass for any order among ties. Member i has i + 1 bytes, so the
    // size check pins down which of the tied members came to place j.
    for (size_t j = 0; j < order.size(); ++j) {
        ASSERT_EQ(pak->hashes[j], stored[order[j]]) << j;
        ASSERT_EQ(pak->entries[j].size, int32_t(order[j]) + 1) << j;
    }
}

TEST_F(PakTest, WideLinesOfACompressedMemberWithLoneCarriageReturns) {
    // UTF-16 lines ending in CR, LF and CR LF by turns; the first line ends
    // with a lone CR as the last unit of the first block, so the unit read
    // past it comes from the second block.
    std::u16string text(2047, u'a');
    // 2047 letters and the CR make 2048 units, exactly the 4096 bytes of one block. The expected
    // lines are kept without their endings, and the last one, i = 2999, ends in CR LF, so no
    // unfinished line is left over.
    std::vector<std::u16string> lines{text};
    text += u'\r';
    for (int i = 0; i < 3000; ++i) {
        std::u16string line = u"line ";
        for (char c : std::to_string(i))
            line += char16_t(c);
        lines.push_back(line);
        text += line + (i % 3 == 0 ? u"\r" : i % 3 == 1 ? u"\n" : u"\r\n");
    }
    Bytes bytes;
    for (char16_t u : text) {
        bytes.push_back(uint8_t(u));
        bytes.push_back(uint8_t(u >> 8));
    }
    Archive a;
    a.blockSize = 4096;
    // The plain copy of the same bytes has to give the same lines, which separates a fault in line
    // splitting from one at a block border.
    a.members = {{"PACKED.TXT", bytes, true}, {"PLAIN.TXT", bytes}};
    Use(WriteAndOpen(a));
    ASSERT_NE(slots[0], nullptr);
    for (const char* name : {"PACKED.TXT", "PLAIN.TXT"}) {
        SCOPED_TRACE(name);
        const int32_t h = QoFileOpenEx(name, kQoFileModeRead, &list);
        ASSERT_GE(h, kQoPakHandleBase);
        std::vector<char16_t> buffer(4096);
        size_t n = 0;
        for (; QoFileReadLineW(buffer.data(), h, int32_t(buffer.size())) > 0; ++n) {
            // Checked before lines[n] is used, so that a reader returning too many lines fails the
            // test instead of indexing past the vector.
            ASSERT_LT(n, lines.size());
            ASSERT_EQ(std::u16string(buffer.data()), lines[n]) << n;
        }
        EXPECT_EQ(n, lines.size());
        QoFileClose(h);
    }
}

TEST_F(PakTest, FallbackNamesFindMembersTheHashesMiss) {
    for (int32_t version : {-2, -3}) {
        SCOPED_TRACE(version);
        Archive a;
        a.version = version;
        // The hashes 7 and 0xFFFFFFF0 stand in place of the names' own, so a lookup by hash misses
        // these two and the fallback block has to supply them. Clash.bin and its zero take 10
        // bytes and need no filler, while ODD.BINX and its zero take 9 and get one, so both
        // paddings are covered.
        a.members = {{"A.BIN", {1}},
                     {"Clash.bin", {2, 2}, false, 7u, true},
                     {"C.BIN", {3, 3, 3}},
                     {"ODD.BINX", {4}, false, 0xFFFFFFF0u, true}};
        QoPak* pak = WriteAndOpen(a, "fb" + std::to_string(-version) + ".pak");
        ASSERT_NE(pak, nullptr);
        list.count = 0;
        Use(pak);
        EXPECT_EQ(ReadAll("Clash.bin"), Bytes({2, 2}));
        EXPECT_EQ(ReadAll("ODD.BINX"), Bytes({4}));
        EXPECT_EQ(QoPakHashLookup(pak, "clash.bin"), -1);  // exact names only
        EXPECT_EQ(ReadAll("C.BIN"), Bytes({3, 3, 3}));
        EXPECT_EQ(pak->pairs, nullptr);
        EXPECT_EQ(pak->names, nullptr);
    }
}

TEST_F(PakTest, HashedDirectoriesAreCompactedInPlace) {
    Archive a;
    a.version = -3;
    for (int i = 0; i < 50; ++i)
        a.members.push_back({"MEMBER_" + std::to_string(i) + ".BIN", {uint8_t(i)}});
    a.members[7].fallback = true;
    int32_t full = 0;
    const uintptr_t before = cursor;
    Write("compact.pak", pak_support::WriteArchive(a));
    QoPak* pak = Open("compact.pak", &full);
    ASSERT_NE(pak, nullptr);
    // The cursor ends after the hashes and the fallback block, short of the
    // record's full size (which still counts the directory as read).
    const uintptr_t image = reinterpret_cast<uintptr_t>(pak->entries) - 8;
    EXPECT_EQ(cursor, uintptr_t(pak->fallback + pak->fallbackSize));
    // The image starts with the version and the count, then 50 entries of 16 bytes and one word,
    // which puts the hashes at 812. In the file two words, the pair count and the name size, stand
    // there and the hashes start at 816, so they have moved down by 4.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pak->hashes), image + 8 + 16 * 50 + 4);
    EXPECT_LT(cursor - before, uintptr_t(full));
    EXPECT_EQ(uintptr_t(pak) % 16, 0u);
    Use(pak);
    for (int i : {0, 7, 49})
        EXPECT_EQ(ReadAll(("MEMBER_" + std::to_string(i) + ".BIN").c_str()), Bytes{uint8_t(i)});
}

TEST_F(PakTest, CompressedMembersReadInterleavedAndSeek) {
    Archive a;
    a.blockSize = 10000;
    a.members = {{"BIG.DAT", Pattern(123457, 6), true},
                 {"OTHER.DAT", Pattern(54321, 7), true},
                 {"PLAIN.DAT", Pattern(30000, 8)},
                 {"NOISE.DAT", Bytes(25000, 0), true}};
    std::mt19937 rng(9);
    for (uint8_t& b : a.members[3].data)
        b = uint8_t(rng());  // blocks stay stored as they stand
    QoPak* pak = WriteAndOpen(a);
    ASSERT_NE(pak, nullptr);
    Use(pak);
    EXPECT_LT(pak->entries[0].storedSize, pak->entries[0].size);
    EXPECT_EQ(ReadAll("NOISE.DAT"), a.members[3].data);

    int32_t h[3];
    const char* names[3] = {"BIG.DAT", "OTHER.DAT", "PLAIN.DAT"};
    for (int i = 0; i < 3; ++i) {
        h[i] = QoFileOpenEx(names[i], kQoFileModeRead, &list);
        ASSERT_GE(h[i], kQoPakHandleBase);
    }
    Bytes got[3];
    for (bool more = true; more;) {
        more = false;
        for (int i = 0; i < 3; ++i) {
            uint8_t buf[7777];
            // Reads of 1000, 4000 and 7000 bytes take turns and cross the 10000-byte blocks at
            // different moments, so unpacked data of one member served to another would show up as
            // a mismatch.
            const int32_t n = QoFileRead(h[i], buf, int32_t(1000 + 3000 * i));
            got[i].insert(got[i].end(), buf, buf + n);
            more |= n > 0;
        }
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(got[i], a.members[size_t(i)].data) << names[i];

    // Seeking a compressed member: back to the middle of an earlier block,
    // forward across blocks, from the end.
    const Bytes& big = a.members[0].data;
    EXPECT_EQ(QoFileGetLength(h[0]), int64_t(big.size()));
    // With 10000-byte blocks these are the middle of block 0, the last byte of block 9, block 0
    // again, the last byte of the member in the short block 12, and the first byte of block 6.
    for (int32_t to : {5000, 99999, 12, 123456, 60000}) {
        EXPECT_EQ(QoFileSeek(h[0], to, 0), to);
        uint8_t b = 0;
        ASSERT_EQ(QoFileRead(h[0], &b, 1), 1);
        EXPECT_EQ(b, big[size_t(to)]) << to;
        EXPECT_EQ(QoFileTell(h[0]), to + 1);
    }
    EXPECT_EQ(QoFileSeek(h[0], -10, 2), int64_t(big.size()) - 10);
    uint8_t tail[20];
    EXPECT_EQ(QoFileRead(h[0], tail, 20), 10);
    for (int i = 0; i < 3; ++i)
        QoFileClose(h[i]);
    EXPECT_EQ(QoPakOpenMemberCount(), 0);
}

TEST_F(PakTest, EightMembersOfAnArchiveAtOnce) {
    Archive a;
    for (int i = 0; i < 10; ++i)
        a.members.push_back({"M" + std::to_string(i) + ".DAT", Bytes(64, uint8_t(i))});
    QoPak* pak = WriteAndOpen(a);
    ASSERT_NE(pak, nullptr);
    Use(pak);
    std::vector<int32_t> handles;
    for (int i = 0; i < 8; ++i) {
        handles.push_back(QoFileOpenEx(("M" + std::to_string(i) + ".DAT").c_str(), 0, &list));
        ASSERT_GE(handles.back(), kQoPakHandleBase) << i;
    }
    // Eight open members is the limit for one archive, so the ninth open gives 0. The archive
    // layer is asked directly because the file layer would go on to try the disk.
    EXPECT_EQ(QoPakMemberOpen(&list, "M8.DAT", 0), 0);
    // Each reads its own bytes through its own slot.
    for (int i = 7; i >= 0; --i) {
        uint8_t buf[64];
        ASSERT_EQ(QoFileRead(handles[size_t(i)], buf, 64), 64);
        EXPECT_EQ(buf[63], i);
    }
    QoFileClose(handles[3]);
    const int32_t again = QoFileOpenEx("M8.DAT", 0, &list);
    EXPECT_GE(again, kQoPakHandleBase);
    QoFileClose(again);
    for (int i = 0; i < 8; ++i)
        QoFileClose(handles[size_t(i)]);
}

TEST_F(PakTest, MalformedArchivesAreRefused) {
    Archive a;
    a.version = -3;
    a.members = {{"ONE.BIN", Pattern(300, 10)}, {"TWO.BIN", Pattern(20, 11), false, {}, true}};
    const Bytes good = pak_support::WriteArchive(a);
    Archive plain;
    plain.members = a.members;
    const Bytes goodPlain = pak_support::WriteArchive(plain);
    const auto l = pak_support::Locate(good);
    const auto lp = pak_support::Locate(goodPlain);
    // Takes the image by value, so each case damages its own copy and the good images stay whole.
    auto with = [](Bytes b, size_t at, uint32_t v) {
        pak_support::PutLE32(b, at, v);
        return b;
    };
    // Each case breaks one thing. TWO.BIN and its zero take 8 bytes of the fallback block, so its
    // index is at fallback + 8. In the plain image pair 1 starts 8 bytes into the pairs, with its
    // member index at + 8 and its name offset at + 12.
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"no header", Bytes(5, 0)},
        {"directory past the end", with(good, 0, 0x7FFFFFF0u)},
        {"directory size past the end", with(good, 4, 0x10000000u)},
        {"tiny directory", with(good, 4, 4)},
        {"member count past the directory", with(good, size_t(l.directory) + 4, 0x7FFFFFFFu)},
        {"negative member count", with(good, size_t(l.directory) + 4, 0xFFFFFFFFu)},
        {"member data past the end", with(good, size_t(l.entries) + 4, 0x00100000u)},
        {"negative member offset", with(good, size_t(l.entries), 0xFFFFFFFFu)},
        {"fallback count past its block", with(good, size_t(l.fallback) - 8, 5)},
        {"fallback index out of range", with(good, size_t(l.fallback) + 8, 0x7777)},
        {"name pair of a missing member", with(goodPlain, size_t(lp.pairs) + 8, 9)},
        {"name offset past the name block", with(goodPlain, size_t(lp.pairs) + 12, 0x1000)},
        {"cut short", Bytes(good.begin(), good.end() - 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_pakWarnings.clear();
        const uintptr_t before = cursor;
        Write("bad.pak", c.file);
        EXPECT_EQ(Open("bad.pak"), nullptr);
        // A refused archive must leave the cursor where it was, or each failed open would use up
        // arena space.
        EXPECT_EQ(cursor, before);
        EXPECT_FALSE(g_pakWarnings.empty());
    }
    // Every refused archive gave its handle back: 64 more opens still work.
    Write("ok.pak", good);
    for (int i = 0; i < 70; ++i) {
        // Called directly instead of through Open, because the archive is closed at once and must
        // not be left in the list that TearDown closes.
        QoPak* pak = QoPakOpen("ok.pak", &cursor, end, nullptr, kQoFileModeRead);
        ASSERT_NE(pak, nullptr) << i;
        QoPakClose(pak);
    }
    // Missing file, null cursor, no room.
    EXPECT_EQ(Open("missing.pak"), nullptr);
    EXPECT_EQ(QoPakOpen("ok.pak", nullptr, end, nullptr, 0), nullptr);
    EXPECT_EQ(QoPakOpen("ok.pak", &cursor, cursor + 100, nullptr, 0), nullptr);
}

TEST_F(PakTest, DamagedCompressedBlocksFailTheRead) {
    // 4000 lines in blocks of 4096 bytes; the sixth block is damaged three
    // ways (damage -1 leaves the member whole).
    std::string text;
    for (int i = 0; i < 4000; ++i)
        text += "entry " + std::to_string(i) + " 1.5\n";
    Archive a;
    a.blockSize = 4096;
    a.members = {{"LINES.TXT", Bytes(text.begin(), text.end()), true}};
    const Bytes file = pak_support::WriteArchive(a);
    const auto l = pak_support::Locate(file);
    // The plain form stores byte offsets, so this is the first block's header. Each step skips the
    // 8 header bytes and the packed size found there; after five steps it stands on the header of
    // the sixth block, which unpacks to bytes 20480 to 24575.
    size_t block = pak_support::GetLE32(file, size_t(l.entries));
    for (int k = 0; k < 5; ++k)
        block += 8 + pak_support::GetLE32(file, block);
    for (int damage : {-1, 0, 1, 2}) {
        SCOPED_TRACE(damage);
        const bool damaged = damage >= 0;
        Bytes broken = file;
        if (damage == 0)
            pak_support::PutLE32(broken, block + 4, 999999);  // unpacked size too large
        else if (damage == 1)
            pak_support::PutLE32(broken, block, 0);  // nothing packed
        else if (damage == 2)
            for (size_t i = block + 8; i < block + 40; ++i)
                broken[i] ^= 0x5A;  // garbage in the stream
        Write("z.pak", broken);
        QoPak* pak = Open("z.pak");
        // The directory is intact, so the open succeeds even for a damaged member; block contents
        // come into play only when they are read.
        ASSERT_NE(pak, nullptr);
        list.count = 0;
        Use(pak);
        QoFileSetPakList(&list);

        // The bytes before the damage come through; the read that reaches it
        // fails, and so does every later one.
        const int32_t h = QoFileOpen("LINES.TXT", kQoFileModeRead);
        ASSERT_GE(h, kQoPakHandleBase);
        Bytes got;
        uint8_t buf[700];
        int32_t n;
        while ((n = QoFileRead(h, buf, sizeof buf)) > 0)
            got.insert(got.end(), buf, buf + n);
        EXPECT_EQ(n, damaged ? -1 : 0);
        EXPECT_EQ(QoFileRead(h, buf, 1), damaged ? -1 : 0);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), a.members[0].data.begin()));
        if (damaged) {
            // Five whole blocks are 20480 bytes. Reads of 700 bytes reach 20300 after 29 calls and
            // the next one runs into the damage, so up to one buffer less than the five blocks is
            // accepted.
            EXPECT_LE(got.size(), 5u * 4096);
            EXPECT_GE(got.size(), 5u * 4096 - sizeof buf);
        } else {
            EXPECT_EQ(got.size(), text.size());
        }
        // A move past the damage fails; one back before it reads again.
        EXPECT_EQ(QoFileSeek(h, 6 * 4096, 0), damaged ? -1 : 6 * 4096);
        // Byte 24576, tried just before, opens the seventh block, so getting there means passing
        // the damaged sixth. Byte 100 lies in the first block and needs none of that.
        EXPECT_EQ(QoFileSeek(h, 100, 0), 100);
        ASSERT_EQ(QoFileRead(h, buf, 10), 10);
        EXPECT_EQ(0, std::memcmp(buf, text.data() + 100, 10));
        QoFileClose(h);

        // A whole-file load fails.
        std::vector<uint8_t> whole(text.size() + 16);
        EXPECT_EQ(QoFileLoad("LINES.TXT", whole.data(), int32_t(whole.size())),
                  damaged ? 0 : int32_t(text.size()));

        // The keyword reader stops at the damage, reports it and marks itself.
        g_pakWarnings.clear();
        QoFPar* r = QoFParOpen("LINES.TXT");
        ASSERT_NE(r, nullptr);
        int lines = 0;
        while (QoFParGetLine(r))
            ++lines;
        EXPECT_EQ(lines < 4000, damaged);
        // Damage and the normal end both stop the line loop in the same way, so this flag is what
        // tells a caller that the text is incomplete.
        EXPECT_EQ(r->readFailed, damaged ? 1 : 0);
        const bool reported = std::any_of(g_pakWarnings.begin(), g_pakWarnings.end(), [](auto& w) {
            return w.find("LINES.TXT(") != std::string::npos;
        });
        EXPECT_EQ(reported, damaged);
        QoFParClose(r);
        QoFileSetPakList(nullptr);
    }
}

TEST_F(PakTest, PlainMemberOfAnArchiveCutShortFailsTheRead) {
    Archive a;
    a.directoryAt = 20000;  // the directory after a gap, so the data can be cut
    a.members = {{"PLAIN.DAT", Pattern(9000, 13)}};
    QoPak* pak = WriteAndOpen(a);
    ASSERT_NE(pak, nullptr);
    Use(pak);
    const int32_t h = QoFileOpenEx("PLAIN.DAT", kQoFileModeRead, &list);
    ASSERT_GE(h, kQoPakHandleBase);
    // The cut comes after the open, when the directory has been read; an archive already this
    // short would be refused for lacking its directory.
    ASSERT_EQ(truncate((root + "test.pak").c_str(), 5000), 0);
    uint8_t buf[4000];
    EXPECT_EQ(QoFileRead(h, buf, sizeof buf), 4000);
    // The member starts at byte 8, so 4992 of its 9000 bytes are left: 4000 for the first read and
    // 992 for this one. The next read gives -1 and not 0, because the directory still promises
    // more data and running out early is a failure, not the end of the member.
    EXPECT_EQ(QoFileRead(h, buf, sizeof buf), 992);  // what is left of it
    EXPECT_EQ(QoFileRead(h, buf, sizeof buf), -1);
    EXPECT_FALSE(g_pakWarnings.empty());
    QoFileClose(h);
}

}  // namespace
