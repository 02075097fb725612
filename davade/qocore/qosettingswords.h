// The engine's block of platform settings words that the platform start-up and
// the frame pacing fill and the engine's queries read. Only the frame-rate
// words are held here so far; QoFrameRateSetMode writes them.
#pragma once

#include <cstdint>

struct QoSettingsWords {
    int32_t frameRateMode;  // 1 or 2: 60 frames a second; 3: 30
    float frameRate;        // 60 or 30, set together with the mode
};

extern QoSettingsWords g_qoSettingsWords;

// Mode 1 at 60 frames a second.
void QoSettingsWordsResetForTests();
