/*
 * Runs the command-line parser and the language detection over tables of inputs and checks the
 * globals they leave behind. Each parser test hands a line to Parse, which returns the words left
 * for the framework, and then looks at the switch variables or the timeout. The detection tests
 * prepare a scratch registry and locale, run the detection and compare its return value with the
 * stored language and territory. Both halves work on process-wide state, so the fixtures reset it
 * before and after each test.
 */
#include "davade/pc/pcsettings.h"
#include "davade/pc/qoentry.h"
#include "davade/pc/qolanguage.h"
#include "davade/pc/tests/pc_scratch.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qocore/qosettingswords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CommandLine : ::testing::Test {
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        QoEntryResetForTests();
        QoDeviceResetForTests();
        PCSettingsResetForTests();
        g_pcSettings.timeOut = 90;
    }

    // The framework's words after the program's path.
    static std::vector<std::string> Parse(const char* line) {
        std::string copy(line);
        // The parser takes a writable buffer. Being static, this one outlives the call, so a word
        // that points into it stays readable until the next Parse refills it.
        static std::vector<char> text;
        text.assign(copy.begin(), copy.end());
        text.push_back('\0');
        QoParseCommandLine(text.data());
        std::vector<std::string> words;
        // Word 0 is the module path, so the list starts at 1. A null word becomes visible text,
        // because building a std::string from a null pointer is undefined.
        for (int i = 1; i < QoArgc; ++i)
            words.push_back(QoArgv[i] ? QoArgv[i] : "<null>");
        return words;
    }
};

using Words = std::vector<std::string>;

// Switches match whole words in either case, so -windowedx stays a plain word. Empty quoted words
// vanish, -openautomate also swallows the word after it, and of two focus switches the later one
// wins.
TEST_F(CommandLine, EngineSwitchesAreConsumedAndTheRestKept) {
    struct Case {
        const char* line;
        Words words;
        int32_t relaunch, noFocus, windowed, fullscreen;
    };
    const Case cases[] = {
        {"-windowed \"my level\" -NOFOCUS_PROCESS", {"my level"}, 0, 1, 1, 0},
        {"-RelaunchMCE -FullScreen level1", {"level1"}, 1, 0, 0, 1},
        {"-NoFocus_Process -nofocus_pause", {}, 0, 0, 0, 0},
        {"a \"\" b", {"a", "b"}, 0, 0, 0, 0},
        {"\"\"", {}, 0, 0, 0, 0},
        {"-openautomate \"C:\\my tests\\a.oa\" -level x", {"-level", "x"}, 0, 0, 0, 0},
        {"-OPENAUTOMATE   value next", {"next"}, 0, 0, 0, 0},
        {"-openautomate", {}, 0, 0, 0, 0},
        {"-windowedx -relaunch", {"-windowedx", "-relaunch"}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ResetAll();
        EXPECT_EQ(Parse(c.line), c.words);
        EXPECT_EQ(QoArgv[QoArgc], nullptr);
        EXPECT_STREQ(QoArgv[0], QoModulePath);
        EXPECT_EQ(QoRelaunchSwitch, c.relaunch);
        EXPECT_EQ(QoNoFocusMode, c.noFocus);
        EXPECT_EQ(QoWindowedRequest, c.windowed);
        EXPECT_EQ(QoFullscreenRequest, c.fullscreen);
    }
}

// The switch is nine characters long, and the digits are read from there or, if nothing follows,
// from the next word. In "-x/timeout:12" skipping nine characters leaves "t:12", which has no
// leading number, so the result is 90.
TEST_F(CommandLine, TimeOutTakesItsNumberFromTheWordOrTheNextOne) {
    struct Case {
        const char* line;
        int32_t timeOut;
        Words words;
    };
    const Case cases[] = {
        {"/timeout:30", 30, {}},
        {"/timeout: 45 level", 45, {"level"}},
        {"/TIMEOUT:500", 90, {}},
        {"a /timeout:", 90, {"a"}},
        {"/timeout:0", 0, {}},
        {"/timeout:12abc", 12, {}},
        {"/timeout:-3", 90, {}},
        {"/timeout:-0", 0, {}},
        {"/timeout:x", 90, {}},
        {"/timeout:99999999999999999999", 90, {}},
        {"/timeout:4294967326", 90, {}},  // 2^32 + 30 must not wrap to 30
        // The number starts after the word's ninth character, wherever the switch is.
        {"-x/timeout:12", 90, {}},
        {"xy/timeout:7", 90, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Starting from -1 shows that a rejected number writes 90 rather than leaving the field
        // alone. Only a line without the switch keeps the old value, as the 33 below does.
        g_pcSettings.timeOut = -1;
        EXPECT_EQ(Parse(c.line), c.words);
        EXPECT_EQ(g_pcSettings.timeOut, c.timeOut);
    }
    g_pcSettings.timeOut = 33;
    Parse("level");
    EXPECT_EQ(g_pcSettings.timeOut, 33);
}

TEST_F(CommandLine, NoFocusStartsFromTheDevicesWindowedState) {
    QoRenderDevice device{};
    device.requestedWindowed = 1;
    QoDevice = &device;
    // Set beforehand to show that a parse clears the switch when the line lacks it.
    QoRelaunchSwitch = 1;
    Parse("level");
    EXPECT_EQ(QoNoFocusMode, 1);
    EXPECT_EQ(QoRelaunchSwitch, 0);
    Parse("-NoFocus_Pause");
    EXPECT_EQ(QoNoFocusMode, 0);
    device.requestedWindowed = 0;
    Parse("");
    EXPECT_EQ(QoNoFocusMode, 0);
    // The device is a local, so the global must let go of it before the test body ends; TearDown
    // runs after that.
    QoDevice = nullptr;
}

// Language detection: the machine's "LanguageVal", else the user's locale.
struct LanguageDetection : ::testing::Test {
    PcScratch scratch;
    void SetUp() override {
        QoSettingsWordsResetForTests();
        QoLanguageResetForTests();
    }
    void TearDown() override {
        QoSettingsWordsResetForTests();
        QoLanguageResetForTests();
    }
};

TEST_F(LanguageDetection, ListedIdsSetTheLanguageAndTerritory) {
    struct Case {
        int64_t registry;  // -1: no key; -2: the key without the value
        const char* locale;
        int32_t nationSwitch;
        // The returned language and the stored one differ for unlisted ids: 0x2407 has German in
        // its low ten bits and returns GERMAN, yet the stored language stays FRENCH.
        int32_t result, language, territory;
    };
    const Case cases[] = {
        {0x0C07, "en_US.UTF-8", 0, GERMAN, GERMAN, 3},
        {0x0418, "en_US.UTF-8", 0, ENGLISH, FRENCH, 3},  // unlisted: the language stays
        {-1, "en_US.UTF-8", 0, AMERICAN, AMERICAN, 2},
        {-2, "ja_JP.UTF-8", 0, JAPANESE, JAPANESE, 1},
        {0x080A, "C", 0, SPANISH, SPANISH, 2},
        {0x0C0C, "C", 0, FRENCH, FRENCH, 2},
        {0x0416, "C", 0, BRAZILIAN, BRAZILIAN, 3},
        {0x0816, "C", 0, PORTUGUESE, PORTUGUESE, 3},
        {0x3409, "C", 0, ENGLISH, ENGLISH, 3},
        {0x500A, "C", 0, SPANISH, SPANISH, 3},
        {0x041D, "C", 0, SWEDISH, SWEDISH, 3},
        // Unlisted ids answer by their primary language and keep the language.
        {0x2407, "C", 0, GERMAN, FRENCH, 3},
        {0x0C06, "C", 0, DANISH, FRENCH, 3},
        {0x0815, "C", 0, POLISH, FRENCH, 3},
        {0x0819, "C", 0, RUSSIAN, FRENCH, 3},
        {0x0C10, "C", 0, ITALIAN, FRENCH, 3},
        {0x0811, "C", 0, ENGLISH, FRENCH, 3},
        {0x10409, "C", 0, ENGLISH, FRENCH, 3},
        // With the nation switch the territory is the user's nation's.
        {0x0409, "de_DE.UTF-8", 1, AMERICAN, AMERICAN, 3},
        {0x0809, "ja_JP.UTF-8", 1, ENGLISH, ENGLISH, 1},
        {0x0407, "es_MX.UTF-8", 1, GERMAN, GERMAN, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registry);
        scratch.ClearRegistry();
        scratch.Locale(c.locale);
        if (c.registry >= 0)
            PcScratch::PutValue(plat::reg::Root::LocalMachine, "LangKey", "LanguageVal",
                                uint32_t(c.registry));
        else if (c.registry == -2)
            PcScratch::PutValue(plat::reg::Root::LocalMachine, "LangKey", "Other", 1);
        // A known start lets the unlisted rows prove that the language was not touched, and region
        // 0 is no row's expected territory.
        QoSetLanguage(FRENCH);
        g_qoSettingsWords.region = 0;
        g_qoLanguageState.nationSwitch = c.nationSwitch;
        EXPECT_EQ(QoDetectLanguage("LangKey"), c.result);
        EXPECT_EQ(QoGetLanguage(), c.language);
        EXPECT_EQ(QoGetRegion(), c.territory);
    }
    // A null key name reads the locale.
    scratch.Locale("fr_CA.UTF-8");
    // The registry still holds 0x0407 from the last row, so FRENCH can only have come from the
    // locale.
    EXPECT_EQ(QoDetectLanguage(nullptr), FRENCH);
    EXPECT_EQ(QoGetRegion(), 2);
}

TEST_F(LanguageDetection, TheDefaultDetectionUsesTheKeptKeyName) {
    scratch.ClearRegistry();
    scratch.Locale("ja_JP.UTF-8");
    PcScratch::PutValue(plat::reg::Root::LocalMachine, "LangKey", "LanguageVal", 0x0C07);
    EXPECT_EQ(QoDetectLanguageDefault(), JAPANESE) << "no key kept: the locale";
    QoDetectLanguageSetDefault("LangKey");
    EXPECT_EQ(QoDetectLanguageDefault(), GERMAN);
    // A name that fills all the characters leaves no room for the terminator. It is refused, and
    // the earlier key is dropped too, so detection falls back to the locale.
    const std::string tooLong(kQoLanguageKeyNameChars, 'k');
    QoDetectLanguageSetDefault(tooLong.c_str());
    EXPECT_EQ(g_qoLanguageState.hasDefaultKey, 0);
    EXPECT_EQ(QoDetectLanguageDefault(), JAPANESE);
    EXPECT_EQ(QoSetLanguageType(ITALIAN), ITALIAN);
    EXPECT_EQ(QoGetLanguage(), ITALIAN);
}

}  // namespace
