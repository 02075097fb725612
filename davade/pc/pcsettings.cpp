/*
 * Holds the game's PC options in one record, g_pcSettings, and moves them between a keyword text
 * file, the registry and the code that uses them. PCSettingsHandOver comes first, since it fixes
 * the registry key, the switches and the file path that Load and Save rely on. Load feeds each
 * line's first word to a keyword table whose handlers write straight into the record, then applies
 * the registry value and finally Validate. Save runs the other way: it composes the whole text in
 * memory and writes it in one go. Two options also live in globals outside the record,
 * QoMotionBlurOn and QoAspectClassEffective, and have to be kept in step with it.
 */
#include "davade/pc/pcsettings.h"

#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofpar.h"
#include "platform/os_user.h"
#include "platform/reg.h"
#include "platform/ui_window.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// The Blank constructor is used because constinit demands a constant initialiser; the default
// constructor asks for the desktop mode and so cannot run here. Real values arrive through
// SetDefaults or Load.
constinit PCSettings g_pcSettings{PCSettings::Blank{}};

namespace {

constexpr char kPCSettingsFileName[] = "pcconfig.txt";
constexpr char kPCSettingsHires[] = "Hires";
// The reader's table stack holds eight; the settings table goes on only while
// fewer than seven are there.
constexpr int32_t kPCSettingsTablesBelow = 7;

void PCSettingsNoFolder(char* out, int32_t capacity) {
    if (out && capacity > 0)
        out[0] = '\0';
}

// Never null: PCSettingsSetFolderSource swaps a null for PCSettingsNoFolder, so
// PCSettingsGetFolder calls it without a test.
constinit PCSettingsFolderSource g_pcSettingsFolderSource = PCSettingsNoFolder;

// ---------------------------------------------------------------------------
// The desktop and the registry

int32_t PCSettingsClampDim(uint32_t value) {
    // A plain cast would turn 0xFFFFFFFF into -1; this gives 2147483647, so a desktop size never
    // becomes negative.
    return value > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(value);
}

// The display's own aspect class: the desktop's until the device knows better.
int32_t PCSettingsDisplayClass() {
    const plat::ui::DisplayMode desktop = plat::ui::desktopMode();
    return QoAspectClass(desktop.width, desktop.height);
}

// Opens SOFTWARE\<key name> under the current user; never creates it.
bool PCSettingsOpenKey(const char* keyName, uint32_t access, plat::reg::Key* key) {
    char path[512];
    if (!keyName)
        return false;
    const int n = std::snprintf(path, sizeof path, "SOFTWARE\\%s", keyName);
    // snprintf returns the length it wanted, so a result of 512 or more means the path was cut. A
    // cut path could name a different key, hence the refusal.
    if (n < 0 || size_t(n) >= sizeof path)
        return false;
    return plat::reg::open(plat::reg::Root::CurrentUser, path, access, key);
}

// "Hires" overrides both high-detail switches: 1 on, any other value off. A
// missing key or value leaves them as they are.
void PCSettingsReadHires(PCSettings& s) {
    plat::reg::Key key = nullptr;
    if (!PCSettingsOpenKey(s.registryKeyName, plat::reg::kAccessQuery, &key))
        return;
    uint32_t value = 0;
    // The fields change only if the query succeeds. A stored 1 turns both on, while a stored 2
    // turns both off.
    if (plat::reg::query(key, kPCSettingsHires, &value))
        s.UseHires = s.UseHiresPending = value == 1 ? 1 : 0;
    plat::reg::close(key);
}

// Stores the pending choice, not the active one, because PCSettingsReadHires sets both fields from
// this value at the next load. If the key does not exist nothing is written.
void PCSettingsWriteHires(const PCSettings& s) {
    plat::reg::Key key = nullptr;
    if (!PCSettingsOpenKey(s.registryKeyName, plat::reg::kAccessSet, &key))
        return;
    plat::reg::set(key, kPCSettingsHires, s.UseHiresPending ? 1 : 0);
    plat::reg::close(key);
}

// ---------------------------------------------------------------------------
// The keyword table. Every handler reads the rest of its line as an integer
// expression (Brightness as a float one); a switch stores value > 0.

PCSettings& PCSettingsOf(void* argument) { return *static_cast<PCSettings*>(argument); }

// The field is a template argument, so each instantiation is a plain function with the signature
// the keyword table needs, and no per-key data has to be carried along.
template <int32_t PCSettings::*Field>
void PCSettingsKeyInt(QoFPar* reader, void* argument) {
    PCSettingsOf(argument).*Field = QoFParGetExprInt(reader);
}

// A value of 5 is stored as 1, and -1 as 0.
template <uint8_t PCSettings::*Field>
void PCSettingsKeySwitch(QoFPar* reader, void* argument) {
    PCSettingsOf(argument).*Field = QoFParGetExprInt(reader) > 0 ? 1 : 0;
}

// Differs from the ordinary switch handler for negative numbers: -1 turns this one on.
void PCSettingsKeySoftParticles(QoFPar* reader, void* argument) {
    PCSettingsOf(argument).SoftParticles = QoFParGetExprInt(reader) != 0 ? 1 : 0;
}

void PCSettingsKeyBrightness(QoFPar* reader, void* argument) {
    PCSettingsOf(argument).Brightness = QoFParGetExpr(reader);
}

// "Widescreen" and "AspectRatio": files before version 3 stored another
// meaning, so their value gives way to the display's own aspect.
void PCSettingsKeyAspect(QoFPar* reader, void* argument) {
    PCSettings& s = PCSettingsOf(argument);
    const int32_t value = QoFParGetExprInt(reader);
    // Depends on the FileVersion line having been read already, which is why PCSettingsCompose
    // writes it first. With fileVersion still at the constructor's -1, a stored 1 becomes 3; with
    // version 3 it stays 1. Both keywords write the same field, so the later line wins.
    s.AspectRatio = s.fileVersion > 2 ? value : 3;
}

void PCSettingsKeyMotionBlur(QoFPar* reader, void* argument) {
    PCSettings& s = PCSettingsOf(argument);
    s.MotionBlurEnabled = QoFParGetExprInt(reader) > 0 ? 1 : 0;
    // The global copy must follow the field, as it does in SetDefaults.
    QoMotionBlurOn = s.MotionBlurEnabled;
}

// Keys of older files: the value is read and dropped.
void PCSettingsKeyDropped(QoFPar* reader, void*) { QoFParGetExprInt(reader); }

using PCS = PCSettings;

// The null pair ends the table and has to stay last. A keyword added here normally needs a
// matching line in PCSettingsCompose, or its value is lost at the next save.
constexpr QoFParCommandArg kPCSettingsKeys[] = {
    {"FileVersion", PCSettingsKeyInt<&PCS::fileVersion>},
    {"ScreenWidth", PCSettingsKeyInt<&PCS::ScreenWidth>},
    {"ScreenHeight", PCSettingsKeyInt<&PCS::ScreenHeight>},
    {"WindowWidth", PCSettingsKeyInt<&PCS::WindowWidth>},
    {"WindowHeight", PCSettingsKeyInt<&PCS::WindowHeight>},
    {"WindowLeft", PCSettingsKeyInt<&PCS::WindowLeft>},
    {"WindowTop", PCSettingsKeyInt<&PCS::WindowTop>},
    {"ScreenRefreshRate", PCSettingsKeyInt<&PCS::ScreenRefreshRate>},
    {"VerticalSync", PCSettingsKeySwitch<&PCS::VerticalSync>},
    {"FSAA", PCSettingsKeyInt<&PCS::FSAA>},
    {"Widescreen", PCSettingsKeyAspect},
    {"AspectRatio", PCSettingsKeyAspect},
    {"TextureQuality", PCSettingsKeyInt<&PCS::TextureQuality>},
    {"SoftParticles", PCSettingsKeySoftParticles},
    {"ForceMultithreadedD3D", PCSettingsKeySwitch<&PCS::ForceMultithreadedD3D>},
    {"IgnoreVendorPresets", PCSettingsKeySwitch<&PCS::IgnoreVendorPresets>},
    {"Brightness", PCSettingsKeyBrightness},
    {"SFXVolume", PCSettingsKeyInt<&PCS::SFXVolume>},
    {"MusicVolume", PCSettingsKeyInt<&PCS::MusicVolume>},
    {"MasterVolume", PCSettingsKeyInt<&PCS::MasterVolume>},
    {"MusicEnabled", PCSettingsKeySwitch<&PCS::MusicEnabled>},
    {"MouseSensitivity", PCSettingsKeyInt<&PCS::MouseSensitivity>},
    {"InvertY", PCSettingsKeySwitch<&PCS::InvertY>},
    {"Vibration", PCSettingsKeySwitch<&PCS::Vibration>},
    {"BloomEnabled", PCSettingsKeySwitch<&PCS::BloomEnabled>},
    {"ExposureControlEnabled", PCSettingsKeySwitch<&PCS::ExposureControlEnabled>},
    {"DoFEnabled", PCSettingsKeySwitch<&PCS::DoFEnabled>},
    {"DesiredShadowMethod", PCSettingsKeyInt<&PCS::DesiredShadowMethod>},
    {"ShadowsEnabled", PCSettingsKeySwitch<&PCS::ShadowsEnabled>},
    {"DesiredDynamicLightQuality", PCSettingsKeyInt<&PCS::DesiredDynamicLightQuality>},
    {"SpeedBlurEnabled", PCSettingsKeySwitch<&PCS::SpeedBlurEnabled>},
    {"MotionBlurEnabled", PCSettingsKeyMotionBlur},
    {"ProcessColourEnabled", PCSettingsKeySwitch<&PCS::ProcessColourEnabled>},
    {"EdgeAAEnabled", PCSettingsKeySwitch<&PCS::EdgeAAEnabled>},
    {"SSAOEnabled", PCSettingsKeySwitch<&PCS::SSAOEnabled>},
    {"LensFilterEnabled", PCSettingsKeySwitch<&PCS::LensFilterEnabled>},
    {"RingEffectEnabled", PCSettingsKeySwitch<&PCS::RingEffectEnabled>},
    {"AllowVendorExtensions", PCSettingsKeySwitch<&PCS::AllowVendorExtensions>},
    {"UseHires", PCSettingsKeySwitch<&PCS::UseHires>},
    {"UseHiresPending", PCSettingsKeySwitch<&PCS::UseHiresPending>},
    {"ForceShaderModel", PCSettingsKeyInt<&PCS::ForceShaderModel>},
    {"BloomMethod", PCSettingsKeyDropped},
    {"ShadowMethod", PCSettingsKeyDropped},
    {"SpeedBlurSupported", PCSettingsKeyDropped},
    {nullptr, nullptr},
};
// Counts 44 keywords plus the terminator; raise it when adding one.
static_assert(sizeof kPCSettingsKeys / sizeof kPCSettingsKeys[0] == 45);

// The settings file in the per-user folder; "" while the folder is unknown
// or the path does not fit.
void PCSettingsFolderFile(char* path, size_t capacity) {
    PCSettingsGetFolder(path, int32_t(capacity));
    const size_t folder = std::strlen(path);
    // sizeof counts the terminating zero, so the name takes 13 bytes: a 20-character folder needs
    // a capacity of 33. The name is appended directly, so the folder must already end in a
    // separator.
    if (!folder || folder + sizeof kPCSettingsFileName > capacity) {
        path[0] = '\0';
        return;
    }
    std::memcpy(path + folder, kPCSettingsFileName, sizeof kPCSettingsFileName);
}

// A reader over the file on disk (never an archive member); null when the
// path is empty or the file does not open.
QoFPar* PCSettingsOpenReader(const char* path) {
    if (!path || !*path)
        return nullptr;
    const int32_t handle = QoFileOpenEx(path, kQoFileModeRead, nullptr);
    return handle ? QoFParOpenHandle(path, handle) : nullptr;
}

// ---------------------------------------------------------------------------
// Writing

struct PCSettingsText {
    // Only the first length bytes are meaningful. Once fits turns false it stays false, and Save
    // then writes none of the text.
    char text[4096];
    int32_t length = 0;
    bool fits = true;

    // The implicit this counts as argument 1, which makes the format argument 3 and its values
    // start at 4.
    void Line(const char* key, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void Int(const char* key, int32_t value) { Line(key, "%d", value); }
    void Switch(const char* key, uint8_t value) { Line(key, "%d", value ? 1 : 0); }
};

void PCSettingsText::Line(const char* key, const char* format, ...) {
    char value[128];
    va_list args;
    va_start(args, format);
    const int valueLength = std::vsnprintf(value, sizeof value, format, args);
    va_end(args);
    // length only grows by amounts smaller than the room left, so room is at least 1 and the
    // subtraction cannot wrap.
    const size_t room = sizeof text - size_t(length);
    // The key is padded to the column width with nothing else between it and the value, so the
    // width must exceed the longest key written, the 26 characters of DesiredDynamicLightQuality.
    // The line end is spelled out because Save opens the file in binary mode, where it is not
    // translated.
    const int n = std::snprintf(text + length, room, "%-*s%s\r\n", kPCSettingsKeyWidth, key, value);
    if (valueLength < 0 || size_t(valueLength) >= sizeof value)
        fits = false;
    // length is left alone for a line that does not fit, so it never counts a partial line.
    if (n < 0 || size_t(n) >= room) {
        fits = false;
        return;
    }
    length += n;
}

void PCSettingsCompose(const PCSettings& s, PCSettingsText& t) {
    // Writes the current version constant rather than s.fileVersion, so an older file is brought
    // up to date by the first save after loading it.
    t.Int("FileVersion", kPCSettingsFileVersion);
    t.Int("ScreenWidth", s.ScreenWidth);
    t.Int("ScreenHeight", s.ScreenHeight);
    t.Int("WindowWidth", s.WindowWidth);
    t.Int("WindowHeight", s.WindowHeight);
    t.Int("WindowLeft", s.WindowLeft);
    t.Int("WindowTop", s.WindowTop);
    t.Int("ScreenRefreshRate", s.ScreenRefreshRate);
    t.Switch("VerticalSync", s.VerticalSync);
    t.Int("FSAA", s.FSAA);
    t.Int("AspectRatio", s.AspectRatio);
    t.Int("TextureQuality", s.TextureQuality);
    t.Switch("SoftParticles", s.SoftParticles);
    t.Switch("ForceMultithreadedD3D", s.ForceMultithreadedD3D);
    t.Switch("IgnoreVendorPresets", s.IgnoreVendorPresets);
    t.Line("Brightness", "%f", double(s.Brightness));
    t.Int("SFXVolume", s.SFXVolume);
    t.Int("MusicVolume", s.MusicVolume);
    t.Int("MasterVolume", s.MasterVolume);
    t.Switch("MusicEnabled", s.MusicEnabled);
    t.Int("MouseSensitivity", s.MouseSensitivity);
    t.Switch("InvertY", s.InvertY);
    t.Switch("Vibration", s.Vibration);
    t.Switch("BloomEnabled", s.BloomEnabled);
    t.Switch("ExposureControlEnabled", s.ExposureControlEnabled);
    t.Switch("DoFEnabled", s.DoFEnabled);
    t.Int("DesiredShadowMethod", s.DesiredShadowMethod);
    t.Switch("ShadowsEnabled", s.ShadowsEnabled);
    t.Int("DesiredDynamicLightQuality", s.DesiredDynamicLightQuality);
    t.Switch("SpeedBlurEnabled", s.SpeedBlurEnabled);
    t.Switch("MotionBlurEnabled", s.MotionBlurEnabled);
    t.Switch("ProcessColourEnabled", s.ProcessColourEnabled);
    t.Switch("EdgeAAEnabled", s.EdgeAAEnabled);
    t.Switch("SSAOEnabled", s.SSAOEnabled);
    t.Switch("RingEffectEnabled", s.RingEffectEnabled);
    t.Switch("LensFilterEnabled", s.LensFilterEnabled);
    t.Switch("AllowVendorExtensions", s.AllowVendorExtensions);
    t.Switch("UseHires", s.UseHires);
    t.Switch("UseHiresPending", s.UseHiresPending);
    t.Int("ForceShaderModel", s.ForceShaderModel);
}

bool PCSettingsOutside(int32_t value, int32_t low, int32_t high) {
    return value < low || value > high;
}

}  // namespace

// ---------------------------------------------------------------------------
// The record

PCSettings::PCSettings() : PCSettings(Blank{}) {
    // Counts as older than version 3 for the aspect handler until a FileVersion line is read. This
    // and the availability flags below are set here because SetDefaults, which may run again
    // later, leaves them alone.
    fileVersion = -1;
    gpuCount = 1;
    bloomAvailable = exposureControlAvailable = dofAvailable = 1;
    speedBlurAvailable = motionBlurAvailable = processColourAvailable = 1;
    ringEffectAvailable = lensFilterAvailable = softParticlesAvailable = 1;
    highDetailAvailable = 1;
    shadowMethod2Capable = 1;
    timeOut = 90;
    SetDefaults();
}

void PCSettings::SetDefaults() {
    const plat::ui::DisplayMode desktop = plat::ui::desktopMode();
    const int32_t desktopWidth = PCSettingsClampDim(desktop.width);
    // The width alone decides: an 800x600 desktop gives 800x600, a 1920x1080 one gives 1024x768.
    const bool small = desktopWidth <= 1024;
    ScreenWidth = small ? desktopWidth : 1024;
    ScreenHeight = small ? PCSettingsClampDim(desktop.height) : 768;
    WindowWidth = 1024;
    WindowHeight = 768;
    WindowLeft = 0;
    WindowTop = 0;
    ScreenRefreshRate = PCSettingsClampDim(desktop.refreshRate);
    VerticalSync = 0;
    FSAA = 0;
    AspectRatio = QoAspectClass(desktop.width, desktop.height);
    TextureQuality = 1;
    SoftParticles = 0;
    ForceMultithreadedD3D = 0;
    IgnoreVendorPresets = 0;
    Brightness = 10.0f;
    SFXVolume = 10;
    MusicVolume = 8;
    MasterVolume = 10;
    MusicEnabled = 1;
    MouseSensitivity = 10;
    InvertY = 0;
    Vibration = 0;
    BloomEnabled = 1;
    ExposureControlEnabled = 1;
    DoFEnabled = 1;
    // The working value is not saved; only its Desired counterpart goes to the file. The same
    // holds for dynamicLightQuality.
    shadowMethod = 2;
    DesiredShadowMethod = 2;
    ShadowsEnabled = 1;
    dynamicLightQuality = 2;
    DesiredDynamicLightQuality = 2;
    SpeedBlurEnabled = 1;
    MotionBlurEnabled = 1;
    ProcessColourEnabled = 1;
    EdgeAAEnabled = 0;
    SSAOEnabled = 0;
    LensFilterEnabled = 1;
    RingEffectEnabled = 1;
    AllowVendorExtensions = 1;
    UseHires = 1;
    UseHiresPending = 1;
    ForceShaderModel = 0;
    gpuCount = 1;
    QoMotionBlurOn = MotionBlurEnabled;
    // Comes after the defaults so that a stored Hires value replaces the two ones set above.
    if (RegistryUsed())
        PCSettingsReadHires(*this);
}

// Keywords absent from the file keep whatever the record held before, since defaults are applied
// only when no file opens.
void PCSettings::Load() {
    if (settingsDisabled)
        return;
    QoFPar* reader = PCSettingsOpenReader(settingsPath);
    if (!reader) {
        // An unknown folder is no place to look: the working folder is not it.
        char path[kPCSettingsPathMax];
        PCSettingsFolderFile(path, sizeof path);
        reader = PCSettingsOpenReader(path);
    }
    if (!reader) {
        SetDefaults();
        Save();
        return;
    }
    // top is the index of the uppermost table, so top + 1 is how many there are: with top at 5 the
    // table is pushed as the seventh, with top at 6 it is not.
    if (reader->top + 1 < kPCSettingsTablesBelow)
        QoFParPushCommands(reader, kPCSettingsKeys);
    while (QoFParGetLine(reader)) {
        // A line without a word is skipped. The record travels as the untyped argument that
        // PCSettingsOf casts back, so it must be a PCSettings pointer.
        if (QoFParGetWord(reader))
            QoFParInterpretWordArg(reader, this);
    }
    QoFParClose(reader);

    // A pending choice takes effect here: UseHires 0 with UseHiresPending 1 loads as 1 and 1. The
    // registry is read afterwards and so has the last word over the file.
    UseHires = UseHiresPending;
    if (RegistryUsed())
        PCSettingsReadHires(*this);
    // Has to follow both sources, because the handlers store integers without any range check.
    Validate();
}

int32_t PCSettings::Save() {
    if (settingsDisabled || !settingsPath[0])
        return 0;
    // The C run time, so that the result of closing the file can be told.
    FILE* file = plat::os::fopenHost(settingsPath, "wb");
    if (!file)
        return 0;
    PCSettingsText text;
    PCSettingsCompose(*this, text);
    const bool written =
        text.fits && std::fwrite(text.text, 1, size_t(text.length), file) == size_t(text.length);
    // Done whether or not the file write succeeded, and its outcome does not affect the return
    // value.
    if (RegistryUsed())
        PCSettingsWriteHires(*this);
    // Buffered bytes may only reach the disk on closing, so a full disk can show up here. Closing
    // is a separate statement so that it also happens after a failed write.
    const bool closed = std::fclose(file) == 0;
    return written && closed ? 1 : 0;
}

void PCSettings::Validate() {
    plat::ui::DisplayMode desktop;
    bool desktopRead = false;
    // Reads the desktop mode on first use and keeps it, so a record with valid sizes costs no
    // query and a broken one costs a single query.
    auto desktopMode = [&]() -> const plat::ui::DisplayMode& {
        if (!desktopRead) {
            desktop = plat::ui::desktopMode();
            desktopRead = true;
        }
        return desktop;
    };
    if (ScreenWidth <= 0)
        ScreenWidth = PCSettingsClampDim(desktopMode().width);
    if (ScreenHeight <= 0)
        ScreenHeight = PCSettingsClampDim(desktopMode().height);
    // Must come after the screen size is repaired: with both widths 0 on a 1920-wide desktop, the
    // screen becomes 1920 and the window copies it.
    if (WindowWidth <= 0)
        WindowWidth = ScreenWidth;
    if (WindowHeight <= 0)
        WindowHeight = ScreenHeight;
    // Zero is accepted here, unlike for the sizes above.
    if (ScreenRefreshRate < 0)
        ScreenRefreshRate = PCSettingsClampDim(desktopMode().refreshRate);
    if (PCSettingsOutside(FSAA, 0, 4))
        FSAA = 0;
    if (PCSettingsOutside(AspectRatio, 0, 3))
        AspectRatio = 3;
    if (PCSettingsOutside(TextureQuality, 0, 1))
        TextureQuality = 1;
    // A value that is not a number is outside too.
    if (!(Brightness >= 0.0f && Brightness <= 20.0f))
        Brightness = 20.0f;
    // Out-of-range values take a fixed replacement, not the nearest limit: a volume of -3 becomes
    // 10, not 0.
    if (PCSettingsOutside(SFXVolume, 0, 10))
        SFXVolume = 10;
    if (PCSettingsOutside(MusicVolume, 0, 10))
        MusicVolume = 10;
    if (PCSettingsOutside(MasterVolume, 0, 10))
        MasterVolume = 10;
    if (PCSettingsOutside(shadowMethod, 0, 2))
        shadowMethod = 2;
    if (PCSettingsOutside(DesiredShadowMethod, 0, 2))
        DesiredShadowMethod = 2;
    if (PCSettingsOutside(dynamicLightQuality, 0, 2))
        dynamicLightQuality = 2;
    if (PCSettingsOutside(DesiredDynamicLightQuality, 0, 2))
        DesiredDynamicLightQuality = 2;
    // The accepted values are not a continuous range, so they are listed one by one; 5 becomes 0.
    switch (ForceShaderModel) {
        case 1:
        case 2:
        case 3:
        case 14:
        case 21:
        case 22:
            break;
        default:
            ForceShaderModel = 0;
    }
}

void PCSettings::SetAspectRatio(int32_t choice) {
    AspectRatio = choice;
    // The field keeps 3 as the user's choice, so that is what gets saved, while the global
    // receives the class it resolves to. Load and SetDefaults change the field only, so this call
    // is what makes a choice effective.
    QoAspectClassEffective = choice == 3 ? PCSettingsDisplayClass() : choice;
}

int32_t PCSettings::IsShadowMethodAvailable(int32_t method) const {
    // The condition groups as (method != 2 || shadowMethod2Capable) ? 1 : 0, so every method but 2
    // is reported as available, even numbers outside the valid range.
    return method != 2 || shadowMethod2Capable ? 1 : 0;
}

void PCSettings::SetBloomAvailable(int32_t available) { bloomAvailable = available ? 1 : 0; }

void PCSettings::SetExposureControlAvailable(int32_t available) {
    // Bloom is consulted at the moment of the call, so SetBloomAvailable must run first; a later
    // change of bloom does not update this flag.
    exposureControlAvailable = bloomAvailable && available ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The per-user folder and the hand-over

void PCSettingsSetFolderSource(PCSettingsFolderSource source) {
    g_pcSettingsFolderSource = source ? source : PCSettingsNoFolder;
}

void PCSettingsGetFolder(char* out, int32_t capacity) {
    if (!out || capacity <= 0)
        return;
    // Emptied beforehand so that a source which writes nothing yields "", and closed off
    // afterwards in case the source fills the buffer without a terminator.
    out[0] = '\0';
    g_pcSettingsFolderSource(out, capacity);
    out[capacity - 1] = '\0';
}

void PCSettingsHandOver(const char* registryKeyName, int32_t registrySwitch,
                        int32_t disableSwitch) {
    PCSettings& s = g_pcSettings;
    // Only the pointer is kept, so the string must outlive the record's use of it. Null is
    // allowed: PCSettingsOpenKey then refuses and the registry is left out.
    s.registryKeyName = registryKeyName;
    s.registryEnabled = registrySwitch ? 1 : 0;
    s.settingsDisabled = disableSwitch ? 1 : 0;
    // The folder source must be installed before this point. Without one the path is empty, and
    // Save returns 0 without opening anything.
    PCSettingsFolderFile(s.settingsPath, sizeof s.settingsPath);
}

// Puts back the record and the folder source only; QoMotionBlurOn and QoAspectClassEffective keep
// their last values.
void PCSettingsResetForTests() {
    g_pcSettings = PCSettings(PCSettings::Blank{});
    g_pcSettingsFolderSource = PCSettingsNoFolder;
}
