/*
 * Checks the string of fixed capacity, with inline storage or bound to a caller's buffer. The
 * capacity includes the terminator but not the 2 header bytes, so capacity 16 means at most 15
 * characters in 18 bytes. Many tests check the length next to the text, because the header is
 * written separately from the characters. The only state shared between tests is the process-wide
 * case rule, which the CaseRule fixture puts back to folding.
 */
#include "dovidaz/Support/Misc/FixedString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Copies the two bytes out because the char buffer need not be aligned for a uint16_t. The string
// must have storage.
uint16_t Header(const StringBase& s) {
    uint16_t h;
    std::memcpy(&h, s.GetBuffer(), sizeof h);
    return h;
}

// Restores the folding case rule after a test that changes it.
struct CaseRule : ::testing::Test {
    // TearDown runs even after a failed ASSERT, so a changed rule cannot leak into later tests.
    void TearDown() override { StringBase::SetCaseSensitive(false); }
};

TEST(FixedString, SearchesOnTheSampleText) {
    InlineFixedString<64> s("Test string 1 (24 chars)");
    EXPECT_EQ(s.GetSize(), 64);
    EXPECT_EQ(s.GetLength(), 24);
    EXPECT_EQ(Header(s), 0x8000 | 24);
    EXPECT_TRUE(s.Contains("24 chars"));
    EXPECT_EQ(s.IndexOf("24 chars"), 15);
    // The match starts at 15 and is 8 characters long, so it ends at 15 + 8 - 1 = 22.
    EXPECT_EQ(s.RIndexOf("24 chars"), 22);  // the match's last character
    EXPECT_TRUE(s.StartsWith("T"));
    EXPECT_TRUE(s.EndsWith(")"));
    EXPECT_EQ(s.Count("s"), 3);
    // Searches are exact, so the 'T' at 0 does not count: the first "t" ends "Test" and the last
    // one is at 6, in "string".
    EXPECT_EQ(s.IndexOf("t"), 3);
    EXPECT_EQ(s.RIndexOf("t"), 6);
    EXPECT_EQ(s.IndexOf("missing"), -1);
    EXPECT_EQ(s.RIndexOf("missing"), -1);
    EXPECT_FALSE(s.Contains(nullptr));
    EXPECT_EQ(s.CharAt(0), 'T');
    EXPECT_EQ(s.CharAt(24), '\0');  // outside the text
    EXPECT_EQ(s.CharAt(-1), '\0');
}

TEST(FixedString, SearchEdgeCases) {
    InlineFixedString<16> aaa("aaa");
    InlineFixedString<16> abab("abab");
    InlineFixedString<16> empty;
    EXPECT_EQ(aaa.Count("aa"), 2);  // overlapping occurrences count
    EXPECT_EQ(aaa.Count(""), 3);    // once per character
    EXPECT_EQ(aaa.RIndexOf("aa"), 2);
    EXPECT_EQ(aaa.IndexOf("aaaa"), -1);
    EXPECT_EQ(aaa.IndexOf(""), 0);
    // An empty text has no start position to try, so even an empty s is not found.
    EXPECT_EQ(empty.IndexOf(""), -1);
    EXPECT_EQ(empty.Count(""), 0);
    EXPECT_TRUE(abab.EndsWith("ab"));
    EXPECT_FALSE(abab.EndsWith(""));
    // Five characters against four: the length test refuses this before a start position of -1
    // could be used.
    EXPECT_FALSE(abab.EndsWith("xabab"));
    EXPECT_TRUE(abab.StartsWith(""));
    EXPECT_FALSE(empty.StartsWith(""));
    EXPECT_FALSE(abab.StartsWith("abc"));
}

TEST(FixedString, RemovePrependAndSubString) {
    InlineFixedString<64> s("Test string 1 (24 chars)");
    EXPECT_TRUE(s.Remove("string "));
    EXPECT_STREQ(s.CStr(), "Test 1 (24 chars)");
    EXPECT_EQ(s.GetLength(), 17);
    EXPECT_FALSE(s.Remove("string "));
    // The 17 characters and the 7 new ones make 24, well below the limit of 63, so the prepend
    // takes place.
    s.Prepend("String ");
    EXPECT_STREQ(s.CStr(), "String Test 1 (24 chars)");
    EXPECT_EQ(s.GetLength(), 24);
    s.SubString(0, 6);
    EXPECT_STREQ(s.CStr(), "String");
    EXPECT_EQ(s.GetLength(), 6);
}

TEST(FixedString, FormatAndAppendToItself) {
    InlineFixedString<64> s;
    s.Format("%i/%i/%i", 26, 12, 1985);
    EXPECT_STREQ(s.CStr(), "26/12/1985");
    EXPECT_EQ(s.GetLength(), 10);
    // The source grows while it is being appended to, so its length has to be fixed first; a copy
    // that looked for the terminator would overwrite it on the way.
    s.AppendString(s);
    EXPECT_STREQ(s.CStr(), "26/12/198526/12/1985");
    EXPECT_EQ(s.GetLength(), 20);

    InlineFixedString<16> small("0123456789");
    // Ten characters are there and 15 is the limit, so only "01234" is added.
    small.AppendString(small);  // as far as the capacity allows
    EXPECT_STREQ(small.CStr(), "012345678901234");

    InlineFixedString<8> cut;
    cut.Format("%s", "abcdefghijk");
    EXPECT_STREQ(cut.CStr(), "abcdefg");
    EXPECT_EQ(cut.GetLength(), 7);
}

TEST(FixedString, CapacityLimits) {
    const std::string hundred(100, 'x');
    InlineFixedString<32> s(hundred.c_str());
    EXPECT_EQ(s.GetLength(), 31);
    EXPECT_EQ(std::string(s.CStr()), hundred.substr(0, 31));

    // A null text empties the string but keeps the storage, so CStr() is "" and the header still
    // carries its flag bit.
    s.Set(nullptr);
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(Header(s), 0x8000);
    EXPECT_EQ(s.CStr()[0], '\0');
    EXPECT_TRUE(s.IsEmpty());

    const std::string thirty(30, 'y');
    s.Set(thirty.c_str());
    // 30 + 3 characters exceed the limit of 31. Prepend then changes nothing, whereas Append below
    // takes the part that fits.
    s.Prepend("abc");  // all or nothing
    EXPECT_EQ(std::string(s.CStr()), thirty);
    EXPECT_EQ(s.Append("abc"), &s);  // only the 'a' fits
    EXPECT_EQ(std::string(s.CStr()), thirty + "a");
    // On a full string AppendChar drops the character and returns the unchanged length.
    EXPECT_EQ(s.AppendChar('z'), 31);
    EXPECT_EQ(std::string(s.CStr()), thirty + "a");
    // A null text is reported by a null result; a text that is merely cut still returns the
    // string.
    EXPECT_EQ(s.Append(nullptr), nullptr);
    EXPECT_EQ(s.GetLength(), 31);

    InlineFixedString<4> tiny("ab");
    EXPECT_EQ(tiny.AppendChar('c'), 3);
    EXPECT_STREQ(tiny.CStr(), "abc");
}

TEST(FixedString, SubStringChangesNothingOutsideItsRules) {
    // A cut needs index >= 0, count > 0 and index + count below the capacity of 16. So {5, 10}
    // with sum 15 is accepted and then shortened to the 3 characters left, while {3, 13} with sum
    // 16 is refused.
    struct Case {
        int index, count;
        const char* result;
    } cases[] = {
        {2, 3, "cde"},       {0, 8, "abcdefgh"},  {0, 0, "abcdefgh"},
        {-1, 2, "abcdefgh"}, {3, 13, "abcdefgh"},  // index + count reaches the capacity
        {5, 10, "fgh"},                            // runs past the text: cut at its end
        {8, 2, "abcdefgh"},                        // nothing left after the cut
    };
    for (const Case& c : cases) {
        InlineFixedString<16> s("abcdefgh");
        s.SubString(c.index, c.count);
        EXPECT_STREQ(s.CStr(), c.result) << c.index << "," << c.count;
        EXPECT_EQ(s.GetLength(), int(std::strlen(c.result)));
    }
}

TEST(FixedString, PrependOfItsOwnText) {
    InlineFixedString<32> s("abc\\def");
    // The source "def" lies in the text that moves up by 3 to make room, so it has to be saved
    // before the move.
    s.Prepend(s.CStr() + 4);
    EXPECT_STREQ(s.CStr(), "defabc\\def");
    s.Set(s.CStr() + 3);  // a source inside the storage
    EXPECT_STREQ(s.CStr(), "abc\\def");
}

TEST(FixedString, PathOperations) {
    struct Case {
        const char* text;
        void (FixedString::*op)();
        const char* result;
    } cases[] = {
        {"levels\\hub.txt", &FixedString::StripExtension, "levels\\hub"},
        {"..\\levels", &FixedString::StripExtension, "..\\levels"},
        {"name..", &FixedString::StripExtension, "name.."},
        {"a.b.c", &FixedString::StripExtension, "a.b"},
        {".hidden", &FixedString::StripExtension, ".hidden"},
        {"noext", &FixedString::StripExtension, "noext"},
        {"levels\\hub.txt", &FixedString::GetExtension, "txt"},
        {"levels\\hub.", &FixedString::GetExtension, "levels\\hub."},
        {"levels\\hub", &FixedString::GetExtension, "levels\\hub"},
        {"levels\\hub.txt", &FixedString::StripFileName, "levels"},
        {"\\hub.txt", &FixedString::StripFileName, ""},
        {"hub.txt", &FixedString::StripFileName, "hub.txt"},
        {"levels\\hub.txt", &FixedString::StripPath, "hub.txt"},
        {"levels\\", &FixedString::StripPath, ""},
        {"hub.txt", &FixedString::StripPath, "hub.txt"},
        {"a.b.c", &FixedString::RemoveExtension, "a.b"},
        {".hidden", &FixedString::RemoveExtension, ".hidden"},
        {"levels\\..\\hub", &FixedString::RemoveExtension, "levels\\..\\hub"},
        {"levels\\hub.txt", &FixedString::StripFolder, "hub.txt"},
        {"levels\\", &FixedString::StripFolder, ""},
    };
    // The ".hidden" row differs from DynamicString: here StripExtension leaves a name that starts
    // with its only '.', just as RemoveExtension does.
    for (const Case& c : cases) {
        InlineFixedString<64> s(c.text);
        (s.*c.op)();
        EXPECT_STREQ(s.CStr(), c.result) << c.text;
        // Catches an operation that ends the text early but leaves the old length in the header.
        EXPECT_EQ(s.GetLength(), int(std::strlen(c.result))) << c.text;
    }
}

TEST(FixedString, MakeRelative) {
    struct Case {
        const char* text;
        const char* base;
        const char* result;
    } cases[] = {
        {"data\\levels\\hub.txt", "data\\gui\\", "..\\levels\\hub.txt"},
        {"data\\levels\\hub.txt", "data\\", "levels\\hub.txt"},
        {"data\\levels\\hub.txt", "other/a/b", "..\\..\\data\\levels\\hub.txt"},
        {"data\\gui\\", "data\\gui\\", ""},                // the whole text lies in base
        {"Data\\hub.txt", "data\\", "..\\Data\\hub.txt"},  // bytes compare exactly
        {"data\\hub.txt", nullptr, "data\\hub.txt"},
    };
    // "other/a/b" shares no prefix with the text and has two separators, '/' counting like '\', so
    // two "..\" are put in front. With "Data" against "data\" the first byte already differs and
    // one is added.
    for (const Case& c : cases) {
        InlineFixedString<64> s(c.text);
        s.MakeRelative(c.base);
        EXPECT_STREQ(s.CStr(), c.result) << c.text << " / " << (c.base ? c.base : "null");
    }
    // A "..\" that no longer fits is left out.
    InlineFixedString<13> s("x\\hub.txt");
    // The base has three separators, but capacity 13 allows 12 characters: one "..\" brings the 9
    // to 12 and the other two are left out.
    s.MakeRelative("a\\b\\c\\");
    EXPECT_STREQ(s.CStr(), "..\\x\\hub.txt");
}

TEST_F(CaseRule, EqualityFoldsCaseUnlessTurnedOffAndSearchesNever) {
    InlineFixedString<32> s("Data\\Hub");
    InlineFixedString<32> upper("DATA\\HUB");
    InlineFixedString<32> longer("Data\\Hub2");
    EXPECT_TRUE(s.EqualsCStr("DATA\\HUB"));
    EXPECT_TRUE(s.Equals(upper));
    EXPECT_FALSE(s.NotEquals(upper));
    // The lengths 8 and 9 differ, so Equals is false before a character is compared.
    EXPECT_FALSE(s.Equals(longer));
    EXPECT_TRUE(s.NotEqualsCStr("Data\\Hu"));
    EXPECT_FALSE(s.EqualsCStr(nullptr));
    EXPECT_EQ(s.IndexOf("HUB"), -1);
    EXPECT_FALSE(s.EndsWith("HUB"));

    // Folding also covers bytes above 0x7F: 0xE9 and 0xC9 are the small and capital e acute of
    // Latin-1.
    InlineFixedString<8> acute("\xE9t\xE9");
    EXPECT_TRUE(acute.EqualsCStr("\xC9T\xC9"));

    // The rule is read at each compare, so the same strings that were equal above now differ.
    StringBase::SetCaseSensitive(true);
    EXPECT_TRUE(StringBase::GetCaseSensitive());
    EXPECT_FALSE(s.EqualsCStr("DATA\\HUB"));
    EXPECT_FALSE(s.Equals(upper));
    EXPECT_TRUE(s.EqualsCStr("Data\\Hub"));
}

TEST(FixedString, CaseFolding) {
    InlineFixedString<16> s("ab\xE9Z_\xC9");
    // Folding cannot be undone: the last byte starts as 0xC9 and ends as 0xE9 after ToLower, while
    // '_' has no case and stays.
    s.ToUpper();
    EXPECT_STREQ(s.CStr(), "AB\xC9Z_\xC9");
    s.ToLower();
    EXPECT_STREQ(s.CStr(), "ab\xE9z_\xE9");
}

TEST(FixedString, InlineCopiesCarryEveryStorageByte) {
    InlineFixedString<64> a("hello");
    a.Format("%s", "first text that is long");
    a.Set("short");  // leaves older bytes behind the terminator
    InlineFixedString<64> b(a);
    EXPECT_STREQ(b.CStr(), "short");
    // The copy must point at its own storage; a copied pointer would tie b to the lifetime of a.
    EXPECT_NE(b.GetBuffer(), a.GetBuffer());
    // 66 is the header's 2 bytes plus the capacity of 64, so the compare includes the leftovers
    // behind the terminator of "short".
    EXPECT_EQ(std::memcmp(a.GetBuffer(), b.GetBuffer(), 66), 0);
    InlineFixedString<64> c("other");
    c = a;
    EXPECT_EQ(std::memcmp(a.GetBuffer(), c.GetBuffer(), 66), 0);
    EXPECT_EQ(c.GetLength(), 5);
}

TEST(FixedString, StorageBoundToACallerBuffer) {
    // Two header bytes and a capacity of 8, which leaves room for 7 characters and the terminator.
    char storage[2 + 8];
    std::memset(storage, '#', sizeof storage);
    FixedString s(8, storage, "abcdefghij");
    EXPECT_EQ(s.GetBuffer(), storage);
    EXPECT_STREQ(s.CStr(), "abcdefg");
    EXPECT_EQ(Header(s), 0x8007);

    InlineFixedString<16> other("xyz");
    // Binds a second string to the same bytes, so the text of s is overwritten as well. The source
    // has a larger capacity, but only its text counts.
    FixedString t(8, storage, other);
    EXPECT_STREQ(t.CStr(), "xyz");

    // No storage: a string that stays empty.
    FixedString none(0, nullptr, "text");
    EXPECT_EQ(none.GetLength(), 0);
    EXPECT_EQ(none.CStr(), nullptr);
    none.Append("x");
    none.Prepend("x");
    none.Format("%d", 1);
    // The length stays 0 because there is nowhere to put the character.
    EXPECT_EQ(none.AppendChar('x'), 0);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(FixedString, SetReturnsTheLengthAndCutsToTheCapacity) {
    InlineFixedString<16> s("old text");
    EXPECT_EQ(s.Set("abcdefghijklmnopqrst"), 15);
    EXPECT_EQ(Header(s), 0x800F);
    EXPECT_STREQ(s.CStr(), "abcdefghijklmno");
    EXPECT_EQ(s.Set(nullptr), 0);
    EXPECT_EQ(Header(s), 0x8000);
    EXPECT_STREQ(s.CStr(), "");  // terminated, not the old characters
    // SetCString returns the string itself for chaining, where Set returns the new length.
    EXPECT_EQ(&s.SetCString("xyz"), &s);
    EXPECT_STREQ(s.CStr(), "xyz");
    InlineFixedString<16> none;
    none.Set("filled");
    // The source has another capacity; its empty text replaces "filled".
    none.Assign(InlineFixedString<8>());
    EXPECT_TRUE(none.IsEmpty());
}

TEST(FixedString, FreeRoom) {
    InlineFixedString<16> s("abc");
    // The room is the capacity minus the length, 16 - 3 = 13, and so includes the terminator's
    // byte.
    EXPECT_EQ(FixedStringFreeRoom(s), 13);
    s.Set("0123456789abcdefXYZ");
    EXPECT_EQ(FixedStringFreeRoom(s), 1);  // the terminator's byte
    // The capacity of 16 does not count without storage, and the room is 0.
    FixedString none(16, nullptr);
    EXPECT_EQ(FixedStringFreeRoom(none), 0);
}

TEST(FixedString, CopyFrom64TakesTheWholeInlineBuffer) {
    InlineFixedString<64> a;
    // The longer text leaves bytes behind the later "name", so the 66-byte compare can tell a
    // whole-buffer copy from a copy of the text alone.
    a.Format("%s", "a longer text first");
    a.Set("name");
    InlineFixedString<64> b("other");
    b.CopyFrom64(a);
    EXPECT_STREQ(b.CStr(), "name");
    EXPECT_EQ(std::memcmp(a.GetBuffer(), b.GetBuffer(), 66), 0);
    // The 66 bytes lie inside the object, behind the pointer and the capacity.
    const auto* object = reinterpret_cast<const char*>(&b);
    // The lower bound leaves space for a pointer and a 32-bit capacity ahead of the buffer; the
    // upper one keeps all 66 bytes inside the object.
    EXPECT_GE(b.GetBuffer() - object, ptrdiff_t(sizeof(void*) + sizeof(int32_t)));
    EXPECT_LE(b.GetBuffer() - object + 66, ptrdiff_t(sizeof b));
}

}  // namespace
