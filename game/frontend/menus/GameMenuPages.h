// The game's own pages of the menu layer: one table of 40 page definitions
// registered behind the layer's built-in pages once, at the game's one-time
// set-up; the menu sounds, played once a frame; the save-slot summaries the
// built-in save and load pages draw; and two drawing helpers of the pages.
#pragma once

#include "dovidaz/GUI/ApiMenu.h"

#include <cstdint>

struct ApiMenuPageState;

// The table: row n holds page id n (rows 0 to 38); row 39 ends it (id 0,
// all empty), so pushing page 0 finds row 0. Pages whose owners come later
// hold named placeholder callbacks (noted in the seam log when they run).
constexpr int32_t kGameMenuPageRows = 40;
extern const ApiMenuPageDef GameMenuPages[kGameMenuPageRows];
// What ApiMenu_Register is given with the table (stored, not used).
constexpr int32_t kGameMenuRegisterValue = 21;
// Pages the driver knows by id: the title menu and the credits.
constexpr int32_t kGameMenuTitleMenuPage = 1;
constexpr int32_t kGameMenuCreditsPage = 32;
// Registers the table: 40 pages, the save-slot drawer, pages fading in over
// 0.5 s, no text shadows.
void GameMenuPages_Register();

// ---- Menu sounds ------------------------------------------------------------
// Game sounds of the pages: a selection moved, accepted, backed out of, an
// entry that cannot be used. Requested as pending bits and played once at the
// end of the frame (MenuSound_PlayPending).
constexpr int32_t kMenuSoundMoveSfx = 68;
constexpr int32_t kMenuSoundSelectSfx = 69;
constexpr int32_t kMenuSoundBackSfx = 70;
constexpr int32_t kMenuSoundRefuseSfx = 71;
void MenuSound_Move();
void MenuSound_Select();
void MenuSound_Back();
void MenuSound_Refuse();
// The pending bits: 1 move, 2 select, 4 back, 8 refuse.
extern uint32_t MenuSound_Pending;
// Plays each pending sound once and clears the bits; answers how many played.
int32_t MenuSound_PlayPending();

// ---- Whose input steers the pages ---------------------------------------------
enum GameMenuInputOwner : int32_t {
    kMenuInputMenuOwner = 0,   // the menu-owning player's record
    kMenuInputNoLevel,         // the combined input
    kMenuInputFrontEndPage,    // the caller's record
    kMenuInputBothPlayers,     // the combined input
    kMenuInputCallers,         // the caller's record (another than player 1's)
    kMenuInputCreditsPlayer,   // player 1's when present, else player 2's
    kMenuInputActivePlayer,    // the active player whose character is not held
    kMenuInputCombinedShared,  // the combined input, the shared-input flag set
};
struct GameMenuInputFacts {
    int32_t menuOwnerSet = 0;
    int32_t owningPlayer = -1;
    int32_t levelLoaded = 1;
    int32_t frontEndLevel = 0;
    int32_t pageOpen = 0;
    int32_t creditsPageOpen = 0;
    int32_t bothPresent = 0;
    int32_t bothCharactersActive = 0;
    int32_t callersIsPlayer1 = 1;
    int32_t creditsLevel = 0;
    int32_t bothCharactersExist = 0;
    int32_t player1Usable = 0;  // its character active and not held
    int32_t player2Usable = 0;
};
// The first rule that applies, in the driver's order.
GameMenuInputOwner GameMenus_InputOwner(const GameMenuInputFacts& facts);

// The facts the rules read, from the game's state: the level, the players'
// characters (callerRecord null counts as player 1's record), the pause.
struct PadInput;
GameMenuInputFacts GameMenus_GatherFacts(const PadInput* callerRecord);

// The four input bit sets the menu layer is fed: held and pressed buttons,
// held and newly pushed stick directions.
struct GameMenuInput {
    uint32_t held, pressed, held2, pressed2;
};
// The combined input: on the front-end level every framework pad's bits
// ORed, elsewhere player 1's record's.
GameMenuInput GameMenus_CombinedInput(int32_t frontEnd);
// The input of the rule chosen for the caller's record.
GameMenuInput GameMenus_InputFor(GameMenuInputOwner owner, const PadInput* callerRecord,
                                 int32_t frontEnd);

// Once a frame from the level update (caller's input record, hook flag):
// the level's menu hook; the controllers' menu mode while the front end, a
// hub level or a page is up; the menu layer's update fed with the chosen
// player's input (held back during a screen fade, a pending level change or
// the game flow's menu blocks; without input on the title menu before the
// level clock reaches 4 s); the move sound of a selection that moved on the
// same page without a sound of the page's own; the unpause when the layer
// answered 1 under a menu owner; a pending level change from a front-end
// level marked as a reload; and the pending menu sounds.
void GameMenus_Update(const PadInput* inputRecord, int32_t hookFlag);
// The driver's words: menu mode is on; the shared-input flag of the last
// frame (set when the combined input steered the page); the player-count
// override the pages set, cleared with the menu mode.
extern int32_t GameMenus_MenuModeOn;
extern int32_t GameMenus_SharedInput;
extern int32_t GameMenus_PlayerCountOverride;
// The framework thing's question (installed by the game): non-zero while
// GameMenus_Update ran in this frame or the one before, so the menu layer is
// stepped once a frame.
int32_t GameMenus_DrivesMenu();
// The game's button masks given to the menu layer: accept, back, the two
// extra buttons.
constexpr uint32_t kGameMenuAcceptMask = 0x40;
constexpr uint32_t kGameMenuBackMask = 0x20;
constexpr uint32_t kGameMenuThirdMask = 0x800;
constexpr uint32_t kGameMenuFourthMask = 0x100;
// The title menu (page 1) ignores the pads until the level clock reaches it.
constexpr float kTitleMenuQuietTime = 4.0f;

// ---- Drawing --------------------------------------------------------------------
// The six save-slot summaries of the built-in save and load pages: two rows
// of three, columns at x -0.5, 0 and 0.5, rows at y + 0.3 and y - 0.05.
void GameMenus_DrawSaveSlots(ApiMenuPageState* state, float y);
// One summary: its title ("%s %i" of game text 18 and the slot counted from
// 1; game text 19 for slot -1, the current game), then game text 21 for an
// empty slot (22 while the storage has too little space) or the completion
// as "%.1f%%".
void GameMenus_DrawSaveSlot(float x, float y, int32_t highlighted, int32_t slot);
// The storage's space value above which it has too little space, and the
// game text an empty slot shows for a space value: 22 above it, else 21.
constexpr int64_t kSaveSpaceLimit = 2097152;
int32_t GameMenus_EmptySlotText(int64_t spaceValue);
// What the summaries read: per slot whether it is used and its completion
// count, the current game's count, the total, the storage's space value.
struct SaveSlotFacts {
    int32_t used[6];
    int32_t completion[6];
    int32_t currentCompletion;
    int32_t completionTotal;
    int64_t spaceValue;
};
extern SaveSlotFacts GameMenus_SaveSlots;
// The text a summary prints below its title (for the tests): the line of
// the last slot drawn.
extern char GameMenus_LastSlotLine[64];
// A pulsing hint line under the page's entries; nothing for null text.
void GameMenus_DrawPulsingHint(const char* text, ApiMenuPageState* state, float lineOffset,
                               int32_t level);
// The players' character icons at the top corners (not while counting).
void GameMenus_DrawPlayerIcons(ApiMenuPageState* state);

void GameMenuPagesResetForTests();
