/*
 * Checks the tables of language and platform names and the lookups over them. Platform names asked
 * by number count from 1, while the mask names, the converters and the current platform index
 * count from 0. The language count is global state that outlives a test, so the test that changes
 * it also has to put it back.
 */
#include "dovidaz/Support/Misc/LocalisationNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LocalisationNames, LanguagesInIdOrder) {
    EXPECT_STREQ(g_localisationLanguageNames[0], "Japanese");
    EXPECT_STREQ(g_localisationLanguageNames[2], "English");
    EXPECT_STREQ(g_localisationLanguageNames[3], "American");
    EXPECT_STREQ(g_localisationLanguageNames[9], "Portugese");
    EXPECT_STREQ(g_localisationLanguageNames[18], "Brazilian");
    EXPECT_STREQ(g_localisationLanguageNames[20], "Hungarian");
    // Joining the whole table checks order and length at once: one entry more or less would change
    // the text.
    std::string all;
    for (const char* name : g_localisationLanguageNames)
        all += std::string(name) + ",";
    EXPECT_EQ(all,
              "Japanese,Korean,English,American,German,French,Spanish,Italian,Dutch,Portugese,"
              "Danish,Norwegian,Swedish,Finnish,Greek,Czech,Polish,Russian,Brazilian,Chinese,"
              "Hungarian,");
}

TEST(LocalisationNames, LanguageCountIsSetAtRunTime) {
    EXPECT_EQ(LocalisationLanguageCount(), 21);
    SetLocalisationLanguageCount(20);
    EXPECT_EQ(LocalisationLanguageCount(), 20);
    // The count is held to the range 0 to 21, so 99 reads back as 21 and -3 as 0.
    SetLocalisationLanguageCount(99);
    EXPECT_EQ(LocalisationLanguageCount(), 21);
    SetLocalisationLanguageCount(-3);
    EXPECT_EQ(LocalisationLanguageCount(), 0);
    // Without this the count would stay at 0 for whatever runs next in the same process.
    SetLocalisationLanguageCount(kLocalisationLanguageMax);
}

TEST(LocalisationNames, Platforms) {
    const char* mask[] = {"X360", "Ps3", "Ps2", "Wii", "Psp", "Pc"};
    const char* byNumber[] = {"360", "PS3", "PS2", "WII", "PSP", "PC"};
    const char* converters[] = {"zod\\nxgconv.exe", "zod\\nxgconv.exe", "ps2\\ps2conv.exe",
                                "ngc\\ngcconv.exe", "psp\\pspconv.exe", "zod\\nxgconv.exe"};
    for (int i = 0; i < kLocalisationPlatformCount; ++i) {
        EXPECT_STREQ(g_localisationPlatformNames[i], mask[i]);
        EXPECT_STREQ(PlatformName(i + 1), byNumber[i]);
        EXPECT_STREQ(PlatformConverter(i), converters[i]);
    }
    EXPECT_STREQ(PlatformName(6), "PC");
    EXPECT_EQ(std::string(PlatformConverter(0)).find('\\'), 3u);  // a backslash, not a newline
    EXPECT_EQ(CurrentPlatformIndex(), 5);
    EXPECT_STREQ(g_localisationPlatformNames[CurrentPlatformIndex()], "Pc");
    // 0 and 7 lie just outside the numbers 1 to 6; below, -1 and 6 lie just outside the indices 0
    // to 5.
    for (int bad : {0, 7, -1})
        EXPECT_EQ(PlatformName(bad), nullptr) << bad;
    for (int bad : {-1, 6})
        EXPECT_EQ(PlatformConverter(bad), nullptr) << bad;
}

}  // namespace
