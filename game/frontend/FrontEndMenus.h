// The front end's first pages: the start screen that waits for a player to
// press start (and asks for the attract film when nobody does), the main
// menu, the sign-in message box, the box wall's exit confirmation, the
// network and online level menus, the leaderboard stand-ins, the box wall's
// prompt texts and the options menu. Their callbacks are registered with
// the others of "gui\frontend.gix" (FrontEndCallbacks.cpp). Main thread only.
#pragma once

#include <cstdint>

class EventData;
class GUIObject;
struct QoPad;

// ---- Callbacks ------------------------------------------------------------------
int OnGUIEventStartScreen(GUIObject* object, int32_t eventId, EventData* data);
int OnGUIEventMainMenu(GUIObject* object, int32_t eventId, EventData* data);
int OnGUIEventSignInPrompt(GUIObject* object, int32_t eventId, EventData* data);
int OnGUIEventExitGameConfirm(GUIObject* object, int32_t eventId, EventData* data);
int OnGUIEventNetworkMenu(GUIObject* object, int32_t eventId, EventData* data);
int OnGUIEventOnlineLevelEntryCount(GUIObject* object, int32_t eventId, EventData* data);
int OnGUIEventSetOnlineLevels(GUIObject* object, int32_t eventId, EventData* data);
int OnGUIEventLeaderboard(GUIObject* object, int32_t eventId, EventData* data);
int OnGUIEventLeaderboardEntryCount(GUIObject* object, int32_t eventId, EventData* data);
int OnGUIEventSetLeaderboardEntry(GUIObject* object, int32_t eventId, EventData* data);
int OnGUIShowPrompts(GUIObject* object, int32_t eventId, EventData* data);
int OnGUIHidePrompts(GUIObject* object, int32_t eventId, EventData* data);
int OnGUIEventRenderPegs(GUIObject* object, int32_t eventId, EventData* data);
int OnGUIEventOptionsMenu(GUIObject* object, int32_t eventId, EventData* data);
int OnGUIEventOptionsCount(GUIObject* object, int32_t eventId, EventData* data);
int OnGUIEventOptionsEntries(GUIObject* object, int32_t eventId, EventData* data);

// ---- Players ----------------------------------------------------------------------
constexpr int32_t kFrontEndPlayerSlots = 4;
// The pad record of each registered player (null: free).
extern QoPad* FrontEnd_Players[kFrontEndPlayerSlots];
// The first free slot takes the pad: its index, or 4 when all are taken.
int32_t FrontEnd_RegisterPlayer(QoPad* pad);
// Releases the pads of slots 0 to 3 (from slot 1 with keepFirst) and clears
// those slots.
void FrontEnd_ClearPlayers(int32_t keepFirst);

// The device slot on which start (the keyboard's F2, a pad's start) went
// down since the last poll, for the player about to join; -1 when none.
int32_t FrontEnd_StartPressSlot(int32_t player);

// ---- New game ------------------------------------------------------------------------
// The box wall's box 4, the save cleared (keeping the hints), the story
// party.
void FrontEnd_PrepareNewGame();
// The same, then the new story starts.
void FrontEnd_PrepareNewGameDirect();

// ---- The start screen's words ------------------------------------------------------
// Idle seconds before the attract film is asked for.
constexpr float kFrontEndAttractIdle = 30.0f;
// The pad button that counts as start (the keyboard's F2).
constexpr uint32_t kFrontEndStartButton = 0x800;
// The game sound of a start press.
constexpr int32_t kFrontEndStartSound = 69;
// Built-in text pages the main menu opens.
constexpr int32_t kFrontEndNewGamePage = 1000;
constexpr int32_t kFrontEndLoadGamePage = 1012;
constexpr int32_t kFrontEndQuitPage = 1030;
// Game text of the options menu's vertical-sync entry.
constexpr int32_t kFrontEndVsyncText = 139;

struct FrontEndMenuWords {
    // The start screen's clock (frame times summed from 1 s) and the time
    // its idle period began: 0 off, -1 restart at the next update.
    float clock;
    float idleStart;
    // Attract films asked for (film 0), and the option byte of the last.
    int32_t attractRequests;
    int32_t attractOption;
    // The sign-in box: "PageFadedUp" reached; back chosen.
    int32_t signInFadedUp;
    int32_t signInBack;
    // The storage layer's no-save flag: the player goes on without signing in.
    int32_t noSave;
    // The engine's start-pressed byte and the two party selection bytes.
    uint8_t startPressed;
    uint8_t partySelect[2];
    // The framework's popup flag byte the start screen clears.
    uint8_t popupFlag;
    // The wizard's two start-request bytes and the level-select text index.
    uint8_t startRequests[2];
    int32_t levelSelectTextIndex;
    // The built-in load page kept by the main menu (null: none).
    void* loadPage;
    // New stories started.
    int32_t storiesStarted;
    // The options menu's volume and brightness positions (0 to 10, 0 to 20).
    int32_t volume;
    int32_t brightness;
    // The player whose new pad waits on the controller set-up overlay's
    // answer (-1: none): accepting keeps the pad, cancelling takes it away.
    int32_t pendingPadPlayer;
};
extern FrontEndMenuWords FrontEnd_MenuWords;

// ---- The options menu -----------------------------------------------------------------
// The menu's work copy of the save's options record (24 bytes).
struct SaveOptions;
extern SaveOptions FrontEnd_Options;
// Back: the settings into the save buffer and the PC settings file.
void FrontEndOptions_WriteBack();
// The front end's update while the options menu's controller set-up overlay
// is up (FrontEndFlags2 0x8): runs the overlay and, once it has closed
// (settling a pending pad choice on its answer), brings the menu, the logo
// and the prompts back and clears 0x8. Returns the overlay's result.
int32_t FrontEndOptions_UpdateOverlay(QoPad* pad1, QoPad* pad2, float t);

void FrontEndMenusResetForTests();
