/*
 * Serves the language, region and display words held in g_qoSettingsWords, and works out the first
 * two from the registry or the user's system settings. Detection obtains a Windows language id,
 * looks it up in a table and stores the language only on a match, while the region is written
 * either way. The registry key name can be kept in g_qoLanguageState, so that detection can run
 * later without being given it.
 */
#include "davade/pc/qolanguage.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qosettingswords.h"
#include "platform/os_user.h"
#include "platform/reg.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

constinit QoLanguageState g_qoLanguageState = {};

int32_t QoGetLanguage() { return int32_t(g_qoSettingsWords.language); }
void QoSetLanguage(int32_t language) { g_qoSettingsWords.language = uint32_t(language); }
int32_t QoGetRegion() { return g_qoSettingsWords.region; }

int32_t QoSetLanguageType(int32_t type) {
    QoSetLanguage(type);
    return type;
}

void QoDetectLanguageSetDefault(const char* registryKeyName) {
    QoLanguageState& s = g_qoLanguageState;
    // The old name is dropped before the new one is checked, so a null or overlong name leaves
    // none kept instead of the previous one.
    s.hasDefaultKey = 0;
    s.defaultKeyName[0] = 0;
    if (!registryKeyName)
        return;
    const size_t n = std::strlen(registryKeyName);
    // The terminator has to fit too: 255 characters is the longest name kept.
    if (n >= sizeof s.defaultKeyName) {
        QO_WARNING("language key name of %zu characters is not kept", n);
        return;
    }
    std::memcpy(s.defaultKeyName, registryKeyName, n + 1);
    s.hasDefaultKey = 1;
}

int32_t QoDetectLanguageDefault() {
    const QoLanguageState& s = g_qoLanguageState;
    return QoDetectLanguage(s.hasDefaultKey ? s.defaultKeyName : nullptr);
}

namespace {

struct LanguageNameEntry {
    const char* name;
    const char* code;
};

// By language id.
constexpr LanguageNameEntry kLanguageNames[] = {
    {"JAPANESE", "JPN"},  {"KOREAN", "KOR"},     {"ENGLISH", "ENG"},   {"AMERICAN", "ENG"},
    {"GERMAN", "GER"},    {"FRENCH", "FRE"},     {"SPANISH", "SPA"},   {"ITALIAN", "ITA"},
    {"DUTCH", "DUT"},     {"PORTUGUESE", "POR"}, {"DANISH", "DAN"},    {"NORWEGIAN", "NOR"},
    {"SWEDISH", "SWE"},   {"FINNISH", "FIN"},    {"GREEK", "GRE"},     {"CZECH", "CZE"},
    {"POLISH", "POL"},    {"RUSSIAN", "RUS"},    {"BRAZILIAN", "BRA"}, {"CHINESE", "ENG"},
    {"HUNGARIAN", "ENG"},
};
// The table is indexed by language id, so rows must stay in id order; this checks only their
// number, not their order.
static_assert(std::size(kLanguageNames) == HUNGARIAN + 1);

const LanguageNameEntry& LanguageNameOfCurrent() {
    // Taken unsigned, so that one comparison also catches negative ids: -1 becomes 4294967295 and
    // falls back to English.
    const uint32_t id = g_qoSettingsWords.language;
    return id < std::size(kLanguageNames) ? kLanguageNames[id] : kLanguageNames[ENGLISH];
}

}  // namespace

const char* QoGetLanguageName() { return LanguageNameOfCurrent().name; }
const char* QoGetLanguageCode() { return LanguageNameOfCurrent().code; }

int32_t QoGetAspectMode() { return g_qoSettingsWords.aspectMode; }
int32_t QoGetFrameRateMode() { return g_qoSettingsWords.frameRateMode; }

int32_t QoGetFrameRate() {
    // The rate is 60 or 30; a value beyond the int range (or not a number),
    // which the block never holds, answers 0.
    const float rate = g_qoSettingsWords.frameRate;
    // Converting a float outside the int range is undefined, and a NaN fails both comparisons, so
    // the test must come before the cast. The cast drops the fraction: 59.94 gives 59.
    return rate > -2147483648.0f && rate < 2147483648.0f ? int32_t(rate) : 0;
}

namespace {

// A Windows language id the game knows, its language and its territory (0:
// the territory stays 3).
struct LanguageIdEntry {
    uint16_t id;
    uint8_t language;
    uint8_t territory;
};

// The whole id is matched, so variants of one language can differ: 0x080A gives Spanish with the
// Americas, 0x040A Spanish with region 3.
constexpr LanguageIdEntry kLanguageIdTable[] = {
    {0x0409, AMERICAN, kQoTerritoryAmericas},
    {0x0809, ENGLISH, 0},
    {0x0C09, ENGLISH, 0},
    {0x1009, ENGLISH, 0},
    {0x1409, ENGLISH, 0},
    {0x1809, ENGLISH, 0},
    {0x1C09, ENGLISH, 0},
    {0x2009, ENGLISH, 0},
    {0x2409, ENGLISH, 0},
    {0x2809, ENGLISH, 0},
    {0x2C09, ENGLISH, 0},
    {0x3009, ENGLISH, 0},
    {0x3409, ENGLISH, 0},
    {0x040A, SPANISH, 0},
    {0x080A, SPANISH, kQoTerritoryAmericas},
    {0x0C0A, SPANISH, 0},
    {0x100A, SPANISH, 0},
    {0x140A, SPANISH, 0},
    {0x180A, SPANISH, 0},
    {0x1C0A, SPANISH, 0},
    {0x200A, SPANISH, 0},
    {0x240A, SPANISH, 0},
    {0x280A, SPANISH, 0},
    {0x2C0A, SPANISH, 0},
    {0x300A, SPANISH, 0},
    {0x340A, SPANISH, 0},
    {0x380A, SPANISH, 0},
    {0x3C0A, SPANISH, 0},
    {0x400A, SPANISH, 0},
    {0x440A, SPANISH, 0},
    {0x480A, SPANISH, 0},
    {0x4C0A, SPANISH, 0},
    {0x500A, SPANISH, 0},
    {0x040C, FRENCH, 0},
    {0x080C, FRENCH, 0},
    {0x0C0C, FRENCH, kQoTerritoryAmericas},
    {0x100C, FRENCH, 0},
    {0x140C, FRENCH, 0},
    {0x180C, FRENCH, 0},
    {0x0407, GERMAN, 0},
    {0x0807, GERMAN, 0},
    {0x0C07, GERMAN, 0},
    {0x1007, GERMAN, 0},
    {0x1407, GERMAN, 0},
    {0x0410, ITALIAN, 0},
    {0x0810, ITALIAN, 0},
    {0x0413, DUTCH, 0},
    {0x0813, DUTCH, 0},
    {0x0816, PORTUGUESE, 0},
    {0x0416, BRAZILIAN, 0},
    {0x0405, CZECH, 0},
    {0x0406, DANISH, 0},
    {0x0408, GREEK, 0},
    {0x040B, FINNISH, 0},
    {0x040E, HUNGARIAN, 0},
    {0x0411, JAPANESE, kQoTerritoryJapan},
    {0x0412, KOREAN, 0},
    {0x0414, NORWEGIAN, 0},
    {0x0415, POLISH, 0},
    {0x0419, RUSSIAN, 0},
    {0x041D, SWEDISH, 0},
};

// The language of an unlisted id, by its primary language (the low 10 bits).
int32_t LanguageByPrimary(uint32_t id) {
    // The mask drops the sublanguage bits: the unlisted 0x1C0C becomes 0x0C and gives French.
    switch (id & 0x3FF) {
        case 0x06:
            return DANISH;
        case 0x07:
            return GERMAN;
        case 0x0A:
            return SPANISH;
        case 0x0C:
            return FRENCH;
        case 0x10:
            return ITALIAN;
        case 0x15:
            return POLISH;
        case 0x19:
            return RUSSIAN;
        default:
            return ENGLISH;
    }
}

int32_t LanguageTerritoryOfNation(int32_t nation) {
    switch (nation) {
        case 39:   // Canada
        case 166:  // Mexico
        case 244:  // United States
            return kQoTerritoryAmericas;
        case 122:  // Japan
            return kQoTerritoryJapan;
        default:
            return kQoTerritoryOther;
    }
}

// "LanguageVal" under the machine's key; false when the key or the value
// cannot be read.
bool LanguageReadRegistryValue(const char* registryKeyName, uint32_t* id) {
    if (!registryKeyName)
        return false;
    char path[512];
    const int n = std::snprintf(path, sizeof path, "SOFTWARE\\%s", registryKeyName);
    // snprintf returns the length it needed, so 512 or more means the path was cut; a cut path
    // could name another key and is not opened.
    if (n < 0 || size_t(n) >= sizeof path)
        return false;
    plat::reg::Key key = nullptr;
    if (!plat::reg::open(plat::reg::Root::LocalMachine, path, plat::reg::kAccessQuery, &key))
        return false;
    // The result is held back so that the key is closed whether or not the value could be read.
    const bool read = plat::reg::query(key, "LanguageVal", id);
    plat::reg::close(key);
    return read;
}

}  // namespace

int32_t QoDetectLanguage(const char* registryKeyName) {
    uint32_t id = 0;
    if (!LanguageReadRegistryValue(registryKeyName, &id))
        id = plat::os::userLanguageId();

    // Set before the search, so that unlisted ids and entries with territory 0 end with this
    // region and not with one left by an earlier call.
    g_qoSettingsWords.region = kQoTerritoryOther;
    for (const LanguageIdEntry& entry : kLanguageIdTable) {
        if (entry.id != id)
            continue;
        g_qoSettingsWords.language = entry.language;
        if (entry.territory)
            g_qoSettingsWords.region = entry.territory;
        // The nation overrides even a territory given by the table: 0x0409 with nation 122 ends as
        // Japan. Only listed ids get here.
        if (g_qoLanguageState.nationSwitch)
            g_qoSettingsWords.region = LanguageTerritoryOfNation(plat::os::userNation());
        return entry.language;
    }
    // The guess is only returned; the language word keeps its earlier value, unlike on a match.
    return LanguageByPrimary(id);
}

void QoLanguageResetForTests() { g_qoLanguageState = QoLanguageState{}; }
