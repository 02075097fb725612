// The players' pads: the game's table of 64 pad records (each character's
// input record points into it), the per-frame read of the player slots' pads
// with their idle time and the pause from the start button, the keyboard or
// a lost controller, and the small pad helpers other code calls.
//
// A player slot's pad record is its character's input record; the record's
// engine pad is the platform pad (davade/pc/qopad.h) it reads, null for AI
// characters. Main thread only.
#pragma once

#include "game/characters/padinput.h"

#include <cstdint>

struct GameObject;
struct PlayerRecord;
struct QoPad;
struct WorldInfo;

constexpr int32_t kPlayerPadCount = 64;
extern PadInput PlayerPads[kPlayerPadCount];

// Pad read modes.
enum : int32_t {
    kPlayerPadModeNoPad = 0,   // the record has no engine pad, or it is not there
    kPlayerPadModeNone = 1,    // nothing is read
    kPlayerPadModePlayer = 2,  // the whole pad is read
    kPlayerPadModeOther = 3,   // only the start button's press is read
};

// The game's words the pad update reads; each counts only as zero or
// non-zero, except the two page ids. The game flow and the menus set them.
struct PlayerPadWords {
    int32_t padRule;        // non-zero: every slot's pad is read in full
    int32_t pauseBlock;     // non-zero: no pause starts or ends
    int32_t busy;           // as pauseBlock
    int32_t cutsceneStart;  // a cutscene is about to start
    int32_t pauseAllowed;   // 0: the game does not pause (1 at start)
    int32_t pausePending;   // a pause the refusals held back
    int32_t keyboardPause;  // set when a key asked for the pause
    int32_t menuBusy;       // the menu layer is busy or in a page transition
    int32_t hudMessage;     // the HUD's current message entry is in use
    int32_t lossPages[2];   // the two pad-loss menu pages, -1 none
};
extern PlayerPadWords PlayerPad_Words;

// The game's pad hook: a non-zero answer means the game handles the pads
// itself this frame. Null: never.
using PlayerPadHook = int32_t (*)(WorldInfo* world);
extern PlayerPadHook PlayerPad_Hook;
// The character actions' all-character check, asked once a frame: non-zero
// blocks pause requests this frame. Null: never.
using PlayerPadCheck = int32_t (*)();
extern PlayerPadCheck PlayerPad_AllCharCheck;

// ---- The table ---------------------------------------------------------------------
// The first record whose in-use bit is clear, cleared (pad index -1, no
// engine pad) and marked in use; null when all 64 are in use.
PadInput* PlayerPads_Claim();
// Gives one record back (its in-use bit); anything else is ignored.
void PlayerPads_Release(PadInput* record);
// Clears the in-use bit of all 64 records and the engine pad of every
// record but the first.
void PlayerPads_ReleaseAll();
// For the first n records (n the framework's pad count): engine pad null,
// read byte 0, in-use bit clear; then record 0 takes the framework's
// default pad.
void PlayerPads_Reset();
// Binds a player's character to its player's pad: the character's input
// record becomes its controller record, with the player's pad index and the
// framework's pad of that player as its engine pad.
void PlayerPads_BindPlayer(GameObject* ch, int32_t player);

// ---- The frame -----------------------------------------------------------------------
// Reads slot's pad into its character's record; the mode it read in, or
// kPlayerPadModeNoPad when the record's engine pad is missing or gone. The
// record's read byte is set by a full read and stays set (a pad that was
// never read is not a lost pad).
int32_t PlayerPad_Read(int32_t slot);
// The frame's pads, idle times and pause requests (world null: the current
// world); run by the level update.
void Players_UpdatePads(WorldInfo* world);
// Pauses when slot's controller is gone.
void Player_PauseIfPadLost(int32_t slot, WorldInfo* world);
// 1 when slot's character has no pad, no engine pad, or an engine pad that
// is not connected; with needRead, 0 unless the pad was read this frame; 0
// while a pad-loss page shows.
int32_t PlayerPad_IsDisconnected(int32_t slot, int32_t needRead);

// ---- Helpers ----------------------------------------------------------------------------
// The first of the 32 player slots whose character's record holds that
// engine pad; -1 none.
int32_t Players_SlotOfPad(const QoPad* enginePad);
// With useList: 1 when the pad is one of the list's count entries;
// otherwise 1 when a player slot's character uses it.
int32_t Players_HasPad(const QoPad* enginePad, int32_t useList, QoPad* const* list, int32_t count);
// Copies the whole record, then clears the source's stick magnitudes, its
// held and pressed words and bit 0x8 of its flags.
void PlayerPad_Move(PadInput* source, PadInput* destination);
// The steering stick's turn in turns per second for the first two player
// slots (0 otherwise and while a magnitude is 0).
float Player_StickTurnRate(const GameObject* ch);
// 1 when the stick was pushed, released, or turned more than 45 degrees
// since the last frame.
int32_t PlayerPad_StickChanged(const PadInput* pad);
// 1/3, 2/3 or 1 by how far the stick magnitude reaches into the type's
// tiptoe, walk and run speeds.
float Char_StickSpeedFactor(const GameObject* ch, const PadInput* pad);
void PlayerRecord_AddIdleTime(PlayerRecord* record);

// A scrolling text's countdowns.
struct TextScroll {
    float timers[2];
    uint8_t counter;
};
void TextScroll_Reset(TextScroll* scroll);
// Lowers each positive timer by the frame time and a positive counter by 1.
void TextScroll_Update(TextScroll* scroll);

// The virtual controls the controller mappings feed: the sticks (eight
// half-axes), the d-pad, the four face buttons, the shoulders and triggers,
// the stick buttons, select and start. Registered by the controller
// manager's reset (the game installs this as its reset hook); slots mapped
// before the registration take their mappings again.
void PlayerPads_RegisterControls();
// The boot's player 0 with "skipfrontend": the player's keyboard slot (the
// keyboard with the mouse buttons; its stick is the keys, not the mouse's
// steering) and, when one is there, the first game controller, which the
// player set-up makes the player's device; the keyboard keeps serving beside
// it (davade/pc/qopad.h merges a player's slots).
void PlayerPads_SetUpBootPlayer();
// A game controller plugged in after the boot joins the boot's player while
// that player has only the keyboard or lost its controller; a lost
// controller without another leaves the player on the keyboard.
void PlayerPads_JoinNewPads();
// With the frame records on (QO_DUMP_FRAMES): a line whenever player 0's
// platform pad changes its held buttons or its left stick's direction.
void PlayerPads_WriteRecord();

void PlayerPadsResetForTests();
