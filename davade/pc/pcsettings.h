// The PC settings record: the player's machine-specific choices (display,
// anti-aliasing, aspect, texture quality, brightness, volumes, controls, one
// switch per post-effect, high detail, a forced shader model), read at the
// hardware start-up from "pcconfig.txt" and the registry value "Hires", and
// read by the render device, post-effects, sound and menus directly. Fields
// named as the settings file's keys are the ones the file stores.
//
// The settings file: one line per key, the key padded with spaces to 28
// characters, then its value ("%d", Brightness "%f"), then CR LF; 40 keys in a
// fixed order, FileVersion 3 first. Reading goes through the keyword-file
// reader, so comments and unknown keys follow its rules; every value read is
// put back in range by Validate.
//
// Where the file lives: the hardware start-up hands the record the path
// "pcconfig.txt" in the per-user folder (PCSettingsHandOver); while that
// folder is unknown the path stays empty, so the settings are never written
// into the game's data folder.
#pragma once

#include <cstdint>

constexpr int32_t kPCSettingsPathMax = 1024;
constexpr int32_t kPCSettingsFileVersion = 3;
constexpr int32_t kPCSettingsKeyWidth = 28;

// The post-effects whose user switch is paired with an "available" switch.
enum PCEffect : int32_t {
    kPCEffectLensFilter,
    kPCEffectDoF,
    kPCEffectShadow,  // the effect "DesiredShadowMethod" switches
    kPCEffectMotionBlur,
    kPCEffectProcessColour,
    kPCEffectEdgeAA,
    kPCEffectSSAO,
    kPCEffectMultithreadedD3D,
    kPCEffectVendorExtensions,
    kPCEffectRingEffect,
    kPCEffectCount,
};

struct PCSettings {
    // Every field 0, the path empty and no key name: the static record before
    // its construction has run.
    struct Blank {};
    constexpr explicit PCSettings(Blank) {}

    // The record's construction: file version -1, the settings enabled, the
    // GPU count 1, SSAO, edge anti-aliasing and the keyless effect not
    // available, every other post-effect, high detail and shadow method 2
    // available, time-out 90, pump suppression 0, then SetDefaults. Reads the
    // desktop's mode.
    PCSettings();

    // Every setting at its default (the screen size from the desktop, the
    // aspect from the display's own class), both in-use fields 2, the GPU
    // count 1; sets the engine-wide motion-blur switch; then reads "Hires" when
    // the registry is used.
    void SetDefaults();
    // Reads the settings file (the record's path, else "pcconfig.txt" in the
    // per-user folder; when neither opens: defaults, written back), takes
    // UseHiresPending as UseHires, lets "Hires" override both, then Validate.
    // Does nothing while the settings are disabled.
    void Load();
    // Writes the settings file and "Hires". 1 when the whole file was written;
    // 0 when the settings are disabled, the file cannot be created or a write
    // fell short.
    int32_t Save();
    // Puts every stored value back in range.
    void Validate();
    // Stores the choice (0 4:3, 1 16:9, 2 16:10, 3 the display's own) and makes
    // the engine's effective aspect class follow it.
    void SetAspectRatio(int32_t choice);
    // Method 2 needs the shadow-method-2 capable switch; other methods always are.
    int32_t IsShadowMethodAvailable(int32_t method) const;
    void SetBloomAvailable(int32_t available);
    // Stays 0 while bloom is not available.
    void SetExposureControlAvailable(int32_t available);

    // True when the effect's user switch and its available switch are both
    // on; false for a number outside the effects. The shadow effect is
    // switched by DesiredShadowMethod above 0 and available while the method
    // in use is above 0; vendor extensions are available through the byte of
    // the effect without a key; multithreaded Direct3D has no available
    // switch and follows its user switch alone.
    bool IsEffectOn(int32_t effect) const {
        switch (effect) {
            case kPCEffectLensFilter:
                return LensFilterEnabled && lensFilterAvailable;
            case kPCEffectDoF:
                return DoFEnabled && dofAvailable;
            case kPCEffectShadow:
                return DesiredShadowMethod > 0 && shadowMethod > 0;
            case kPCEffectMotionBlur:
                return MotionBlurEnabled && motionBlurAvailable;
            case kPCEffectProcessColour:
                return ProcessColourEnabled && processColourAvailable;
            case kPCEffectEdgeAA:
                return EdgeAAEnabled && edgeAAAvailable;
            case kPCEffectSSAO:
                return SSAOEnabled && ssaoAvailable;
            case kPCEffectMultithreadedD3D:
                return ForceMultithreadedD3D != 0;
            case kPCEffectVendorExtensions:
                return AllowVendorExtensions && keylessEffectAvailable;
            case kPCEffectRingEffect:
                return RingEffectEnabled && ringEffectAvailable;
            default:
                return false;
        }
    }

    // True when "Hires" is to be read and written: the registry is enabled and
    // a key name is known.
    bool RegistryUsed() const { return registryEnabled && registryKeyName; }

    int32_t fileVersion = 0;
    char settingsPath[kPCSettingsPathMax] = {};
    const char* registryKeyName = nullptr;  // below "SOFTWARE\"; null: no registry use
    uint8_t settingsDisabled = 0;
    int32_t ScreenWidth = 0;
    int32_t ScreenHeight = 0;
    int32_t WindowWidth = 0;
    int32_t WindowHeight = 0;
    int32_t WindowLeft = 0;
    int32_t WindowTop = 0;
    int32_t ScreenRefreshRate = 0;
    uint8_t VerticalSync = 0;
    int32_t FSAA = 0;
    int32_t AspectRatio = 0;  // 0 4:3, 1 16:9, 2 16:10, 3 the display's own
    int32_t TextureQuality = 0;
    uint8_t ForceMultithreadedD3D = 0;
    uint8_t IgnoreVendorPresets = 0;
    int32_t gpuCount = 0;
    uint8_t ssaoAvailable = 0;
    uint8_t SSAOEnabled = 0;
    float Brightness = 0.0f;  // 0 to 20
    int32_t SFXVolume = 0;
    int32_t MusicVolume = 0;
    int32_t MasterVolume = 0;
    uint8_t MusicEnabled = 0;
    int32_t MouseSensitivity = 0;
    uint8_t InvertY = 0;
    uint8_t Vibration = 0;
    uint8_t bloomAvailable = 0;
    uint8_t BloomEnabled = 0;
    uint8_t exposureControlAvailable = 0;
    uint8_t ExposureControlEnabled = 0;
    uint8_t dofAvailable = 0;
    uint8_t DoFEnabled = 0;
    int32_t shadowMethod = 0;
    int32_t DesiredShadowMethod = 0;
    uint8_t ShadowsEnabled = 0;
    int32_t dynamicLightQuality = 0;
    int32_t DesiredDynamicLightQuality = 0;
    uint8_t shadowMethod2Capable = 0;
    uint8_t speedBlurAvailable = 0;
    uint8_t SpeedBlurEnabled = 0;
    uint8_t motionBlurAvailable = 0;
    uint8_t MotionBlurEnabled = 0;
    uint8_t processColourAvailable = 0;
    uint8_t ProcessColourEnabled = 0;
    uint8_t edgeAAAvailable = 0;
    uint8_t EdgeAAEnabled = 0;
    uint8_t softParticlesAvailable = 0;
    uint8_t SoftParticles = 0;
    uint8_t ringEffectAvailable = 0;
    uint8_t RingEffectEnabled = 0;
    uint8_t lensFilterAvailable = 0;
    uint8_t LensFilterEnabled = 0;
    uint8_t keylessEffectAvailable = 0;  // the post-effect without a settings key
    uint8_t AllowVendorExtensions = 0;
    uint8_t UseHires = 0;
    uint8_t UseHiresPending = 0;
    uint8_t highDetailAvailable = 0;
    uint8_t registryEnabled = 0;
    int32_t ForceShaderModel = 0;
    int32_t timeOut = 0;  // seconds
    int32_t pumpSuppression = 0;
    float defaultDrawDistance = 0.0f;
};

// The static record. It starts blank; the entry builds it (PCSettings())
// before the entry point proper runs.
extern PCSettings g_pcSettings;

// The per-user folder, with its final separator, or "" while it is unknown:
// writes at most `capacity` bytes, terminator included. The per-user folder
// helpers install theirs; the default gives "".
using PCSettingsFolderSource = void (*)(char* out, int32_t capacity);
void PCSettingsSetFolderSource(PCSettingsFolderSource source);
// The folder as the source gives it ("" when it does not fit).
void PCSettingsGetFolder(char* out, int32_t capacity);

// The hardware start-up's hand-over: the registry key name, the registry
// switch (enabled when 1) and the settings-disabled switch (disabled when 1);
// the path becomes "pcconfig.txt" in the per-user folder, or empty while the
// folder is unknown.
void PCSettingsHandOver(const char* registryKeyName, int32_t registrySwitch, int32_t disableSwitch);

// The record blank again and the folder source back to the default.
void PCSettingsResetForTests();
