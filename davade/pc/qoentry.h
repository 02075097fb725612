// The program entry, the desktop it prepares for a full-screen game, the
// rights check and the engine's shut-down.
//
// QoEntryMain takes the place of the Windows entry point: it turns the
// program's arguments into one command-line text and runs QoWinMain, which
// saves and switches off the accessibility shortcut keys and the screen
// saver, keeps the display awake, detects the processor, starts COM, reads the
// command line, checks that the user may play, runs GameMain on the first
// processor and shuts down. QoShutdown puts the desktop back; it also runs
// when the window is closed (QoWindowClose).
#pragma once

#include "platform/ui.h"

#include <cstdint>

constexpr int32_t kQoModulePathMax = 260;
constexpr int32_t kQoArgWordsMax = 64;
constexpr int32_t kQoCommandLineMax = 8192;

// The arguments the entry point was given. The window creation uses the
// instance handle and the show command.
struct QoStartupArgs {
    void* instance;
    int32_t showCommand;
    char* commandLine;
};
extern QoStartupArgs QoStartup;

// The argument words for the framework: word 0 is the program's path, the
// others point into the command-line text.
extern int QoArgc;
extern char* QoArgv[kQoArgWordsMax];
extern char QoModulePath[kQoModulePathMax];
// The copy of the program's path that the rights check converts.
extern char QoRightsModulePath[kQoModulePathMax];

// The desktop settings as the user had them when the game started; the
// shut-down writes them back.
struct QoSavedDesktopRecord {
    plat::ui::StickyKeys sticky;
    plat::ui::ToggleKeys toggle;
    plat::ui::FilterKeys filter;
    bool screenSaverActive = true;
};
extern QoSavedDesktopRecord QoSavedDesktop;

// The saved-game thumbnail buffer (a screen capture kept with each saved
// game), owned by the saved-game writer; the shut-down frees it.
extern void* QoSaveThumbnail;
extern uint32_t QoSaveThumbnailSize;

// Steps of the entry that other modules provide. A null step is skipped.
struct QoEntryHooks {
    void (*cpuDetect)();                     // processor detection
    void (*parseCommandLine)(char* text);    // fills the argument words
    int (*gameMain)(int argc, char** argv);  // runs the game (the framework's GameMain)
};
// Null puts back the defaults: QoCpuDetect, QoParseCommandLine and no game
// (the game installs the framework's GameMain at start-up).
void QoSetEntryHooks(const QoEntryHooks* hooks);

// Steps of the shut-down that other modules provide. A null step is skipped.
struct QoShutdownSteps {
    void (*settingsSave)();   // the settings file and the registry value are written
    void (*destroyWindow)();  // the game window goes
    void (*inputRelease)();   // keyboard, controllers and mouse are released
    void (*lastCleanUp)();    // the engine's last clean-up
};
// Null puts back the defaults: the PC settings' Save and the game window's
// destruction, the other steps skipped.
void QoSetShutdownSteps(const QoShutdownSteps* steps);

// Builds the PC settings record and the device layer's records (as the C run
// time builds the program's statics) and points the settings at the per-user
// folder, then joins argv[1..argc-1]
// into the command-line text (a word holding a space, or an empty word, in
// double quotes; words that no longer fit are dropped) and runs QoWinMain.
// Returns 0.
int QoEntryMain(int argc, char** argv);

// The entry point proper; always returns 0.
int QoWinMain(void* instance, void* previousInstance, char* commandLine, int showCommand);

// With true, writes the three saved accessibility records back unchanged;
// with false, switches off the hot key (and its confirmation) of each feature
// that is off, leaving features that are on alone.
void QoAllowAccessibilityShortcuts(bool allow);

// True when the current user may play. A system without Game Explorer lets
// every user play. With showMessage, a refusal is told to the user.
bool QoCheckGameRights(bool showMessage);

// Shuts the engine down and restores the desktop.
void QoShutdown();

// The engine switches of the command line. Nothing in the engine reads the
// relaunch switch or the two display requests.
extern int32_t QoRelaunchSwitch;     // "-RelaunchMCE"
extern int32_t QoNoFocusMode;        // 0 pause while the window is inactive, 1 keep running
extern int32_t QoWindowedRequest;    // "-Windowed"
extern int32_t QoFullscreenRequest;  // "-Fullscreen"

// Splits the command-line text in place into argument words after word 0
// (the program's path, also copied for the rights check). A word in double
// quotes may hold spaces; an empty word is no word; words past the last slot
// are dropped. The engine's switches are consumed, compared without case, the
// first match winning: "-RelaunchMCE"; "-NoFocus_Pause" and
// "-NoFocus_Process" (the no-focus mode starts as the device's windowed
// state, 0 without a device); a word holding "/timeout:" sets the PC
// settings' time-out from the number after its ninth character, or from the
// next word when it is exactly "/timeout:" (no number, or one outside 0 to
// 90, gives 90); "-Windowed"; "-Fullscreen"; "-openautomate" with the word
// after it.
void QoParseCommandLine(char* text);

// The default hooks and steps, the argument words and the engine switches
// cleared, the PC settings without a folder.
void QoEntryResetForTests();
