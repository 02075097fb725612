// The options working copy and the PC video and effects option menus.
#include "dovidaz/Framework/FrameworkOptions.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qod3d.h"
#include "davade/pc/qopcoptions.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qocore/qostaticinit.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qocore/qowstr.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GUIMenu.h"
#include "dovidaz/GUI/GUIText.h"
#include "dovidaz/GUI/GameGUIThing.h"

#include <cstdio>
#include <cstring>
#include <new>

constinit PCOptionsSnapshot* g_pcOptionsSnapshot = nullptr;

namespace {

constexpr float kOptionsGreyAlpha = 64.0f;
constexpr int32_t kOptionsTextMax = 256;  // a GUI text, its terminator included
constexpr float kOptionsOpaqueAlpha = 255.0f;

constinit OptionsMenuDeviceCreator g_optionsDeviceCreator = QoD3DCreateDevice;

// A built-in options text of the current language; "" for an id without one.
const char* OptionsText(int32_t id) {
    if (!g_qoPCOptionsTextFilled)
        QoPCOptionsTextSelect();
    const char* text = id >= 0 && id < kQoPCOptionsTextCount ? g_qoPCOptionsText[id] : nullptr;
    return text ? text : "";
}

const char* OptionsOnOff(bool on) { return OptionsText(on ? kQoPCTextOn : kQoPCTextOff); }

uint8_t OptionsBoth(uint8_t enabled, uint8_t available) { return enabled && available ? 1 : 0; }

// A display change waits: the pending mode, vertical sync, anti-aliasing or
// window switch differs from the one in effect.
bool OptionsDisplayChangePending() {
    const QoD3DDeviceManager& d = QoDeviceRecord;
    return d.requestedWindowed != (d.presentation.windowed ? 1 : 0) ||
           d.requestedModeIndex != d.defaultModeIndex ||
           d.requestedVerticalSync != d.verticalSync || d.requestedAntiAlias != d.antiAlias;
}

// The pending display mode; null when there is no mode list or the pending
// index is outside it.
const plat::gfx::DisplayMode* OptionsPendingMode() {
    const QoD3DDeviceManager& d = QoDeviceRecord;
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
            const size_t length = size_t(QoUtf8EncodedLength(*c));
            if (n + length >= capacity)
                break;
            QoUtf8EncodeChar(out + n, *c);
            n += length;
        }
    } else {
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
    if (e.label && std::strncmp(GUI_GetText(e.label), text, kOptionsTextMax - 1) != 0)
        GUI_SetText(e.label, text);
}

void OptionsSetAlpha(const OptionsEntry& e, float alpha) {
    if (e.value)
        e.value->colour[3] = alpha;
    if (e.label)
        e.label->colour[3] = alpha;
}

// "Restore" and "Accept", the same in both menus.
bool OptionsFillCommon(const OptionsEntry& e, const PCOptionsSnapshot& copy) {
    if (OptionsIs(e, "Restore")) {
        OptionsSetLabel(e, OptionsText(kQoPCTextResetToDefaults));
        if (e.label)
            e.label->colour[3] = kOptionsOpaqueAlpha;
        return true;
    }
    if (OptionsIs(e, "Accept")) {
        const bool changed = copy.Differs() || OptionsDisplayChangePending();
        GUI_SetText(e.label, OptionsText(changed ? kQoPCTextAccept : kQoPCTextBack));
        return true;
    }
    return false;
}

void OptionsFillVideoEntry(const OptionsEntry& e, const PCOptionsSnapshot& copy) {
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
        if (GUIDrawObject* bar = e.entry->FindDescendant("Bar"))
            GUI_Play(bar, true, 1, 0.0f, float(int32_t(copy.brightness * 3.0f)), -1);
        char label[kOptionsTextMax];
        OptionsGameText("SCREEN_BRIGHTNESS", label, sizeof label);
        OptionsSetLabel(e, label);
    } else {
        OptionsFillCommon(e, copy);
    }
}

void OptionsFillEffectsEntry(const OptionsEntry& e, const PCOptionsSnapshot& copy) {
    const PCSettings& s = g_pcSettings;
    const QoD3DDeviceManager& d = QoDeviceRecord;
    if (OptionsIs(e, "FSAA")) {
        static constexpr const char* kLevels[] = {"2X", "4X", "8X", "16X"};
        const int32_t level = s.FSAA == 6 ? 6 : d.requestedAntiAlias;
        OptionsSetValue(e, level >= 1 && level <= 4 ? kLevels[level - 1]
                           : level == 6             ? OptionsText(kQoPCTextExternallySet)
                                                    : OptionsText(kQoPCTextOff));
        OptionsSetLabel(e, OptionsText(kQoPCTextFSAA));
        OptionsSetAlpha(e, d.HasAntiAliasLevels() ? kOptionsOpaqueAlpha : kOptionsGreyAlpha);
    } else if (OptionsIs(e, "Shadows")) {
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
    if (!menu || !g_pcOptionsSnapshot)
        return;
    for (ISerialise* entry = menu->objects.Head(); entry; entry = entry->Next())
        fill(OptionsEntryOf(static_cast<GUIDrawObject*>(entry)), *g_pcOptionsSnapshot);
}

void OptionsImposeRestartMessage() {
    const PCSettings& s = g_pcSettings;
    if (s.UseHiresPending != s.UseHires && g_frameworkImpose)
        g_frameworkImpose->PushMessage(OptionsText(kQoPCTextRestartNeeded), 0, 1);
}

// The live settings into the copy.
void OptionsRead(PCOptionsSnapshot* copy) {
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

void OptionsFreeSnapshot() {
    delete g_pcOptionsSnapshot;
    g_pcOptionsSnapshot = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The working copy

void PCOptionsSnapshot::Load() {
    OptionsRead(this);
    QoRndrSetBrightness(brightness / 10.0f);
}

bool PCOptionsSnapshot::Differs() const {
    PCOptionsSnapshot live;
    OptionsRead(&live);
    return live.aspectRatio != aspectRatio || live.shadows != shadows ||
           live.shadowState != shadowState || live.bloom != bloom ||
           live.depthOfField != depthOfField || live.motionBlur != motionBlur ||
           live.enhanced != enhanced || live.textureQuality != textureQuality ||
           live.edgeAA != edgeAA || live.ambient != ambient || live.speedBlur != speedBlur ||
           live.brightness != brightness;
}

void PCOptionsSnapshot::Apply() const {
    PCSettings& s = g_pcSettings;
    s.SetAspectRatio(aspectRatio);
    s.ShadowsEnabled = shadows;
    s.DesiredShadowMethod = shadowState;
    s.BloomEnabled = bloom;
    s.DoFEnabled = depthOfField;
    s.MotionBlurEnabled = motionBlur;
    s.UseHiresPending = enhanced;
    s.TextureQuality = textureQuality;
    s.EdgeAAEnabled = edgeAA;
    s.SSAOEnabled = ambient;
    s.SpeedBlurEnabled = speedBlur;
    s.Brightness = brightness;
    QoRndrSetBrightness(brightness / 10.0f);
}

void PCOptionsSnapshot_StaticInit() {
    g_pcOptionsSnapshot = new (std::nothrow) PCOptionsSnapshot{};
    if (g_pcOptionsSnapshot)
        QoStaticExitAdd("PCOptionsSnapshot", OptionsFreeSnapshot);
}

// ---------------------------------------------------------------------------
// The menus

void OptionsMenu_Accept(bool resetToDefaults) {
    PCOptionsSnapshot* copy = g_pcOptionsSnapshot;
    if (!copy)
        return;
    PCSettings& s = g_pcSettings;
    QoD3DDeviceManager& d = QoDeviceRecord;
    if (resetToDefaults) {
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
        copy->enhanced = s.highDetailAvailable ? 1 : 0;
        // Speed blur keeps the default the load gave it.
        const int32_t mode = d.FindDisplayMode(
            uint32_t(s.ScreenWidth > 0 ? s.ScreenWidth : 0),
            uint32_t(s.ScreenHeight > 0 ? s.ScreenHeight : 0),
            uint32_t(s.ScreenRefreshRate > 0 ? s.ScreenRefreshRate : 0), d.requestedWindowed);
        d.requestedModeIndex = mode < d.modeCount ? mode : d.defaultModeIndex;
        d.requestedVerticalSync = s.VerticalSync ? 1 : 0;
        d.requestedAntiAlias = s.FSAA >= 0 && s.FSAA < kQoAntiAliasLevels ? s.FSAA : 0;
    }

    if (OptionsDisplayChangePending()) {
        copy->Apply();
        OptionsImposeRestartMessage();
        g_optionsDeviceCreator(&d, 0);
        if (GUIDrawObject* page =
                g_gameGUIThing ? g_gameGUIThing->FindDrawObject("OptionsMenu") : nullptr)
            page->SetVisibilityOverride(1);
        ApiMenu_PushPage(kOptionsKeepModePage, 0, -1);
    } else if (copy->Differs()) {
        copy->Apply();
        OptionsImposeRestartMessage();
    }
}

void OptionsMenu_FillVideo(GUIDrawObject* menu) { OptionsFill(menu, OptionsFillVideoEntry); }

void OptionsMenu_FillEffects(GUIDrawObject* menu) { OptionsFill(menu, OptionsFillEffectsEntry); }

void OptionsMenu_SetPrompts(GUIDrawObject* page, bool adjust) {
    if (!page)
        return;
    if (GUIDrawObject* adjustPrompt = page->FindDescendant("AdjustPrompt"))
        adjustPrompt->SetVisibilityOverride(adjust ? 1 : 0);
    if (GUIDrawObject* selectPrompt = page->FindDescendant("SelectPrompt"))
        selectPrompt->SetVisibilityOverride(adjust ? 0 : 1);
}

void OptionsMenu_UpdatePrompts(int32_t event, GUIMenu* menu, GUIDrawObject* page) {
    if (!menu || (event != kGUIEventInputUp && event != kGUIEventInputDown &&
                  event != kGUIEventGainedInputFocus))
        return;
    int32_t entry = menu->GetSelection(0, true);
    if (event == kGUIEventInputUp)
        --entry;
    else if (event == kGUIEventInputDown)
        ++entry;
    const int32_t last =
        menu->GetEntryObjectCount() - (menu->name.EqualsCStr("EffectsSettingsMenu") ? 2 : 1);
    if (entry > last)
        entry = last;
    if (entry < 0)
        entry = 0;
    GUIDrawObject* object = menu->GetEntryObject(entry - menu->scroll);
    if (!object)
        return;
    const bool select = object->name.EqualsCStr("Restore") || object->name.EqualsCStr("Accept");
    OptionsMenu_SetPrompts(page, !select);
}

void GUIMenuHolder_SelectEntry(GUIMenuHolder* holder, int32_t entry) {
    if (!holder || !holder->menu || !holder->enabled)
        return;
    holder->menu->SelectEntry(entry, 0, true);
}

int OnGUIEventVideoMenu(GUIObject*, int32_t, EventData*) { return 1; }

int OnGUIEventEffectsMenu(GUIObject*, int32_t, EventData*) { return 1; }

void OptionsMenu_SetDeviceCreator(OptionsMenuDeviceCreator creator) {
    g_optionsDeviceCreator = creator ? creator : QoD3DCreateDevice;
}

void FrameworkOptionsResetForTests() {
    g_optionsDeviceCreator = QoD3DCreateDevice;
    FrameworkLanguageSelectResetForTests();
}
