/*
 * Checks conversions between code page text, UTF-8 and UTF-16. The converters fill a caller's
 * buffer, cut to fit and terminated, and return the size the whole text needs with its terminator.
 * A result larger than the buffer therefore means the text was cut.
 */
#include "platform/os_text.h"

#include <gtest/gtest.h>

#include <string>

namespace os = plat::os;

TEST(OsText, CodePageToUtf16TakesBadBytesAsLatin1) {
    struct Case {
        const char* in;
        std::u16string out;
    };
    // In a malformed sequence each byte becomes one character of the same value, so C0 AF gives
    // U+00C0 U+00AF. The last split literal keeps the A from being read as part of the hex escape.
    const Case cases[] = {
        {"abc", u"abc"},
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},                // a surrogate pair
        {"caf\xE9", u"caf\u00E9"},                          // Latin-1 byte
        {"\x80x", u"\u0080x"},                              // stray continuation byte
        {"\xC0\xAF", u"\u00C0\u00AF"},                      // overlong
        {"\xED\xA0\x80", u"\u00ED\u00A0\u0080"},            // encoded surrogate
        {"\xF4\x90\x80\x80", u"\u00F4\u0090\u0080\u0080"},  // above U+10FFFF
        {"a\xE2\x82", u"a\u00E2\u0082"},                    // cut short by the end
        {"\xE2\x82"
         "A",
         u"\u00E2\u0082A"},  // cut short by a plain byte
        {nullptr, u""},
    };
    for (const Case& c : cases) {
        char16_t buf[16];
        size_t need = os::codePageToUtf16(c.in, buf, 16);
        EXPECT_EQ(std::u16string(buf), c.out) << (c.in ? c.in : "(null)");
        EXPECT_EQ(need, c.out.size() + 1);
    }
}

TEST(OsText, ShortBuffersStayTerminatedAndNeverSplitACharacter) {
    char16_t w[8];
    EXPECT_EQ(os::codePageToUtf16("abcd", w, 3), 5u);
    EXPECT_EQ(std::u16string(w), u"ab");
    // The character a, the pair, z and the terminator make 5 units. After a, one unit must stay
    // for the terminator, so the pair is dropped whole and z does not move up.
    EXPECT_EQ(os::codePageToUtf16("a\xF0\x9F\x98\x80z", w, 3), 5u);  // the pair needs two units
    EXPECT_EQ(std::u16string(w), u"a");
    EXPECT_EQ(os::codePageToUtf16("abc", nullptr, 0), 4u);  // measuring only

    char b[8];
    EXPECT_EQ(os::utf16ToUtf8(u"x\u00E9", b, 3), 4u);
    EXPECT_STREQ(b, "x");
    // Two euro signs of 3 bytes plus the terminator need 7; 6 bytes hold just one sign.
    EXPECT_EQ(os::cp1252ToUtf8("\x80\x80", b, 6), 7u);
    EXPECT_STREQ(b, "\xE2\x82\xAC");
    // Marks the first byte, so the empty result must come from a terminator being written.
    b[0] = 'q';
    EXPECT_EQ(os::utf16ToUtf8(u"abc", b, 1), 4u);
    EXPECT_STREQ(b, "");
}

TEST(OsText, Utf16AndCp1252ToUtf8) {
    char b[32];
    // 2 + 3 + 4 bytes and the terminator make 10.
    EXPECT_EQ(os::utf16ToUtf8(u"\u00E9\u20AC\U0001F600", b, sizeof b), 10u);
    EXPECT_STREQ(b, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // Each unpaired surrogate becomes U+FFFD, and the b after the first is kept.
    const char16_t lone[] = {u'a', char16_t(0xD800), u'b', char16_t(0xDC00), 0};
    os::utf16ToUtf8(lone, b, sizeof b);
    EXPECT_STREQ(b,
                 "a\xEF\xBF\xBD"
                 "b\xEF\xBF\xBD");
    // Euro, left double quote, e acute, and an unassigned byte.
    EXPECT_EQ(os::cp1252ToUtf8("\x80\x93\xE9\x81", b, sizeof b), 11u);
    EXPECT_STREQ(b, "\xE2\x82\xAC\xE2\x80\x9C\xC3\xA9\xC2\x81");
}
