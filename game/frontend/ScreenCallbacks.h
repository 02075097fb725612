// What the game's level code asks of the front-end, hub and extras screens
// before they exist: the status screen's level callbacks, the credits roll,
// the hub screens' level callbacks, the world map among the interactive
// displays, the loading screen's drawing and the music track player. Calls
// note themselves in the seam log (davade/qocore/qoseams.h); the values they
// answer are the words below, which tests may script.
#pragma once

#include <cstdint>

struct WorldInfo;

// ---- The status screen -------------------------------------------------------
void StatusScreen_Update(WorldInfo* world);
void StatusScreen_Overlay(WorldInfo* world);

// ---- The credits roll ---------------------------------------------------------
// Its set-up (a level's init slot), reset, drawing (overlay slot) and start
// hook; whether it runs, its position and length (seconds) and its
// visibility (0 to 1).
void CreditsRoll_Setup(WorldInfo* world);
void CreditsRoll_Reset();
void CreditsRoll_Draw(WorldInfo* world);
void CreditsRoll_StartHook();
extern int32_t CreditsRoll_Running;
extern float CreditsRoll_Position;
extern float CreditsRoll_Length;
extern float CreditsRoll_Visibility;

// ---- The hub screens' level callbacks ----------------------------------------------
void HubScreens_Init(WorldInfo* world);
void HubScreens_Reset(WorldInfo* world);
void HubScreens_Start(WorldInfo* world);
void HubScreens_Update2(WorldInfo* world);
void HubScreens_Draw(WorldInfo* world);
void HubScreens_Overlay(WorldInfo* world);
void HubScreens_Leave(WorldInfo* world);
void HubScreens_Free(WorldInfo* world);
// The hub screens' pause and hint-text routines and the front end's render
// routine, as the game hooks install them.
void HubScreens_Pause();
void HubScreens_HintText();
void FrontEnd_RenderFront();

// ---- The world map ("WorldMapBase" of the interactive displays) ---------------------
// Found when WorldMap_Present; its showing test (with a mode word), ready
// flag, choice, entry count, lock, its own block test and its close.
struct WorldMapState {
    int32_t present;
    int32_t showing;
    int32_t ready;
    int32_t hasChoice;
    int32_t entryCount;
    int32_t locked;
    int32_t blocked;
};
extern WorldMapState WorldMap_State;
bool WorldMap_IsShowing(int32_t mode);
int32_t WorldMap_BlockTest();
void WorldMap_Close();

// ---- The loading screen, the loading icon and the music ---------------------------
// The loading screen's drawing: whether it drew (LoadScreen_Draws).
bool LoadScreen_Draw();
extern int32_t LoadScreen_Draws;
// The loading icon: present, its showing flag and timer.
struct LoadingIconState {
    int32_t present;
    int32_t showing;
    float timer;
};
extern LoadingIconState LoadingIcon_State;
void LoadingIcon_Reset();
// The track player: the last track name handed over; the music volume
// faded to a level over a time (noted).
void TrackPlayer_Play(const char* name);
extern const char* TrackPlayer_LastName;
void Music_FadeVolume(float volume, float fadeTime);
// A message box of the front end exists, and its answer (negative: no).
extern int32_t MessageBox_Present;
extern int32_t MessageBox_Answer;

void ScreenCallbacksResetForTests();
