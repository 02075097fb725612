/*
 * Checks the language, aspect ratio and frame rate queries against the shared settings words. The
 * tests set that state through a setter or straight in g_qoSettingsWords and read it back through
 * the getters. The fixture resets the words before and after a test, so no value leaks into the
 * next.
 */
#include "davade/pc/qolanguage.h"

#include "davade/qocore/qosettingswords.h"
#include "davade/qofile/qotimer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

class SettingsQueries : public ::testing::Test {
protected:
    void SetUp() override { QoSettingsWordsResetForTests(); }
    void TearDown() override { QoSettingsWordsResetForTests(); }
};

TEST_F(SettingsQueries, LanguageNamesAndCodes) {
    struct Case {
        int32_t id;
        const char* name;
        const char* code;
    };
    const Case cases[] = {
        {JAPANESE, "JAPANESE", "JPN"},   {ENGLISH, "ENGLISH", "ENG"},
        {AMERICAN, "AMERICAN", "ENG"},  // its own name, the English code
        {FRENCH, "FRENCH", "FRE"},       {PORTUGUESE, "PORTUGUESE", "POR"},
        {BRAZILIAN, "BRAZILIAN", "BRA"}, {CHINESE, "CHINESE", "ENG"},
        {HUNGARIAN, "HUNGARIAN", "ENG"}, {21, "ENGLISH", "ENG"},  // outside the table
        {-1, "ENGLISH", "ENG"},                                   // taken unsigned: far outside
        {INT32_MIN, "ENGLISH", "ENG"},
    };
    for (const Case& c : cases) {
        QoSetLanguage(c.id);
        EXPECT_EQ(QoGetLanguage(), c.id);
        EXPECT_STREQ(QoGetLanguageName(), c.name) << c.id;
        EXPECT_STREQ(QoGetLanguageCode(), c.code) << c.id;
    }
}

TEST_F(SettingsQueries, TheAspectRatioFollowsTheConfiguredShape) {
    g_qoSettingsWords.customAspect = 2.37f;
    g_qoSettingsWords.aspectMode = 1;  // the effective class plays no part
    struct Case {
        int32_t setting;
        float ratio;
    };
    // Settings 0, 1 and 2 give 4:3, 16:9 and 16:10, and 3 gives customAspect. 7 and -1 name no
    // shape and fall back to 4:3, so a bad setting still yields a usable ratio.
    const Case cases[] = {{0, 1.3333334f}, {1, 1.7777778f}, {2, 1.6f},
                          {3, 2.37f},      {7, 1.3333334f}, {-1, 1.3333334f}};
    for (const Case& c : cases) {
        g_qoSettingsWords.aspectSetting = c.setting;
        EXPECT_EQ(QoGetAspectRatio(), c.ratio) << c.setting;
        EXPECT_EQ(QoGetAspectMode(), 1);
    }
    g_qoSettingsWords.aspectMode = 3;
    EXPECT_EQ(QoGetAspectMode(), 3);
}

TEST_F(SettingsQueries, FrameRateModeAndRate) {
    EXPECT_EQ(QoGetFrameRateMode(), 1);
    EXPECT_EQ(QoGetFrameRate(), 60);
    // Setting the mode also rewrites the rate: 3 gives 30, while 2 goes back to the 60 of mode 1.
    // The rate alone therefore can't tell modes 1 and 2 apart.
    QoFrameRateSetMode(3);
    EXPECT_EQ(QoGetFrameRateMode(), 3);
    EXPECT_EQ(QoGetFrameRate(), 30);
    QoFrameRateSetMode(2);
    EXPECT_EQ(QoGetFrameRateMode(), 2);
    EXPECT_EQ(QoGetFrameRate(), 60);
    g_qoSettingsWords.frameRate = 29.97f;  // the whole part
    EXPECT_EQ(QoGetFrameRate(), 29);
}

}  // namespace
