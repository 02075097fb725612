/*
 * Holds the fixed name tables for languages and platforms and answers bounded lookups in them. A
 * position in a table is the id or index itself, so reordering entries changes what existing masks
 * mean. The language count is separate state: lowering it leaves the table and its later names in
 * place.
 */
#include "dovidaz/Support/Misc/LocalisationNames.h"

constinit const char* const g_localisationLanguageNames[kLocalisationLanguageMax] = {
    "Japanese", "Korean", "English",   "American", "German",    "French",  "Spanish",
    "Italian",  "Dutch",  "Portugese", "Danish",   "Norwegian", "Swedish", "Finnish",
    "Greek",    "Czech",  "Polish",    "Russian",  "Brazilian", "Chinese", "Hungarian",
};

constinit const char* const g_localisationPlatformNames[kLocalisationPlatformCount] = {
    "X360", "Ps3", "Ps2", "Wii", "Psp", "Pc",
};

namespace {

constexpr const char* kPlatformNumberNames[kLocalisationPlatformCount] = {
    "360", "PS3", "PS2", "WII", "PSP", "PC",
};

// Ordered by platform index; indices 0, 1 and 5 share one converter.
constexpr const char* kPlatformConverters[kLocalisationPlatformCount] = {
    "zod\\nxgconv.exe", "zod\\nxgconv.exe", "ps2\\ps2conv.exe",
    "ngc\\ngcconv.exe", "psp\\pspconv.exe", "zod\\nxgconv.exe",
};

constinit int32_t g_languageCount = kLocalisationLanguageMax;

}  // namespace

int32_t LocalisationLanguageCount() { return g_languageCount; }

void SetLocalisationLanguageCount(int32_t count) {
    g_languageCount = count < 0                          ? 0
                      : count > kLocalisationLanguageMax ? kLocalisationLanguageMax
                                                         : count;
}

const char* PlatformName(int32_t number) {
    // Numbers start at 1 while PlatformConverter's indices start at 0: number 3 gives "PS2", whose
    // converter is at index 2.
    return number >= 1 && number <= kLocalisationPlatformCount ? kPlatformNumberNames[number - 1]
                                                               : nullptr;
}

const char* PlatformConverter(int32_t index) {
    return index >= 0 && index < kLocalisationPlatformCount ? kPlatformConverters[index] : nullptr;
}
