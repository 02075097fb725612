/*
 * Turns the user's locale settings into a numeric language id and nation number, and formats dates
 * and times for display. The two numbers come from splitting an environment value into language
 * and territory and searching fixed tables, afresh on each call. Formatting takes a separate route
 * through the C library's locale objects, so it can follow a different variable from the one that
 * decides the ids.
 */
#include "platform/os_user.h"

#include <locale.h>

#include <cstdlib>
#include <cstring>

namespace plat::os {
namespace {

// Languages the game knows, by their two-letter code, with the primary part
// of their Windows language id.
struct LocaleLanguage {
    char code[3];
    uint16_t primary;
};
constexpr LocaleLanguage kLocaleLanguages[] = {
    {"cs", 0x05}, {"da", 0x06}, {"de", 0x07}, {"el", 0x08}, {"en", 0x09},
    {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"hu", 0x0E}, {"it", 0x10},
    {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14}, {"nn", 0x14},
    {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"ru", 0x19}, {"sv", 0x1D},
};

// Language and territory pairs with their own ids.
struct LocaleId {
    char name[6];  // "ll_TT"
    // The primary language sits in the low 10 bits and the variant above them: en_GB is (2 << 10)
    // | 0x09 = 0x0809.
    uint16_t id;
};
constexpr LocaleId kLocaleIds[] = {
    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409},
    {"en_IE", 0x1809}, {"en_ZA", 0x1C09}, {"en_JM", 0x2009}, {"en_BZ", 0x2809}, {"en_TT", 0x2C09},
    {"en_ZW", 0x3009}, {"en_PH", 0x3409}, {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"es_GT", 0x100A},
    {"es_CR", 0x140A}, {"es_PA", 0x180A}, {"es_DO", 0x1C0A}, {"es_VE", 0x200A}, {"es_CO", 0x240A},
    {"es_PE", 0x280A}, {"es_AR", 0x2C0A}, {"es_EC", 0x300A}, {"es_CL", 0x340A}, {"es_UY", 0x380A},
    {"es_PY", 0x3C0A}, {"es_BO", 0x400A}, {"es_SV", 0x440A}, {"es_HN", 0x480A}, {"es_NI", 0x4C0A},
    {"es_PR", 0x500A}, {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C},
    {"fr_LU", 0x140C}, {"fr_MC", 0x180C}, {"de_DE", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0C07},
    {"de_LU", 0x1007}, {"de_LI", 0x1407}, {"it_IT", 0x0410}, {"it_CH", 0x0810}, {"nl_NL", 0x0413},
    {"nl_BE", 0x0813}, {"pt_BR", 0x0416}, {"pt_PT", 0x0816}, {"cs_CZ", 0x0405}, {"da_DK", 0x0406},
    {"el_GR", 0x0408}, {"fi_FI", 0x040B}, {"hu_HU", 0x040E}, {"ja_JP", 0x0411}, {"ko_KR", 0x0412},
    {"nb_NO", 0x0414}, {"pl_PL", 0x0415}, {"ru_RU", 0x0419}, {"sv_SE", 0x041D},
};

struct LocaleNation {
    char territory[3];
    int32_t nation;
};
constexpr LocaleNation kLocaleNations[] = {{"US", 244}, {"CA", 39}, {"MX", 166}, {"JP", 122}};

constexpr uint16_t kLocaleDefaultId = 0x0409;
// Returned when a locale is set but its language is missing or in neither table.
constexpr uint16_t kLocaleUnknownId = 0x0400;

// The user's locale name split into language (lower case) and territory
// (upper case); both empty for "C", "POSIX" or nothing set.
struct LocaleParts {
    std::string language;
    std::string territory;
};

LocaleParts localeUserParts() {
    const char* value = nullptr;
    // The first variable that is set and not empty wins, so LC_ALL overrides LANG.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            value = v;
            break;
        }
    }
    LocaleParts parts;
    if (!value)
        return parts;
    std::string name(value);
    // Drops the encoding and modifier: "de_AT.UTF-8@euro" becomes "de_AT". With neither present,
    // find_first_of gives npos and the whole name stays.
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX")
        return parts;
    size_t sep = name.find('_');
    parts.language = name.substr(0, sep);
    if (sep != std::string::npos)
        parts.territory = name.substr(sep + 1);
    for (char& c : parts.language)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    for (char& c : parts.territory)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return parts;
}

// Formats with strftime in the user's LC_TIME conventions, without touching
// the process's own locale.
std::string localeFormat(time_t time, const char* format) {
    tm parts{};
    if (!localtime_r(&time, &parts))
        return std::string();
    // An empty name takes the setting from the environment. This fails when that locale is not
    // installed, hence the second try with "C".
    locale_t loc = newlocale(LC_TIME_MASK, "", locale_t(0));
    if (loc == locale_t(0))
        loc = newlocale(LC_TIME_MASK, "C", locale_t(0));
    if (loc == locale_t(0))
        return std::string();
    char buf[256];
    // The result is 0 when the text does not fit, and buf is then unspecified; building the string
    // from n gives an empty one.
    size_t n = strftime_l(buf, sizeof buf, format, &parts, loc);
    freelocale(loc);
    return std::string(buf, n);
}

}  // namespace

uint16_t userLanguageId() {
    LocaleParts parts = localeUserParts();
    if (parts.language.empty())
        return parts.territory.empty() ? kLocaleDefaultId : kLocaleUnknownId;
    // The exact pair goes first because it carries the variant. Without a territory the pair is
    // "de_", which matches no entry, and the language table decides.
    const std::string pair = parts.language + "_" + parts.territory;
    for (const LocaleId& e : kLocaleIds)
        if (pair == e.name)
            return e.id;
    // Bit 10 selects variant 1: "sv_FI" has no pair entry, so it gives 0x1D | 0x400 = 0x041D.
    for (const LocaleLanguage& l : kLocaleLanguages)
        if (parts.language == l.code)
            return uint16_t(l.primary | (1u << 10));
    return kLocaleUnknownId;
}

int32_t userNation() {
    LocaleParts parts = localeUserParts();
    // The language plays no part: "en_CA" and "fr_CA" both give 39.
    for (const LocaleNation& n : kLocaleNations)
        if (parts.territory == n.territory)
            return n.nation;
    return -1;
}

std::string shortDateText(time_t time) { return localeFormat(time, "%x"); }

std::string timeText(time_t time) { return localeFormat(time, "%X"); }

}  // namespace plat::os
