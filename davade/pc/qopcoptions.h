// The built-in texts of the PC options screens (quit, video and effect
// settings, the restart notice) in the player's language, and the query of
// the high-detail setting that loaders use to choose full-resolution assets.
//
// The options screens read the 40-entry text array by id: when the filled
// flag is 0 they call QoPCOptionsTextSelect first. The array is filled once;
// a later change of language does not refresh it.
#pragma once

#include <cstdint>

constexpr int32_t kQoPCOptionsTextCount = 40;

// Text ids the options screens use.
enum : int32_t {
    kQoPCTextLow = 4,
    kQoPCTextHigh = 6,
    kQoPCTextAccept = 8,
    kQoPCTextBack = 10,
    kQoPCTextOn = 15,
    kQoPCTextOff = 16,
    kQoPCTextResetToDefaults = 17,
    kQoPCTextScreenResolution = 19,
    kQoPCTextRefreshRate = 20,
    kQoPCTextVerticalSync = 21,
    kQoPCTextAspectRatio = 22,
    kQoPCTextEnhancedGraphics = 23,
    kQoPCTextFromScreenRes = 24,
    kQoPCTextTextureQuality = 26,
    kQoPCTextRestartNeeded = 28,
    kQoPCTextFSAA = 30,
    kQoPCTextExternallySet = 31,
    kQoPCTextShadows = 32,
    kQoPCTextBloom = 33,
    kQoPCTextDepthOfField = 34,
    kQoPCTextSpeedBlur = 35,
    kQoPCTextAmbientOcclusion = 38,
};

// A language's table: {id, UTF-8 text} pairs ended by a null text.
struct QoPCOptionsTextEntry {
    int32_t id;
    const char* text;
};

// The texts by id (null until selected) and the filled flag (0 until the
// first selection).
extern const char* g_qoPCOptionsText[kQoPCOptionsTextCount];
extern int32_t g_qoPCOptionsTextFilled;

// The table of a language: Japanese, German, French, Spanish, Italian,
// Danish, Czech, Polish, Russian and Hungarian have their own; every other
// id (American among them) takes the English default table.
const QoPCOptionsTextEntry* QoPCOptionsTextTable(int32_t language);

// Clears the array, stores each text of the current language's table at its
// id (ids outside 0 to 39 are passed over) and sets the filled flag to 1.
void QoPCOptionsTextSelect();

// 1 when the settings' UseHires byte is set, else 0.
int32_t QoPCUseHires();

// The array cleared and the flag back to 0.
void QoPCOptionsTextResetForTests();
