/*
 * Answers the screen calls with logged names and plain global words. The steps made by the macro
 * log and do nothing else, while the functions written out below it read or change the words, and
 * not all of them log.
 */
#include "game/frontend/ScreenCallbacks.h"

#include "davade/qocore/qoseams.h"

constinit int32_t CreditsRoll_Running = 0;
constinit float CreditsRoll_Position = 0.0f;
constinit float CreditsRoll_Length = 0.0f;
constinit float CreditsRoll_Visibility = 1.0f;
constinit WorldMapState WorldMap_State = {};
constinit int32_t LoadScreen_Draws = 0;
constinit LoadingIconState LoadingIcon_State = {};
constinit const char* TrackPlayer_LastName = nullptr;
constinit int32_t MessageBox_Present = 0;
constinit int32_t MessageBox_Answer = 0;

// The variadic part carries the parameter types: none for HubScreens_Pause, two for
// Music_FadeVolume. They stay unnamed because the body uses only the label.
#define SCREENCALLBACKS_STEP(name, label, ...) \
    void name(__VA_ARGS__) { QoSeamCall(label); }
SCREENCALLBACKS_STEP(StatusScreen_Update, "StatusScreen_Update", WorldInfo*)
SCREENCALLBACKS_STEP(StatusScreen_Overlay, "StatusScreen_Overlay", WorldInfo*)
SCREENCALLBACKS_STEP(CreditsRoll_Setup, "CreditsRoll_Setup", WorldInfo*)
SCREENCALLBACKS_STEP(CreditsRoll_Draw, "CreditsRoll_Draw", WorldInfo*)
SCREENCALLBACKS_STEP(CreditsRoll_StartHook, "CreditsRoll_StartHook")
SCREENCALLBACKS_STEP(HubScreens_Init, "HubScreens_Init", WorldInfo*)
SCREENCALLBACKS_STEP(HubScreens_Reset, "HubScreens_Reset", WorldInfo*)
SCREENCALLBACKS_STEP(HubScreens_Start, "HubScreens_Start", WorldInfo*)
SCREENCALLBACKS_STEP(HubScreens_Update2, "HubScreens_Update2", WorldInfo*)
SCREENCALLBACKS_STEP(HubScreens_Draw, "HubScreens_Draw", WorldInfo*)
SCREENCALLBACKS_STEP(HubScreens_Overlay, "HubScreens_Overlay", WorldInfo*)
SCREENCALLBACKS_STEP(HubScreens_Leave, "HubScreens_Leave", WorldInfo*)
SCREENCALLBACKS_STEP(HubScreens_Free, "HubScreens_Free", WorldInfo*)
SCREENCALLBACKS_STEP(HubScreens_Pause, "HubScreens_Pause")
SCREENCALLBACKS_STEP(HubScreens_HintText, "HubScreens_HintText")
SCREENCALLBACKS_STEP(FrontEnd_RenderFront, "FrontEnd_RenderFront")
SCREENCALLBACKS_STEP(Music_FadeVolume, "Music_FadeVolume", float, float)
#undef SCREENCALLBACKS_STEP

void CreditsRoll_Reset() {
    QoSeamCall("CreditsRoll_Reset");
    // Only the position goes back to the start; the running flag, length and visibility keep their
    // values.
    CreditsRoll_Position = 0.0f;
}

// A map that is not present does not show, whatever its showing flag says. The mode is ignored.
bool WorldMap_IsShowing(int32_t) { return WorldMap_State.present && WorldMap_State.showing; }

int32_t WorldMap_BlockTest() { return WorldMap_State.blocked; }

void WorldMap_Close() {
    QoSeamCall("WorldMap_Close");
    // The present flag stays set, so setting showing again is enough to bring the map back.
    WorldMap_State.showing = 0;
}

bool LoadScreen_Draw() { return LoadScreen_Draws != 0; }

void LoadingIcon_Reset() {
    // The icon's present flag survives the reset, and the call is not logged.
    LoadingIcon_State.showing = 0;
    LoadingIcon_State.timer = 0.0f;
}

void TrackPlayer_Play(const char* name) {
    QoSeamCall("TrackPlayer_Play");
    // Only the pointer is kept, so the name must stay alive for as long as anyone reads it here.
    TrackPlayer_LastName = name;
}

void ScreenCallbacksResetForTests() {
    CreditsRoll_Running = 0;
    CreditsRoll_Position = CreditsRoll_Length = 0.0f;
    CreditsRoll_Visibility = 1.0f;
    WorldMap_State = {};
    LoadScreen_Draws = 0;
    LoadingIcon_State = {};
    TrackPlayer_LastName = nullptr;
    MessageBox_Present = MessageBox_Answer = 0;
}
