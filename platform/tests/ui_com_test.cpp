/*
 * Checks desktop services without a window (message boxes, debugger output, accessibility
 * settings, close requests) and the registry that creates reference-counted objects by class id.
 * The state behind them belongs to the whole process, so the tests either reset it first or undo
 * what they changed. The registry test expects an uninitialised start and balances its two
 * initialize calls at the end, and the close test expects no request pending when it begins.
 */
#include "platform/com.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace ui = plat::ui;
namespace com = plat::com;

TEST(UiMessageBox, HeadlessAnswersIgnoreOrOkAndRecordsTheBox) {
    ui::resetMessageBoxes();
    EXPECT_EQ(ui::messageBox("body", "Title", ui::kMbAbortRetryIgnore | ui::kMbIconError),
              ui::kIdIgnore);
    EXPECT_EQ(ui::lastMessageBox().text, "body");
    EXPECT_EQ(ui::lastMessageBox().caption, "Title");
    // The type is recorded unmasked: 0x2 for the buttons plus 0x10 for the icon.
    EXPECT_EQ(ui::lastMessageBox().type, 0x12u);
    ui::setMessageBoxAnswer(ui::kIdRetry);
    // The prepared answer is used for Abort, Retry, Ignore boxes; the plain OK box on the next
    // line still answers OK while Retry is set.
    EXPECT_EQ(ui::messageBox("b", "t", ui::kMbAbortRetryIgnore), ui::kIdRetry);
    EXPECT_EQ(ui::messageBox("b", "t", ui::kMbOk), ui::kIdOk);
    EXPECT_EQ(ui::messageBoxCount(), 3);
}

namespace {
// Global because the hook is a plain function pointer and cannot carry state of its own.
std::vector<std::string> g_debugText;
void captureDebug(const char* t) { g_debugText.push_back(t); }
}  // namespace

TEST(UiDebug, OutputReachesHookAndBreakIsHarmlessWithoutDebugger) {
    g_debugText.clear();
    ui::setDebugOutputHook(captureDebug);
    ui::debugOutput("hello\n");
    // Null text is dropped before the hook is called, so a single entry is expected below.
    ui::debugOutput(nullptr);
    ui::setDebugOutputHook(nullptr);
    EXPECT_EQ(g_debugText, (std::vector<std::string>{"hello\n"}));
    // Under a debugger the call would raise SIGTRAP and halt the run, so it is skipped there.
    if (!ui::debuggerAttached())
        ui::debugBreak();  // must return
}

TEST(UiDesktop, SettingsAreKeptAndCountedUntilReset) {
    ui::resetDesktopForTests();
    ui::FilterKeys f = ui::getFilterKeys();
    EXPECT_EQ(f.size, 24u);
    f.flags = ui::kAccessHotKeyActive;
    f.waitMs = 1000;
    ui::setFilterKeys(f);
    EXPECT_EQ(ui::getFilterKeys().waitMs, 1000u);
    EXPECT_EQ(ui::filterKeysWrites(), 1);
    EXPECT_EQ(ui::stickyKeysWrites(), 0);
    ui::setScreenSaverActive(false);
    EXPECT_FALSE(ui::getScreenSaverActive());
    EXPECT_EQ(ui::setExecutionState(ui::kEsContinuous | ui::kEsDisplayRequired), ui::kEsContinuous);
    ui::resetDesktopForTests();
    EXPECT_TRUE(ui::getScreenSaverActive());
    EXPECT_EQ(ui::getFilterKeys().waitMs, 0u);
}

namespace {
const com::Guid kFakeClass = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
struct Fake : com::Object {};
com::Object* makeFake(const com::Guid&) { return new Fake; }
}  // namespace

TEST(Com, InitCountsAndRegistry) {
    com::Object* o = nullptr;
    // The class is not registered yet either, so this answer shows that initialisation is checked
    // before the registry.
    EXPECT_EQ(com::createInstance(kFakeClass, kFakeClass, &o), com::kNotInitialised);
    EXPECT_EQ(com::initialize(com::kApartmentThreaded), com::kOk);
    // A repeated call answers kFalse but still counts, which is why two uninitialize calls are
    // needed to get back to 0.
    EXPECT_EQ(com::initialize(com::kApartmentThreaded), com::kFalse);
    EXPECT_EQ(com::initCount(), 2);
    EXPECT_EQ(com::createInstance(kFakeClass, kFakeClass, &o), com::kClassNotRegistered);
    EXPECT_EQ(o, nullptr);
    com::registerClass(kFakeClass, makeFake);
    ASSERT_EQ(com::createInstance(kFakeClass, kFakeClass, &o), com::kOk);
    ASSERT_NE(o, nullptr);
    // A new object starts with one reference owned by the caller: addRef makes 2, and the two
    // releases give 1 and 0.
    EXPECT_EQ(o->addRef(), 2u);
    EXPECT_EQ(o->release(), 1u);
    EXPECT_EQ(o->release(), 0u);
    com::unregisterClass(kFakeClass);
    EXPECT_EQ(com::createInstance(kFakeClass, kFakeClass, &o), com::kClassNotRegistered);
    com::uninitialize();
    com::uninitialize();
    EXPECT_EQ(com::initCount(), 0);
}

TEST(UiClose, RequestIsTakenOncePerPostAndSignalsPostIt) {
    EXPECT_FALSE(ui::takeCloseRequest());
    ui::postCloseRequest();
    EXPECT_TRUE(ui::takeCloseRequest());
    EXPECT_FALSE(ui::takeCloseRequest());
    ASSERT_TRUE(ui::postCloseRequestOnSignals());
    // raise runs the handler on this thread before it returns, so the request is already visible
    // on the next line.
    raise(SIGTERM);
    EXPECT_TRUE(ui::takeCloseRequest());
    raise(SIGINT);
    EXPECT_TRUE(ui::takeCloseRequest());
    EXPECT_FALSE(ui::takeCloseRequest());
}
