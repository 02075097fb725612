/*
 * Carries the program from its argument list to the game and back to the shut-down. QoEntryMain
 * joins the arguments into one static text, and QoWinMain records the desktop's state before
 * changing it, runs the replaceable hooks and starts the game if the rights check passes. The
 * saved desktop record links the two halves: the accessibility switch derives its changes from it
 * and restores from it, so it must be filled first.
 */
#include "davade/pc/qoentry.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qocpu.h"
#include "davade/pc/qolanguage.h"
#include "davade/pc/qoreport.h"
#include "davade/pc/qouser.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qocore/qowstr.h"
#include "platform/com.h"
#include "platform/os.h"
#include "platform/ui.h"

#include <cstdio>
#include <cstring>

constinit QoStartupArgs QoStartup = {nullptr, 0, nullptr};
constinit int QoArgc = 0;
constinit char* QoArgv[kQoArgWordsMax] = {};
constinit char QoModulePath[kQoModulePathMax] = {};
constinit char QoRightsModulePath[kQoModulePathMax] = {};

namespace {

// The game installs its main routine (QoSetEntryHooks) before the entry runs.
constexpr QoEntryHooks kDefaultEntryHooks = {QoCpuDetect, QoParseCommandLine, nullptr};

constinit QoEntryHooks g_entryHooks = kDefaultEntryHooks;
constinit char g_commandLine[kQoCommandLineMax] = {};

}  // namespace

constinit QoSavedDesktopRecord QoSavedDesktop = {};

void QoSetEntryHooks(const QoEntryHooks* hooks) {
    // The hooks are copied, so the caller's record need not outlive the call.
    g_entryHooks = hooks ? *hooks : kDefaultEntryHooks;
}

int QoEntryMain(int argc, char** argv) {
    g_pcSettings = PCSettings();
    QoDeviceLayerStartUp();
    PCSettingsSetFolderSource(QoUserFolderSource);

    size_t length = 0;
    g_commandLine[0] = '\0';
    for (int i = 1; argv && i < argc; ++i) {
        // A null argument counts as an empty word and still leaves a pair of quotes in the text.
        const char* word = argv[i] ? argv[i] : "";
        size_t wordLength = std::strlen(word);
        bool quoted = wordLength == 0 || std::strchr(word, ' ') != nullptr;
        // Counts the separating space, the word and its quotes. For the arguments a b (one word)
        // and x, the first needs 0 + 3 + 2 = 5 and the second 1 + 1 + 0 = 2, giving "a b" x with
        // length 7.
        size_t need = (length ? 1 : 0) + wordLength + (quoted ? 2 : 0);
        // Reaching the buffer size is already too much, since the terminator needs a byte: the
        // text holds at most 8191 characters. The first word that does not fit ends the loop, so
        // shorter words after it are dropped too.
        if (length + need >= sizeof g_commandLine)
            break;
        char* out = g_commandLine + length;
        if (length)
            *out++ = ' ';
        if (quoted)
            *out++ = '"';
        std::memcpy(out, word, wordLength);
        out += wordLength;
        if (quoted)
            *out++ = '"';
        *out = '\0';
        length += need;
    }
    return QoWinMain(nullptr, nullptr, g_commandLine, 1);
}

int QoWinMain(void* instance, void*, char* commandLine, int showCommand) {
    QoStartup = QoStartupArgs{instance, showCommand, commandLine};

    // These reads must come before the call below, which builds its changed copies from the saved
    // record.
    QoSavedDesktop.sticky = plat::ui::getStickyKeys();
    QoSavedDesktop.toggle = plat::ui::getToggleKeys();
    QoSavedDesktop.filter = plat::ui::getFilterKeys();
    QoAllowAccessibilityShortcuts(false);

    QoSavedDesktop.screenSaverActive = plat::ui::getScreenSaverActive();
    plat::ui::setScreenSaverActive(false);
    plat::ui::setExecutionState(plat::ui::kEsContinuous | plat::ui::kEsDisplayRequired |
                                plat::ui::kEsSystemRequired);

    if (g_entryHooks.cpuDetect)
        g_entryHooks.cpuDetect();
    plat::com::initialize(plat::com::kApartmentThreaded);
    QoSetLanguage(ENGLISH);
    if (g_entryHooks.parseCommandLine)
        g_entryHooks.parseCommandLine(commandLine);

    // A refusal skips only the game; the shut-down below still runs.
    if (QoCheckGameRights(true)) {
        plat::os::setThreadAffinity(1);
        if (g_entryHooks.gameMain)
            g_entryHooks.gameMain(QoArgc, QoArgv);
    }
    QoShutdown();
    return 0;
}

namespace {

// The hot key of a feature that is off is switched off in the copy; a
// feature that is on is left alone. True when the copy is to be written.
bool DisableHotKey(uint32_t* flags) {
    if (*flags & plat::ui::kAccessOn)
        return false;
    *flags &= ~(plat::ui::kAccessHotKeyActive | plat::ui::kAccessConfirmHotKey);
    // True even if both bits were already clear, so a feature that is off always gets its record
    // written.
    return true;
}

}  // namespace

void QoAllowAccessibilityShortcuts(bool allow) {
    if (allow) {
        plat::ui::setStickyKeys(QoSavedDesktop.sticky);
        plat::ui::setToggleKeys(QoSavedDesktop.toggle);
        plat::ui::setFilterKeys(QoSavedDesktop.filter);
        return;
    }
    // Only a local copy is changed, which keeps the user's own flags in the saved record for the
    // restore.
    plat::ui::StickyKeys sticky = QoSavedDesktop.sticky;
    if (DisableHotKey(&sticky.flags))
        plat::ui::setStickyKeys(sticky);
    plat::ui::ToggleKeys toggle = QoSavedDesktop.toggle;
    if (DisableHotKey(&toggle.flags))
        plat::ui::setToggleKeys(toggle);
    plat::ui::FilterKeys filter = QoSavedDesktop.filter;
    if (DisableHotKey(&filter.flags))
        plat::ui::setFilterKeys(filter);
}

bool QoCheckGameRights(bool showMessage) {
    // Starts as allowed, so a failed creation or an object of another type lets the user play.
    // Once the explorer is found, its answer decides, and a failed query counts as a refusal.
    int32_t allowed = 1;
    bool comStarted = plat::com::succeeded(plat::com::initialize(plat::com::kApartmentThreaded));

    plat::com::Object* object = nullptr;
    plat::com::Result created = plat::com::createInstance(plat::com::kClsidGameExplorer,
                                                          plat::com::kIidGameExplorer, &object);
    if (plat::com::succeeded(created) && object) {
        // An object that does not speak the interface counts as no Game Explorer.
        if (auto* explorer = dynamic_cast<plat::com::GameExplorer*>(object)) {
            char16_t path[kQoModulePathMax] = {};
            QoUtf8DecodeCap(path, kQoModulePathMax, QoRightsModulePath);
            if (!plat::com::succeeded(explorer->verifyAccess(path, &allowed)))
                allowed = 0;
        }
    }
    // The object is released before COM is stopped, and COM is stopped only if this call's own
    // start succeeded, which leaves QoWinMain's earlier start in place.
    if (object)
        object->release();
    if (comStarted)
        plat::com::uninitialize();

    // Every refusal is told, whatever non-1 value the check left.
    if (allowed != 1 && showMessage) {
        static const char kText[] = "You do not have sufficient permissions to play this game.";
        if (QoGetConsoleMode()) {
            std::fputs(kText, stderr);
            std::fputc('\n', stderr);
            std::fflush(stderr);
        } else {
            plat::ui::messageBox(kText, "Insufficient Permissions",
                                 plat::ui::kMbOk | plat::ui::kMbIconError);
        }
    }
    return allowed == 1;
}

void QoEntryResetForTests() {
    g_entryHooks = kDefaultEntryHooks;
    QoSetShutdownSteps(nullptr);
    QoStartup = QoStartupArgs{nullptr, 0, nullptr};
    QoArgc = 0;
    for (char*& word : QoArgv)
        word = nullptr;
    QoModulePath[0] = '\0';
    QoRightsModulePath[0] = '\0';
    // Clears the record in memory only; the desktop settings are not written back here.
    QoSavedDesktop = QoSavedDesktopRecord{};
    QoRelaunchSwitch = QoNoFocusMode = QoWindowedRequest = QoFullscreenRequest = 0;
    PCSettingsSetFolderSource(nullptr);
}
