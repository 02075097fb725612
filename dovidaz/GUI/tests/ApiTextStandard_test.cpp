// The framework's standard texts and the GUI's language and platform switch.
#include "dovidaz/GUI/ApiTextStandard.h"
#include "davade/pc/qolanguage.h"
#include "davade/pc/qopcoptions.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qotextload.h"
#include "dovidaz/GUI/GUIDrawObject.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/GUI/tests/gui_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using gui_test::GUITest;

// The language and the loaded texts are global state, so each test starts from cleared texts and
// hands back the language it found.
class ApiTextStandardTest : public GUITest {
protected:
    void SetUp() override {
        GUITest::SetUp();
        language = QoGetLanguage();
        ApiTextStandardResetForTests();
        QoTextResetForTests();
        QoTextLoadResetForTests();
        region.resize(1 << 18);
    }
    void TearDown() override {
        ApiTextStandardResetForTests();
        QoTextResetForTests();
        QoTextLoadResetForTests();
        QoPCOptionsTextResetForTests();
        QoSetLanguage(language);
        GUITest::TearDown();
    }
    // The cursor starts at the front of the region on each call, so a second load writes over the
    // first one's memory instead of running out of room.
    int32_t Load() {
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region.data());
        return ApiText_LoadStandardTexts("framework.csv", 0, &cursor, cursor + region.size());
    }
    std::vector<uint8_t> region;
    int32_t language = 2;
};

TEST_F(ApiTextStandardTest, TheDefaultsHoldUntilTheTableLoadsForTheLanguage) {
    EXPECT_STREQ(ApiText_Standard("GEN_YES"), "Yes");
    EXPECT_STREQ(ApiText_Standard("GEN_NEWSAVE"), "New Save");
    EXPECT_STREQ(ApiText_Standard("GAMESUBTITLE"), "");
    // The last entry shows that the defaults fill the table to its end.
    EXPECT_STREQ(ApiText_StandardTexts.text[kApiTextStandardCount - 1],
                 kApiTextStandards[kApiTextStandardCount - 1].english);
    // A file that cannot be read keeps the defaults.
    EXPECT_EQ(Load(), 0);
    EXPECT_STREQ(ApiText_Standard("GEN_YES"), "Yes");
    // French: the French column; a row the table lacks gives a single space.
    Write("framework.csv",
          "LABEL ENGLISH FRENCH PLATFORM TYPE\n"
          "GEN_YES Yes Oui all gen\n"
          "GEN_NO No Non all gen\n"
          "GEN_OK OK D'accord xbox gen\n"
          "GEN_OK OK Bien pc gen\n");
    QoSetLanguage(5);
    // Four matches the data rows in the file, although they hold just three labels: GEN_OK has one
    // row for each of two platforms.
    EXPECT_EQ(Load(), 4);
    EXPECT_STREQ(ApiText_Standard("GEN_YES"), "Oui");
    EXPECT_STREQ(ApiText_Standard("GEN_OK"), "Bien");  // the PC's row
    // Once a table has loaded, a missing row no longer falls back to the English default "New
    // Save" seen above.
    EXPECT_STREQ(ApiText_Standard("GEN_NEWSAVE"), " ");
    EXPECT_EQ(QoTextGetPlatform(), nullptr);  // the filter is put back
}

TEST_F(ApiTextStandardTest, PCOptionTextsSelectTheLanguageFirst) {
    // Clearing the texts first means that the filled flag checked below can only come from the
    // lookup itself.
    QoPCOptionsTextResetForTests();
    QoSetLanguage(2);
    EXPECT_STRNE(ApiText_PCOptionText(kQoPCTextOn), "");
    EXPECT_EQ(g_qoPCOptionsTextFilled, 1);
    // Valid indices run from 0 to the count less one; the values just outside both ends give empty
    // text.
    EXPECT_STREQ(ApiText_PCOptionText(-1), "");
    EXPECT_STREQ(ApiText_PCOptionText(kQoPCOptionsTextCount), "");
}

TEST_F(ApiTextStandardTest, TheLanguageAndPlatformSwitchTakesSevenAsThePC) {
    EXPECT_EQ(g_guiFilter.on, 1);  // on from the GUI's Init
    EXPECT_EQ(g_guiFilter.platform, kGUIPlatformPc);
    QoSetLanguage(4);
    // A language of -1 leaves the current one, 4, in place while the platform still changes to 2.
    gui->engine.SetLanguagePlatform(-1, 2);
    EXPECT_EQ(QoGetLanguage(), 4);
    EXPECT_EQ(g_guiFilter.platform, 2);
    // Here both change: the language becomes 5, and platform 7 is stored as kGUIPlatformPc, not as
    // 7.
    gui->engine.SetLanguagePlatform(5, 7);
    EXPECT_EQ(QoGetLanguage(), 5);
    EXPECT_EQ(g_guiFilter.platform, kGUIPlatformPc);
}

}  // namespace
