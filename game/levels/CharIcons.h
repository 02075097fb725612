// The game's icon table and the drawing of character icons; the per-level
// character scenes and their release.
#pragma once

#include <cstdint>

#include "davade/qo3d/qonamedinst.h"

struct QoScene;
struct WorldInfo;

// An entry of the game's icon table: where the icon is found (1 the level
// and its sets, 2 the level scene, 3 the area scene, 4 the character icon
// scenes, 5 the save-icon scene, 6 the game's extra icon scene, other kinds
// the area scene of an area with flag bit 10, else the shared icon scene)
// and the special's name.
struct IconTableEntry {
    uint8_t kind;
    const char* name;
};

// An icon resolved for a level: its special, whether that exists, and its
// position in the icon table.
struct ResolvedIcon {
    QoHSpecial special;
    uint8_t exists;
    uint16_t id;
};

// What the game installs: the icon table and its scenes, the default icon
// of character -1, the icon a character of group 0 keeps, the extra icon, the
// icon hook, and the customised-player icons (while active, the two players'
// customised characters draw through the customised drawer).
struct IconSetup {
    const IconTableEntry* table;
    int32_t count;
    QoScene* sharedScene;      // the shared icon scene
    QoScene* sharedCharScene;  // the shared character icon scene
    QoScene* saveScene;
    QoScene* extraScene;
    QoScene* const* charScenes;  // per character its icon scene (null none)
    int32_t charSceneCount;
    int32_t defaultIcon;
    int32_t exemptIcon;
    int32_t extraIcon;
    void (*iconHook)(int32_t character);
    uint8_t customActive;
    int16_t customCharacters[2];
    int32_t (*customDraw)(int32_t player, float x, float y, float depth, float scale, float alpha);
};
extern IconSetup Icons_Setup;

// One-shot requests for the next Icons_DrawCharacter: take icons from the
// shared icon scene, also draw the extra icon, use the alternate icon.
extern uint8_t Icons_RequestShared;
extern uint8_t Icons_RequestExtra;
extern uint8_t Icons_RequestAlternate;

// Resolves the icon table for the world's level: one record per icon carved
// from the world's arena (aligned, zeroed) and kept in the world. Without a
// table or room nothing is resolved (the world keeps no records).
void Icons_ResolveForLevel(WorldInfo* world);
// The world's record of icon id; null outside its records.
ResolvedIcon* Icons_FindResolved(WorldInfo* world, int32_t id);
// The icon's name; "" outside the table.
const char* Icons_GetName(int32_t index);

// A suffix that picks a variant of a character's icon in its icon scene.
struct IconSuffix {
    char suffix[16];
};

// Draws a character's icon (character -1: the default icon) and the
// requested extra icons at (x, y), depth + 1, scaled; see CharIcons.cpp.
// A colour (red, green, blue, 0 to 1) tints the character's icon (a
// portrait or a customised icon is drawn untinted). Returns the draw's
// result, 0 when nothing was drawn.
int32_t Icons_DrawCharacter(int32_t character, const IconSuffix* suffix, float x, float y,
                            float depth, float scale, int32_t icon, float characterAlpha,
                            float extraAlpha, bool drawCharacter, const QoHSpecial* special,
                            bool ignoreCustomised, const float* colour = nullptr);

// ---- Per-level character scenes ---------------------------------------------
// Clears every character's per-level scene marker and scene data, frees each
// scene of the world's character scene table (WorldInfo::charScenes, one
// entry per character type) and forgets the table.
void CharScenes_ReleaseLevel(WorldInfo* world);

void CharIconsResetForTests();
