// The engine's block of platform settings words that the platform start-up and
// the frame pacing fill and the engine's queries read: the language and its
// region (the language detection), the effective aspect class (the settings
// and the device start-up), the frame-rate words (QoFrameRateSetMode) and the
// configured screen shape with the screen's own width over height (the device
// start-up, QoD3DDeviceManager::UpdateAspect).
#pragma once

#include <cstdint>

struct QoSettingsWords {
    uint32_t language;      // language id (davade/pc/qolanguage.h)
    int32_t region;         // 1 Japan, 2 the Americas, 3 elsewhere
    int32_t aspectMode;     // the aspect class the screen is drawn for: 0 4:3, 1 16:9, 2 16:10
    int32_t frameRateMode;  // 1 or 2: 60 frames a second; 3: 30
    float frameRate;        // 60 or 30, set together with the mode
    int32_t aspectSetting;  // the configured shape: 0 4:3, 1 16:9, 2 16:10, 3 the screen's own
    float customAspect;     // the screen's width over height, used for shape 3
};

extern QoSettingsWords g_qoSettingsWords;

// The width over height the screen is drawn for, by the configured shape:
// 16:9 for 1, 16:10 for 2, customAspect for 3, otherwise 4:3.
float QoGetAspectRatio();

// English, region 3, aspect class 0, mode 1 at 60 frames a second, shape 0
// with a 4:3 screen.
void QoSettingsWordsResetForTests();
