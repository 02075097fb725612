// The settings the game gives the character system at start-up: the default
// animation frame rate and blend times, the number of game animation ids (it
// sizes each project's two id index tables), the hook that turns an
// animation's name into its game id, and the names of the material slots.
#pragma once

#include <cstdint>

using CharSysAnimIdHook = int32_t (*)(const char* animationName);

struct CharSysSettings {
    float frameRate;  // frames per second of an animation that gives none
    float blendIn;    // seconds
    float blendOut;   // seconds
    int32_t animIdCount;
    CharSysAnimIdHook animIdHook;          // null: no name has an id
    const char* const* materialSlotNames;  // materialSlotCount names
    int32_t materialSlotCount;
};

// Zero and null until the game installs its own.
extern CharSysSettings g_charSysSettings;

// Copies the settings in; a negative count of ids or of slot names counts
// as 0 (a null name table as none).
void CharSys_InstallSettings(const CharSysSettings& settings);
// The game animation id of a name through the hook; -1 without a hook, for
// a null name, and for an answer outside 0 to animIdCount - 1.
int32_t CharSys_AnimIdForName(const char* animationName);
// The name of material slot i; null outside the table.
const char* CharSys_MaterialSlotName(int32_t i);

void CharSysSettingsResetForTests();
