// Values of the game's top level that drawing and framework helpers read:
// the HUD's screen extents for models drawn at a screen position, the
// per-special fade table, the shared things scene, the display aspect, the
// hub level, the game's mode and flag words, the message-redirect type and
// the named-object table.
#pragma once

#include <cstdint>

struct LevelData;
struct QoScene;
struct WorldInfo;

// The two floats by which screen x and y of a model drawn at a screen
// position become camera-space units.
struct HudViewSettingsRecord {
    float screenX;
    float screenY;
};
extern HudViewSettingsRecord HudViewSettings;

// A byte per entry of the world's special table (same indices); non-zero
// draws that special faded. Null, or shorter than the special table, counts
// as zero for the entries it lacks.
extern const uint8_t* SpecialFadeTable;
extern int32_t SpecialFadeTableCount;
// Whether the fade table marks entry `index`.
bool SpecialFadeTable_Marks(int32_t index);

// The shared scene of the permanent data (the target marker models among
// others); null until loaded.
extern QoScene* ThingsScene;

// The display aspect ratio by the aspect setting: 16:9 1.7777778, 16:10 1.6,
// the display's own ratio (when it gives one), else 4:3 1.3333334.
float GetScreenAspectRatio();
// Whether the aspect setting asks for a wide screen (anything but 4:3).
bool Game_WidescreenSetting();

// The level that acts as the hub; null for none. (Pausing on it is allowed
// by bit 1 of the game's flag word, Game_FrontEndFlags in GameFlags.h.)
extern LevelData* Game_HubLevel;
// The game's mode word (2: the mode in which route costs and the second
// parameter table apply).
extern int32_t Game_ModeWord;

// Messages shown above a character are shown above its linked character
// when that one's type id is this (-1: not set).
extern int32_t Game_MessageRedirectType;

// The game's named objects: a name and a use word each.
struct GameNamedObject {
    const char* name;
    int32_t use;
};
extern GameNamedObject* Game_NamedObjects;
extern int32_t Game_NamedObjectCount;

void GameTopLevelResetForTests();
