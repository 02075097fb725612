// Language ids and the engine's current language.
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

// The current language id: the entry point sets ENGLISH before the command
// line is read; the hardware start-up detects the real one.
int32_t QoGetLanguage();
void QoSetLanguage(int32_t language);
