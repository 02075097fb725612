/*
 * Checks that button words in HUD text become the pad's button names, first on a bare word, then
 * through the installed hook and the text expansion, and that the banner layout follows the
 * language. The hooks are global state, so the fixture resets them around each test and also takes
 * the expansion's token hook out again.
 */
#include "game/hud/TextHooks.h"

#include "davade/qofile/qogametext.h"
#include "davade/qofile/qolangtext.h"
#include "dovidaz/GUI/GUIButtonWord.h"
#include "game/hud/ButtonTokens.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TextHooksTest : public ::testing::Test {
protected:
    void SetUp() override { TextHooksResetForTests(); }
    void TearDown() override {
        TextHooksResetForTests();
        QoTextSetButtonTokenHook(nullptr);
    }
};

TEST_F(TextHooksTest, ButtonWordsBecomeThePadsButtons) {
    struct Case {
        const char* word;
        const char* out;
    } cases[] = {
        {"tag", "triangle"},  {"Tag", "triangle"}, {"SPECIAL", "circle"},
        {"action", "square"}, {"jump", "cross"},   {"tags", "tags"},
        {"jumps", "jumps"},   {"cross", "cross"},  {"", ""},
        {"accept", "accept"},
    };
    for (const Case& c : cases) {
        // The word is rewritten in place and may grow ("tag" to "triangle"), so each case gets a
        // writable buffer of the full size.
        char word[kGUIButtonWordChars] = {};
        std::snprintf(word, sizeof word, "%s", c.word);
        Text_MapButtonWord(word);
        EXPECT_STREQ(word, c.out) << c.word;
    }
}

TEST_F(TextHooksTest, TheHookRewritesATokensWordBeforeItsGlyphLookup) {
    TextHooks_Install();
    char out[32];
    ASSERT_TRUE(GUIText_MapButtonToken("[Tag]", out, sizeof out));
    EXPECT_STREQ(out, "[triangle]");
    ASSERT_TRUE(GUIText_MapButtonToken("[tags]", out, sizeof out));
    EXPECT_STREQ(out, "[tags]");
    // A word too long for the hook's buffer is passed on as it stands.
    ASSERT_TRUE(GUIText_MapButtonToken("[abcdefghijklmnopqrst]", out, sizeof out));
    EXPECT_STREQ(out, "[abcdefghijklmnopqrst]");
    // The mapped token needs 10 characters and a terminator, 11 bytes; the unmapped "[tag]" would
    // have fitted in 8.
    EXPECT_FALSE(GUIText_MapButtonToken("[tag]", out, 8));  // "[triangle]" does not fit

    // Through the text expansion: a token of the word tag draws the triangle.
    QoTextSetButtonTokenHook(ButtonTokenLookup);
    char triangle[8], expanded[64];
    ASSERT_TRUE(ButtonTokenLookup("[TRIANGLE]", triangle, sizeof triangle));
    QoTextExpandButtons("press [[tag]] or [[tags]]", expanded, sizeof expanded);
    // A token the lookup does not know loses just its first bracket: "[[tags]]" comes out as
    // "[tags]]".
    EXPECT_EQ(std::string(expanded), std::string("press ") + triangle + " or [tags]]");
}

TEST_F(TextHooksTest, BannerLayoutByLanguage) {
    struct Case {
        int32_t language;
        float position, scale;
    } cases[] = {
        {4, 0.13f, 0.575f}, {5, 0.115f, 0.5f},  {6, 0.14f, 0.61f},  {7, 0.17f, 0.76f},
        {10, 0.15f, 0.67f}, {0, 0.175f, 0.79f}, {8, 0.175f, 0.79f}, {-1, 0.175f, 0.79f},
    };
    for (const Case& c : cases) {
        // The language is returned as given, even -1, which shares its layout with 0 and 8.
        EXPECT_EQ(Hud_SetBannerLayoutForLanguage(c.language), c.language);
        EXPECT_FLOAT_EQ(Hud_BannerLayout.position, c.position) << c.language;
        EXPECT_FLOAT_EQ(Hud_BannerLayout.scale, c.scale) << c.language;
    }
}

}  // namespace
