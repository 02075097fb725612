// The options working copy and the PC video and effects option menus.
#include "dovidaz/Framework/FrameworkOptions.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qod3d.h"
#include "davade/pc/qopcoptions.h"
#include "davade/pc/qoreport.h"
#include "davade/pc/qoshutdown.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qocore/qostaticinit.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qocore/qowstr.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GUIMenu.h"
#include "dovidaz/GUI/GUIText.h"
#include "dovidaz/GUI/GameGUIThing.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

// The GUI menus edit this heap copy, while the text-menu pages edit g_pendingVideoSettings. Both
// share the pending display mode in QoDeviceRecord. It is null when its allocation failed or after
// exit, and the GUI callbacks then skip all editing.
constinit GuiPendingSettings* g_guiPendingSettings = nullptr;
constinit PendingVideoSettings g_pendingVideoSettings = {};

namespace {

constexpr float kOptionsGreyAlpha = 64.0f;
constexpr int32_t kOptionsTextMax = 256;  // a GUI text, its terminator included
constexpr float kOptionsOpaqueAlpha = 255.0f;

// Called for every display change and for the way back from one. It is kept non-null by
// OptionsMenu_SetDeviceCreator.
constinit OptionsMenuDeviceCreator g_optionsDeviceCreator = QoD3DCreateDevice;

// A built-in options text of the current language; "" for an id without one.
const char* OptionsText(int32_t id) {
    // The table is filled on first use, so no caller has to prepare it.
    if (!g_qoPCOptionsTextFilled)
        QoPCOptionsTextSelect();
    const char* text = id >= 0 && id < kQoPCOptionsTextCount ? g_qoPCOptionsText[id] : nullptr;
    return text ? text : "";
}

const char* OptionsOnOff(bool on) { return OptionsText(on ? kQoPCTextOn : kQoPCTextOff); }

// The result is exactly 0 or 1, so that Differs can compare fields directly.
uint8_t OptionsBoth(uint8_t enabled, uint8_t available) { return enabled && available ? 1 : 0; }

// A display change waits: the pending mode, vertical sync, anti-aliasing or
// window switch differs from the one in effect.
bool OptionsDisplayChangePending() {
    const QoD3DDeviceManager& d = QoDeviceRecord;
    // The presentation flag is brought to 0 or 1 first, to match the form of requestedWindowed.
    return d.requestedWindowed != (d.presentation.windowed ? 1 : 0) ||
           d.requestedModeIndex != d.defaultModeIndex ||
           d.requestedVerticalSync != d.verticalSync || d.requestedAntiAlias != d.antiAlias;
}

// The pending display mode; null when there is no mode list or the pending
// index is outside it.
const plat::gfx::DisplayMode* OptionsPendingMode() {
    const QoD3DDeviceManager& d = QoDeviceRecord;
    // The list is also refused when its count exceeds the array's limit, so an accepted index lies
    // inside the array.
    if (d.requestedModeIndex < 0 || d.requestedModeIndex >= d.modeCount ||
        d.modeCount > kQoModeListMax)
        return nullptr;
    return &d.modes[d.requestedModeIndex];
}

// A label of the game text table as UTF-8, cut to the GUI's text size.
void OptionsGameText(const char* label, char* out, size_t capacity) {
    const void* text = QoTextTableFind(label);
    size_t n = 0;
    if (QoTextGetWide() == 1) {
        for (const char16_t* c = static_cast<const char16_t*>(text); *c; ++c) {
            // A character that does not fit whole ends the text, so no UTF-8 sequence is split.
            // With capacity 256 and 254 bytes written, a two-byte character is dropped and the
            // terminator goes to index 254.
            const size_t length = size_t(QoUtf8EncodedLength(*c));
            if (n + length >= capacity)
                break;
            QoUtf8EncodeChar(out + n, *c);
            n += length;
        }
    } else {
        // Text that is not wide is copied byte by byte, with one byte kept for the terminator.
        for (const char* c = static_cast<const char*>(text); *c && n + 1 < capacity; ++c)
            out[n++] = *c;
    }
    out[n] = '\0';
}

struct OptionsEntry {
    GUIDrawObject* entry;
    GUIDrawObject* value;
    GUIDrawObject* label;
};

OptionsEntry OptionsEntryOf(GUIDrawObject* entry) {
    return {entry, entry->FindDescendant("Value"), entry->FindDescendant("Text")};
}

bool OptionsIs(const OptionsEntry& e, const char* name) { return e.entry->name.EqualsCStr(name); }

void OptionsSetValue(const OptionsEntry& e, const char* text) { GUI_SetText(e.value, text); }

// Labels are written until they hold their text; after that they stay.
void OptionsSetLabel(const OptionsEntry& e, const char* text) {
    // Only the first 255 bytes are compared, as a GUI text holds no more. A longer text would
    // otherwise look different on every fill and be written again each time.
    if (e.label && std::strncmp(GUI_GetText(e.label), text, kOptionsTextMax - 1) != 0)
        GUI_SetText(e.label, text);
}

// Alpha is the fourth colour component on a scale to 255; grey is 64. An entry may lack either
// part.
void OptionsSetAlpha(const OptionsEntry& e, float alpha) {
    if (e.value)
        e.value->colour[3] = alpha;
    if (e.label)
        e.label->colour[3] = alpha;
}

// "Restore" and "Accept", the same in both menus.
bool OptionsFillCommon(const OptionsEntry& e, const PendingVideoSettings& copy) {
    // True tells that the entry was one of the two.
    if (OptionsIs(e, "Restore")) {
        OptionsSetLabel(e, OptionsText(kQoPCTextResetToDefaults));
        if (e.label)
            e.label->colour[3] = kOptionsOpaqueAlpha;
        return true;
    }
    if (OptionsIs(e, "Accept")) {
        // Worked out at every fill, so the entry turns from "back" to "accept" with the first
        // edit, and back again when the edit is undone.
        const bool changed = copy.Differs() || OptionsDisplayChangePending();
        GUI_SetText(e.label, OptionsText(changed ? kQoPCTextAccept : kQoPCTextBack));
        return true;
    }
    return false;
}

// Entries are recognised by object name, not by position. Resolution, refresh rate and vertical
// sync come from the device record's pending values, the rest from the copy. Without a pending
// mode the first two keep the value text they had.
void OptionsFillVideoEntry(const OptionsEntry& e, const PendingVideoSettings& copy) {
    const PCSettings& s = g_pcSettings;
    const QoD3DDeviceManager& d = QoDeviceRecord;
    char value[kOptionsTextMax];
    if (OptionsIs(e, "Resolution")) {
        if (const plat::gfx::DisplayMode* mode = OptionsPendingMode()) {
            std::snprintf(value, sizeof value, "%u x %u", mode->width, mode->height);
            OptionsSetValue(e, value);
        }
        OptionsSetLabel(e, OptionsText(kQoPCTextScreenResolution));
    } else if (OptionsIs(e, "Refresh")) {
        if (const plat::gfx::DisplayMode* mode = OptionsPendingMode()) {
            std::snprintf(value, sizeof value, "%uHz", mode->refreshRate);
            OptionsSetValue(e, value);
        }
        OptionsSetLabel(e, OptionsText(kQoPCTextRefreshRate));
    } else if (OptionsIs(e, "VerticalSync")) {
        OptionsSetValue(e, OptionsOnOff(d.requestedVerticalSync != 0));
        OptionsSetLabel(e, OptionsText(kQoPCTextVerticalSync));
    } else if (OptionsIs(e, "Aspect")) {
        static constexpr const char* kAspects[] = {"4:3", "16:9", "16:10"};
        const int32_t a = copy.aspectRatio;
        // 0 to 2 index the table and 3 means the ratio of the screen resolution; for anything else
        // the option's own name is shown.
        OptionsSetValue(e, a >= 0 && a < 3 ? kAspects[a]
                           : a == 3        ? OptionsText(kQoPCTextFromScreenRes)
                                           : OptionsText(kQoPCTextAspectRatio));
        OptionsSetLabel(e, OptionsText(kQoPCTextAspectRatio));
    } else if (OptionsIs(e, "TextureQuality")) {
        OptionsSetValue(e, OptionsText(copy.textureQuality ? kQoPCTextHigh : kQoPCTextLow));
        OptionsSetLabel(e, OptionsText(kQoPCTextTextureQuality));
    } else if (OptionsIs(e, "EnhancedGraphics")) {
        OptionsSetValue(e, OptionsOnOff(copy.enhanced != 0));
        OptionsSetLabel(e, OptionsText(kQoPCTextEnhancedGraphics));
        OptionsSetAlpha(e, s.highDetailAvailable ? kOptionsOpaqueAlpha : kOptionsGreyAlpha);
    } else if (OptionsIs(e, "Brightness")) {
        // The bar's clip is played with three units per brightness step, cut to a whole number:
        // brightness 7 gives 21, and the maximum of 20 gives 60.
        if (GUIDrawObject* bar = e.entry->FindDescendant("Bar"))
            GUI_Play(bar, true, 1, 0.0f, float(int32_t(copy.brightness * 3.0f)), -1);
        char label[kOptionsTextMax];
        OptionsGameText("SCREEN_BRIGHTNESS", label, sizeof label);
        OptionsSetLabel(e, label);
    } else {
        OptionsFillCommon(e, copy);
    }
}

void OptionsFillEffectsEntry(const OptionsEntry& e, const PendingVideoSettings& copy) {
    const PCSettings& s = g_pcSettings;
    const QoD3DDeviceManager& d = QoDeviceRecord;
    if (OptionsIs(e, "FSAA")) {
        static constexpr const char* kLevels[] = {"2X", "4X", "8X", "16X"};
        // An externally made setting takes precedence over the pending level, which is then not
        // shown.
        const int32_t level = s.FSAA == 6 ? 6 : d.requestedAntiAlias;
        // Level 0 is off and levels 1 to 4 index the table from 0, so level 2 reads "4X".
        OptionsSetValue(e, level >= 1 && level <= 4 ? kLevels[level - 1]
                           : level == 6             ? OptionsText(kQoPCTextExternallySet)
                                                    : OptionsText(kQoPCTextOff));
        OptionsSetLabel(e, OptionsText(kQoPCTextFSAA));
        OptionsSetAlpha(e, d.HasAntiAliasLevels() ? kOptionsOpaqueAlpha : kOptionsGreyAlpha);
    } else if (OptionsIs(e, "Shadows")) {
        // Shadows read as on only when the chosen method is available too.
        OptionsSetValue(e,
                        OptionsOnOff(copy.shadows && s.IsShadowMethodAvailable(copy.shadowState)));
        OptionsSetLabel(e, OptionsText(kQoPCTextShadows));
    } else if (OptionsIs(e, "Bloom")) {
        OptionsSetValue(e, OptionsOnOff(copy.bloom != 0));
        OptionsSetLabel(e, OptionsText(kQoPCTextBloom));
    } else if (OptionsIs(e, "DepthOfField")) {
        OptionsSetValue(e, OptionsOnOff(copy.depthOfField != 0));
        OptionsSetLabel(e, OptionsText(kQoPCTextDepthOfField));
        OptionsSetAlpha(e, s.dofAvailable ? kOptionsOpaqueAlpha : kOptionsGreyAlpha);
    } else if (OptionsIs(e, "Ambient")) {
        OptionsSetValue(e, OptionsOnOff(copy.ambient != 0));
        OptionsSetLabel(e, OptionsText(kQoPCTextAmbientOcclusion));
    } else if (OptionsIs(e, "OptionsBlur")) {
        OptionsSetValue(e, OptionsOnOff(copy.speedBlur == 1));
        OptionsSetLabel(e, OptionsText(kQoPCTextSpeedBlur));
        OptionsSetAlpha(e, s.speedBlurAvailable ? kOptionsOpaqueAlpha : kOptionsGreyAlpha);
    } else {
        OptionsFillCommon(e, copy);
    }
}

template <class FillEntry>
void OptionsFill(GUIDrawObject* menu, FillEntry fill) {
    if (!menu || !g_guiPendingSettings)
        return;
    // The menu's children are cast without a check, so they must all be draw objects.
    for (ISerialise* entry = menu->objects.Head(); entry; entry = entry->Next())
        fill(OptionsEntryOf(static_cast<GUIDrawObject*>(entry)), *g_guiPendingSettings);
}

void OptionsImposeRestartMessage() {
    const PCSettings& s = g_pcSettings;
    // Enhanced graphics changes only after a restart, so the message appears while the pending
    // choice differs from the one in use. Callers run this after Apply, which writes the pending
    // choice.
    if (s.UseHiresPending != s.UseHires && g_frameworkImpose)
        g_frameworkImpose->ShowMessage(OptionsText(kQoPCTextRestartNeeded));
}

// The live settings into the copy.
void OptionsRead(PendingVideoSettings* copy) {
    const PCSettings& s = g_pcSettings;
    copy->aspectRatio = s.AspectRatio;
    copy->shadows = s.ShadowsEnabled ? 1 : 0;
    copy->shadowState = s.DesiredShadowMethod;
    copy->bloom = OptionsBoth(s.BloomEnabled, s.bloomAvailable);
    copy->depthOfField = OptionsBoth(s.DoFEnabled, s.dofAvailable);
    copy->motionBlur = OptionsBoth(s.MotionBlurEnabled, s.motionBlurAvailable);
    copy->enhanced = s.UseHiresPending ? 1 : 0;
    copy->textureQuality = s.TextureQuality;
    copy->edgeAA = OptionsBoth(s.EdgeAAEnabled, s.edgeAAAvailable);
    copy->ambient = OptionsBoth(s.SSAOEnabled, s.ssaoAvailable);
    copy->speedBlur = OptionsBoth(s.SpeedBlurEnabled, s.speedBlurAvailable);
    copy->brightness = s.Brightness;
}

// Run at exit. The pointer is cleared so that a later callback or fill finds no copy.
void OptionsFreeSnapshot() {
    delete g_guiPendingSettings;
    g_guiPendingSettings = nullptr;
}

// The display before the last change, for the keep-or-revert page.
struct OptionsDisplay {
    int32_t modeIndex;
    int32_t verticalSync;
    int32_t antiAlias;
    int32_t windowed;
};
// Mode index -1 means no display change has been made yet; the keep-or-revert page then has
// nothing to go back to.
constinit OptionsDisplay g_optionsPreviousDisplay = {-1, 0, 0, 0};

// The device reset to the pending mode; the mode in effect before is kept.
void OptionsChangeDisplay() {
    QoD3DDeviceManager& d = QoDeviceRecord;
    // Taken before the device is created anew, since that puts the pending values into effect and
    // the old ones would be lost.
    g_optionsPreviousDisplay = {d.defaultModeIndex, d.verticalSync, d.antiAlias,
                                d.presentation.windowed ? 1 : 0};
    g_optionsDeviceCreator(&d, 1);
}

// A GUI page of the loaded collections shown or hidden.
void OptionsShowGuiPage(const char* name, bool shown) {
    if (GUIDrawObject* page = g_gameGUIThing ? g_gameGUIThing->FindDrawObject(name) : nullptr)
        page->SetVisibilityOverride(shown ? 1 : 0);
}

// Every setting back at its default but the enhanced-graphics choice, its
// value at start-up, its availability and the forced shader model; the copy
// loaded from them with enhanced graphics on exactly when available; the
// display-mode list at the default mode, vertical sync and anti-aliasing.
void OptionsRestoreDefaults(PendingVideoSettings* copy) {
    PCSettings& s = g_pcSettings;
    QoD3DDeviceManager& d = QoDeviceRecord;
    // Held aside because SetDefaults would overwrite them; they are put back before the copy is
    // loaded, so the load already sees the preserved values.
    const uint8_t useHires = s.UseHires;
    const uint8_t useHiresPending = s.UseHiresPending;
    const uint8_t highDetailAvailable = s.highDetailAvailable;
    const int32_t forceShaderModel = s.ForceShaderModel;
    s.SetDefaults();
    s.UseHires = useHires;
    s.UseHiresPending = useHiresPending;
    s.highDetailAvailable = highDetailAvailable;
    s.ForceShaderModel = forceShaderModel;
    copy->Load();
    // Overrides the choice just loaded: restoring defaults asks for enhanced graphics wherever it
    // is available.
    copy->enhanced = s.highDetailAvailable ? 1 : 0;
    // Speed blur keeps the default the load gave it.
    const int32_t mode = d.FindDisplayMode(
        uint32_t(s.ScreenWidth > 0 ? s.ScreenWidth : 0),
        uint32_t(s.ScreenHeight > 0 ? s.ScreenHeight : 0),
        uint32_t(s.ScreenRefreshRate > 0 ? s.ScreenRefreshRate : 0), d.requestedWindowed);
    // An index at or past the count means no mode matched the default size and rate; the mode
    // list's own default is taken instead.
    d.requestedModeIndex = mode < d.modeCount ? mode : d.defaultModeIndex;
    d.requestedVerticalSync = s.VerticalSync ? 1 : 0;
    // A setting outside the selectable levels, such as 6 for externally set, becomes 0, which is
    // off.
    d.requestedAntiAlias = s.FSAA >= 0 && s.FSAA < kQoAntiAliasLevels ? s.FSAA : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The working copy

void PendingVideoSettings::Load() {
    // Reading the settings again also puts the saved brightness back on the screen, which undoes a
    // preview made while editing. Brightness 10 is passed on as 1.0.
    OptionsRead(this);
    QoRndrSetBrightness(brightness / 10.0f);
}

bool PendingVideoSettings::Differs() const {
    // The live side is read afresh through OptionsRead, so both sides follow the same rules. A new
    // field has to be added there, here and in Apply, or its edits are missed or lost.
    PendingVideoSettings live;
    OptionsRead(&live);
    return live.aspectRatio != aspectRatio || live.shadows != shadows ||
           live.shadowState != shadowState || live.bloom != bloom ||
           live.depthOfField != depthOfField || live.motionBlur != motionBlur ||
           live.enhanced != enhanced || live.textureQuality != textureQuality ||
           live.edgeAA != edgeAA || live.ambient != ambient || live.speedBlur != speedBlur ||
           live.brightness != brightness;
}

// Writes the whole copy to the live settings and saves them. Display mode, vertical sync and
// anti-aliasing level are not part of the copy; they wait in the device record for
// OptionsChangeDisplay.
void PendingVideoSettings::Apply() const {
    PCSettings& s = g_pcSettings;
    s.SetAspectRatio(aspectRatio);
    s.ShadowsEnabled = shadows;
    s.DesiredShadowMethod = shadowState;
    s.BloomEnabled = bloom;
    s.DoFEnabled = depthOfField;
    s.MotionBlurEnabled = motionBlur;
    // Goes to the pending choice; the one in use stays, which is what the restart message
    // compares.
    s.UseHiresPending = enhanced;
    s.TextureQuality = textureQuality;
    s.EdgeAAEnabled = edgeAA;
    s.SSAOEnabled = ambient;
    s.SpeedBlurEnabled = speedBlur;
    s.Brightness = brightness;
    s.Save();
    QoRndrSetBrightness(brightness / 10.0f);
}

void GuiPendingSettings_StaticInit() {
    // A failed allocation leaves null instead of throwing, and the exit step is registered only
    // when there is something to free.
    g_guiPendingSettings = new (std::nothrow) PendingVideoSettings{};
    if (g_guiPendingSettings)
        QoStaticExitAdd("PendingVideoSettings", OptionsFreeSnapshot);
}

// ---------------------------------------------------------------------------
// The menus

void GuiOptions_ApplyOrRestore(bool resetToDefaults) {
    PendingVideoSettings* copy = g_guiPendingSettings;
    if (!copy)
        return;
    // Restoring only edits the copy and the pending display values; the checks below then apply
    // them as if the player had chosen them.
    if (resetToDefaults)
        OptionsRestoreDefaults(copy);
    // The settings are applied and saved before the device is reset. The options menu is hidden
    // for the keep-or-revert page, whose exit shows it again. This branch applies the copy even if
    // only the display changed.
    if (OptionsDisplayChangePending()) {
        copy->Apply();
        OptionsImposeRestartMessage();
        OptionsChangeDisplay();
        OptionsShowGuiPage("OptionsMenu", false);
        ApiMenu_PushPage(kOptionsKeepModePage, 0);
    } else if (copy->Differs()) {
        copy->Apply();
        OptionsImposeRestartMessage();
    }
}

void GuiOptions_FillVideoValues(GUIDrawObject* menu) { OptionsFill(menu, OptionsFillVideoEntry); }

void GuiOptions_FillEffectsValues(GUIDrawObject* menu) {
    OptionsFill(menu, OptionsFillEffectsEntry);
}

void GuiOptions_UpdatePrompts(int32_t event, GUIMenu* menu, GUIDrawObject* page) {
    // Other events, and a missing menu, leave the prompts as they are.
    if (!menu || (event != kGUIEventInputUp && event != kGUIEventInputDown &&
                  event != kGUIEventGainedInputFocus))
        return;
    // Up and down are handled while the menu still reports the old entry, so the entry being moved
    // to is worked out here.
    int32_t entry = menu->GetSelection(0, true);
    if (event == kGUIEventInputUp)
        --entry;
    else if (event == kGUIEventInputDown)
        ++entry;
    // The last index is one lower in the effects menu: with 8 entry objects it is 6 there and 7 in
    // any other menu.
    const int32_t last =
        menu->GetEntryObjectCount() - (menu->name.EqualsCStr("EffectsSettingsMenu") ? 2 : 1);
    if (entry > last)
        entry = last;
    if (entry < 0)
        entry = 0;
    // Entry objects are counted from the first visible one: entry 5 with the menu scrolled by 2 is
    // object 3. There may be no object at that place.
    GUIDrawObject* object = menu->GetEntryObject(entry - menu->scroll);
    if (!object)
        return;
    // These two are pressed, not stepped through with left and right, so they get the other set of
    // prompts.
    const bool select = object->name.EqualsCStr("Restore") || object->name.EqualsCStr("Accept");
    ApiMenu_ShowGuiPrompts(page, select ? 0 : 1);
}

void GUIMenuHolder_SelectEntry(GUIMenuHolder* holder, int32_t entry) {
    // A disabled holder ignores the selection, as does one without a menu.
    if (!holder || !holder->menu || !holder->enabled)
        return;
    holder->menu->SelectEntry(entry, 0, true);
}

// ---------------------------------------------------------------------------
// The option pages of the text-menu layer and the GUI menus' callbacks

namespace {

// Ids for OptionsText, used alongside the kQoPCText ones.
constexpr int32_t kOptionPagesTextQuitToWindows = 1;
constexpr int32_t kOptionPagesTextReturnToGame = 3;
constexpr int32_t kOptionPagesTextOk = 13;
constexpr int32_t kOptionPagesTextUseCurrent = 25;
constexpr int32_t kOptionPagesTextRevert = 27;
constexpr int32_t kOptionPagesTextEdgeAA = 37;
constexpr int32_t kOptionPagesExternallySet = 6;  // the anti-aliasing setting set outside
constexpr float kOptionPagesBrightnessMax = 20.0f;
// The keep-mode page holds its time and row for its first updates.
constexpr int32_t kOptionPagesKeepHeldUpdates = 3;

// Updates counted since the keep-or-revert page was entered; it stops at
// kOptionPagesKeepHeldUpdates.
constinit int32_t g_optionPagesKeepUpdates = 0;

// The alpha is scaled by the menu's time value, so the row follows it: 255 at 0.5 gives 127, the
// fraction being cut.
int32_t OptionPagesAlpha(float alpha) { return int32_t(alpha * ApiMenu_Settings.menuTime); }
int32_t OptionPagesAvailableAlpha(bool available) {
    return OptionPagesAlpha(available ? kOptionsOpaqueAlpha : kOptionsGreyAlpha);
}

void OptionPagesPrint(ApiMenuPageState* state, int32_t alpha, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void OptionPagesPrint(ApiMenuPageState* state, int32_t alpha, const char* format, ...) {
    // A longer line is cut to 255 bytes and still terminated.
    char line[kOptionsTextMax];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    ApiMenu_PrintEntry(state, line, alpha);
}

void OptionPagesSound(int32_t sound) { ApiMenu_SetPendingSound(sound); }
void OptionPagesMoved() { OptionPagesSound(ApiMenu_Settings.soundMove); }
void OptionPagesRefused() { OptionPagesSound(ApiMenu_Settings.soundRefused); }

// Anti-aliasing levels can be chosen: the device offers one and the setting
// is not made outside the game.
bool OptionPagesAntiAliasOffered() {
    return QoDeviceRecord.HasAntiAliasLevels() && g_pcSettings.FSAA != kOptionPagesExternallySet;
}
// Shadows can be changed without an anti-aliasing level, or with shadow method 1.
bool OptionPagesShadowsChangeable(const PendingVideoSettings& copy) {
    return QoDeviceRecord.requestedAntiAlias == 0 || copy.shadowState == 1;
}

bool OptionPagesChanged(const PendingVideoSettings& copy) {
    return OptionsDisplayChangePending() || copy.Differs();
}

// Accept, blinking while something changed; otherwise Back.
void OptionPagesPrintAccept(ApiMenuPageState* state, const PendingVideoSettings& copy) {
    // The blink switches between full and zero alpha; Back uses the steady menu alpha.
    if (OptionPagesChanged(copy))
        ApiMenu_PrintEntry(state, OptionsText(kQoPCTextAccept),
                           OptionPagesAlpha(ApiMenu_BlinkOn ? kOptionsOpaqueAlpha : 0.0f));
    else
        ApiMenu_PrintEntry(state, OptionsText(kQoPCTextBack), ApiMenu_Settings.menuAlpha);
}

// Back: the display-mode list at the current mode, the edits discarded.
void OptionPagesBack() {
    QoDeviceRecord.BeginSettingsEdit();
    // Loading also returns the screen to the saved brightness.
    g_pendingVideoSettings.Load();
    OptionPagesSound(ApiMenu_Settings.soundBack);
    ApiMenu_PopPage();
}

// Accept on a page: without a display change the copy is applied when it
// differs; with one the device is reset and the keep-or-revert page opens.
void OptionPagesAccept() {
    PendingVideoSettings& copy = g_pendingVideoSettings;
    // Nothing needs a device reset here, so the page simply closes. The sound tells whether
    // anything was applied.
    if (!OptionsDisplayChangePending()) {
        if (copy.Differs()) {
            OptionPagesSound(ApiMenu_Settings.soundConfirm);
            copy.Apply();
            OptionsImposeRestartMessage();
        } else {
            OptionPagesSound(ApiMenu_Settings.soundBack);
        }
        ApiMenu_PopPage();
        return;
    }
    OptionPagesSound(ApiMenu_Settings.soundConfirm);
    // No restart message on this path: KeepModePage_Update opens the restart notice once the new
    // mode is kept.
    copy.Apply();
    OptionsChangeDisplay();
    // This page goes before the next one is pushed, so leaving the keep-or-revert page returns to
    // the page below this one.
    ApiMenu_PopPage();
    ApiMenu_PushPage(kOptionsKeepModePage, 0);
}

int32_t OptionPagesStepAspect(int32_t aspect, int32_t step) {
    aspect += step;
    // Wraps at both ends: 3 stepped up gives 0, and 0 stepped down gives 3.
    return aspect > 3 ? 0 : aspect < 0 ? 3 : aspect;
}

// The anti-aliasing choice: with enhanced graphics in use edge
// anti-aliasing toggles and the level clears; otherwise the level steps
// (below 0 comes 4, above 4 comes 0) and then moves on upwards past the
// levels the device lacks.
void OptionPagesStepAntiAlias(PendingVideoSettings* copy, int32_t step) {
    QoD3DDeviceManager& d = QoDeviceRecord;
    if (g_pcSettings.UseHires) {
        copy->edgeAA ^= 1;
        d.requestedAntiAlias = 0;
        return;
    }
    int32_t level = d.requestedAntiAlias + step;
    level = level < 0 ? kQoAntiAliasLevels - 1 : level >= kQoAntiAliasLevels ? 0 : level;
    // Level 0 needs no support from the device and ends the search, and the counter bounds it.
    // Stepping up from 0 on a device without level 1 but with level 2 gives 1, then 2; past the
    // last level it wraps to off.
    for (int32_t i = 0;
         i < kQoAntiAliasLevels && level != 0 && !d.IsMultisampleModeAvailable(level); ++i)
        level = level + 1 >= kQoAntiAliasLevels ? 0 : level + 1;
    d.requestedAntiAlias = level;
}

void OptionPagesToggle(uint8_t* value) { *value = *value ? 0 : 1; }

void OptionPagesBroadcast(int32_t eventId) {
    if (!g_gameFramework)
        return;
    // Addressed to all channels and all managers, with no payload.
    FrameworkEventData data = {eventId, 0xFFFFFFFFu, -1, 0};
    FrameworkBroadcastEvent(&g_gameFramework->listeners, eventId, &data);
}

// The name of a menu's current entry ("" when none).
const char* OptionPagesEntryName(GUIMenu* menu) {
    // Index -1 asks for the current entry. The empty name matches none of the option names, so the
    // callbacks then change nothing.
    GUIDrawObject* entry = menu ? menu->GetEntryObject(-1) : nullptr;
    return entry ? entry->name.CStr() : "";
}

bool OptionPagesIs(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

}  // namespace

// Edits left over from an earlier visit are replaced by the live settings.
void VideoPage_Enter(ApiMenuPageState*) { g_pendingVideoSettings.Load(); }

// The rows are printed in the order in which VideoPage_Update numbers them, from resolution at 0
// to reset at 8. A row added or moved here must be added or moved there too.
void VideoPage_Draw(ApiMenuPageState* state) {
    const PendingVideoSettings& copy = g_pendingVideoSettings;
    const QoD3DDeviceManager& d = QoDeviceRecord;
    const int32_t alpha = ApiMenu_Settings.menuAlpha;
    // May be null; size and rate are then printed as 0.
    const plat::gfx::DisplayMode* mode = OptionsPendingMode();
    OptionPagesPrint(state, alpha, "%s: %d x %d", OptionsText(kQoPCTextScreenResolution),
                     mode ? int32_t(mode->width) : 0, mode ? int32_t(mode->height) : 0);
    OptionPagesPrint(state, alpha, "%s: %dHz", OptionsText(kQoPCTextRefreshRate),
                     mode ? int32_t(mode->refreshRate) : 0);
    OptionPagesPrint(state, alpha, "%s: %s", OptionsText(kQoPCTextVerticalSync),
                     OptionsOnOff(d.requestedVerticalSync != 0));
    const char* aspect = OptionsText(kQoPCTextAspectRatio);
    switch (copy.aspectRatio) {
        case 0:
            OptionPagesPrint(state, alpha, "%s: 4:3", aspect);
            break;
        case 1:
            OptionPagesPrint(state, alpha, "%s: 16:9", aspect);
            break;
        case 2:
            OptionPagesPrint(state, alpha, "%s: 16:10", aspect);
            break;
        case 3:
            OptionPagesPrint(state, alpha, "%s: %s", aspect, OptionsText(kQoPCTextFromScreenRes));
            break;
        default:
            // A ratio outside 0 to 3 is shown as such instead of being read as one of the known
            // ones.
            OptionPagesPrint(state, alpha, "%s: ERROR", aspect);
            break;
    }
    OptionPagesPrint(state, alpha, "%s: %s", OptionsText(kQoPCTextTextureQuality),
                     OptionsText(copy.textureQuality ? kQoPCTextHigh : kQoPCTextLow));
    OptionPagesPrint(state, OptionPagesAvailableAlpha(g_pcSettings.highDetailAvailable != 0),
                     "%s: %s", OptionsText(kQoPCTextEnhancedGraphics),
                     OptionsOnOff(copy.enhanced != 0));
    char brightness[kOptionsTextMax];
    OptionsGameText("SCREEN_BRIGHTNESS", brightness, sizeof brightness);
    // Steps of 1 between 0 and 20 are shown as 0.0 to 2.0, so 13 prints as 1.3.
    OptionPagesPrint(state, alpha, "%s: %.1f", brightness, double(copy.brightness / 10.0f));
    OptionPagesPrintAccept(state, copy);
    ApiMenu_PrintEntry(state, OptionsText(kQoPCTextResetToDefaults), alpha);
}

void VideoPage_Update(ApiMenuPageState* state) {
    PendingVideoSettings& copy = g_pendingVideoSettings;
    QoD3DDeviceManager& d = QoDeviceRecord;
    // Back is tested before the rows, so it works on each of them and wins over other input of the
    // same update.
    if (state->back) {
        OptionPagesBack();
        return;
    }
    // Accept steps forward like right, so an option can be cycled with one key.
    const bool forward = state->right || state->accept;
    const bool any = forward || state->left;
    switch (state->row) {
        case 0:
        case 1:
            if (!any)
                return;
            if (state->row == 0)
                forward ? d.NextResolution() : d.PrevResolution();
            else
                forward ? d.NextRefreshRate() : d.PrevRefreshRate();
            break;
        case 2:
            if (!any)
                return;
            d.requestedVerticalSync = d.requestedVerticalSync ? 0 : 1;
            // Motion blur follows vertical sync: switching sync on also switches blur on, and off
            // likewise. The player can still change blur alone on the effects page.
            copy.motionBlur = uint8_t(d.requestedVerticalSync);
            break;
        case 3:
            if (!any)
                return;
            copy.aspectRatio = OptionPagesStepAspect(copy.aspectRatio, forward ? 1 : -1);
            break;
        case 4:
            if (!any)
                return;
            copy.textureQuality = copy.textureQuality ? 0 : 1;
            break;
        case 5:
            if (!any)
                return;
            // The row stays selectable when greyed, but answers with the refusal sound.
            if (!g_pcSettings.highDetailAvailable) {
                OptionPagesRefused();
                return;
            }
            OptionPagesToggle(&copy.enhanced);
            break;
        case 6:  // silent, and the screen follows at once
            if (state->left && copy.brightness > 0.0f)
                copy.brightness -= 1.0f;
            else if (state->right && copy.brightness < kOptionPagesBrightnessMax)
                copy.brightness += 1.0f;
            // Runs on each update of this row, even without input. Accept does not change the
            // value here. Only the screen changes; the setting itself waits for Apply.
            QoRndrSetBrightness(copy.brightness / 10.0f);
            return;
        case 7:
            if (state->accept)
                OptionPagesAccept();
            return;
        case 8:
            if (state->accept) {
                // Defaults take effect at once, without a second accept. If they change nothing,
                // the page just closes with the back sound.
                OptionsRestoreDefaults(&copy);
                OptionPagesAccept();
            }
            return;
        default:
            return;
    }
    // Reached only by rows that changed something; brightness, accept and reset have returned
    // before.
    OptionPagesMoved();
}

void VideoPage_Exit(ApiMenuPageState*) {}

void EffectsPage_Enter(ApiMenuPageState*) { g_pendingVideoSettings.Load(); }

// Rows are numbered 0 to 6 in print order, and EffectsPage_Update relies on the same order. With
// enhanced graphics in use, row 0 shows edge anti-aliasing instead of a level.
void EffectsPage_Draw(ApiMenuPageState* state) {
    const PendingVideoSettings& copy = g_pendingVideoSettings;
    const PCSettings& s = g_pcSettings;
    const QoD3DDeviceManager& d = QoDeviceRecord;
    const int32_t alpha = ApiMenu_Settings.menuAlpha;
    const char* fsaa = OptionsText(kQoPCTextFSAA);
    if (s.UseHires) {
        const int32_t text = s.FSAA == kOptionPagesExternallySet ? kQoPCTextExternallySet
                             : copy.edgeAA                       ? kOptionPagesTextEdgeAA
                                                                 : kQoPCTextOff;
        ApiMenu_PrintEntry(state, OptionsText(text), OptionPagesAlpha(kOptionsOpaqueAlpha));
    } else {
        static constexpr const char* kLevels[] = {"2X", "4X", "8X", "16X"};
        const int32_t level =
            s.FSAA == kOptionPagesExternallySet ? kOptionPagesExternallySet : d.requestedAntiAlias;
        // Greyed under the same test that makes EffectsPage_Update refuse the row.
        const int32_t a = OptionPagesAvailableAlpha(OptionPagesAntiAliasOffered());
        if (level >= 1 && level <= 4)
            OptionPagesPrint(state, a, "%s: %s", fsaa, kLevels[level - 1]);
        else
            ApiMenu_PrintEntry(
                state,
                OptionsText(level == kOptionPagesExternallySet ? kQoPCTextExternallySet
                                                               : kQoPCTextOff),
                a);
    }
    const bool shadows = OptionPagesShadowsChangeable(copy);
    // While shadows cannot be changed they read as off, whatever the copy holds.
    OptionPagesPrint(state, OptionPagesAvailableAlpha(shadows), "%s: %s",
                     OptionsText(kQoPCTextShadows), OptionsOnOff(copy.shadows && shadows));
    OptionPagesPrint(state, OptionPagesAvailableAlpha(s.bloomAvailable != 0), "%s: %s",
                     OptionsText(kQoPCTextBloom), OptionsOnOff(copy.bloom != 0));
    OptionPagesPrint(state, OptionPagesAvailableAlpha(s.dofAvailable != 0), "%s: %s",
                     OptionsText(kQoPCTextDepthOfField), OptionsOnOff(copy.depthOfField != 0));
    char blur[kOptionsTextMax];
    char onOff[kOptionsTextMax];
    OptionsGameText("SCREEN_MOTIONBLUR", blur, sizeof blur);
    // The words come from the game text table, like the label, so they need a buffer of their own.
    OptionsGameText(copy.motionBlur ? "ON" : "OFF", onOff, sizeof onOff);
    OptionPagesPrint(state, OptionPagesAvailableAlpha(s.motionBlurAvailable != 0), "%s: %s", blur,
                     onOff);
    OptionPagesPrintAccept(state, copy);
    ApiMenu_PrintEntry(state, OptionsText(kQoPCTextResetToDefaults), alpha);
}

void EffectsPage_Update(ApiMenuPageState* state) {
    PendingVideoSettings& copy = g_pendingVideoSettings;
    const PCSettings& s = g_pcSettings;
    if (state->back) {
        OptionPagesBack();
        return;
    }
    // All three inputs toggle a switch; only anti-aliasing on row 0 has a direction.
    const bool any = state->left || state->right || state->accept;
    // The switch only picks the field and whether it may change; the shared end of the function
    // does the toggling and the sound. Each case that reaches that end has set the pointer.
    uint8_t* toggled = nullptr;
    bool allowed = false;
    switch (state->row) {
        case 0:
            if (!any)
                return;
            if (!OptionPagesAntiAliasOffered()) {
                OptionPagesRefused();
                return;
            }
            // Left steps down; right and accept both step up.
            OptionPagesStepAntiAlias(&copy, state->left ? -1 : 1);
            OptionPagesMoved();
            return;
        case 1:
            toggled = &copy.shadows;
            allowed = OptionPagesShadowsChangeable(copy);
            break;
        case 2:
            toggled = &copy.bloom;
            allowed = s.bloomAvailable != 0;
            break;
        case 3:
            toggled = &copy.depthOfField;
            allowed = s.dofAvailable != 0;
            break;
        case 4:
            toggled = &copy.motionBlur;
            allowed = s.motionBlurAvailable != 0;
            break;
        case 5:
            if (state->accept)
                OptionPagesAccept();
            return;
        case 6:
            if (state->accept) {
                OptionsRestoreDefaults(&copy);
                OptionPagesAccept();
            }
            return;
        default:
            return;
    }
    if (!any)
        return;
    if (!allowed) {
        OptionPagesRefused();
        return;
    }
    OptionPagesToggle(toggled);
    OptionPagesMoved();
}

void EffectsPage_Exit(ApiMenuPageState*) {}

void KeepModePage_Enter(ApiMenuPageState* state) {
    g_optionPagesKeepUpdates = 0;
    // Starts on the revert row, so keeping the new mode takes a deliberate move.
    state->row = 1;
}

void KeepModePage_Draw(ApiMenuPageState* state) {
    const int32_t alpha = ApiMenu_Settings.menuAlpha;
    ApiMenu_PrintEntry(state, OptionsText(kOptionPagesTextUseCurrent), alpha);
    // The rest is cut to whole seconds and 1 is added: 4.3 seconds left prints 5, and the last
    // fraction prints 1, not 0.
    OptionPagesPrint(state, alpha, "%s (%ds)", OptionsText(kOptionPagesTextRevert),
                     int32_t(kOptionsKeepModeSeconds - state->timeOpen) + 1);
}

void KeepModePage_Update(ApiMenuPageState* state) {
    // During these updates input is ignored and the clock is held at zero. Time spent on the
    // device reset does not shorten the countdown, and the key press that opened the page cannot
    // answer it.
    if (g_optionPagesKeepUpdates < kOptionPagesKeepHeldUpdates) {
        ++g_optionPagesKeepUpdates;
        state->timeOpen = 0.0f;
        state->row = 1;
        return;
    }
    const PCSettings& s = g_pcSettings;
    // Keeping needs no device work, as the new mode is already in effect.
    if (state->accept && state->row == 0) {
        OptionPagesSound(ApiMenu_Settings.soundBack);
        ApiMenu_PopPage();
        // The notice is pushed after this page has gone, and only when the enhanced-graphics
        // choice still waits for a restart.
        if (s.UseHiresPending != s.UseHires)
            ApiMenu_PushPage(kOptionsRestartNoticePage, 0);
        return;
    }
    // Running out of time counts as revert, so a player who cannot see the new mode gets the old
    // one back without doing anything.
    if ((state->accept && state->row == 1) || state->timeOpen >= kOptionsKeepModeSeconds) {
        QoD3DDeviceManager& d = QoDeviceRecord;
        const OptionsDisplay& previous = g_optionsPreviousDisplay;
        // Index -1 or one past the present mode list cannot be restored; the new mode then stays.
        // The list is checked now because it may have changed with the device.
        if (previous.modeIndex >= 0 && previous.modeIndex < d.modeCount) {
            d.requestedModeIndex = previous.modeIndex;
            d.requestedVerticalSync = previous.verticalSync;
            d.requestedAntiAlias = previous.antiAlias;
            d.requestedWindowed = previous.windowed;
            // All four values are set before this single reset. The creator is called directly,
            // since OptionsChangeDisplay would overwrite the remembered display.
            g_optionsDeviceCreator(&d, 1);
        }
        // Only the display goes back. The other settings were saved by Apply before the change and
        // are read again here.
        g_pendingVideoSettings.Load();
        OptionPagesSound(ApiMenu_Settings.soundBack);
        ApiMenu_PopPage();
    }
}

// Undoes the hiding done by GuiOptions_ApplyOrRestore, whichever row ended the page.
void KeepModePage_Exit(ApiMenuPageState*) { OptionsShowGuiPage("OptionsMenu", true); }

void RestartNoticePage_Draw(ApiMenuPageState* state) {
    ApiMenu_SetTitle(OptionsText(kQoPCTextRestartNeeded));
    ApiMenu_PrintEntry(state, OptionsText(kOptionPagesTextOk), ApiMenu_Settings.menuAlpha);
}

void RestartNoticePage_Update(ApiMenuPageState* state) {
    // Either key closes the page; the notice offers no choice.
    if (state->accept || state->back)
        ApiMenu_PopPage();
}

void LeavePage_Draw(ApiMenuPageState* state) {
    ApiMenu_PrintEntry(state, OptionsText(kOptionPagesTextReturnToGame),
                       ApiMenu_Settings.menuAlpha);
    ApiMenu_PrintEntry(state, OptionsText(kOptionPagesTextQuitToWindows),
                       ApiMenu_Settings.menuAlpha);
}

void LeavePage_Update(ApiMenuPageState* state) {
    // Back does the same as the first row. The GUI's main menu is made visible again after this
    // page has closed.
    if (state->back || (state->accept && state->row == 0)) {
        OptionPagesSound(ApiMenu_Settings.soundBack);
        ApiMenu_PopPage();
        OptionsShowGuiPage("MainMenu", true);
    } else if (state->accept && state->row == 1) {
        QoExit();
    }
}

// The GUI counterpart of the video page: it edits g_guiPendingSettings and tells options apart by
// entry name. The copy is loaded when the menu is about to play, the texts are refilled at each
// time event, and inputs change the pending values.
int OnGUIEventVideoMenu(GUIObject* object, int32_t event, EventData*) {
    GUIMenu* menu = GUIMenu::From(object);
    GuiPendingSettings* copy = g_guiPendingSettings;
    QoD3DDeviceManager& d = QoDeviceRecord;
    if (copy && event == kGUIEventAboutToPlay) {
        copy->Load();
    } else if (copy && event == kGUIEventTime) {
        GuiOptions_FillVideoValues(menu);
    } else if (copy && (event == kGUIEventInputLeft || event == kGUIEventInputRight ||
                        event == kGUIEventInputA)) {
        const char* name = OptionPagesEntryName(menu);
        // Anything but left, so right and A, steps forward.
        const bool left = event == kGUIEventInputLeft;
        const bool accept = event == kGUIEventInputA;
        if (OptionPagesIs(name, "Resolution")) {
            left ? d.PrevResolution() : d.NextResolution();
        } else if (OptionPagesIs(name, "Refresh")) {
            left ? d.PrevRefreshRate() : d.NextRefreshRate();
        } else if (OptionPagesIs(name, "VerticalSync")) {
            d.requestedVerticalSync = d.requestedVerticalSync ? 0 : 1;
            copy->motionBlur = uint8_t(d.requestedVerticalSync);
        } else if (OptionPagesIs(name, "Aspect")) {
            copy->aspectRatio = OptionPagesStepAspect(copy->aspectRatio, left ? -1 : 1);
        } else if (OptionPagesIs(name, "TextureQuality")) {
            copy->textureQuality = copy->textureQuality ? 0 : 1;
        } else if (OptionPagesIs(name, "EnhancedGraphics")) {
            // An unavailable option is left unchanged, without a sound.
            if (g_pcSettings.highDetailAvailable)
                OptionPagesToggle(&copy->enhanced);
        } else if (OptionPagesIs(name, "Brightness")) {
            if (left && copy->brightness > 0.0f)
                copy->brightness -= 1.0f;
            else if (event == kGUIEventInputRight && copy->brightness < kOptionPagesBrightnessMax)
                copy->brightness += 1.0f;
            QoRndrSetBrightness(copy->brightness / 10.0f);
        } else if (accept && OptionPagesIs(name, "Restore")) {
            GuiOptions_ApplyOrRestore(true);
        } else if (accept && OptionPagesIs(name, "Accept")) {
            GuiOptions_ApplyOrRestore(false);
            // Sent after the settings are applied, so listeners see the new values.
            OptionPagesBroadcast(kOptionsVideoEvent);
        }
    } else if (event == kGUIEventInputB) {
        // Leaving with B applies nothing; the edits are dropped when the copy is loaded for the
        // next play.
        OptionPagesBroadcast(kOptionsVideoEvent);
    }
    // Called for every event; it picks out those that move or focus the selection.
    GuiOptions_UpdatePrompts(
        event, menu, g_gameGUIThing ? g_gameGUIThing->FindDrawObject("VideoSettings") : nullptr);
    return 1;
}

// Works like OnGUIEventVideoMenu on the same copy, with the effects entries and their availability
// checks.
int OnGUIEventEffectsMenu(GUIObject* object, int32_t event, EventData*) {
    GUIMenu* menu = GUIMenu::From(object);
    GuiPendingSettings* copy = g_guiPendingSettings;
    const PCSettings& s = g_pcSettings;
    if (copy && event == kGUIEventAboutToPlay) {
        copy->Load();
    } else if (copy && event == kGUIEventTime) {
        GuiOptions_FillEffectsValues(menu);
    } else if (copy && (event == kGUIEventInputLeft || event == kGUIEventInputRight ||
                        event == kGUIEventInputA)) {
        const char* name = OptionPagesEntryName(menu);
        const bool accept = event == kGUIEventInputA;
        if (OptionPagesIs(name, "FSAA")) {
            // The same test as on the effects page, so an external setting or a device without
            // levels blocks the step.
            if (OptionPagesAntiAliasOffered())
                OptionPagesStepAntiAlias(copy, event == kGUIEventInputLeft ? -1 : 1);
        } else if (OptionPagesIs(name, "Shadows")) {
            if (OptionPagesShadowsChangeable(*copy))
                OptionPagesToggle(&copy->shadows);
        } else if (OptionPagesIs(name, "Bloom")) {
            if (s.bloomAvailable)
                OptionPagesToggle(&copy->bloom);
        } else if (OptionPagesIs(name, "DepthOfField")) {
            if (s.dofAvailable)
                OptionPagesToggle(&copy->depthOfField);
        } else if (OptionPagesIs(name, "Ambient")) {
            if (s.ssaoAvailable)
                OptionPagesToggle(&copy->ambient);
        } else if (OptionPagesIs(name, "OptionsBlur")) {
            if (s.motionBlurAvailable)
                OptionPagesToggle(&copy->motionBlur);
        } else if (accept && OptionPagesIs(name, "Restore")) {
            GuiOptions_ApplyOrRestore(true);
        } else if (accept && OptionPagesIs(name, "Accept")) {
            // Asked before applying, because afterwards the copy no longer differs from the live
            // settings. The video event tells that something was applied, the effects event that
            // the menu was left unchanged.
            const bool applies = OptionPagesChanged(*copy);
            GuiOptions_ApplyOrRestore(false);
            OptionPagesBroadcast(applies ? kOptionsVideoEvent : kOptionsEffectsEvent);
        }
    } else if (event == kGUIEventInputB) {
        OptionPagesBroadcast(kOptionsEffectsEvent);
    }
    GuiOptions_UpdatePrompts(
        event, menu, g_gameGUIThing ? g_gameGUIThing->FindDrawObject("EffectsSettings") : nullptr);
    return 1;
}

void OptionsMenu_SetDeviceCreator(OptionsMenuDeviceCreator creator) {
    // Null brings back the normal creator, so the pointer can be called without a check.
    g_optionsDeviceCreator = creator ? creator : QoD3DCreateDevice;
}

void FrameworkOptionsResetForTests() {
    // Undoes a creator set by a test; the working copies and the remembered display are not
    // touched.
    g_optionsDeviceCreator = QoD3DCreateDevice;
    FrameworkLanguageSelectResetForTests();
}
