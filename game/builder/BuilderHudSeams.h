// What the HUD and the front end's pages ask of the level builder beyond
// BuilderSeams.h: its per-frame HUD step and overlay, whether it holds the
// level, the steps of saving a built level, the switch between play and
// build, a theme's default pair and the record of a player-made level.
// No builder runs yet: the steps are noted in the seam log, the builder is
// never busy, a save step is done at once and every switch is refused.
#pragma once

#include <cstddef>
#include <cstdint>

struct ApiMenuPageState;
struct GameObject;
struct WorldInfo;

// The builder's HUD step of a frame (its status rows and HUD view), run by
// the HUD on builder areas, and its overlay step.
void Builder_HudStep(WorldInfo* world);
void Builder_Overlay(WorldInfo* world, float frameStep);
// True while the builder holds the level (no return target is used then).
bool Builder_IsBusy();
// One step of saving the built level: 1 done, 3 failed, else still working.
constexpr int32_t kBuilderSaveDone = 1;
constexpr int32_t kBuilderSaveFailed = 3;
int32_t Builder_SaveStep(void* builder, WorldInfo* world);
// Switches a built level to play or build for the character; whether the
// switch is refused (1).
void Builder_SwitchToPlay(GameObject* character);
void Builder_SwitchToBuild(GameObject* character);
int32_t Builder_RefusesSwitch();
// Whether the builder's active object refuses a change of character (1).
// No builder object is active yet: 0.
int32_t Builder_ActiveObjectRefuses();
// A theme's default pair of characters; (-1, -1) for every theme so far.
void Theme_GetDefaultPair(int32_t theme, int32_t* first, int32_t* second);

// The builder's result pages of the game's menu table (pages 27 to 31: level
// validated, failed, winner, complete, tutorial complete): their draw and
// update, noted in the seam log until the pages come.
void BuilderResultPage_Draw(ApiMenuPageState* state);
void BuilderResultPage_Update(ApiMenuPageState* state);

// The record of one player-made level as the menus read and write it
// (1,112 bytes; the bytes between the named fields are the builder's).
struct UserLevelRecord {
    uint8_t head[32];
    char name[21];
    uint8_t state;
    uint8_t theme;
    uint8_t background;
    uint8_t gap56;
    char defaultNames[2][32];
    uint8_t gap121;
    int16_t defaultTypes[2];
    uint8_t gap126[18];
    uint8_t filePosition;
    uint8_t present;
    int16_t baseLevel;
    uint8_t rest[964];
};
static_assert(sizeof(UserLevelRecord) == 1112);
static_assert(offsetof(UserLevelRecord, name) == 32);
static_assert(offsetof(UserLevelRecord, state) == 53);
static_assert(offsetof(UserLevelRecord, theme) == 54);
static_assert(offsetof(UserLevelRecord, background) == 55);
static_assert(offsetof(UserLevelRecord, defaultNames) == 57);
static_assert(offsetof(UserLevelRecord, defaultNames) + 32 == 89);
static_assert(offsetof(UserLevelRecord, defaultTypes) == 122);
static_assert(offsetof(UserLevelRecord, filePosition) == 144);
static_assert(offsetof(UserLevelRecord, present) == 145);
static_assert(offsetof(UserLevelRecord, baseLevel) == 146);
