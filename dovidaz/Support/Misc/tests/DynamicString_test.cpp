/*
 * Checks the pool-backed string: the block sizes it asks for, when a block is kept, exchanged or
 * given back, and the text each operation leaves. The fixture carves a private region into a pool,
 * installs that pool as the string memory manager and captures warnings. Tests then follow the
 * blocks through the pool's bucket counts and its cursor. Strings that hold blocks have to be gone
 * before TearDown frees the region, which locals of a test body are.
 */
#include "dovidaz/Support/Misc/DynamicString.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qoarray.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Support/Misc/StringMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The hook is a plain function pointer without a context argument, so the lines are collected in a
// global. SetUp clears it to keep one test's warnings out of the next.
std::vector<std::string> g_warnings;
void CaptureWarning(const char* line) { g_warnings.emplace_back(line); }

// A string memory manager over a region of its own.
class DynamicStringTest : public ::testing::Test {
protected:
    static constexpr uint32_t kRegion = 0x10000;

    void SetUp() override {
        arena = std::malloc(kRegion + 16);
        cursor = reinterpret_cast<uintptr_t>(arena);
        // A failed ASSERT here skips the test body, but TearDown still runs and frees the arena.
        ASSERT_TRUE(pool.CarveRegion(&cursor, nullptr, kRegion));
        SetStringMemoryManager(&pool);
        g_warnings.clear();
        QoSetWarningHook(CaptureWarning);
    }
    void TearDown() override {
        // The hook and the manager are process-wide and would outlive the fixture, so both are
        // reset before the memory behind the pool goes.
        QoSetWarningHook(nullptr);
        SetStringMemoryManager(nullptr);
        std::free(arena);
    }

    // Free blocks of a size waiting in the pool's bucket.
    uint32_t Bucket(int bytes) const { return pool.bucketCounts[bytes / 4 - 1]; }

    // Keeps the address malloc returned, which free needs; cursor is a separate copy because
    // CarveRegion gets it by address.
    void* arena = nullptr;
    uintptr_t cursor = 0;
    MemoryManager pool{"StringTestPool"};
};

TEST(DynamicStringBlocks, SizeClassesOfSixteenBytes) {
    // A block holds 2 header bytes, the characters and a terminator, rounded up to 16: 13 + 3 = 16
    // fits exactly, 14 + 3 = 17 needs 32, and 32767 + 3 = 32770 needs 32784.
    const struct {
        int length;
        int32_t size;
    } cases[] = {{0, 16}, {13, 16}, {14, 32}, {29, 32}, {30, 48}, {32767, 32784}};
    for (const auto& c : cases)
        EXPECT_EQ(DynamicString::BlockSize(c.length), c.size) << c.length;
}

TEST_F(DynamicStringTest, BlocksChangeWithTheSizeClassAndGoBackWithTheirSize) {
    DynamicString s("abcdefghijklm");  // 13 characters: 16 bytes
    const char* first = s.GetBuffer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(s.GetLength(), 13);

    s.SetCStr("abcdefghijklmn");  // 14: a 32-byte block, the 16 freed
    EXPECT_NE(s.GetBuffer(), first);
    // Bucket(16) reads bucketCounts[3] and Bucket(32) reads bucketCounts[7], one bucket per 4
    // bytes of size.
    EXPECT_EQ(Bucket(16), 1u);
    EXPECT_STREQ(s.CStr(), "abcdefghijklmn");

    s.SetCStr("0123456789abc");  // back to 16: the freed block comes back
    EXPECT_EQ(s.GetBuffer(), first);
    EXPECT_EQ(Bucket(16), 0u);
    EXPECT_EQ(Bucket(32), 1u);
    EXPECT_STREQ(s.CStr(), "0123456789abc");

    // An unchanged cursor shows that no new block was cut from the region; the bucket count alone
    // would not tell.
    const uintptr_t top = pool.ownCursor;
    s.SetCStr("x");  // same class: the block is kept and nothing moves
    EXPECT_EQ(s.GetBuffer(), first);
    EXPECT_EQ(pool.ownCursor, top);
    EXPECT_EQ(Bucket(16), 0u);

    s.Destroy();
    EXPECT_EQ(s.GetBuffer(), nullptr);
    EXPECT_EQ(Bucket(16), 1u);
    s.Destroy();  // a second Destroy frees nothing
    EXPECT_EQ(Bucket(16), 1u);
}

TEST_F(DynamicStringTest, NullAndExplicitLengths) {
    DynamicString s("text");
    // A null source wins over the length 4: the block is given back and the buffer becomes null.
    s.Set(nullptr, 4);
    EXPECT_EQ(s.GetBuffer(), nullptr);
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.CStr(), nullptr);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(Bucket(16), 1u);
    DynamicString t;
    // Both lengths are 0, so the length test passes and the compare of two null C strings decides.
    EXPECT_FALSE(s.Equals(t));  // two null strings are not equal
    EXPECT_FALSE(s.EqualsCStr(nullptr));

    s.Set("a\0b", 3);  // zero bytes are copied like any other
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_EQ(s.CharAt(2), 'b');
    EXPECT_EQ(s.CStr()[3], '\0');

    // A negative length counts as 0 but still leaves a block, so CStr() is "" here and not null as
    // after Set(nullptr, 4).
    s.Set("abc", -5);
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_STREQ(s.CStr(), "");

    DynamicString fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.GetBuffer(), nullptr);
    fromNull.SetCStr(nullptr);
    EXPECT_EQ(fromNull.GetBuffer(), nullptr);
}

TEST_F(DynamicStringTest, ConcatenationForms) {
    DynamicString s("level");
    s += "_";
    s += 7;
    s += '.';
    s += 1.5f;
    EXPECT_STREQ(s.CStr(), "level_7.1.500000");
    // A null operand counts as empty text; the old content of s is replaced, not extended.
    s.SetConcat(nullptr, "b");
    EXPECT_STREQ(s.CStr(), "b");
    s.SetConcat("a", nullptr);
    EXPECT_STREQ(s.CStr(), "a");
    s.SetConcatInt("n", -42);
    EXPECT_STREQ(s.CStr(), "n-42");
    s.SetConcatChar(nullptr, 'c');
    EXPECT_STREQ(s.CStr(), "c");

    DynamicString base("hub");
    DynamicString sum = base + ".txt";
    EXPECT_STREQ(sum.CStr(), "hub.txt");
    EXPECT_STREQ((base + 'x').CStr(), "hubx");
    EXPECT_STREQ((base + 12).CStr(), "hub12");
    EXPECT_STREQ((base + 0.25f).CStr(), "hub0.250000");
    EXPECT_STREQ((base + sum).CStr(), "hubhub.txt");
    EXPECT_STREQ(base.CStr(), "hub");

    base.Prepend("levels\\");
    EXPECT_STREQ(base.CStr(), "levels\\hub");
    // The source is the string's own block, and 20 characters need 32 bytes where 10 fitted in 16,
    // so the old block has to last until its text is copied.
    base += base;
    EXPECT_STREQ(base.CStr(), "levels\\hublevels\\hub");
}

TEST_F(DynamicStringTest, OperandsFromTheStringsOwnBlock) {
    DynamicString s("0123456789abcdefghij");  // 20 characters, 32 bytes
    // Both operands lie in the 32-byte block, and the 30-character result needs 48 bytes. The old
    // block may go only after both parts are copied.
    s.SetConcat(s.CStr() + 10, s.CStr());
    EXPECT_STREQ(s.CStr(), "abcdefghij0123456789abcdefghij");

    // Set from its own block into a smaller size class: the text is copied
    // before the block goes.
    s.Set(s.CStr() + 20, 10);
    EXPECT_STREQ(s.CStr(), "abcdefghij");
    // Source bytes 2 to 6 and target bytes 0 to 4 overlap, so the copy must cope with overlapping
    // ranges.
    s.Set(s.CStr() + 2, 5);  // the same class: moved in place
    EXPECT_STREQ(s.CStr(), "cdefg");

    // Both %s arguments point into the text being replaced, so the output has to be complete
    // before the block is touched.
    s.Format("%s|%s|%d", s.CStr(), s.CStr() + 1, 3);
    EXPECT_STREQ(s.CStr(), "cdefg|defg|3");

    // The string is source and result at once. The end 100 is held to the length 12, which leaves
    // positions 6 to 11.
    s.SubStr(s, 6, 100);
    EXPECT_STREQ(s.CStr(), "defg|3");
    s.Prepend(s.CStr() + 5);
    EXPECT_STREQ(s.CStr(), "3defg|3");
}

TEST_F(DynamicStringTest, FormatIsBoundedByItsScratchBuffer) {
    const std::string long300(300, 'q');
    DynamicString s;
    s.Format("%s", long300.c_str());
    // 255 characters and the terminator fill 256 bytes; the rest of the 300 is dropped.
    EXPECT_EQ(s.GetLength(), 255);
    EXPECT_EQ(std::string(s.CStr()), long300.substr(0, 255));
    s.Format("%i/%i/%i", 26, 12, 1985);
    EXPECT_STREQ(s.CStr(), "26/12/1985");
}

TEST_F(DynamicStringTest, SubStringsAndRemoval) {
    DynamicString s("abcdefgh");
    s.SubString(5, 10);
    EXPECT_STREQ(s.CStr(), "fgh");
    // Here s is "fgh", so index 3 equals the length and the result is empty with its block kept. A
    // FixedString keeps its old text in the same situation.
    s.SubString(3, 2);  // the index held to the length
    EXPECT_STREQ(s.CStr(), "");
    EXPECT_NE(s.GetBuffer(), nullptr);

    DynamicString t("Test string 1 (24 chars)");
    DynamicString r;
    // SubStr takes a start and an end position, the end not included, while SubString takes a
    // start and a count. It returns the result string, which allows the chained CStr().
    EXPECT_STREQ(t.SubStr(r, 5, 11).CStr(), "string");
    EXPECT_STREQ(t.SubStr(r, 15, 99).CStr(), "24 chars)");
    // An end before the start gives an empty text.
    EXPECT_STREQ(t.SubStr(r, 9, 4).CStr(), "");
    EXPECT_TRUE(t.Remove("string "));
    EXPECT_STREQ(t.CStr(), "Test 1 (24 chars)");
    EXPECT_FALSE(t.Remove("string "));
    EXPECT_STREQ(t.CStr(), "Test 1 (24 chars)");
}

TEST_F(DynamicStringTest, PathOperations) {
    struct Case {
        const char* text;
        void (DynamicString::*op)();
        const char* result;
    } cases[] = {
        {"levels\\hub.txt", &DynamicString::StripExtension, "levels\\hub"},
        {"..\\levels", &DynamicString::StripExtension, "..\\levels"},
        {".hidden", &DynamicString::StripExtension, ""},
        {"levels\\hub.txt", &DynamicString::StripFileName, "levels"},
        {"\\hub.txt", &DynamicString::StripFileName, ""},
        {"hub.txt", &DynamicString::StripFileName, "hub.txt"},
        {"levels\\hub.txt", &DynamicString::StripPath, "hub.txt"},
        {"levels\\", &DynamicString::StripPath, ""},
        {"levels\\", &DynamicString::StripFolder, ""},
        {"a.b.c", &DynamicString::RemoveExtension, "a.b"},
        {".hidden", &DynamicString::RemoveExtension, ".hidden"},  // unlike StripExtension
        {"name..", &DynamicString::RemoveExtension, "name.."},
        {"levels\\hub.txt", &DynamicString::GetExtension, "txt"},
        {"levels\\hub.", &DynamicString::GetExtension, "levels\\hub."},
        {"hub", &DynamicString::GetExtension, "hub"},
    };
    // Every row works on a new string through its member pointer. StripExtension cuts ".hidden" at
    // position 0 and leaves nothing, while RemoveExtension keeps a name whose only '.' comes
    // first.
    for (const Case& c : cases) {
        DynamicString s(c.text);
        (s.*c.op)();
        EXPECT_STREQ(s.CStr(), c.result) << c.text;
    }
    DynamicString path("data\\levels\\hub.txt");
    // The common prefix is "data\"; the rest of the base, "gui\", has one separator, so one "..\"
    // goes in front of "levels\hub.txt".
    path.MakeRelative("data\\gui\\");
    EXPECT_STREQ(path.CStr(), "..\\levels\\hub.txt");
    path.MakeRelative("..\\levels\\hub.txt");
    EXPECT_STREQ(path.CStr(), "");
}

TEST_F(DynamicStringTest, CopiesOwnTheirBlocksAndGiveThemBack) {
    // Taken before the first string, so the cursor's later advance is the total size of the blocks
    // cut. The 20-character texts use 32 bytes and "short" uses 16, which is why two buckets
    // account for all of it.
    const uintptr_t top = pool.ownCursor;
    {
        DynamicString a("a name of twenty-two");
        DynamicString b(a);
        EXPECT_NE(a.GetBuffer(), b.GetBuffer());
        EXPECT_TRUE(a.Equals(b));
        DynamicString c(std::move(a));
        // The move hands over the block and leaves a null buffer behind, so only one string gives
        // it back.
        EXPECT_EQ(a.GetBuffer(), nullptr);
        EXPECT_STREQ(c.CStr(), "a name of twenty-two");
        b = c;
        c = DynamicString("short");
        EXPECT_STREQ(b.CStr(), "a name of twenty-two");
        EXPECT_STREQ(c.CStr(), "short");
        DynamicString fromBase(static_cast<const StringBase&>(b));
        EXPECT_STREQ(fromBase.CStr(), b.CStr());
    }
    // Everything went back: the blocks wait in their buckets.
    EXPECT_EQ(Bucket(16) * 16 + Bucket(32) * 32, uint32_t(pool.ownCursor - top));
}

TEST_F(DynamicStringTest, WithoutAStringMemoryManagerAStringIsEmpty) {
    // Without a manager no block can be had, so each operation below has to accept a null buffer
    // and leave it null.
    SetStringMemoryManager(nullptr);
    DynamicString s("text");
    EXPECT_EQ(s.GetBuffer(), nullptr);
    s += "more";
    s.Format("%d", 5);
    s.SubString(0, 2);
    s.Prepend("x");
    EXPECT_FALSE(s.Remove("x"));
    s.MakeRelative("a\\");
    s.StripExtension();
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.CStr(), nullptr);
    s.Destroy();
}

TEST_F(DynamicStringTest, AFullPoolLeavesAnEmptyString) {
    MemoryManager tiny("TinyStringPool");
    std::vector<uint8_t> region(64);
    uintptr_t at = reinterpret_cast<uintptr_t>(region.data());
    // Of the 48 bytes, a takes 32 and leaves 16. The 22 characters of b need 32 and fail, a's 38
    // would need 48 and fail too, while c needs only 16.
    ASSERT_TRUE(tiny.CarveRegion(&at, nullptr, 48));
    SetStringMemoryManager(&tiny);
    DynamicString a("0123456789abcdefghij");  // 32 bytes
    EXPECT_STREQ(a.CStr(), "0123456789abcdefghij");
    DynamicString b("also twenty characters");  // no room
    EXPECT_EQ(b.GetBuffer(), nullptr);
    EXPECT_FALSE(g_warnings.empty());
    a += "and more than fits";  // the new block fails: empty, old block freed
    EXPECT_EQ(a.GetBuffer(), nullptr);
    EXPECT_EQ(a.GetLength(), 0);
    DynamicString c("fits now");
    EXPECT_STREQ(c.CStr(), "fits now");
    // c gives its block back while tiny is still the manager. a and b hold none by then, so no
    // string carries a block of tiny past the switch.
    c.Destroy();
    SetStringMemoryManager(&pool);
}

TEST_F(DynamicStringTest, SplitAppendsThePiecesBetweenSeparators) {
    const struct {
        const char* text;
        std::vector<std::string> pieces;
        // Position just past the last separator: 8 in "one,two,three", whose second comma is at 7,
        // and 0 when there is none.
        int lastCut;
    } cases[] = {
        {"one,two,three", {"one", "two", "three"}, 8},
        {"alone", {"alone"}, 0},
        {",a,", {"", "a", ""}, 3},
        {"", {""}, 0},
        {nullptr, {}, 0},  // no characters at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        DynamicString s(c.text);
        QoArray<DynamicString> list;
        DynamicString kept("kept");
        list.Grow(0);
        *list.GetAt(0) = kept;  // pieces are appended after what the list holds
        // Starting from -1 shows that Split writes the value even when it finds no separator or
        // has no text.
        int lastCut = -1;
        EXPECT_EQ(s.Split(',', list, &lastCut), c.text ? int(std::strlen(c.text)) : 0);
        EXPECT_EQ(lastCut, c.lastCut);
        // An ASSERT, because the reads below rely on this many elements being there.
        ASSERT_EQ(list.Count(), 1 + c.pieces.size());
        EXPECT_STREQ(list.GetAt(0)->CStr(), "kept");
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            // An empty piece may have a null CStr(), from which std::string must not be built.
            const char* piece = list.GetAt(uint32_t(i + 1))->CStr();
            EXPECT_EQ(std::string(piece ? piece : ""), c.pieces[i]);
        }
        list.Destroy();
    }
}

}  // namespace
