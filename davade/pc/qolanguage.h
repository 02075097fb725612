// Language ids, the engine's current language and territory, and the
// detection of both at start-up.
#pragma once

#include <cstdint>

enum : int32_t {
    JAPANESE = 0,
    KOREAN = 1,
    ENGLISH = 2,
    AMERICAN = 3,
    GERMAN = 4,
    FRENCH = 5,
    SPANISH = 6,
    ITALIAN = 7,
    DUTCH = 8,
    PORTUGUESE = 9,
    DANISH = 10,
    NORWEGIAN = 11,
    SWEDISH = 12,
    FINNISH = 13,
    GREEK = 14,
    CZECH = 15,
    POLISH = 16,
    RUSSIAN = 17,
    BRAZILIAN = 18,
    CHINESE = 19,
    HUNGARIAN = 20,
};

// Territories: Japan, the Americas, everywhere else.
enum : int32_t { kQoTerritoryJapan = 1, kQoTerritoryAmericas = 2, kQoTerritoryOther = 3 };

// The current language id, kept in the engine's settings block: the entry
// point sets ENGLISH before the command line is read; the hardware start-up
// detects the real one.
int32_t QoGetLanguage();
void QoSetLanguage(int32_t language);
// The current territory (kQoTerritory...), set with the language.
int32_t QoGetRegion();
// The current language's name ("ENGLISH", "AMERICAN", ...) and three-letter
// code ("ENG", ...). Any id outside the table, taken unsigned, answers
// "ENGLISH" and "ENG"; American, Chinese and Hungarian share "ENG".
const char* QoGetLanguageName();
const char* QoGetLanguageCode();

// The aspect class the screen is drawn for (0 4:3, 1 16:9, 2 16:10, 3 custom;
// the ratio itself: QoGetAspectRatio), the frame-rate mode (1 or 2: 60 frames
// a second, 3: 30) and the frame rate as a whole number.
int32_t QoGetAspectMode();
int32_t QoGetFrameRateMode();
int32_t QoGetFrameRate();

// The language state beside the current language. While the nation switch is
// set, the detection takes the territory from the user's nation instead of
// the language.
constexpr int32_t kQoLanguageKeyNameChars = 256;
struct QoLanguageState {
    int32_t nationSwitch;
    // The registry key name the start-up's detection was given (a copy),
    // empty with hasDefaultKey 0 for none.
    uint8_t hasDefaultKey;
    char defaultKeyName[kQoLanguageKeyNameChars];
};
extern QoLanguageState g_qoLanguageState;

// Chooses the language and the territory: the 4-byte value "LanguageVal"
// under the machine's key SOFTWARE\<registry key name>, else (no key, no such
// value, or a null name) the user's language id. A listed Windows language id
// sets the language and the territory and is returned; any other id sets the
// territory to 3, keeps the language, and returns a language chosen by its
// primary language (ENGLISH when unknown).
int32_t QoDetectLanguage(const char* registryKeyName);
// Keeps a copy of the key name for QoDetectLanguageDefault (null, or a name
// of kQoLanguageKeyNameChars characters or more, keeps none).
void QoDetectLanguageSetDefault(const char* registryKeyName);
// QoDetectLanguage with the kept key name (null when none is kept).
int32_t QoDetectLanguageDefault();
// Stores the language id (QoSetLanguage) and returns it.
int32_t QoSetLanguageType(int32_t type);

// The nation switch off and no kept key name (the language and territory live in the settings
// block: QoSettingsWordsResetForTests).
void QoLanguageResetForTests();
