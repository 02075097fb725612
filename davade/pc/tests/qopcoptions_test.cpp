/*
 * Selecting a language fills a global table of option texts, and these tests check the fill, the
 * English fallback and the reading of one settings flag as 0 or 1. The table outlives a single
 * test, so the fixture resets it before and after each one. Tests change language through Select,
 * which must set the language before it fills the table from it.
 */
#include "davade/pc/qopcoptions.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qolanguage.h"
#include "davade/qocore/qosettingswords.h"

#include <gtest/gtest.h>

namespace {

struct PCOptionsTexts : ::testing::Test {
    void SetUp() override {
        QoSettingsWordsResetForTests();
        QoPCOptionsTextResetForTests();
    }
    void TearDown() override {
        QoSettingsWordsResetForTests();
        QoPCOptionsTextResetForTests();
    }
    static void Select(int32_t language) {
        QoSetLanguage(language);
        QoPCOptionsTextSelect();
    }
};

TEST_F(PCOptionsTexts, ALanguageWithoutATableTakesTheEnglishTexts) {
    EXPECT_EQ(g_qoPCOptionsTextFilled, 0);
    EXPECT_EQ(g_qoPCOptionsText[30], nullptr);
    Select(PORTUGUESE);
    EXPECT_EQ(g_qoPCOptionsTextFilled, 1);
    EXPECT_STREQ(g_qoPCOptionsText[30], "FSAA");
    EXPECT_STREQ(g_qoPCOptionsText[1], "Quit to Windows");
    // Ids such as 99 and -1 must be answered with the English table too, so a caller need not
    // check the range first.
    for (int32_t language : {int32_t(AMERICAN), int32_t(KOREAN), 21, 99, -1}) {
        SCOPED_TRACE(language);
        EXPECT_EQ(QoPCOptionsTextTable(language), QoPCOptionsTextTable(ENGLISH));
    }
}

TEST_F(PCOptionsTexts, SpanishHasItsOwnTexts) {
    Select(SPANISH);
    EXPECT_STREQ(g_qoPCOptionsText[13], "Aceptar");
    EXPECT_STREQ(g_qoPCOptionsText[30], "AAPC");
}

// Every table fills all 40 entries, and each is the table of its language.
TEST_F(PCOptionsTexts, EveryTableFillsEveryEntry) {
    const struct {
        int32_t language;
        int32_t id;
        const char* text;
    } kCases[] = {
        {ENGLISH, 28, "You must restart the game for these changes to take effect!"},
        {AMERICAN, 24, "From Screen-Res"},
        {GERMAN, 2, "Schließen und zum Demo-Menü"},
        {FRENCH, 20, "Taux de rafraîchissement"},
        {SPANISH, 10, "Atrás"},
        {ITALIAN, 28, "Devi riavviare il gioco affinché le modifiche abbiano effetto."},
        {DANISH, 6, "Høj"},
        {CZECH, 29, "Natavení efektů"},
        {POLISH, 4, "Niskie"},
        {RUSSIAN, 39, "Показать клавиши управления"},
        {HUNGARIAN, 21, "Vízszintes szinkronizálás"},
        {JAPANESE, 23, "高度なグラフィック設定"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.language);
        // Without this reset, an entry the new language fails to fill would keep the previous
        // case's text and pass the null check below.
        QoPCOptionsTextResetForTests();
        Select(c.language);
        for (int32_t id = 0; id < kQoPCOptionsTextCount; ++id)
            EXPECT_NE(g_qoPCOptionsText[id], nullptr) << id;
        EXPECT_STREQ(g_qoPCOptionsText[c.id], c.text);
    }
}

// A second selection replaces every entry with the new language's.
TEST_F(PCOptionsTexts, SelectingAgainTakesTheCurrentLanguage) {
    Select(GERMAN);
    EXPECT_STREQ(g_qoPCOptionsText[0], "Ende");
    // There is no reset in between, so the filled flag is already 1 here and must not make the
    // selection skip its work.
    Select(ENGLISH);
    EXPECT_STREQ(g_qoPCOptionsText[0], "Quit");
    EXPECT_STREQ(g_qoPCOptionsText[39], "Show Game Controls");
}

TEST_F(PCOptionsTexts, UseHiresAnswersOneOrZero) {
    // Saved and put back by hand. EXPECT macros carry on after a failure, so the restore at the
    // end is still reached.
    const uint8_t saved = g_pcSettings.UseHires;
    g_pcSettings.UseHires = 0;
    EXPECT_EQ(QoPCUseHires(), 0);
    g_pcSettings.UseHires = 1;
    EXPECT_EQ(QoPCUseHires(), 1);
    g_pcSettings.UseHires = 7;
    EXPECT_EQ(QoPCUseHires(), 1);
    g_pcSettings.UseHires = saved;
}

}  // namespace
