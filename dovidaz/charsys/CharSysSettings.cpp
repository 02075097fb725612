/*
 * Keeps one global copy of the game's settings; counts are corrected at install, so the lookups
 * need only a range check.
 */
#include "dovidaz/charsys/CharSysSettings.h"

constinit CharSysSettings g_charSysSettings = {};

void CharSys_InstallSettings(const CharSysSettings& settings) {
    // Only the pointer to the slot-name table is copied, so the table must outlive its use here.
    g_charSysSettings = settings;
    CharSysSettings& s = g_charSysSettings;
    if (s.animIdCount < 0)
        s.animIdCount = 0;
    if (s.materialSlotCount < 0 || !s.materialSlotNames)
        s.materialSlotCount = 0;
}

int32_t CharSys_AnimIdForName(const char* animationName) {
    const CharSysSettings& s = g_charSysSettings;
    if (!s.animIdHook || !animationName)
        return -1;
    const int32_t id = s.animIdHook(animationName);
    // With animIdCount 4, ids 0 to 3 pass and 4 becomes -1.
    return id >= 0 && id < s.animIdCount ? id : -1;
}

const char* CharSys_MaterialSlotName(int32_t i) {
    const CharSysSettings& s = g_charSysSettings;
    return i >= 0 && i < s.materialSlotCount ? s.materialSlotNames[i] : nullptr;
}

void CharSysSettingsResetForTests() { g_charSysSettings = CharSysSettings{}; }
