// Names of the languages and platforms that localisation filters and their
// masks are shown with, and the platform accessors.
//
// Bit n of a language mask is language id n, named by the language table (its
// order is that of the engine's language ids). Bit n of a platform mask is
// platform index n, named by the platform-mask table. Platform numbers 1 to 6
// name the same platforms in the same order as indices 0 to 5.
#pragma once

#include <cstdint>

constexpr int32_t kLocalisationLanguageMax = 21;
constexpr int32_t kLocalisationPlatformCount = 6;

extern const char* const g_localisationLanguageNames[kLocalisationLanguageMax];
extern const char* const g_localisationPlatformNames[kLocalisationPlatformCount];

// How many entries of the language table are in use: all of them until set.
// A count outside 0..kLocalisationLanguageMax is held to that range.
int32_t LocalisationLanguageCount();
void SetLocalisationLanguageCount(int32_t count);

// The short name of platform number 1 to 6 ("PC" for 6); null for any other
// number.
const char* PlatformName(int32_t number);
// The asset converter program of platform index 0 to 5; null for any other
// index.
const char* PlatformConverter(int32_t index);
// The platform the program runs on: 5, "Pc".
inline int32_t CurrentPlatformIndex() { return 5; }
