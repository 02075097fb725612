// The engine's block of platform settings words that the platform start-up and
// the frame pacing fill and the engine's queries read: the language and its
// region (the language detection), the effective aspect class (the settings
// and the device start-up) and the frame-rate words (QoFrameRateSetMode).
#pragma once

#include <cstdint>

struct QoSettingsWords {
    uint32_t language;      // language id (davade/pc/qolanguage.h)
    int32_t region;         // 1 Japan, 2 the Americas, 3 elsewhere
    int32_t aspectMode;     // the aspect class the screen is drawn for: 0 4:3, 1 16:9, 2 16:10
    int32_t frameRateMode;  // 1 or 2: 60 frames a second; 3: 30
    float frameRate;        // 60 or 30, set together with the mode
};

extern QoSettingsWords g_qoSettingsWords;

// The screen's width over height for the aspect class: 16:9 for 1, 16:10 for
// 2, QoAspectRatioCustom for 3, otherwise 4:3.
extern float QoAspectRatioCustom;
float QoGetAspectRatio();

// English, region 3, aspect class 0, mode 1 at 60 frames a second.
void QoSettingsWordsResetForTests();
