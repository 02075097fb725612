// The language-choice page shown during boot and the logic behind the PC
// video and effects option menus.
//
// Language choice: FrameworkShowLanguageSelect loads the language page,
// preselects the current language in its "LSMenu" menu and shows it; the
// page's callbacks give the menu its entries (the names of the listed
// languages) and, on select, make the chosen language current, close the
// page and announce the choice (framework event 0x4005), on which the boot
// sequence goes on.
//
// Options: a working copy of the graphics settings (PendingVideoSettings) is
// edited while a menu is open and applied on acceptance, recreating the
// device when the display mode changed and imposing a restart message when
// the enhanced-graphics choice now differs from the one the program started
// with. The menus' value and label texts come from the settings, the device
// record's pending display mode and the built-in options texts
// (davade/pc/qopcoptions.h). The GUI's video and effects menu callbacks call
// these operations; main thread only.
#pragma once

#include <cstdint>

class EventData;
class GUIDrawObject;
class GUIMenu;
class GUIObject;
struct FrameworkLanguageSelect;
struct QoD3DDeviceManager;

constexpr char kFrameworkLanguagePageFile[] = "framework-data\\gui\\languageselect.gix";
constexpr int32_t kOptionsKeepModePage = 1028;  // the menu page that keeps or reverts a new mode

// ---------------------------------------------------------------------------
// Language choice

// Registers the page's three callbacks, loads the language page file
// (false, logged, when it cannot be loaded: the callbacks are unregistered
// again), stores the list and its count (the ids before the end value 21, at
// most kFrameworkLanguageListMax), preselects in "LSMenu" the last position
// holding `currentLanguage` (0 when none), sets boot state 1 and shows the
// page "LanguageSelect". False, with the file given back, when the page does
// not show. True when shown.
bool FrameworkShowLanguageSelect(FrameworkLanguageSelect* record, const int32_t* languageList,
                                 int32_t currentLanguage);

// The page's callbacks.
// "inputa" (event 17) on the menu (the object or its nearest menu parent,
// else "LSMenu"): the language at the menu's current entry becomes the
// engine's language (an entry outside the list keeps the language), the
// ordinary layers are emptied, the page file is unloaded, the callbacks are
// unregistered and 0x4005 is broadcast to every channel and manager. 1.
int OnGUIEventLanguageSelectMenu(GUIObject* object, int32_t event, EventData* data);
// The number of languages on the page.
int OnGUIEventGetLangMenuCount(GUIObject* object, int32_t event, EventData* data);
// Writes the name of the language at the list position a menu-entry payload
// names (its first word; the language menu's name,
// kFrameworkLanguageMenuNames) into the payload's text and into the "Text"
// descendant of the payload's entry object, else of the object (the object
// itself when it has none): 1; for a position outside the list it
// writes "" and answers 0; without an object or such a payload it answers 0.
int OnGUIEventGetLangMenuEntry(GUIObject* object, int32_t event, EventData* data);

// The language menu's name of each language id, in UTF-8.
constexpr int32_t kFrameworkLanguageMenuNameCount = 21;
extern const char* const kFrameworkLanguageMenuNames[kFrameworkLanguageMenuNameCount];

// ---------------------------------------------------------------------------
// Options working copy

// The graphics settings a menu edits. The effect switches are 1 when the
// setting is both enabled and available; shadows and enhanced graphics 1
// when enabled.
struct PendingVideoSettings {
    int32_t aspectRatio;     // AspectRatio, 0 to 3
    uint8_t shadows;         // ShadowsEnabled
    int32_t shadowState;     // DesiredShadowMethod
    uint8_t bloom;           // BloomEnabled
    uint8_t depthOfField;    // DoFEnabled
    uint8_t motionBlur;      // MotionBlurEnabled
    uint8_t enhanced;        // UseHiresPending
    int32_t textureQuality;  // TextureQuality
    uint8_t edgeAA;          // EdgeAAEnabled
    uint8_t ambient;         // SSAOEnabled
    uint8_t speedBlur;       // SpeedBlurEnabled
    float brightness;        // Brightness, 0 to 20

    // Copies the live settings in and sets the screen brightness from them.
    void Load();
    // True when a field differs from the live settings.
    bool Differs() const;
    // Writes the copy back into the live settings (the aspect through
    // PCSettings::SetAspectRatio, which also sets the aspect the screen is
    // drawn for) and sets the screen brightness.
    void Apply() const;
};

// The GUI menus' working copy, taken from the heap and cleared by the static
// initialisation (GuiPendingSettings_StaticInit); null when the heap had no
// room, and then the menus change nothing.
using GuiPendingSettings = PendingVideoSettings;
extern GuiPendingSettings* g_guiPendingSettings;
void GuiPendingSettings_StaticInit();
// The option pages' own working copy.
extern PendingVideoSettings g_pendingVideoSettings;

// ---------------------------------------------------------------------------
// Options menus

// Accepts the menu: with reset, first the settings go back to their
// defaults except the enhanced-graphics choice, its value at start-up, its
// availability and the forced shader model; the copy is loaded from them
// with enhanced graphics on exactly when available, and the pending display
// mode, vertical sync and anti-aliasing come from the defaults. Then, with a
// display change pending: the copy applied, the restart message imposed
// when needed, the device recreated, "OptionsMenu" hidden and menu page
// 1028 pushed; otherwise, when the copy differs, it is applied and the
// restart message imposed when needed.
void GuiOptions_ApplyOrRestore(bool resetToDefaults);
// The value and label texts of the video and effects menus' entries (the
// menu's children, each with "Value" and "Text" children).
void GuiOptions_FillVideoValues(GUIDrawObject* menu);
void GuiOptions_FillEffectsValues(GUIDrawObject* menu);
// On the menu events up (11), down (12) and focus (28): the entry the
// cursor moves to decides the prompts: Select on "Restore" and "Accept",
// Adjust on the others (ApiMenu_ShowGuiPrompts).
void GuiOptions_UpdatePrompts(int32_t event, GUIMenu* menu, GUIDrawObject* page);

// The video and effects option menus' GUI callbacks (each answers 1): on
// "abouttoplay" (5) the working copy is loaded, on "time" (3) the value texts
// are refreshed; left (13), right (14) and accept (17) act on the current
// entry by its name; accept on "Restore" resets to the defaults, on "Accept"
// applies; Accept and back (18) announce framework event 0x4007 (video) or
// 0x4008 (effects; 0x4007 when Accept applied something).
int OnGUIEventVideoMenu(GUIObject* object, int32_t event, EventData* data);
int OnGUIEventEffectsMenu(GUIObject* object, int32_t event, EventData* data);

constexpr int32_t kOptionsVideoEvent = 0x4007;
constexpr int32_t kOptionsEffectsEvent = 0x4008;

// ---------------------------------------------------------------------------
// Option pages of the text-menu layer

constexpr int32_t kOptionsVideoPage = 1026;
constexpr int32_t kOptionsEffectsPage = 1027;
constexpr int32_t kOptionsRestartNoticePage = 1029;
constexpr int32_t kOptionsLeavePage = 1030;
constexpr int32_t kOptionsEmptyPage = 1031;
constexpr float kOptionsKeepModeSeconds = 15.0f;

struct ApiMenuPageState;
// Video settings: resolution, refresh rate, vertical sync, aspect, texture
// quality, enhanced graphics, brightness, Accept (or Back), Reset To Defaults.
void VideoPage_Enter(ApiMenuPageState* state);
void VideoPage_Draw(ApiMenuPageState* state);
void VideoPage_Update(ApiMenuPageState* state);
void VideoPage_Exit(ApiMenuPageState* state);
// Effect settings: anti-aliasing, shadows, bloom, depth of field, motion
// blur, Accept (or Back), Reset To Defaults.
void EffectsPage_Enter(ApiMenuPageState* state);
void EffectsPage_Draw(ApiMenuPageState* state);
void EffectsPage_Update(ApiMenuPageState* state);
void EffectsPage_Exit(ApiMenuPageState* state);
// Keep the new display mode or go back to the previous one, which happens by
// itself after 15 seconds.
void KeepModePage_Enter(ApiMenuPageState* state);
void KeepModePage_Draw(ApiMenuPageState* state);
void KeepModePage_Update(ApiMenuPageState* state);
void KeepModePage_Exit(ApiMenuPageState* state);
// The restart notice with its one "OK".
void RestartNoticePage_Draw(ApiMenuPageState* state);
void RestartNoticePage_Update(ApiMenuPageState* state);
// Return to game or quit.
void LeavePage_Draw(ApiMenuPageState* state);
void LeavePage_Update(ApiMenuPageState* state);

// A menu kept with an enabled byte.
struct GUIMenuHolder {
    GUIMenu* menu;
    uint8_t enabled;
};
// With a menu and the byte set: the current entry deselected, the cursor on
// the absolute entry number and that entry selected; otherwise nothing.
void GUIMenuHolder_SelectEntry(GUIMenuHolder* holder, int32_t entry);

// What recreates the device on a display change: QoD3DCreateDevice by
// default; tests install a recording one. Null puts back the default.
using OptionsMenuDeviceCreator = void (*)(QoD3DDeviceManager* device, int32_t reposition);
void OptionsMenu_SetDeviceCreator(OptionsMenuDeviceCreator creator);

// No language page active, the default device creator (the working copy's
// pointer is the tests' own to set and clear).
void FrameworkOptionsResetForTests();
void FrameworkLanguageSelectResetForTests();
