#include "davade/pc/qoentry.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoframe.h"
#include "davade/pc/qolanguage.h"
#include "davade/pc/qoreport.h"
#include "davade/pc/tests/pc_scratch.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qovideo/qofmv.h"
#include "platform/com.h"
#include "platform/os.h"
#include "platform/ui.h"
#include "platform/ui_window.h"
#include "platform/video.h"
#include "platform/video/tests/video_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace ui = plat::ui;
namespace com = plat::com;

namespace {

// The first and the last snapshot both expect exactly this value, so it must hold for the whole
// run and be given back only after the last shut-down step.
constexpr uint32_t kAwake = ui::kEsContinuous | ui::kEsDisplayRequired | ui::kEsSystemRequired;

// What the platform and the engine looked like when a step ran.
struct Step {
    std::string name;
    // Running totals since the last desktop reset. A test's own call of a setter counts as well,
    // so the writes made by the engine come on top of it.
    int stickyWrites, toggleWrites, filterWrites;
    bool screenSaver;
    uint32_t executionState;
    int comCount;
    int32_t language;
    bool thumbnail, debugLogOpen, deviceReleased, videoClosed;
};

// The hooks are plain functions without a context argument, so what they see has to go to file
// scope. SetUp empties both lists.
std::vector<Step> g_steps;
std::vector<std::string> g_gameArgs;
QoRenderDevice g_device;
QoFmvStreamBink g_stream;

// The last four fields are worked out from engine globals at the moment of the call. videoClosed
// is also true when no movie was ever opened, so it says something only in a test that opens one.
void Record(const char* name) {
    g_steps.push_back(Step{name, ui::stickyKeysWrites(), ui::toggleKeysWrites(),
                           ui::filterKeysWrites(), ui::getScreenSaverActive(),
                           ui::getExecutionState(), com::initCount(), QoGetLanguage(),
                           QoSaveThumbnail != nullptr, QoDebugLog.open != 0, g_device.released != 0,
                           g_stream.bink == nullptr});
}

void CpuDetect() { Record("cpu"); }
// Records first, so the snapshot shows the state before the words are split. The real parser still
// has to run, because tests compare the words that the game receives.
void ParseCommandLine(char* text) {
    Record("parse");
    QoParseCommandLine(text);
}
int RecordGameMain(int argc, char** argv) {
    Record("game");
    // Copies the words into strings, so they can be compared after the run whatever becomes of the
    // buffer that argv points into.
    g_gameArgs.assign(argv, argv + argc);
    return 0;
}
void SettingsSave() { Record("settings"); }
void DestroyWindow() { Record("window"); }
void InputRelease() { Record("input"); }
void LastCleanUp() { Record("cleanup"); }

const QoEntryHooks kHooks = {CpuDetect, ParseCommandLine, RecordGameMain};
const QoShutdownSteps kSteps = {SettingsSave, DestroyWindow, InputRelease, LastCleanUp};

class Entry : public ::testing::Test {
protected:
    void SetUp() override {
        ui::resetWindowingForTests("headless");
        ui::resetDesktopForTests();
        ui::resetMessageBoxes();
        com::clearRegistry();
        QoReportResetForTests();
        QoEntryResetForTests();
        // Set after QoEntryResetForTests, so whatever the reset does to the hooks and steps is
        // overwritten here.
        QoSetEntryHooks(&kHooks);
        QoSetShutdownSteps(&kSteps);
        g_steps.clear();
        g_gameArgs.clear();
        g_device = QoRenderDevice{};
        g_stream.bink = nullptr;
    }
    // Takes the engine's pointers off this file's device and stream, so a later test cannot reach
    // them through the globals.
    void TearDown() override {
        QoDevice = nullptr;
        QoFmvStreams[0] = nullptr;
        plat::video::resetForTests();
        QoEntryResetForTests();
        com::clearRegistry();
    }

    std::vector<std::string> StepNames() const {
        std::vector<std::string> names;
        for (const Step& s : g_steps)
            names.push_back(s.name);
        return names;
    }

    // Takes the words by value because it puts a program name in front: Run({"a"}) passes a count
    // of 2. The array has no null after its last word, so only the count bounds it. The game is
    // expected to get QoModulePath as word 0, not this name.
    int Run(std::vector<const char*> args) {
        args.insert(args.begin(), "zubo");
        return QoEntryMain(int(args.size()), const_cast<char**>(args.data()));
    }
};

TEST_F(Entry, RunsItsStepsAndTheShutDownInOrder) {
    ui::StickyKeys sticky;
    sticky.flags = ui::kAccessHotKeyActive;
    ui::setStickyKeys(sticky);
    // Differs from kAwake, so the final check can tell a restored state from one that was left as
    // the game had it.
    ui::setExecutionState(ui::kEsContinuous);
    // Any language but English would do: the change between the first two snapshots shows when the
    // entry point sets it.
    QoSetLanguage(FRENCH);
    QoDevice = &g_device;
    PcScratch scratch;
    ASSERT_TRUE(plat::video::test::writeMovie(scratch / "movie.qmv", {}));
    g_stream.bink = plat::video::open((scratch / "movie.qmv").c_str(), 0);
    ASSERT_NE(g_stream.bink, nullptr);
    QoFmvStreams[0] = &g_stream;
    // The test hands this block over and does not free it. The shut-down has to clear both the
    // pointer and the size.
    QoSaveThumbnail = std::malloc(64);
    QoSaveThumbnailSize = 64;
    QoDebugLog.open = 1;

    EXPECT_EQ(Run({"-level", "my level"}), 0);

    EXPECT_EQ(StepNames(), (std::vector<std::string>{"cpu", "parse", "game", "settings", "window",
                                                     "input", "cleanup"}));
    // Before the processor is detected the desktop is ready for the game.
    const Step& cpu = g_steps[0];
    // One write is the test's own call above and one is the entry point taking the hot key away.
    // The third, seen at clean-up, puts the saved flags back.
    EXPECT_EQ(cpu.stickyWrites, 2);
    EXPECT_FALSE(cpu.screenSaver);
    EXPECT_EQ(cpu.executionState, kAwake);
    EXPECT_EQ(cpu.comCount, 0);
    EXPECT_EQ(cpu.language, FRENCH);
    // COM and the language come before the command line.
    EXPECT_EQ(g_steps[1].comCount, 1);
    EXPECT_EQ(g_steps[1].language, ENGLISH);
    // The game runs pinned to the first processor with the argument words.
    EXPECT_EQ(plat::os::getThreadAffinity(), 1u);
    ASSERT_EQ(g_gameArgs.size(), 3u);
    EXPECT_EQ(g_gameArgs[0], QoModulePath);
    EXPECT_EQ(g_gameArgs[1], "-level");
    EXPECT_EQ(g_gameArgs[2], "my level");
    EXPECT_STREQ(QoRightsModulePath, QoModulePath);
    EXPECT_EQ(QoStartup.showCommand, 1);

    // Shut-down: settings, videos, window, thumbnail and log, input, device,
    // COM, screen saver, accessibility, clean-up, execution state.
    const Step& settings = g_steps[3];
    // Two neighbouring snapshots bracket each release: the movie is open at the settings step and
    // closed at the window step, so it was closed between them.
    EXPECT_FALSE(settings.videoClosed);
    EXPECT_TRUE(settings.thumbnail);
    const Step& window = g_steps[4];
    EXPECT_TRUE(window.videoClosed);
    EXPECT_TRUE(window.thumbnail);
    EXPECT_TRUE(window.debugLogOpen);
    const Step& input = g_steps[5];
    EXPECT_FALSE(input.thumbnail);
    EXPECT_FALSE(input.debugLogOpen);
    EXPECT_FALSE(input.deviceReleased);
    EXPECT_EQ(input.comCount, 1);
    const Step& cleanup = g_steps[6];
    EXPECT_TRUE(cleanup.deviceReleased);
    EXPECT_EQ(cleanup.comCount, 0);
    EXPECT_TRUE(cleanup.screenSaver);
    EXPECT_EQ(cleanup.stickyWrites, 3);
    EXPECT_EQ(cleanup.executionState, kAwake);
    EXPECT_EQ(ui::getExecutionState(), ui::kEsContinuous);

    EXPECT_EQ(g_stream.bink, nullptr);
    EXPECT_EQ(QoSaveThumbnailSize, 0u);
    EXPECT_EQ(ui::getStickyKeys().flags, ui::kAccessHotKeyActive);
}

// The three features each: on is left alone, off loses its hot key while the
// game runs, and the saved record comes back unchanged.
TEST_F(Entry, AccessibilityShortcutsAreSwitchedOffOnlyForFeaturesThatAreOff) {
    struct Case {
        uint32_t flags;
        bool written;
        uint32_t whilePlaying;
    };
    // In the second case both hot key bits go and 0x40 stays. The third has neither bit and keeps
    // its value, yet it still counts as a write: the on flag decides, not whether anything would
    // change.
    const Case cases[] = {
        {ui::kAccessOn | ui::kAccessHotKeyActive | ui::kAccessConfirmHotKey, false, 0},
        {ui::kAccessHotKeyActive | ui::kAccessConfirmHotKey | 0x40, true, 0x40},
        {0x2, true, 0x2},
    };
    for (const Case& c : cases) {
        ui::resetDesktopForTests();
        ui::StickyKeys sticky;
        sticky.flags = c.flags;
        ui::ToggleKeys toggle;
        toggle.flags = c.flags;
        ui::FilterKeys filter{24, c.flags, 1000, 500, 200, 50};
        ui::setStickyKeys(sticky);
        ui::setToggleKeys(toggle);
        ui::setFilterKeys(filter);
        // The switch is called without a run before it, so the test fills the saved records that
        // it works from.
        QoSavedDesktop.sticky = sticky;
        QoSavedDesktop.toggle = toggle;
        QoSavedDesktop.filter = filter;

        QoAllowAccessibilityShortcuts(false);
        // The setter call above is write 1, and switching off adds another only for a feature that
        // is off.
        int writes = c.written ? 2 : 1;
        EXPECT_EQ(ui::stickyKeysWrites(), writes);
        EXPECT_EQ(ui::toggleKeysWrites(), writes);
        EXPECT_EQ(ui::filterKeysWrites(), writes);
        uint32_t expected = c.written ? c.whilePlaying : c.flags;
        EXPECT_EQ(ui::getStickyKeys().flags, expected);
        EXPECT_EQ(ui::getToggleKeys().flags, expected);
        ui::FilterKeys playing = ui::getFilterKeys();
        EXPECT_EQ(playing.flags, expected);
        // The timings share a record with the flags, so writing new flags must carry them along
        // unchanged.
        EXPECT_EQ(playing.waitMs, 1000u);
        EXPECT_EQ(playing.delayMs, 500u);
        EXPECT_EQ(playing.repeatMs, 200u);
        EXPECT_EQ(playing.bounceMs, 50u);
        EXPECT_EQ(QoSavedDesktop.sticky.flags, c.flags);

        QoAllowAccessibilityShortcuts(true);
        EXPECT_EQ(ui::getStickyKeys().flags, c.flags);
        EXPECT_EQ(ui::getToggleKeys().flags, c.flags);
        EXPECT_EQ(ui::getFilterKeys().flags, c.flags);
        // Switching back on writes in every case, even where switching off wrote nothing: the
        // first case goes from 1 to 2.
        EXPECT_EQ(ui::filterKeysWrites(), writes + 1);
    }
}

// A Game Explorer that answers with a fixed result and access flag.
struct FakeExplorer : com::GameExplorer {
    // The engine creates the object through the factory and the test holds no pointer to it, so
    // the answers and the path are static. They outlast a test, so each test that registers this
    // class sets its own answers first.
    static inline com::Result result = com::kOk;
    static inline int32_t access = 1;
    static inline std::u16string path;
    com::Result verifyAccess(const char16_t* p, int32_t* hasAccess) override {
        path = p;
        *hasAccess = access;
        return result;
    }
};
com::Object* MakeExplorer(const com::Guid&) { return new FakeExplorer; }
// Stands for a class that is registered under the right id but does not offer the Game Explorer
// interface.
struct NotAnExplorer : com::Object {};
com::Object* MakeOther(const com::Guid&) { return new NotAnExplorer; }

constexpr char kRefusal[] = "You do not have sufficient permissions to play this game.";

// Covers both ways to have no explorer: nothing registered, and an object of another kind. The
// count of 0 at the end shows that the check gives back any COM start of its own.
TEST_F(Entry, WithoutGameExplorerEveryUserPlays) {
    EXPECT_TRUE(QoCheckGameRights(true));
    com::registerClass(com::kClsidGameExplorer, MakeOther);
    EXPECT_TRUE(QoCheckGameRights(true));
    EXPECT_EQ(ui::messageBoxCount(), 0);
    EXPECT_EQ(com::initCount(), 0);
}

TEST_F(Entry, RefusedRightsShowTheBoxAndSkipTheGameButStillShutDown) {
    struct Case {
        com::Result result;
        int32_t access;
    };
    // No access, then a failed call whose flag says yes, then a flag of 2. Only a successful
    // result together with a flag of exactly 1 lets the game run.
    const Case refusals[] = {{com::kOk, 0}, {com::kInvalidArg, 1}, {com::kOk, 2}};
    com::registerClass(com::kClsidGameExplorer, MakeExplorer);
    for (const Case& c : refusals) {
        ui::resetMessageBoxes();
        g_steps.clear();
        FakeExplorer::result = c.result;
        FakeExplorer::access = c.access;
        EXPECT_EQ(Run({}), 0);
        EXPECT_EQ(StepNames(), (std::vector<std::string>{"cpu", "parse", "settings", "window",
                                                         "input", "cleanup"}));
        EXPECT_EQ(ui::messageBoxCount(), 1);
        EXPECT_EQ(ui::lastMessageBox().text, kRefusal);
        EXPECT_EQ(ui::lastMessageBox().caption, "Insufficient Permissions");
        EXPECT_EQ(ui::lastMessageBox().type, ui::kMbIconError);
    }
    std::u16string expected;
    for (const char* p = QoRightsModulePath; *p; ++p)
        expected += char16_t(uint8_t(*p));
    EXPECT_EQ(FakeExplorer::path, expected);

    FakeExplorer::result = com::kOk;
    FakeExplorer::access = 1;
    // The same process now gets access, which shows that an earlier refusal is not remembered.
    g_steps.clear();
    Run({});
    EXPECT_EQ(StepNames()[2], "game");
}

TEST_F(Entry, RefusalGoesToStandardErrorInConsoleModeAndIsSilentWhenNotShown) {
    com::registerClass(com::kClsidGameExplorer, MakeExplorer);
    FakeExplorer::result = com::kOk;
    FakeExplorer::access = 0;
    // COM is already started here, so the count must still be 1 after the check: it may undo only
    // its own start.
    com::initialize(com::kApartmentThreaded);
    EXPECT_FALSE(QoCheckGameRights(false));
    EXPECT_EQ(com::initCount(), 1);
    QoSetConsoleMode(1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(QoCheckGameRights(true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(kRefusal) + "\n");
    EXPECT_EQ(ui::messageBoxCount(), 0);
    com::uninitialize();
}

TEST_F(Entry, CommandLineWordsAreSplitInPlace) {
    // The splitter writes into this text and QoArgv points into it, so it must be a writable array
    // that outlives the checks. Three words and slot 0 give a count of 4; the empty quotes give no
    // word, and a null follows the last one.
    char text[] = "  -level \"my level\" \"\" last";
    QoParseCommandLine(text);
    ASSERT_EQ(QoArgc, 4);
    EXPECT_STREQ(QoArgv[1], "-level");
    EXPECT_STREQ(QoArgv[2], "my level");
    EXPECT_STREQ(QoArgv[3], "last");
    EXPECT_EQ(QoArgv[4], nullptr);

    std::string many;
    for (int i = 0; i < 2 * kQoArgWordsMax; ++i)
        many += "w ";
    std::vector<char> buffer(many.begin(), many.end());
    buffer.push_back('\0');
    QoParseCommandLine(buffer.data());
    // Slot 0 counts towards the limit, so one word fewer than the limit comes from the text and
    // the rest is dropped.
    EXPECT_EQ(QoArgc, kQoArgWordsMax);

    // A quote that is never closed runs to the end of the text, spaces included.
    char open[] = "\"unclosed words";
    QoParseCommandLine(open);
    ASSERT_EQ(QoArgc, 2);
    EXPECT_STREQ(QoArgv[1], "unclosed words");
}

TEST_F(Entry, ArgumentsBecomeOneCommandLineWithQuotesWhereNeeded) {
    // The arguments are joined into one text and split again. "b c" comes through as one word,
    // while the empty argument is lost on the way.
    Run({"a", "b c", "", "d"});
    EXPECT_EQ(g_gameArgs, (std::vector<std::string>{QoModulePath, "a", "b c", "d"}));

    // This argument alone is as long as the whole limit. It is left out rather than cut short, and
    // so is the short one after it.
    std::string huge(kQoCommandLineMax, 'x');
    g_gameArgs.clear();
    Run({"first", huge.c_str(), "after"});
    EXPECT_EQ(g_gameArgs, (std::vector<std::string>{QoModulePath, "first"}));
}

// The close request is taken inside QoFrameEnd, which does not return here. If it did, the extra
// line would break the pattern that the test matches.
int CloseDuringPlay(int, char**) {
    std::fputs("playing\n", stderr);
    QoFrameBegin();
    ui::postCloseRequest();
    QoFrameEnd();
    std::fputs("not reached\n", stderr);
    return 0;
}
// An exit test runs in a child process, so snapshots kept in memory would be lost to the parent.
// Only standard error comes back.
void SaySaved() { std::fputs("settings saved\n", stderr); }
void SayCleaned() { std::fputs("cleaned up\n", stderr); }

TEST_F(Entry, CloseRequestDuringPlayShutsDownAndExitsWithZero) {
    const QoEntryHooks hooks = {nullptr, QoParseCommandLine, CloseDuringPlay};
    const QoShutdownSteps steps = {SaySaved, nullptr, nullptr, SayCleaned};
    QoSetEntryHooks(&hooks);
    QoSetShutdownSteps(&steps);
    // The pattern ends in $, so output after the clean-up step fails the test too.
    EXPECT_EXIT(Run({}), testing::ExitedWithCode(0), "playing\nsettings saved\ncleaned up\n$");
}

TEST_F(Entry, TheDefaultShutDownSavesTheSettings) {
    PcScratch scratch;
    QoSetShutdownSteps(nullptr);
    g_pcSettings = PCSettings();
    // The path must point into the scratch folder before the shut-down, which writes the settings
    // file there.
    std::snprintf(g_pcSettings.settingsPath, sizeof g_pcSettings.settingsPath, "%s",
                  (scratch / "pcconfig.txt").c_str());
    QoShutdown();
    EXPECT_EQ(scratch.Read("pcconfig.txt").substr(0, 11), "FileVersion");
    // The fixture does not call this itself, so the scratch path would otherwise stay in the
    // settings.
    PCSettingsResetForTests();
}

}  // namespace
