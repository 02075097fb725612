/*
 * Keeps named on/off switches in an owned list, and builds or strips the platform and language
 * suffixes of asset names. The derived lists fill themselves from name tables through AddSetting,
 * and Serialise binds each switch's byte to the serialiser under its name. Making and stripping
 * suffixes share one language code table, whose index is the language id.
 */
#include "dovidaz/Serialise/SettingsLists.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/Serialise/ISerialiser.h"
#include "dovidaz/Support/Misc/LocalisationNames.h"

#include <cstring>

namespace {

constexpr const char* kSettingsListsLanguageCodes[kLanguageCodeCount] = {
    "JPN", "KOR", "ENG", "USA", "GER", "FRC", "SPN", "ITA", "DUT", "POR",
    "DAN", "NOR", "SWE", "FIN", "GRE", "CZE", "POL", "RUS", "BRA", "CHI",
};

char g_settingsListsSuffix[16];

// Drops the suffix when its first occurrence ends the name.
void SettingsLists_stripOne(char* name, const char* code) {
    // The underscore is part of the match, so a bare "ENG" at the end stays. In "base_ENG_ENG" the
    // first match is at 4 while the ending starts at 8, so nothing is cut.
    char suffix[8] = "_";
    QoStrCatCap(suffix, sizeof suffix, code);
    const char* found = QoStrStr(name, suffix);
    const size_t length = std::strlen(name);
    const size_t suffixLength = std::strlen(suffix);
    if (found && length >= suffixLength && size_t(found - name) == length - suffixLength)
        name[length - suffixLength] = '\0';
}

}  // namespace

VariableSettingsList::~VariableSettingsList() { FreeSettings(); }

void VariableSettingsList::Serialise(ISerialiser* serialiser) {
    for (VariableSetting* s = Head(); s; s = s->Next())
        serialiser->SerialiseBool(s->name, &s->enabled);
}

bool VariableSettingsList::AddSetting(const char* settingName, uint8_t enabled) {
    auto* setting = new VariableSetting;
    if (!setting) {
        QO_WARNING("settings list: no memory for \"%s\"", settingName ? settingName : "");
        return false;
    }
    // Only the pointer is stored, so the text has to outlive the list.
    setting->name = settingName;
    setting->enabled = enabled;
    InsertAfter(setting, nullptr);
    return true;
}

VariableSetting* VariableSettingsList::FindSetting(const char* settingName) const {
    const bool exact = StringBase::GetCaseSensitive();
    for (VariableSetting* s = Head(); s; s = s->Next()) {
        if ((exact ? QoStrCmp(s->name, settingName) : QoStrICmp(s->name, settingName)) == 0)
            return s;
    }
    return nullptr;
}

void VariableSettingsList::FreeSettings() { DeleteAll(); }

void VariableSettingsList::CopySettings(const VariableSettingsList& source) {
    // Freeing first would empty the source when a list is copied to itself.
    if (&source == this)
        return;
    FreeSettings();
    for (VariableSetting* s = source.Head(); s; s = s->Next())
        AddSetting(s->name, s->enabled);
}

LanguageSettings::LanguageSettings() {
    for (const char* language : g_localisationLanguageNames)
        AddSetting(language);
}

PlatformSettings::PlatformSettings() {
    for (const char* platform : g_localisationPlatformNames)
        AddSetting(platform);
}

const char* LanguageCode(int32_t language) {
    return language >= 0 && language < kLanguageCodeCount ? kSettingsListsLanguageCodes[language]
                                                          : nullptr;
}

const char* AssetSuffix_Make(int32_t platform, int32_t language) {
    g_settingsListsSuffix[0] = '\0';
    // Platform ids count from 0 but PlatformName counts from 1, hence the added 1.
    if (const char* code = PlatformName(platform + 1)) {
        QoStrCatCap(g_settingsListsSuffix, sizeof g_settingsListsSuffix, "_");
        QoStrCatCap(g_settingsListsSuffix, sizeof g_settingsListsSuffix, code);
    }
    if (const char* code = LanguageCode(language)) {
        QoStrCatCap(g_settingsListsSuffix, sizeof g_settingsListsSuffix, "_");
        QoStrCatCap(g_settingsListsSuffix, sizeof g_settingsListsSuffix, code);
    }
    return g_settingsListsSuffix;
}

void AssetSuffix_Strip(char* name) {
    if (!name)
        return;
    // The language goes first because it comes last in the name: "_PC" does not end "base_PC_ENG"
    // until "_ENG" is gone. The loop runs on after a cut, so "base_USA_ENG" loses "_ENG" and then
    // "_USA".
    for (const char* code : kSettingsListsLanguageCodes)
        SettingsLists_stripOne(name, code);
    for (int32_t number = 1; number <= kLocalisationPlatformCount; ++number)
        SettingsLists_stripOne(name, PlatformName(number));
}
