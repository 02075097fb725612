/*
 * Covers a set of small engine helpers: profiling, a frame-time recorder, character and date
 * tests, a reference table, binary blobs with a directory, byte swaps and quitting. Many of them
 * work on process-wide state such as the recorder, the frame time and the current profile entry.
 * Tests that touch it use UtilTest, which collects warnings through a hook and puts the state back
 * afterwards. The blob tests build their input with MakeBlob and then damage single words to reach
 * the refusals.
 */
#include "davade/qocore/qoutil.h"

#include "davade/pc/qoentry.h"
#include "davade/pc/qoframetime.h"
#include "davade/pc/qoreport.h"
#include "davade/pc/qoshutdown.h"
#include "platform/os.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_warnings;
// Builds a string from the line, so the record does not depend on how long the caller's buffer
// lives.
void CaptureWarning(const char* line) { g_warnings.emplace_back(line); }

struct UtilTest : ::testing::Test {
    void SetUp() override {
        // The list outlives each test, and several tests check its exact size.
        g_warnings.clear();
        QoSetWarningHook(CaptureWarning);
    }
    void TearDown() override {
        QoSetWarningHook(nullptr);
        QoUtilResetForTests();
        QoFrameTime = 0.0f;
    }
};

TEST(QoUtil, PlatformIndexAndProfileLabels) {
    EXPECT_EQ(QoGetPlatformIndex(), 4);
    // Nothing is asserted here: the pair only has to be callable.
    QoProfileBegin("load step");
    QoProfileEnd();
}

TEST_F(UtilTest, ProfileEntryAddsMicrosecondsAndCountsCallsOnlyWhileOn) {
    // The test clock moves only when advanced, which makes the measured times exact.
    plat::os::setTestClock(true, 1'000'000);
    QoProfileEntry entry{};
    // Returns the entry that was current before, here none; the later call with null hands back
    // &entry the same way.
    EXPECT_EQ(QoProfileSetCurrent(&entry), nullptr);
    QoProfileEntryStart();  // off: nothing
    QoProfileEntryStop();
    EXPECT_EQ(entry.calls, 0u);
    QoProfilerOn = true;
    // Each round adds 2,500,000 ns = 2500 us, so two rounds give 5000 us and 2 calls.
    for (int i = 0; i < 2; ++i) {
        QoProfileEntryStart();
        plat::os::advanceTestClock(2'500'000);  // 2.5 ms
        QoProfileEntryStop();
    }
    EXPECT_EQ(entry.totalUs, 5000u);
    EXPECT_EQ(entry.calls, 2u);
    EXPECT_EQ(QoProfileSetCurrent(nullptr), &entry);
    // The profiler is still on at this point, so it is the missing entry alone that makes this
    // call do nothing.
    QoProfileEntryStop();  // no entry: nothing
    plat::os::setTestClock(false);
}

// ---------------------------------------------------------------------------
// Frame-time recorder

TEST_F(UtilTest, RecorderRecordsUntilTheReserveIsReached) {
    // One float more than the reserve: the first store leaves exactly the reserve and recording
    // goes on, the second leaves one less and ends it. The -1 marks floats that were never
    // written.
    std::vector<float> buffer(kQoTimeRecordReserve + 1, -1.0f);
    g_qoTimeRecorder = {buffer.data(), buffer.data() + buffer.size(), kQoTimeRecordRecord, 0};
    // Only raises the start flag; the next step lowers it again, so the flag lasts for a single
    // step.
    QoTimeRecordStart();
    EXPECT_EQ(g_qoTimeRecorder.start, 1);
    QoFrameTime = 0.25f;
    QoTimeRecordStep();
    EXPECT_EQ(g_qoTimeRecorder.start, 0);
    EXPECT_EQ(g_qoTimeRecorder.mode, kQoTimeRecordRecord);
    QoFrameTime = 0.5f;
    QoTimeRecordStep();  // 1599 floats left: recording stops
    EXPECT_EQ(g_qoTimeRecorder.mode, kQoTimeRecordIdle);
    EXPECT_EQ(buffer[0], 0.25f);
    EXPECT_EQ(buffer[1], 0.5f);
    QoTimeRecordStep();
    EXPECT_EQ(buffer[2], -1.0f);
}

TEST_F(UtilTest, RecorderWithoutRoomStoresNothing) {
    float one = -1.0f;
    // Cursor and end are equal, so the room has to be checked before the store, or the variable
    // would be overwritten.
    g_qoTimeRecorder = {&one, &one, kQoTimeRecordRecord, 0};
    QoFrameTime = 0.25f;
    QoTimeRecordStep();
    EXPECT_EQ(one, -1.0f);
    EXPECT_EQ(g_qoTimeRecorder.mode, kQoTimeRecordIdle);
}

TEST_F(UtilTest, RecorderPlaysBackThenStops) {
    float recorded[] = {0.1f, 0.2f};
    g_qoTimeRecorder = {recorded, recorded + 2, kQoTimeRecordPlayBack, 0};
    // The live frame time, which playback must replace with the recorded 0.1.
    QoFrameTime = 0.033f;
    QoTimeRecordStep();
    EXPECT_EQ(QoTimeGetFrameDelta(), 0.1f);
    QoTimeRecordStep();
    EXPECT_EQ(QoTimeGetFrameDelta(), 0.2f);
    // Handing out the last value does not end playback; only the next step finds the cursor at the
    // end.
    EXPECT_EQ(g_qoTimeRecorder.mode, kQoTimeRecordPlayBack);
    QoFrameTime = 0.04f;
    QoTimeRecordStep();  // at the end: the delta stays, the mode drops
    EXPECT_EQ(QoTimeGetFrameDelta(), 0.04f);
    EXPECT_EQ(g_qoTimeRecorder.mode, kQoTimeRecordIdle);

    // An empty buffer does the same at once.
    g_qoTimeRecorder = {recorded, recorded, kQoTimeRecordPlayBack, 0};
    QoTimeRecordStep();
    EXPECT_EQ(QoTimeGetFrameDelta(), 0.04f);
    EXPECT_EQ(g_qoTimeRecorder.mode, kQoTimeRecordIdle);

    // Other modes do nothing but clear the start flag.
    g_qoTimeRecorder = {recorded, recorded + 2, 7, 1};
    QoTimeRecordStep();
    EXPECT_EQ(g_qoTimeRecorder.mode, 7);
    EXPECT_EQ(g_qoTimeRecorder.start, 0);
    EXPECT_EQ(g_qoTimeRecorder.cursor, recorded);
}

// ---------------------------------------------------------------------------
// Character classes and date-times

TEST(QoUtil, CharacterClasses) {
    // Starts at -128 because a plain char may be signed and high bytes then arrive as negative
    // values. None of them may count as a digit.
    for (int c = -128; c < 256; ++c) {
        const bool digit = c >= '0' && c <= '9';
        const bool hex = digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        EXPECT_EQ(QoIsDigit(c), digit) << c;
        EXPECT_EQ(QoIsDigitOrPoint(c), digit || c == '.') << c;
        EXPECT_EQ(QoIsHexDigit(c), hex) << c;
        // A character that is no hex digit gives 0, the same as '0', so a caller who must tell
        // them apart needs QoIsHexDigit first.
        if (!hex) {
            EXPECT_EQ(QoHexDigitValue(c), 0) << c;
        }
    }
    EXPECT_EQ(QoHexDigitValue('7'), 7);
    EXPECT_EQ(QoHexDigitValue('F'), 15);
    EXPECT_EQ(QoHexDigitValue('f'), 15);
    EXPECT_EQ(QoHexDigitValue('a'), 10);
    EXPECT_EQ(QoHexDigitValue('g'), 0);
}

// Packs the largest unit into the top byte, so later times within a month are larger numbers. Day
// 15, 12:30:30 becomes 0x0F0C1E1E. Each field must fit in 8 bits.
uint32_t Time(uint32_t day, uint32_t hour, uint32_t minute, uint32_t second) {
    return day << 24 | hour << 16 | minute << 8 | second;
}
// The year sits above the month, so December 2008 is a smaller word than June 2009.
uint32_t Date(uint32_t year, uint32_t month) { return year << 16 | month; }

TEST(QoUtil, DateTimeEarlierComparesFieldsInOrder) {
    const uint32_t t = Time(15, 12, 30, 30), d = Date(2009, 6);
    // Asks whether the second pair is earlier than the first; equal moments are not.
    EXPECT_FALSE(QoDateTimeEarlier(t, d, t, d));
    // The date outweighs the time: 31 May is earlier than 15 June although its time word is
    // larger. The same holds for the year over the month, as December 2008 shows.
    const struct {
        uint32_t time, date;
        bool earlier;
    } cases[] = {
        {Time(15, 12, 30, 29), d, true},
        {Time(15, 12, 30, 31), d, false},
        {Time(15, 12, 29, 59), d, true},
        {Time(15, 11, 59, 59), d, true},
        {Time(14, 23, 59, 59), d, true},
        {Time(16, 0, 0, 0), d, false},
        {Time(31, 23, 59, 59), Date(2009, 5), true},
        {Time(1, 0, 0, 0), Date(2009, 7), false},
        {Time(31, 23, 59, 59), Date(2008, 12), true},
        {Time(1, 0, 0, 0), Date(2010, 1), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QoDateTimeEarlier(t, d, c.time, c.date), c.earlier) << std::hex << c.time;
}

TEST(QoUtil, PowFast) {
    // A zero base has to give exactly 0; the other results are approximations, allowed an error of
    // at most about 0.05 percent.
    EXPECT_EQ(QoPowFast(0.0f, 2.0f), 0.0f);
    EXPECT_NEAR(QoPowFast(2.0f, 10.0f), 1024.0f, 0.5f);
    EXPECT_NEAR(QoPowFast(9.0f, 0.5f), 3.0f, 1e-3f);
    EXPECT_NEAR(QoPowFast(10.0f, -2.0f), 0.01f, 1e-6f);
}

// ---------------------------------------------------------------------------
// Reference table

TEST_F(UtilTest, RefTableAddAndRemove) {
    QoRefTable table;
    QoRefTableInit(&table);
    // highest is the index of the last occupied slot, not a count, so an empty table has -1.
    EXPECT_EQ(table.highest, -1);
    // Only the addresses are used as keys, so the values can stay unset.
    int a, b, c;
    // A successful add returns the new number of entries.
    EXPECT_EQ(QoRefTableAdd(&table, &a, 10), 1);
    EXPECT_EQ(QoRefTableAdd(&table, &b, 20), 2);
    EXPECT_EQ(QoRefTableAdd(&table, &c, 30), 3);
    EXPECT_EQ(table.highest, 2);
    EXPECT_EQ(table.slots[1].value, 20);

    // The first empty slot is reused.
    EXPECT_EQ(QoRefTableRemove(&table, &b), 2);
    EXPECT_EQ(table.highest, 2);
    EXPECT_EQ(QoRefTableAdd(&table, &b, 21), 3);
    EXPECT_EQ(table.slots[1].object, &b);

    // Removing the highest lowers it to the next occupied slot.
    EXPECT_EQ(QoRefTableRemove(&table, &c), 2);
    EXPECT_EQ(table.highest, 1);
    EXPECT_EQ(QoRefTableRemove(&table, &a), 1);
    EXPECT_EQ(table.highest, 1);
    EXPECT_EQ(QoRefTableRemove(&table, &b), 0);
    // With slot 1 gone the search downwards finds slot 0 empty too and ends at -1.
    EXPECT_EQ(table.highest, -1);

    // An object the table does not hold changes nothing.
    EXPECT_EQ(QoRefTableRemove(&table, &a), 0);
    EXPECT_EQ(table.count, 0);
}

TEST_F(UtilTest, RefTableRemovesEverySlotOfAnObjectAndRefusesWhenFull) {
    QoRefTable table;
    QoRefTableInit(&table);
    int a, b;
    QoRefTableAdd(&table, &a, 1);
    QoRefTableAdd(&table, &b, 2);
    // Adding does not merge duplicates: the object now holds slots 0 and 2. One remove clears
    // both, taking the count from 3 to 1 and leaving b in slot 1.
    QoRefTableAdd(&table, &a, 3);
    EXPECT_EQ(QoRefTableRemove(&table, &a), 1);
    EXPECT_EQ(table.highest, 1);

    // Starts at 1 because b still holds a slot; each add therefore returns i + 1 until the table
    // is full.
    for (int i = 1; i < kQoRefTableSlots; ++i)
        EXPECT_EQ(QoRefTableAdd(&table, &a, i), i + 1);
    EXPECT_EQ(table.highest, kQoRefTableSlots - 1);
    EXPECT_EQ(QoRefTableAdd(&table, &b, 99), -1);
    EXPECT_EQ(table.count, kQoRefTableSlots);
    // The full table gave one warning. This is read before the null add, so nothing is fixed about
    // a warning for null.
    EXPECT_EQ(g_warnings.size(), 1u);
    EXPECT_EQ(QoRefTableAdd(&table, nullptr, 1), -1);
}

// ---------------------------------------------------------------------------
// Blobs

// A blob of the given magic with `count` entries whose data are 4-byte words
// after the directory.
std::vector<uint8_t> MakeBlob(uint32_t magic, uint32_t count) {
    // The header length depends on the magic: 12, 20 or 24 bytes. All three begin with magic,
    // entry count and total size, and the directory follows the header.
    const uint32_t dir = magic == kQoBlobMagic1 ? 12 : magic == kQoBlobMagic2 ? 20 : 24;
    const uint32_t size = dir + count * kQoBlobEntrySize + count * 4;
    // Zero-filled, so entry flags and the header words not written below start at 0.
    std::vector<uint8_t> blob(size, 0);
    auto put = [&](uint32_t at, uint32_t w) { std::memcpy(&blob[at], &w, 4); };
    put(0, magic);
    put(4, count);
    put(8, size);
    for (uint32_t i = 0; i < count; ++i) {
        // An entry's first word is the offset of its data from the start of the blob, not from the
        // entry or the directory.
        const uint32_t data = dir + count * kQoBlobEntrySize + i * 4;
        put(dir + i * kQoBlobEntrySize, data);
        put(data, 0xD0 + i);
    }
    return blob;
}

// Copies the bytes rather than casting the pointer, so any offset works whatever its alignment.
uint32_t WordAt(const std::vector<uint8_t>& blob, size_t at) {
    uint32_t w;
    std::memcpy(&w, &blob[at], 4);
    return w;
}

TEST_F(UtilTest, BlobEntriesForEachVariant) {
    for (uint32_t magic : {kQoBlobMagic1, kQoBlobMagic2, kQoBlobMagic3}) {
        std::vector<uint8_t> blob = MakeBlob(magic, 3);
        for (int32_t i = 0; i < 3; ++i) {
            void* entry = QoBlobGetEntry(blob.data(), i);
            ASSERT_NE(entry, nullptr) << std::hex << magic;
            uint32_t w;
            std::memcpy(&w, entry, 4);
            EXPECT_EQ(w, 0xD0u + uint32_t(i));
        }
        EXPECT_EQ(QoBlobGetEntry(blob.data(), 3), nullptr);
        EXPECT_EQ(QoBlobGetEntry(blob.data(), -1), nullptr);
        EXPECT_EQ(QoBlobGetSize(blob.data()), blob.size());
        // Four bytes longer than the blob; the filler still standing at the end shows that the
        // copy stops at the size word.
        std::vector<uint8_t> copy(blob.size() + 4, 0xEE);
        QoBlobCopy(blob.data(), copy.data());
        EXPECT_TRUE(std::equal(blob.begin(), blob.end(), copy.begin()));
        EXPECT_EQ(copy.back(), 0xEE);
    }
    // An index outside the directory is an ordinary null result and gives no warning, unlike the
    // damaged blobs in the next test.
    EXPECT_TRUE(g_warnings.empty());
    EXPECT_EQ(QoBlobGetEntry(nullptr, 0), nullptr);
    EXPECT_EQ(QoBlobGetSize(nullptr), 0u);
}

TEST_F(UtilTest, BlobEntriesOutsideTheSizeWordAreRefused) {
    std::vector<uint8_t> blob = MakeBlob(kQoBlobMagic1, 2);
    // An offset past the size word.
    const uint32_t far = 0x7FFFFFF0;
    // Byte 12 is the first directory entry, right after the short header, so this overwrites its
    // data offset.
    std::memcpy(&blob[12], &far, 4);
    EXPECT_EQ(QoBlobGetEntry(blob.data(), 0), nullptr);
    // A count whose directory runs past the size word.
    const uint32_t many = 1000;
    std::memcpy(&blob[4], &many, 4);
    // Index 999 is within the count of 1000, so only the check of the directory against the size
    // word can refuse it. The flag call below is one-based and asks for the same entry as 1000.
    EXPECT_EQ(QoBlobGetEntry(blob.data(), 999), nullptr);
    EXPECT_FALSE(QoBlobSetEntryFlag(blob.data(), 1000, true));
    // One warning for each of the three refusals above.
    EXPECT_EQ(g_warnings.size(), 3u);
    // An unknown magic has no directory.
    std::vector<uint8_t> other = MakeBlob(kQoBlobMagic1, 1);
    other[0] = 0x77;
    EXPECT_EQ(QoBlobGetEntry(other.data(), 0), nullptr);
}

TEST_F(UtilTest, BlobEntryFlagsAreOneBasedAndHonourTheLock) {
    std::vector<uint8_t> blob = MakeBlob(kQoBlobMagic2, 2);
    const std::vector<uint8_t> before = blob;
    // Entry numbers run from 1 to 2 here, so 0 and 3 are the nearest wrong ones on either side.
    EXPECT_FALSE(QoBlobSetEntryFlag(blob.data(), 0, true));
    EXPECT_FALSE(QoBlobSetEntryFlag(blob.data(), 3, true));
    EXPECT_EQ(blob, before);

    const size_t flags1 = 20 + kQoBlobEntryFlagsAt;
    const size_t flags2 = flags1 + kQoBlobEntrySize;
    EXPECT_TRUE(QoBlobSetEntryFlag(blob.data(), 1, true));
    EXPECT_EQ(WordAt(blob, flags1), kQoBlobEntryOn);
    EXPECT_TRUE(QoBlobSetEntryFlag(blob.data(), 1, false));
    EXPECT_EQ(WordAt(blob, flags1), 0u);

    const uint32_t locked = kQoBlobEntryLocked;
    std::memcpy(&blob[flags2], &locked, 4);
    // True although the locked entry keeps its flags: the result says that the entry exists, not
    // that anything changed.
    EXPECT_TRUE(QoBlobSetEntryFlag(blob.data(), 2, true));
    EXPECT_EQ(WordAt(blob, flags2), kQoBlobEntryLocked);
}

TEST(QoUtil, BlobChecksumSkipsItsOwnWord) {
    std::vector<uint8_t> blob = MakeBlob(kQoBlobMagic2, 1);
    // The sum starts from the first magic even though this blob carries the second.
    uint32_t sum = kQoBlobMagic1;
    for (size_t i = 0; i < blob.size(); ++i)
        sum += (i >= 12 && i < 16) ? 0 : blob[i];
    EXPECT_EQ(QoBlobChecksum(blob.data(), int32_t(blob.size())), sum);
    // Fills bytes 12 to 15, the word the checksum leaves out, so that a stored checksum does not
    // alter the next calculation.
    const uint32_t stored = 0xFFFFFFFF;
    std::memcpy(&blob[12], &stored, 4);
    EXPECT_EQ(QoBlobChecksum(blob.data(), int32_t(blob.size())), sum);
    // Only the first `length` bytes count.
    EXPECT_EQ(QoBlobChecksum(blob.data(), 4), kQoBlobMagic1 + 0x79 + 0x56 + 0x34 + 0x12);

    // A blob with the short header is not summed at all and gives just the start value, as does a
    // null pointer.
    std::vector<uint8_t> plain = MakeBlob(kQoBlobMagic1, 1);
    EXPECT_EQ(QoBlobChecksum(plain.data(), int32_t(plain.size())), kQoBlobMagic1);
    EXPECT_EQ(QoBlobChecksum(nullptr, 100), kQoBlobMagic1);
}

TEST(QoUtil, BlobScrambleAddsTheKeyFromThePayloadOn) {
    const uint8_t key[] = {1, 2, 3};
    for (uint32_t magic : {kQoBlobMagic2, kQoBlobMagic3}) {
        std::vector<uint8_t> blob = MakeBlob(magic, 2);
        const std::vector<uint8_t> before = blob;
        const size_t from = magic == kQoBlobMagic2 ? 20 : 24;
        // Two bytes short of the end, to show that the bytes past the length stay as they were.
        const int32_t length = int32_t(blob.size()) - 2;
        QoBlobScramble(blob.data(), length, key, 3);
        // The mark goes into the header word at 16, which lies before the payload and so is not
        // changed by the key.
        EXPECT_EQ(WordAt(blob, 16) & kQoBlobScrambled, kQoBlobScrambled);
        for (size_t i = from; i < blob.size(); ++i) {
            // The key position counts from the payload, not from the blob. With the 20-byte
            // header, byte 20 gets key[0] = 1 and byte 23 gets it again. The sum wraps at 256.
            const uint8_t want =
                int32_t(i) < length ? uint8_t(before[i] + key[(i - from) % 3]) : before[i];
            EXPECT_EQ(blob[i], want) << i;
        }
    }
    // The short header ends at 12 and has no word for the mark; such a blob is left untouched.
    std::vector<uint8_t> plain = MakeBlob(kQoBlobMagic1, 1);
    const std::vector<uint8_t> before = plain;
    QoBlobScramble(plain.data(), int32_t(plain.size()), key, 3);
    EXPECT_EQ(plain, before);
    std::vector<uint8_t> keyless = MakeBlob(kQoBlobMagic3, 1);
    const std::vector<uint8_t> keylessBefore = keyless;
    // With a key length of 0 the blob is not even marked as scrambled.
    QoBlobScramble(keyless.data(), int32_t(keyless.size()), key, 0);
    EXPECT_EQ(keyless, keylessBefore);
}

TEST(QoUtil, OffsetTableContains) {
    // [0] offset to the table at [2]; table {count 2, word -> [6], word -> [7]}.
    int32_t words[8] = {};
    // Each offset is in bytes and counts from the word that holds it: 8 bytes on from [0] is [2],
    // and the 12 stored in [3] leads to [6].
    words[0] = 2 * 4;
    words[2] = 2;
    words[3] = (6 - 3) * 4;
    words[4] = (7 - 4) * 4;
    EXPECT_TRUE(QoOffsetTableContains(&words[0], &words[6]));
    EXPECT_TRUE(QoOffsetTableContains(&words[0], &words[7]));
    EXPECT_FALSE(QoOffsetTableContains(&words[0], &words[5]));
    // The offset to [7] is still in place, but the count now ends the search before it.
    words[2] = 1;
    EXPECT_FALSE(QoOffsetTableContains(&words[0], &words[7]));
    words[2] = 0;
    EXPECT_FALSE(QoOffsetTableContains(&words[0], &words[6]));
}

TEST(QoUtil, Swap32If) {
    uint32_t w = 0x11223344;
    QoSwap32If(&w, 0);
    EXPECT_EQ(w, 0x11223344u);
    QoSwap32If(&w, 1);
    EXPECT_EQ(w, 0x44332211u);
}

TEST(QoUtil, SwapsReverseBytesInPlaceAtAnyAlignment) {
    // Odd offsets: the words need not be aligned.
    uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(QoSwap16(bytes + 1), bytes + 1);
    EXPECT_EQ(QoSwap32(bytes + 3), bytes + 3);
    // The 16-bit swap turned bytes 1 and 2 around and the 32-bit swap bytes 3 to 6; the neighbours
    // at 0 and 7 are unchanged.
    const uint8_t after16And32[10] = {0, 2, 1, 6, 5, 4, 3, 7, 8, 9};
    EXPECT_EQ(std::memcmp(bytes, after16And32, sizeof bytes), 0);
    EXPECT_EQ(QoSwap64(bytes + 1), bytes + 1);
    // Bytes 1 to 8 of the previous result, reversed as a block.
    const uint8_t after64[10] = {0, 8, 7, 3, 4, 5, 6, 1, 2, 9};
    EXPECT_EQ(std::memcmp(bytes, after64, sizeof bytes), 0);
    // Twice is the identity.
    uint64_t q = 0x0102030405060708ull;
    QoSwap64(QoSwap64(&q));
    EXPECT_EQ(q, 0x0102030405060708ull);
    // Null is passed through, so nested calls like the one above need no check between them.
    EXPECT_EQ(QoSwap16(nullptr), nullptr);
    EXPECT_EQ(QoSwap32(nullptr), nullptr);
    EXPECT_EQ(QoSwap64(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// Process and engine words

TEST_F(UtilTest, ArgsAndEngineWordsAreStored) {
    const char* words[] = {"zubo", "-window"};
    QoArgsSet(2, words);
    EXPECT_EQ(g_qoArgCount, 2);
    // The array's own address is stored, so it has to live as long as anything reads it.
    EXPECT_EQ(g_qoArgWords, words);
    int hook;
    QoSetHook(&hook);
    QoSetSwitch(1);
    QoTimeSetStepScale(0.5f);
    QoTimeSetStepCount(3);
    QoFrameMarkBegun(1);
    EXPECT_EQ(g_qoHook, &hook);
    EXPECT_EQ(g_qoSwitch, 1);
    EXPECT_EQ(g_qoTimeStepScale, 0.5f);
    EXPECT_EQ(g_qoTimeStepCount, 3);
    EXPECT_EQ(g_qoFrameBegun, 1);
}

// Writes to stderr because that is the stream EXPECT_EXIT matches its pattern against.
void ShutdownStep() { std::fputs("shut down\n", stderr); }

// EXPECT_EXIT runs the block in a child process, so neither the exit nor the installed steps reach
// the other tests. The matched text shows that the clean-up step ran before the process ended.
TEST(QoUtilDeathTest, QuitShutsDownAndEndsWithCodeZero) {
    EXPECT_EXIT(
        {
            QoShutdownSteps steps{};
            steps.lastCleanUp = ShutdownStep;
            QoSetShutdownSteps(&steps);
            QoQuit();
        },
        ::testing::ExitedWithCode(0), "shut down");
}

}  // namespace
