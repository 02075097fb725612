/*
 * Pins the exact results of the UTF-16 string helpers and of their conversions to and from UTF-8,
 * odd cases included, so that a change in any pinned result shows up here. Each test stands alone:
 * it passes literals, collects output in a local buffer and compares it as a whole string or unit
 * by unit. The two decoding tests belong together, because the whole-string and the
 * single-character decoder treat the same broken bytes differently.
 */
#include "davade/qocore/qowstr.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

using WStr = std::u16string;

TEST(QoWStr, LenAndSearch) {
    EXPECT_EQ(QoWStrLen(u""), 0);
    EXPECT_EQ(QoWStrLen(u"abc"), 3);

    const char16_t* text = u"abcabc";
    EXPECT_EQ(QoWStrStr(text, u"ca"), text + 2);
    EXPECT_EQ(QoWStrStr(text, u"cab c"), nullptr);
    EXPECT_EQ(QoWStrStr(text, u""), text);
    // An empty needle matches at the start of a text that has units, but an empty text gives no
    // match even for an empty needle.
    EXPECT_EQ(QoWStrStr(u"", u""), nullptr);
    EXPECT_EQ(QoWStrStr(text, u"ABC"), nullptr);

    const char16_t* mixed = u"Caf\u00e9 \u0101x";
    EXPECT_EQ(QoWStrIStr(mixed, u"\u00c9 "), mixed + 3);
    EXPECT_EQ(QoWStrIStr(mixed, u"\u0100X"), nullptr);  // no fold above 0xFF
    EXPECT_EQ(QoWStrIStr(mixed, u"\u0101X"), mixed + 5);
}

TEST(QoWStr, CompareByUnsignedValue) {
    // Two null strings do not compare equal: a null first argument gives -1 whatever the second
    // is, so the result is no symmetric order for nulls.
    EXPECT_EQ(QoWStrCmp(nullptr, nullptr), -1);
    EXPECT_EQ(QoWStrCmp(nullptr, u"a"), -1);
    EXPECT_EQ(QoWStrCmp(u"a", nullptr), 1);
    EXPECT_EQ(QoWStrCmp(u"abc", u"abc"), 0);
    EXPECT_EQ(QoWStrCmp(u"\u00e9", u"a"), 1);  // unlike the byte order
    EXPECT_EQ(QoWStrCmp(u"\uffff", u"\u0100"), 1);
    EXPECT_EQ(QoWStrCmp(u"ab", u"abc"), -1);
}

TEST(QoWStr, NCmpLengthsFromEitherSide) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        // A count of -1 takes the length of a, -2 that of b: "abc" against "abcd" is equal over 3
        // units, but over 4 the terminator meets 'd' and gives -1. With -3 nothing is compared.
        // Nulls are decided before the count, so they differ even at 0.
        int n;
        int cmp;
        int icmp;
    };
    const Case cases[] = {
        {u"abc", u"abcd", -1, 0, 0},    {u"abc", u"abcd", -2, -1, -1},
        {u"abcd", u"abc", -1, 1, 1},    {u"abcd", u"abc", -2, 0, 0},
        {u"abX", u"abY", 2, 0, 0},      {u"abX", u"abY", 3, -1, -1},
        {u"ab", u"ab", 10, 0, 0},       {u"ABC", u"abd", 2, -1, 0},
        {u"ABC", u"abd", 3, -1, -1},    {u"\u00e9", u"\u00c9", 1, 1, 0},
        {u"x", u"y", 0, 0, 0},          {u"x", u"y", -3, 0, 0},
        {nullptr, u"y", 0, -1, -1},     {u"x", nullptr, 0, 1, 1},
        {nullptr, nullptr, -1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QoWStrNCmp(c.a, c.b, c.n), c.cmp) << "n " << c.n;
        EXPECT_EQ(QoWStrNICmp(c.a, c.b, c.n), c.icmp) << "n " << c.n;
    }
}

TEST(QoWStr, CaseCopies) {
    char16_t d[16];
    // The case step is a plain 0x20 between 0xE0..0xFF and 0xC0..0xDF, so the division sign 0xF7
    // becomes the multiplication sign 0xD7 and 0xFF becomes 0xDF. Units above 0xFF stay as they
    // are.
    QoWStrToUpper(d, u"ab\u00e0\u00f7\u00ff\u0101Z");
    EXPECT_EQ(WStr(d), WStr(u"AB\u00c0\u00d7\u00df\u0101Z"));
    QoWStrToLower(d, u"AB\u00c0\u00d7\u00df\u0100z");
    EXPECT_EQ(WStr(d), WStr(u"ab\u00e0\u00f7\u00ff\u0100z"));
    QoWStrToLower(d, nullptr);
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(QoWIsIdentStart('_'), 1);
    EXPECT_EQ(QoWIsIdentStart('5'), 0);
    EXPECT_EQ(QoWIsIdentStart(0xE9), 0);
}

TEST(QoWStr, NumbersFollowTheByteRules) {
    EXPECT_EQ(QoWAToI(u"-42abc"), -42);
    // Leading blanks are not skipped here and end the number at once, whereas QoWStrToL below
    // steps over them.
    EXPECT_EQ(QoWAToI(u" 42"), 0);
    EXPECT_EQ(QoWAToF(u"-.5"), -0.5f);
    EXPECT_EQ(QoWAToF(u"12.50"), 12.5f);
    const char16_t* text = u"  -0x1F";
    const char16_t* end = nullptr;
    EXPECT_EQ(QoWStrToL(text, &end, 0), -31);
    // Two blanks, the sign, "0x" and two digits make 7 units, so end is left on the terminator.
    EXPECT_EQ(end, text + 7);
    // Full-width digits are no digits.
    EXPECT_EQ(QoWStrToL(u"\uff11", &end, 0), 0);
}

TEST(QoWStr, IToAWritesDigitsWithoutLetters) {
    char16_t d[40];
    EXPECT_EQ(QoWIToA(-255, d, 16), d);
    // Each digit is '0' plus its value, also above 9: 255 is 15 and 15 in base 16, and 0x30 + 15
    // is 0x3F, a question mark.
    EXPECT_EQ(WStr(d), WStr(u"-\u003f\u003f"));
    QoWIToA(0, d, 10);
    EXPECT_EQ(WStr(d), WStr(u"0"));
    QoWIToA(1230, d, 10);
    EXPECT_EQ(WStr(d), WStr(u"1230"));
    QoWIToA(35, d, 36);
    EXPECT_EQ(WStr(d), WStr(u"S"));  // '0' + 35
    QoWIToA(-2147483647 - 1, d, 10);
    EXPECT_EQ(WStr(d), WStr(u"-2147483648"));
    QoWIToA(7, d, 0);
    EXPECT_EQ(WStr(d), WStr(u"7"));
}

TEST(QoWStr, StrToWideZeroExtends) {
    char16_t d[8];
    // A sign-extended 0xE9 would arrive as 0xFFE9. The count leaves out the terminator.
    EXPECT_EQ(QoStrToWide(d, "a\xE9\xFF"), 3);
    EXPECT_EQ(WStr(d), WStr(u"a\u00e9\u00ff"));
    EXPECT_EQ(QoStrToWide(d, nullptr), 0);
    EXPECT_EQ(d[0], 0);
}

TEST(QoWStr, Utf8DecodeRules) {
    struct Case {
        const char* utf8;
        const char16_t* want;
    };
    const Case cases[] = {
        {"plain", u"plain"},
        {"\xC3\xA9", u"\u00e9"},
        {"\xE2\x82\xAC", u"\u20ac"},
        {"\xF0\x41", u"?A"},
        {"\xF0\x9F\x98\x80", u"?\u07d8"},  // 0x9F 0x98 by the two-byte
                                           // rule, then 0x80 cut
        {"\x80\x41", u"\u0001"},           // a stray continuation byte leads
        {"a\xC3", u"a"},                   // cut short: no character
        {"a\xE2\x82", u"a"},
        {"\xE2\x82\xAC!", u"\u20ac!"},
    };
    for (const Case& c : cases) {
        char16_t d[16];
        QoUtf8Decode(d, c.utf8);
        EXPECT_EQ(WStr(d), WStr(c.want)) << c.utf8;
    }
    char16_t keep[2] = {u'k', 0};
    // A null source leaves the destination untouched, while QoWStrToLower and QoStrToWide write an
    // empty string for it.
    QoUtf8Decode(keep, nullptr);
    EXPECT_EQ(keep[0], u'k');
    QoUtf8Decode(nullptr, "abc");  // does nothing
}

TEST(QoWStr, Utf8DecodeCapStaysInside) {
    char16_t d[8];
    for (char16_t& c : d) {
        c = u'#';
    }
    // The cap counts the terminator, so 3 leaves room for two characters. A cap of 0 writes
    // nothing, not even a terminator.
    EXPECT_EQ(QoUtf8DecodeCap(d, 3, "\xC3\xA9xyz"), 2);
    EXPECT_EQ(WStr(d), WStr(u"\u00e9x"));
    EXPECT_EQ(d[3], u'#');
    EXPECT_EQ(QoUtf8DecodeCap(d, 0, "abc"), 0);
    EXPECT_EQ(d[0], u'\u00e9');
    EXPECT_EQ(QoUtf8DecodeCap(d, 8, "abc"), 3);
}

TEST(QoWStr, Utf8DecodeCharSteps) {
    struct Case {
        const char* utf8;
        char16_t want;
        int used;
    };
    // Unlike QoUtf8Decode, a stray 0x80 does not swallow the next byte, and a cut sequence yields
    // '?' instead of vanishing. The step never passes the terminator: "\xE2\x82" uses 2 bytes.
    const Case cases[] = {
        {"A", u'A', 1},        {"\xC3\xA9", 0xE9, 2}, {"\xE2\x82\xAC", 0x20AC, 3},
        {"\x80x", u'?', 1},    {"\xF0\x9F", u'?', 1}, {"\xC3", u'?', 1},
        {"\xE2\x82", u'?', 2}, {"\xE2", u'?', 1},
    };
    for (const Case& c : cases) {
        char16_t ch = 0;
        EXPECT_EQ(QoUtf8DecodeChar(&ch, c.utf8) - c.utf8, c.used) << c.utf8;
        EXPECT_EQ(ch, c.want) << c.utf8;
    }
}

// Every unit but 0 reads back through the decoder, at the boundaries of the
// three lengths and for the surrogate range.
TEST(QoWStr, Utf8EncodeCharReadsBack) {
    const char16_t edges[] = {1, 0x7F, 0x80, 0xE9, 0x7FF, 0x800, 0x20AC, 0xD800, 0xDFFF, 0xFFFF};
    const int lengths[] = {1, 1, 2, 2, 2, 3, 3, 3, 3, 3};
    for (size_t i = 0; i < std::size(edges); ++i) {
        char buf[4] = {};
        EXPECT_EQ(QoUtf8EncodeChar(buf, edges[i]) - buf, lengths[i]) << int(edges[i]);
        EXPECT_EQ(QoUtf8EncodedLength(edges[i]), lengths[i]);
    }
    char buf[4];
    // The counter is wider than char16_t, which would wrap from 0xFFFF to 0 and never end the
    // loop.
    for (uint32_t u = 1; u <= 0xFFFF; ++u) {
        *QoUtf8EncodeChar(buf, char16_t(u)) = '\0';
        char16_t back = 0;
        const char* next = QoUtf8DecodeChar(&back, buf);
        ASSERT_EQ(back, u);
        ASSERT_EQ(*next, '\0');
    }
    *QoUtf8EncodeChar(buf, 0x20AC) = '\0';
    EXPECT_STREQ(buf, "\xE2\x82\xAC");
}

TEST(QoWStr, Utf8CharCountAndPtr) {
    // The characters start at bytes 0, 1, 3, 6 and 7, the stray 0x80 counting as one. Indexes past
    // the end give the terminator at byte 8, negative ones the start.
    const char* text = "a\xC3\xA9\xE2\x82\xAC\x80z";
    EXPECT_EQ(QoUtf8CharCount(text), 5);
    EXPECT_EQ(QoUtf8CharCount(""), 0);
    EXPECT_EQ(QoUtf8CharCount(nullptr), 0);
    EXPECT_EQ(QoUtf8CharCount("\xE2\x82"), 1);
    EXPECT_EQ(QoUtf8CharPtr(text, 0), text);
    EXPECT_EQ(QoUtf8CharPtr(text, 2), text + 3);
    EXPECT_EQ(QoUtf8CharPtr(text, 4), text + 7);
    EXPECT_EQ(QoUtf8CharPtr(text, 99), text + 8);
    EXPECT_EQ(QoUtf8CharPtr(text, -1), text);
}

}  // namespace
