// The game flow around the special levels and the screens between levels:
// completing a level (progress marks, the hub story states, the next
// level), the titles level's pictures per language, the credits level's
// pictures and music by the hub that was finished, the status and attract
// screens, and the per-frame handlers of the states that wait for a load
// behind a screen fade and of the world-map state.
#pragma once

#include <cstdint>

struct LevelData;
struct WorldInfo;

// ---- Completion -------------------------------------------------------------------
// Set when a completion starts; cleared by it or when the next level starts.
extern int32_t Game_Completing;
// The last hub whose final level was completed (1 to 6; 0 none).
extern int32_t Game_HubStoryIndex;

// The per-level progress table: one entry per level of the list.
struct LevelProgressEntry {
    uint8_t flags;         // kLevelProgress* bits
    int16_t charTypes[2];  // the players' character types at the completion
};
enum : uint8_t {
    kLevelProgressCompleted = 0x1,
    kLevelProgressFreePlay = 0x2,
    kLevelProgressStoryCounted = 0x8,
};
// Null while there is no table; LevelProgress_Count entries.
extern LevelProgressEntry* LevelProgress_Table;
extern int32_t LevelProgress_Count;

// The player-made adventure as the completion reads it: running while
// `running`, its stages (level indices) and the reset and restart bytes.
struct PlayerAdventure {
    int32_t running;
    int32_t stage;
    int32_t stageCount;
    const int16_t* stageLevels;
    uint8_t resetFlag;
    uint8_t restartByte;
    int32_t characterChoice;  // -1 none
    // The two custom character types of each stage (stageCount entries
    // each, -1 none); null: the adventure has none.
    const int16_t* stageCharacters[2] = {nullptr, nullptr};
};
extern PlayerAdventure Adventure_Current;
// A level of a running player-made adventure completes: non-zero when the
// adventure took the completion over. The adventure keeps no stages of its
// own yet, so it never does (0), and the level flow completes the level.
int32_t PlayerAdventure_LevelComplete(int32_t value);
// The replay flag (a recorded replay runs) and the replay's end.
extern int32_t Replay_Active;
void Replay_Finalise();

// The level list's partner test: the level that shares the played and
// selected levels' completion records; null (no partner) without a hook.
extern LevelData* (*Levels_PartnerHook)(LevelData* played, LevelData* selected);
// The coins the players picked up and have not yet banked (64-bit).
extern int64_t Players_PendingPegs[2];

// The hub story state of a hub's area name (without regard to case): its
// number 1 to 6 and the message name; 0 and null for any other name.
int32_t HubStory_ForArea(const char* areaName, const char** messageName);

// The level-script action that completes a level: a cutscene name, a new
// level record or a door gizmo (each may be null).
void Game_CompleteLevel(const char* cutsceneName, LevelData* newLevel, void* door);

// ---- Titles ----------------------------------------------------------------------
constexpr int32_t kTitleNameSize = 32;
// The first and second title names of the game's text language (buffers of
// kTitleNameSize; the second may be null).
void Titles_GetSpecialNames(char* first, char* second);
// "levels\titles\" + the first name (a buffer of 64).
void Titles_GetScenePath(char* buffer);
// The titles picture path of the language (without ".gsc").
const char* Titles_PicturePath();
void Titles_Reset(WorldInfo* world);
void Titles_Update(WorldInfo* world);
// The titles pictures' fades (title 1 and title 2).
extern float Titles_Fades[2];

// ---- Credits ---------------------------------------------------------------------
void Credits_LoadImages(WorldInfo* world);
// The track of the world's credits hub and its length; null (length
// untouched) when the world has no hub.
const char* Credits_GetTrack(WorldInfo* world, float* length);
void Credits_Reset(WorldInfo* world);
void Credits_PostUpdate(WorldInfo* world);
void Credits_Draw(WorldInfo* world);
void Credits_Leave(WorldInfo* world);
// The weight of credits picture i of n at roll position t of length L, for
// a screen timer of 1 and full visibility, and its progress u in its window.
float Credits_PictureWeight(int32_t i, int32_t n, float t, float length, float* progress);
constexpr int32_t kCreditsPicturesMax = 24;
extern int32_t Credits_PictureCount;
// The level-flow global the credits' leave sets to 5 when a next level is
// set: the front end reads it as "the credits have been shown".
extern int32_t Game_CreditsShown;
// The uniform scale of the pictures' base matrix (the game's settings).
extern float Credits_PictureScale;

// ---- Status and attract screens -------------------------------------------------------
void Status_Start(WorldInfo* world);
void Attract_Overlay(WorldInfo* world);
// The alpha the attract special was last drawn with.
extern float Attract_LastAlpha;

// The shared screen timer (credits picture fade, attract screen) and its
// target.
extern float Game_ScreenTimer;
extern float Game_ScreenTimerTarget;

// ---- Load-wait and world-map states ---------------------------------------------------
// Each answers the game state to go to, or -1 to stay.
int32_t Game_UpdateLoadWait(int32_t targetState);
int32_t Game_UpdateWorldMap();
struct LoadWaitState {
    int32_t subState;
    float timer;
};
struct WorldMapFlowState {
    int32_t subState;
    float timer;
    uint8_t promptAlpha;
    uint8_t fadeInStarted;
    uint8_t blocked;
    float alpha;  // the eased prompt alpha before rounding
};
extern LoadWaitState Game_LoadWait;
extern WorldMapFlowState Game_WorldMapFlow;
// Set by the world-map handler on entering the state.
extern int32_t Game_WorldMapFlag;
// Drawing of the states in a render phase (phase 7 draws).
void Game_DrawLoadWait(int32_t phase);
void Game_DrawWorldMapState(int32_t phase);
bool Game_DrawFadeScreen(int32_t phase);
// How often each state's drawing was asked for, in any phase.
struct StateDrawCalls {
    int32_t worldMap;
    int32_t loadWait;
    int32_t fadeScreen;
};
extern StateDrawCalls Game_StateDrawCalls;
// The world map's prompt: "%s [[accept]]" with text 7 for the %s.
// The HUD's prompt position.
extern float WorldMap_PromptPos[2];
constexpr const char* kWorldMapPromptFormat = "%s [[accept]]";

void LevelCompletionResetForTests();
