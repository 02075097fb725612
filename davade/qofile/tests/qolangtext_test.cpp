/*
 * Tests the texts that are stored by number and read from text files, the choice of file for a
 * language, and the formatting of times and large numbers. LangTextTest works on files it writes
 * through its base fixture and gives the loader a 16 KB buffer. QoIdTextInit lays out the table of
 * pointers at the front of that buffer, and the loaders put the strings behind it, moving the bump
 * position along. The formatting tests need neither files nor a buffer.
 */
#include "davade/qofile/qolangtext.h"

#include "davade/pc/qolanguage.h"
#include "davade/qocore/qosettingswords.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "davade/qofile/tests/text_font_fake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct LangTextTest : FileLayerTest {
    std::vector<uint8_t> mem = std::vector<uint8_t>(16 * 1024);
    uintptr_t bump = uintptr_t(mem.data());
    uintptr_t end = bump + mem.size();

    void SetUp() override {
        FileLayerTest::SetUp();
        QoLangTextResetForTests();
        QoSettingsWordsResetForTests();
    }
    // The text and settings state goes first and the base fixture last, the reverse of SetUp.
    void TearDown() override {
        QoLangTextResetForTests();
        QoSettingsWordsResetForTests();
        FileLayerTest::TearDown();
    }
    static std::string Text(const char* const* texts, int32_t id) {
        return texts[id] ? texts[id] : "<null>";
    }
};

int32_t g_hookSaw = -1;
// The added 100 tells the hook's answer apart from the plain language, and g_hookSaw records what
// the hook was given.
int32_t LangHook(int32_t language) {
    g_hookSaw = language;
    return 100 + language;
}

TEST_F(LangTextTest, LanguageRefreshListAndFileNames) {
    QoSetLanguage(GERMAN);
    EXPECT_EQ(QoTextLanguageRefresh(), GERMAN);
    // Setting a hook returns the one it replaces: null here, LangHook when it is taken out below.
    EXPECT_EQ(QoTextSetLanguageHook(LangHook), nullptr);
    QoSetLanguage(DANISH);
    EXPECT_EQ(QoTextLanguageRefresh(), 100 + DANISH);
    EXPECT_EQ(g_hookSaw, DANISH);
    EXPECT_EQ(QoTextSetLanguageHook(nullptr), LangHook);

    EXPECT_EQ(QoLanguageListCount(nullptr), 6);
    const QoLanguageListEntry two[] = {{ENGLISH, nullptr}, {KOREAN, nullptr}, {-1, nullptr}};
    // The entry with -1 ends the list and is not counted. Passing a list also makes it the
    // remembered one that null refers to.
    EXPECT_EQ(QoLanguageListCount(two), 2);
    EXPECT_EQ(QoLanguageListCount(nullptr), 2);  // the remembered list
    // Makes the default list the remembered one again, because the array two ends with this
    // function.
    EXPECT_EQ(QoLanguageListCount(g_qoLanguageList), 6);

    // Indexed by language id, not by row of a table. Ids without a file of their own fall back to
    // english, and so does -1.
    const char* const names[21] = {
        "japanese", "english", "english", "english", "german",  "french",  "spanish",
        "italian",  "english", "english", "danish",  "english", "english", "english",
        "english",  "english", "english", "english", "english", "english", "english"};
    for (int32_t id = 0; id < 21; ++id)
        EXPECT_STREQ(QoLanguageFileName(id), names[id]) << id;
    EXPECT_STREQ(QoLanguageFileName(-1), "english");
}

TEST_F(LangTextTest, StoreLayout) {
    bump += 1;  // aligned before use
    const char** texts = QoIdTextInit(40, &bump, end);
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(QoIdTextCount(), 40);
    // The memory starts one pointer before texts: slot -1 holds an empty string, so an id of -1
    // can be read. The 40 text slots follow, and then one bit per id, which takes two 32-bit words
    // for 40 ids.
    EXPECT_EQ(uintptr_t(texts - 1) % alignof(char*), 0u);
    EXPECT_STREQ(texts[-1], "");
    for (int32_t id = 0; id < 40; ++id)
        EXPECT_EQ(texts[id], nullptr);
    const auto* bits = reinterpret_cast<const uint32_t*>(texts + 40);
    EXPECT_EQ(bits[0] | bits[1], 0u);
    EXPECT_EQ(bump, uintptr_t(texts + 40) + 2 * sizeof(uint32_t));

    uintptr_t small = uintptr_t(mem.data());
    // 64 bytes are too few for 40 pointers. The failure leaves the caller's position alone but
    // resets the count of the store made before.
    EXPECT_EQ(QoIdTextInit(40, &small, small + 64), nullptr);
    EXPECT_EQ(small, uintptr_t(mem.data()));
    EXPECT_EQ(QoIdTextCount(), 0);
}

TEST_F(LangTextTest, EightBitFileReadAsLatin1WithPlatformWords) {
    // With a bound of 20, ids 1 to 19 are kept, so 0 and 20 are dropped. A word for another
    // platform skips its line, and of two lines with the same id the later one wins. The Latin-1
    // byte E9 comes out as the two UTF-8 bytes C3 A9.
    put("t.txt",
        "12 \"Caf\xE9\"\n"
        "3 pc \"On PC\"\n"
        "4 PS3 \"On PS3\"\n"
        "4 wii Wii\n"
        "5 first\n"
        "5 second\n"
        "0 zero\n"
        "-2 negative\n"
        "20 too_far\n"
        "6 \"\"\n"  // one space
        "$7 hex ; a comment\n");
    const char* texts[20] = {};
    const uintptr_t after = QoIdTextLoadFile("t.txt", bump, end, texts, 20);
    EXPECT_EQ(Text(texts, 12), "Caf\xC3\xA9");
    EXPECT_EQ(Text(texts, 3), "On PC");
    EXPECT_EQ(Text(texts, 4), "<null>");
    EXPECT_EQ(Text(texts, 5), "second");
    EXPECT_EQ(Text(texts, 0), "<null>");
    EXPECT_EQ(Text(texts, 6), " ");
    EXPECT_EQ(Text(texts, 7), "hex");
    EXPECT_GT(after, bump);
    EXPECT_LE(after, end);
    // A file that cannot be opened uses no memory, so the position comes back unchanged.
    EXPECT_EQ(QoIdTextLoadFile("missing.txt", bump, end, texts, 20), bump);
}

TEST_F(LangTextTest, WideAndUtf8Files) {
    std::string wide = "\xFF\xFE";
    // After the byte order mark, each 16-bit unit is written with its low byte first.
    for (char16_t u : std::u16string(u"2 \"\u20AC \u00E9\"\r\n3 \"\"\r\n4 pc\r\n")) {
        wide += char(u & 0xFF);
        wide += char(u >> 8);
    }
    put("w.txt", wide);
    const char* texts[8] = {};
    QoIdTextLoadFile("w.txt", bump, end, texts, 8);
    EXPECT_EQ(Text(texts, 2), "\xE2\x82\xAC \xC3\xA9");
    EXPECT_EQ(Text(texts, 3), "<null>");  // empty: not stored
    EXPECT_EQ(Text(texts, 4), "pc");      // no platform words in UTF-16 files

    // A UTF-8 file keeps its bytes; an empty quoted text reads as one space.
    put("u.txt",
        "\xEF\xBB\xBF"
        "2 \"\xE2\x82\xAC\"\n3 \"\"\n04 pc Four\n5 ps2 Five\n");
    const char* more[8] = {};
    QoIdTextLoadFile("u.txt", bump, end, more, 8);
    EXPECT_EQ(Text(more, 2), "\xE2\x82\xAC");
    EXPECT_EQ(Text(more, 3), " ");
    // The leading zero does no harm, 04 is id 4. Here pc is a platform word again and not the
    // text, unlike in the UTF-16 file.
    EXPECT_EQ(Text(more, 4), "Four");
    EXPECT_EQ(Text(more, 5), "<null>");
}

TEST_F(LangTextTest, TextsStayInsideTheRegion) {
    put("t.txt", "1 " + std::string(100, 'a') + "\n2 " + std::string(100, 'b') + "\n");
    const char* texts[4] = {};
    // The fill byte makes a write past the limit visible in the loop at the end.
    std::fill(mem.begin(), mem.end(), uint8_t(0xCD));
    // The first text takes 100 bytes and a terminator, 101 in all. That leaves 49 of the 150, so
    // the second text is left out whole instead of being cut.
    const uintptr_t limit = bump + 150;
    const uintptr_t after = QoIdTextLoadFile("t.txt", bump, limit, texts, 4);
    EXPECT_EQ(Text(texts, 1), std::string(100, 'a'));
    EXPECT_EQ(texts[2], nullptr);
    EXPECT_EQ(after, bump + 101);
    for (uintptr_t p = limit; p < limit + 64; ++p)
        EXPECT_EQ(*reinterpret_cast<const uint8_t*>(p), 0xCD);
}

TEST_F(LangTextTest, AmericanTextsOverTheEnglishFile) {
    mk("text");
    put("text/english.txt", "1 colour\n2 shared\n");
    put("text/american.txt", "1 color\n");
    // Id 9 lies outside the store of 5 texts. It has to be dropped even though the load below
    // passes a bound of 100.
    put("text/german.txt", "1 Farbe\n9 beyond\n");
    const char** texts = QoIdTextInit(5, &bump, end);
    ASSERT_NE(texts, nullptr);

    // American texts need both the American language and the Americas region; with either one
    // missing the English file stands alone.
    const struct {
        int32_t language, region;
        const char* one;
    } cases[] = {
        {AMERICAN, kQoTerritoryAmericas, "color"},
        {AMERICAN, kQoTerritoryOther, "colour"},
        {ENGLISH, kQoTerritoryAmericas, "colour"},
        {GERMAN, kQoTerritoryOther, "Farbe"},
    };
    for (const auto& c : cases) {
        // Cleared so that a text from the previous case cannot pass for a new one.
        texts[1] = nullptr;
        QoSetLanguage(c.language);
        g_qoSettingsWords.region = c.region;
        // Comes after the setters, so that the load works with the language just chosen.
        QoTextLanguageRefresh();
        // Puts the position off alignment; the load has to hand back a multiple of 4.
        bump += 1;
        QoIdTextLoadLanguage("text", &bump, end, 100);  // bound held to the count
        EXPECT_EQ(Text(texts, 1), c.one) << c.language << " " << c.region;
        EXPECT_EQ(bump % 4, 0u);
    }
    // german.txt has no line for id 2, so the text of the earlier English load is still in place:
    // a load replaces the ids it finds and clears no others.
    EXPECT_EQ(Text(texts, 2), "shared");
}

TEST_F(LangTextTest, FontAndGlyphs) {
    EXPECT_EQ(QoIdTextLoadFont("gui\\font\\font", &bump, end), nullptr);  // no GUI hooks
    EXPECT_EQ(QoIdTextGetFont(), nullptr);
    TextFontFake::Install();
    TextFontFake& fake = TextFontFake::Get();
    EXPECT_EQ(QoIdTextLoadFont("gui\\font\\font", &bump, end), fake.Glyphs());
    EXPECT_EQ(fake.glyphPath, "stuff\\text\\buttons_PC");
    EXPECT_EQ(QoIdTextGetFont(), fake.Font());
    EXPECT_EQ(fake.fontPath, "gui\\font\\font");
    // The fixture's TearDown does not take the fake out, so the test does.
    TextFontFake::Remove();
}

TEST(LangTextFormat, Times) {
    // 3725.5 seconds are 1 hour, 2 minutes and 5.5 seconds; without the hours flag the minutes run
    // on to 62. The hours flag brings the minutes with it. Mode 0 shows no decimals, 2 shows one,
    // and 1 shows two, as does the 7 tried here. Digits are cut and not rounded, so 5.75 gives
    // "5.7". Negative times and NaN count as 0.
    const struct {
        float seconds;
        int32_t hours, minutes, mode;
        const char* text;
    } cases[] = {
        {3725.5f, 1, 0, 1, "1:02:05.50"}, {3725.5f, 0, 1, 2, "62:05.5"},
        {3725.5f, 0, 0, 0, "3725"},       {3725.5f, 1, 1, 0, "1:02:05"},
        {3725.5f, 1, 0, 2, "1:02:05.5"},  {65.25f, 0, 1, 1, "1:05.25"},
        {65.25f, 0, 1, 0, "1:05"},        {5.75f, 0, 0, 7, "5.75"},
        {5.75f, 0, 0, 2, "5.7"},          {-3.0f, 0, 1, 0, "0:00"},
        {NAN, 1, 0, 1, "0:00:00.00"},
    };
    for (const auto& c : cases) {
        char out[kQoFormatTimeChars];
        const int32_t n = FormatTime(c.seconds, c.hours, c.minutes, c.mode, out);
        EXPECT_STREQ(out, c.text) << c.seconds;
        EXPECT_EQ(n, int32_t(std::string(c.text).size()));
    }
    EXPECT_EQ(FormatTime(1.0f, 0, 0, 0, nullptr), 0);
    // Huge times are held to the largest int and still fit.
    char out[kQoFormatTimeChars];
    EXPECT_LT(FormatTime(1e30f, 1, 0, 1, out), kQoFormatTimeChars);
    // Which field is held depends on the flags: the hours here, the plain seconds in the call
    // below.
    EXPECT_EQ(std::string(out).rfind("2147483647:", 0), 0u);
    EXPECT_LT(FormatTime(1e30f, 0, 0, 1, out), kQoFormatTimeChars);
    EXPECT_EQ(std::string(out).rfind("2147483647.", 0), 0u);
}

TEST(LangTextFormat, TimesThatAreNoNumberAreHeldLikeAnyOther) {
    // +inf is held like the largest float, -inf and NaN count as 0, with
    // every flag combination; nothing out of range reaches an integer (the
    // sanitizers stop on that).
    for (int32_t hours = 0; hours < 2; ++hours) {
        for (int32_t minutes = 0; minutes < 2; ++minutes) {
            for (int32_t mode = 0; mode < 3; ++mode) {
                SCOPED_TRACE(testing::Message() << hours << minutes << mode);
                char largest[kQoFormatTimeChars], zero[kQoFormatTimeChars];
                const int32_t n = FormatTime(FLT_MAX, hours, minutes, mode, largest);
                FormatTime(0.0f, hours, minutes, mode, zero);
                EXPECT_LT(n, kQoFormatTimeChars);
                EXPECT_EQ(int32_t(std::strlen(largest)), n);
                // The prefix stops before any separator, because a colon, a point or the end
                // follows depending on the flags.
                EXPECT_EQ(std::string(largest).rfind("2147483647", 0), 0u);
                char out[kQoFormatTimeChars];
                EXPECT_EQ(FormatTime(INFINITY, hours, minutes, mode, out), n);
                EXPECT_STREQ(out, largest);
                for (float f : {-INFINITY, NAN, -FLT_MAX}) {
                    FormatTime(f, hours, minutes, mode, out);
                    EXPECT_STREQ(out, zero);
                }
            }
        }
    }
}

TEST(LangTextFormat, UInt64Grouping) {
    const struct {
        uint64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {123456, "123,456"},
        {1234567, "1,234,567"},
        {UINT64_MAX, "18,446,744,073,709,551,615"},
    };
    for (const auto& c : cases) {
        char out[kQoFormatUInt64Chars];
        EXPECT_EQ(FormatUInt64(c.value, out), int32_t(std::string(c.text).size()));
        EXPECT_STREQ(out, c.text);
    }
    // 20 digits, 6 commas and the terminator make 27, so the largest value fills the buffer
    // exactly.
    EXPECT_EQ(std::string("18,446,744,073,709,551,615").size() + 1, size_t(kQoFormatUInt64Chars));
}

}  // namespace
