/*
 * Checks the text side of the game: the table of languages, the global text store g_zuboapiText
 * with its fonts, and the expansion of button tokens in texts. GameTextTest hands the store a 64
 * KB buffer through bump and end; Init takes its memory from the front and moves bump on.
 * Language, store and GUI hooks are global state, so that fixture resets them on both sides of a
 * test. GameTextButtons needs no buffer and instead installs a token lookup for the length of a
 * test.
 */
#include "davade/qofile/qogametext.h"

#include "davade/pc/qolanguage.h"
#include "davade/qocore/qosettingswords.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/tests/text_font_fake.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The members are initialised in the order they are declared, so mem has to stay in front of bump,
// and bump in front of end.
struct GameTextTest : ::testing::Test {
    std::vector<uint8_t> mem = std::vector<uint8_t>(64 * 1024);
    uintptr_t bump = uintptr_t(mem.data());
    uintptr_t end = bump + mem.size();

    // The reset before the test covers state left by other tests in the same process. The one
    // after it also runs when an ASSERT has ended the test early.
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        ZuboapiTextResetForTests();
        TextFontFake::Remove();
        QoSettingsWordsResetForTests();
    }
};

TEST_F(GameTextTest, LanguageTableRows) {
    std::set<int32_t> ids;
    for (int32_t row = 0; row < kZuboapiLanguageRows; ++row)
        ids.insert(g_zuboapiLanguageTable[row].id);
    // 21 different whole numbers with 0 as the smallest and 20 as the largest can only be 0 to 20
    // without a gap.
    EXPECT_EQ(ids.size(), 21u);
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), 20);
    // The table has one more element than kZuboapiLanguageRows counts: an end row with id 21 and
    // an empty name, so this index is still inside the array.
    const ZuboapiLanguageRow& last = g_zuboapiLanguageTable[kZuboapiLanguageRows];
    EXPECT_EQ(last.id, 21);
    EXPECT_STREQ(last.displayName, "");

    // The French name is written as two literals because a hex escape takes as many hex digits as
    // follow it, and the "a" of "ais" would be read as part of \xA7. Row 3 has its own id and name
    // but shares the text file of row 0.
    const struct {
        int32_t row, id;
        const char *name, *file, *font;
        float scale;
    } rows[] = {
        {0, ENGLISH, "English", "english", "font", 1.0f},
        {1, JAPANESE, "Japanese", "japanese", "font_jpn", 2.0f},
        {2, KOREAN, "Korean", "korean", "font_kor", 2.0f},
        {3, AMERICAN, "American", "english", "font", 1.0f},
        {4, FRENCH,
         "Fran\xC3\xA7"
         "ais",
         "french", "font", 1.0f},
        {7, SPANISH, "Espa\xC3\xB1ol", "spanish", "font", 1.0f},
        {17, RUSSIAN, "Russian", "russian", "font_rus", 1.0f},
        {20, HUNGARIAN, "Hungarian", "hungarian", "font_hun", 1.0f},
    };
    for (const auto& r : rows) {
        const ZuboapiLanguageRow& row = g_zuboapiLanguageTable[r.row];
        EXPECT_EQ(row.id, r.id) << r.row;
        EXPECT_STREQ(row.displayName, r.name) << r.row;
        EXPECT_STREQ(row.fileName, r.file) << r.row;
        EXPECT_STREQ(row.fontFile, r.font) << r.row;
        for (float s : row.scale)
            EXPECT_EQ(s, r.scale) << r.row;
    }
}

TEST_F(GameTextTest, TextsByIdAndMissingTexts) {
    ZuboapiText& db = g_zuboapiText;
    // Before Init: every id is out of range, the missing texts are known.
    EXPECT_STREQ(db.GetText(0), kZuboapiTextInvalidId);
    EXPECT_TRUE(db.IsMissingText(kQoTextMissing));
    EXPECT_TRUE(db.IsMissingText(QoTextTableFind("NO_SUCH_LABEL")));
    EXPECT_FALSE(db.IsMarked(0));

    QoSetLanguage(FRENCH);
    // Init gets the address of bump because it advances it past the memory it takes.
    ASSERT_TRUE(db.InitDefault(&bump, end));
    EXPECT_EQ(db.GetCount(), 193);
    EXPECT_STREQ(db.GetLanguageName(),
                 "Fran\xC3\xA7"
                 "ais");
    EXPECT_STREQ(db.GetLanguageFileName(), "french");
    EXPECT_STREQ(db.GetLanguageFontFile(), "font");
    EXPECT_EQ(db.GetLanguageScale(5), 1.0f);
    EXPECT_EQ(db.GetLanguageScale(6), 1.0f);
    EXPECT_GT(bump, uintptr_t(mem.data()));

    EXPECT_STREQ(db.GetText(0), "#");
    EXPECT_STREQ(db.GetText(1), "?*?");
    EXPECT_STREQ(db.GetText(2), "INVALID STRING ID");
    // Written straight into the store, so slot 7 no longer holds the placeholder that untouched
    // slots such as 8 and 192 still have.
    db.texts[7] = "Press";
    // With 193 texts the valid ids run from 0 to 192, so 193 is the first one past the end.
    // Negative ids are refused too, down to the smallest int.
    for (int32_t id : {-1, 193, 194, INT32_MIN})
        EXPECT_STREQ(db.GetText(id), "INVALID ID - OUT OF INDEX ARRAY RANGE") << id;
    EXPECT_STREQ(db.GetText(7), "Press");
    for (int32_t id : {0, 1, 2, 8, 192})
        EXPECT_TRUE(db.IsMissingTextId(id)) << id;
    // An id out of range does not count as missing, although GetText answers it with an error
    // text.
    for (int32_t id : {7, -1, 193})
        EXPECT_FALSE(db.IsMissingTextId(id)) << id;
    // Compared by pointer: an equal text elsewhere is not a placeholder.
    EXPECT_FALSE(db.IsMissingText("#"));
    EXPECT_FALSE(db.IsMissingText(nullptr));

    EXPECT_FALSE(db.IsMarked(40));
    // The marks are packed 32 to a word: id 40 is bit 8 of word 1, since 40 / 32 = 1 and 40 % 32 =
    // 8.
    db.marks[40 / 32] |= 1u << (40 % 32);
    EXPECT_TRUE(db.IsMarked(40));
    EXPECT_FALSE(db.IsMarked(193));

    // A region without room leaves no texts.
    uintptr_t small = uintptr_t(mem.data());
    // 100 bytes cannot hold 193 pointers. The failed Init leaves the caller's pointer where it
    // was, and it also drops the texts of the earlier successful one, so the count falls from 193
    // to 0.
    EXPECT_FALSE(db.InitDefault(&small, small + 100));
    EXPECT_EQ(small, uintptr_t(mem.data()));
    EXPECT_EQ(db.GetCount(), 0);
    EXPECT_STREQ(db.GetText(0), kZuboapiTextInvalidId);
}

TEST_F(GameTextTest, FontsOfTheLanguage) {
    ZuboapiText& db = g_zuboapiText;
    QoSetLanguage(RUSSIAN);
    ASSERT_TRUE(db.Init(&bump, end));
    // Without the GUI's hooks nothing loads.
    EXPECT_EQ(db.LoadLanguageFont(&bump, end), nullptr);
    EXPECT_EQ(db.GetFont(), nullptr);
    EXPECT_FALSE(db.LoadGuiFont());

    TextFontFake::Install();
    TextFontFake& fake = TextFontFake::Get();
    // The call returns the button glyphs; the font loaded along with them is reached through
    // GetFont. Its path ends in the fontFile of the Russian table row, font_rus.
    EXPECT_EQ(db.LoadLanguageFont(&bump, end), fake.Glyphs());
    EXPECT_EQ(fake.glyphPath, "stuff\\text\\buttons_PC");
    EXPECT_EQ(db.GetFont(), fake.Font());
    EXPECT_EQ(fake.fontPath, "gui\\font\\font_rus");
    EXPECT_EQ(fake.fontFlag, 0);

    // These two chars only lend their addresses, to have two distinct font pointers to compare.
    // The test never reads through them.
    char russian = 0, plain = 0;
    auto* russianFont = reinterpret_cast<GameGUI::GUIFont*>(&russian);
    auto* plainFont = reinterpret_cast<GameGUI::GUIFont*>(&plain);
    const GameGUI::GUIFont* before = db.GetFont();
    EXPECT_FALSE(db.LoadGuiFont());
    // A failed load keeps the font that was there before.
    EXPECT_EQ(db.GetFont(), before);
    fake.objects["FONT"] = {plainFont, 0};
    EXPECT_FALSE(db.LoadGuiFont());  // Russian asks for FONT_RUS only
    fake.objects["FONT_RUS"] = {russianFont, 0};
    EXPECT_TRUE(db.LoadGuiFont());
    EXPECT_EQ(db.GetFont(), russianFont);
    EXPECT_EQ(fake.objects["FONT_RUS"].uses, 1);
    // Changing the language is enough for the next LoadGuiFont, with no new Init. Japanese takes
    // the plain FONT object here, although its table row names font_jpn as the font file.
    for (int32_t language : {ENGLISH, POLISH, JAPANESE}) {
        QoSetLanguage(language);
        EXPECT_TRUE(db.LoadGuiFont());
        EXPECT_EQ(db.GetFont(), plainFont);
    }
    // One use for each of the three loads in the loop; the refused Russian load did not touch
    // FONT.
    EXPECT_EQ(fake.objects["FONT"].uses, 3);
    // Init clears the font.
    db.Init(&bump, end);
    EXPECT_EQ(db.GetFont(), nullptr);
}

// The HUD's part: "[JUMP]" and "[TAG]" name glyphs, compared without case.
bool GameTextTokenLookup(const char* token, char* dest, int32_t capacity) {
    const char* glyph = QoStrICmp(token, "[JUMP]") == 0  ? "\xEE\x80\x80"
                        : QoStrICmp(token, "[TAG]") == 0 ? "\xEE\x80\x83"
                                                         : nullptr;
    // The comparison is >= because the terminator needs a byte as well: a glyph of three bytes
    // fits from a capacity of 4 upwards.
    if (!glyph || int32_t(std::strlen(glyph)) >= capacity)
        return false;
    std::strcpy(dest, glyph);
    return true;
}

// The hook is one global pointer, so it is taken out again after the test.
struct GameTextButtons : ::testing::Test {
    void SetUp() override { QoTextSetButtonTokenHook(GameTextTokenLookup); }
    void TearDown() override { QoTextSetButtonTokenHook(nullptr); }
};

TEST_F(GameTextButtons, TokensExpand) {
    const std::string jump = "\xEE\x80\x80";
    // A known token in double brackets loses both pairs. With a single closing bracket, as in
    // "[[JUMP]x", the first "[" is plain text and stays. An unknown token in double brackets drops
    // one "[" and keeps both "]". A bracket that is never closed is copied as it stands.
    const struct {
        const char* source;
        std::string expanded;
    } cases[] = {
        {"Press [JUMP] now", "Press " + jump + " now"},
        {"Press [[JUMP]] now", "Press " + jump + " now"},
        {"[jump][Tag]", jump + "\xEE\x80\x83"},
        {"Press [JUMP", "Press [JUMP"},
        {"Press [[JUMP", "Press [[JUMP"},
        {"[[JUMP]x", "[" + jump + "x"},
        {"[FOO] and [[FOO]]", "[FOO] and [FOO]]"},
        {"[]", "[]"},
        {"a [ b", "a [ b"},
        {"", ""},
    };
    for (const auto& c : cases) {
        char out[64];
        // The return value is the length in bytes without the terminator, so a glyph counts as
        // three.
        EXPECT_EQ(QoTextExpandButtons(c.source, out, sizeof out), int32_t(c.expanded.size()))
            << c.source;
        EXPECT_EQ(std::string(out), c.expanded) << c.source;
    }
    // Without the lookup no token is known.
    QoTextSetButtonTokenHook(nullptr);
    char out[64];
    EXPECT_EQ(QoTextExpandButtons("[JUMP]", out, sizeof out), 6);
    EXPECT_STREQ(out, "[JUMP]");
}

TEST_F(GameTextButtons, DestinationCapacityHolds) {
    char out[8];
    std::memset(out, 'z', sizeof out);
    // A capacity of 5 gives four characters and a terminator in out[4]. The 'z' in out[5] shows
    // that nothing was written past it.
    EXPECT_EQ(QoTextExpandButtons("abcdefghij", out, 5), 4);
    EXPECT_STREQ(out, "abcd");
    EXPECT_EQ(out[5], 'z');
    // A glyph string that does not fit ends the copy.
    EXPECT_EQ(QoTextExpandButtons("ab[JUMP]c", out, 5), 2);
    EXPECT_STREQ(out, "ab");
    // With no capacity not even a terminator is written, so the 'a' of the previous call is still
    // there.
    EXPECT_EQ(QoTextExpandButtons("abc", out, 0), 0);
    EXPECT_EQ(out[0], 'a');
}

TEST_F(GameTextButtons, NameHookAndForwarders) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"wibble", "cross"}, {"WiBbLe", "cross"}, {"wibbles", "wibbles"}, {"jump", "jump"}};
    for (const auto& c : cases) {
        char name[16];
        // The hook rewrites the name in place, so it needs a writable buffer with room for the
        // replacement. The whole name has to match, ignoring case: "wibbles" is left alone.
        std::strcpy(name, c.in);
        QoTextButtonNameHook(name);
        EXPECT_STREQ(name, c.out);
    }
    QoTextButtonNameHook(nullptr);

    // This fixture does not reset the settings words, so the test does it itself, before and after
    // setting the language.
    QoSettingsWordsResetForTests();
    QoSetLanguage(GERMAN);
    EXPECT_EQ(ZuboapiText_GetLanguage(), GERMAN);
    EXPECT_EQ(ZuboapiText_GetRegion(), 3);
    QoSettingsWordsResetForTests();
}

}  // namespace
