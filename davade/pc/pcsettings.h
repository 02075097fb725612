// The PC settings record: the player's machine-specific choices (display,
// anti-aliasing, aspect, texture quality, brightness, volumes, controls, one
// switch per post-effect, high detail, a forced shader model), read at the
// hardware start-up and read by the render device, post-effects, sound and
// menus directly.
//
// Only the record is here yet: the settings file, the registry value and the
// record's construction come with the settings module. Fields named as the
// settings file's keys are the ones the file stores.
#pragma once

#include <cstdint>

constexpr int32_t kPCSettingsPathMax = 1024;

struct PCSettings {
    int32_t fileVersion;
    char settingsPath[kPCSettingsPathMax];
    const char* registryKeyName;  // below "SOFTWARE\"; null: no registry use
    uint8_t settingsDisabled;
    int32_t ScreenWidth;
    int32_t ScreenHeight;
    int32_t WindowWidth;
    int32_t WindowHeight;
    int32_t WindowLeft;
    int32_t WindowTop;
    int32_t ScreenRefreshRate;
    uint8_t VerticalSync;
    int32_t FSAA;
    int32_t AspectRatio;  // 0 4:3, 1 16:9, 2 16:10, 3 the display's own
    int32_t TextureQuality;
    uint8_t ForceMultithreadedD3D;
    uint8_t IgnoreVendorPresets;
    int32_t gpuCount;
    uint8_t ssaoAvailable;
    uint8_t SSAOEnabled;
    float Brightness;  // 0 to 20
    int32_t SFXVolume;
    int32_t MusicVolume;
    int32_t MasterVolume;
    uint8_t MusicEnabled;
    int32_t MouseSensitivity;
    uint8_t InvertY;
    uint8_t Vibration;
    uint8_t bloomAvailable;
    uint8_t BloomEnabled;
    uint8_t exposureControlAvailable;
    uint8_t ExposureControlEnabled;
    uint8_t dofAvailable;
    uint8_t DoFEnabled;
    int32_t shadowMethod;
    int32_t DesiredShadowMethod;
    uint8_t ShadowsEnabled;
    int32_t dynamicLightQuality;
    int32_t DesiredDynamicLightQuality;
    uint8_t shadowMethod2Capable;
    uint8_t speedBlurAvailable;
    uint8_t SpeedBlurEnabled;
    uint8_t motionBlurAvailable;
    uint8_t MotionBlurEnabled;
    uint8_t processColourAvailable;
    uint8_t ProcessColourEnabled;
    uint8_t edgeAAAvailable;
    uint8_t EdgeAAEnabled;
    uint8_t softParticlesAvailable;
    uint8_t SoftParticles;
    uint8_t ringEffectAvailable;
    uint8_t RingEffectEnabled;
    uint8_t lensFilterAvailable;
    uint8_t LensFilterEnabled;
    uint8_t keylessEffectAvailable;  // the post-effect without a settings key
    uint8_t AllowVendorExtensions;
    uint8_t UseHires;
    uint8_t UseHiresPending;
    uint8_t highDetailAvailable;
    uint8_t registryEnabled;
    int32_t ForceShaderModel;
    int32_t timeOut;  // seconds
    int32_t pumpSuppression;
    float defaultDrawDistance;
};

extern PCSettings g_pcSettings;

// Every field 0 (the path empty, no key name).
void PCSettingsResetForTests();
