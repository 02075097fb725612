// Settings lists: a project's switches for the languages and the platforms it
// supports, and the short codes that language- and platform-specific file and
// asset names carry as suffixes.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Serialise/ISerialise.h"

#include <cstdint>

// One switch: a name (a constant, held by pointer) and its byte.
struct VariableSetting : CSListLink<VariableSetting> {
    FRAMEWORK_CLASS_ALLOCATION(VariableSetting, g_frameworkPool)

    const char* name = nullptr;
    uint8_t enabled = 1;
};

// An ISerialise whose properties are its switches. Settings come from the
// framework pool and belong to the list.
class VariableSettingsList : public ISerialise, public CSListHeader<VariableSetting> {
public:
    VariableSettingsList() = default;
    VariableSettingsList(const VariableSettingsList&) = delete;
    VariableSettingsList& operator=(const VariableSettingsList&) = delete;
    // Frees the name and the settings.
    ~VariableSettingsList() override;

    // One Bool per setting, named by it and bound to its byte, in list order;
    // nothing else (no group, no "Name").
    void Serialise(ISerialiser* serialiser) override;

    // Appends a setting; false (with a warning) when there is no memory.
    bool AddSetting(const char* settingName, uint8_t enabled = 1);
    // The first setting of the name (under the string case rule), or null.
    VariableSetting* FindSetting(const char* settingName) const;
    // Frees every setting.
    void FreeSettings();
    // The settings become copies of the source's, the old ones freed.
    void CopySettings(const VariableSettingsList& source);
};

// "Japanese" to "Hungarian" (21, "Portugese" as spelt), every one enabled.
class LanguageSettings : public VariableSettingsList {
public:
    LanguageSettings();
};

// "X360", "Ps3", "Ps2", "Wii", "Psp", "Pc", every one enabled.
class PlatformSettings : public VariableSettingsList {
public:
    PlatformSettings();
};

constexpr int32_t kLanguageCodeCount = 20;  // Hungarian (20) has none

// The code of language id 0-19 ("JPN" .. "CHI"); null for any other id.
const char* LanguageCode(int32_t language);

// "_" and the platform's code, then "_" and the language's code; a platform
// or language outside the tables (or Hungarian, or -1) adds no part. The text
// lives in one shared 16-byte buffer that the next call overwrites.
const char* AssetSuffix_Make(int32_t platform, int32_t language);
// Removes, in place, a language suffix ("_ENG") and then a platform suffix
// ("_PC") that end the name: "base_PC_ENG" becomes "base". Each code is tried
// in table order and removed only when its first occurrence ends the name.
void AssetSuffix_Strip(char* name);
