// The two menu pages of the cheat list, held by the pause and hub menus: the
// extras page (page 5) lists the cheats, shows which are unlocked and
// switches them on and off; its first line opens the code-entry page (page
// 6), where the player dials a six-character code that may unlock a cheat or
// a character (Cheats_CheckCode). Main thread only.
#pragma once

#include <cstdint>

struct ApiMenuPageState;

constexpr int32_t kExtrasMenuPage = 5;
constexpr int32_t kCodeEntryPage = 6;

// Game sounds of the two pages.
constexpr int32_t kCodeEntryAcceptSound = 56;
constexpr int32_t kCodeEntryAcceptSound2 = 59;
constexpr int32_t kCodeEntryDialSound = 68;
constexpr int32_t kExtrasMenuSwitchSound = 69;  // also the code page opening
constexpr int32_t kExtrasMenuCloseSound = 70;
constexpr int32_t kExtrasMenuRefusedSound = 71;  // also a refused code

// Game texts of the two pages.
constexpr int32_t kExtrasMenuSlabText = 98;    // the red-slab line's label
constexpr int32_t kExtrasMenuLockedText = 99;  // a locked cheat's placeholder
constexpr int32_t kCodeEntryAcceptedText = 100;
constexpr int32_t kExtrasMenuOnText = 101;
constexpr int32_t kExtrasMenuOffText = 102;
// The extras page's first line, which opens the code page.
extern const char kExtrasMenuCodeLine[];

// ---- The code-entry page ----------------------------------------------------
constexpr int32_t kCodeEntryLength = 6;
constexpr int32_t kCodeEntrySymbolCount = 36;
// The symbols of the dial, in dial order.
extern const char kCodeEntryAlphabet[kCodeEntrySymbolCount + 1];
// Seconds an accepted code's result shows.
constexpr float kCodeEntryResultTime = 5.0f;

struct CodeEntryState {
    uint8_t symbols[kCodeEntryLength];  // indices into kCodeEntryAlphabet
    int32_t cursor;                     // 0 to 5
    const char* result;                 // the accepted code's text; null none
    float resultTimer;                  // seconds; shown while above 0
};
extern CodeEntryState g_codeEntry;

// Clears the result and its timer (the dial keeps its symbols).
void CodeEntry_Open(ApiMenuPageState* page);
// Draws the dial, and the result while one shows; nothing while the save
// message shows.
void CodeEntry_Draw(ApiMenuPageState* page);
// Counts the result timer down, then acts on one press: accept tries the
// dialled code, back closes the page, left and right move the cursor, up and
// down turn the symbol under it (all wrapping).
void CodeEntry_Input(ApiMenuPageState* page);

// ---- The extras page --------------------------------------------------------
// A line's fade with its distance from the page centre: full up to 0.15,
// none from 0.6 on, linear between.
float ExtrasMenu_LineFade(float distance);
// The distance between two lines of the page.
constexpr float kExtrasMenuLineStep = 0.10664f;

// Entry `line` - 1 of the listed cheats (suit upgrades and unlisted entries
// left out): its list index, or -1 for line 0 and lines past the list.
int32_t ExtrasMenu_EntryOfLine(int32_t line);
// The listed cheats.
int32_t ExtrasMenu_ListedCount();
// Whether the cheat of list index i may be switched now: it is unlocked or
// always available, and when it affects coins the current level is not in a
// bonus area nor a bonus builder area.
bool ExtrasMenu_CanSwitch(int32_t index);

// Draws the code line and one line per listed cheat, with the selected row
// at the page centre.
void ExtrasMenu_Draw(ApiMenuPageState* page);
// Accept on row 0 opens the code page; on row n the n-th listed cheat is
// switched when it may be; back closes the page.
void ExtrasMenu_Input(ApiMenuPageState* page);

void ExtrasMenuResetForTests();
