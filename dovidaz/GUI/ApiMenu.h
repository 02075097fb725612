// The immediate text-menu layer: list menus described by a table of page
// definitions (four callbacks and a few flags each) and shown on a stack of
// ten page states.
//
// The framework's own pages (ids 1000-1031) fill the first slots of the
// table; the game appends its pages (ids 0-38) from slot 32 on with
// ApiMenu_Register. Each frame the framework thing feeds the pads into
// ApiMenu_Update (navigation, key repeat, the opening fade, the menu sounds,
// then the top page's update callback), and the overlay pass calls
// ApiMenu_Draw, which runs the page's draw callback; that prints one line per
// entry with ApiMenu_PrintEntry. Pages do not declare their entries: the draw
// callback also runs once, with printing suppressed, to count them.
//
// Level 0 of the stack is normally empty, so an open menu sits at level 1 or
// above. Main thread only.
#pragma once

#include "dovidaz/GUI/ApiMenuPage.h"

#include <atomic>
#include <cstdint>

constexpr int32_t kApiMenuLevels = 10;
constexpr int32_t kApiMenuTableSize = 128;
constexpr int32_t kApiMenuGameFirstSlot = 32;
constexpr int32_t kApiMenuGameMax = kApiMenuTableSize - kApiMenuGameFirstSlot;
constexpr int32_t kApiMenuFrameworkFirst = 1000;
constexpr int32_t kApiMenuFrameworkLast = 1031;

// Direction bits of the held and pressed words.
constexpr uint32_t kApiMenuUp = 0x1000;
constexpr uint32_t kApiMenuRight = 0x2000;
constexpr uint32_t kApiMenuDown = 0x4000;
constexpr uint32_t kApiMenuLeft = 0x8000;
constexpr uint32_t kApiMenuDirections = 0xF000;

// Layout constants (screen mode 3).
constexpr float kApiMenuEntryScale = 0.5f;
constexpr float kApiMenuLineStep = -0.10664f;
constexpr float kApiMenuEntryWrap = 1.25f;
constexpr float kApiMenuInputDelay = 0.3f;  // menu time before input counts

using ApiMenuPageFn = void (*)(ApiMenuPageState* state);

struct ApiMenuPageDef {
    int32_t id;
    ApiMenuPageFn enter;
    ApiMenuPageFn draw;
    ApiMenuPageFn update;
    ApiMenuPageFn exit;
    // -1: not remembered; otherwise overwritten with the page's column or
    // row whenever a page is pushed over it, and used at the next opening.
    int16_t rememberedColumn;
    int16_t rememberedRow;
    uint8_t wrap;
    uint8_t showSelect;
    uint8_t showBack;
    const char* guiPage;  // null for every page of the system
    uint8_t guiMenu;
};

struct ApiMenuColour {
    uint8_t red, green, blue;
};

// The save pages' slot-list drawer, called with the page and the y of the
// list (the framework's ApiMenu_DrawSlotStrip until the game registers its
// own).
using ApiMenuSlotListDrawer = void (*)(ApiMenuPageState* state, float y);

struct ApiMenuSettings {
    // Sound ids for the sound interface (-1 none).
    int32_t soundMove, soundConfirm, soundBack, soundRefused;
    int32_t pendingSound;
    ApiMenuColour message, entry, title, warning, highlightA, highlightB;
    char titleText[256];  // emptied at the start of every ApiMenu_Draw
    ApiMenuColour titleColour;
    float menuTime;     // 0 to 1
    int32_t menuAlpha;  // 0 to 128
    uint8_t fadeIn;
    // Per-entry overrides: the next ApiMenu_PrintEntry only.
    uint8_t overrideOn;
    ApiMenuColour overrideColour;
    int32_t entryFlags;
    float entryXScale;
    float entryScaleFactor;
    uint8_t drawnThisFrame;
    int32_t result;   // the last update's result word
    uint8_t hold[2];  // set by game pages; the pops clear both
    ApiMenuSlotListDrawer slotListDrawer;
};
extern ApiMenuSettings ApiMenu_Settings;

// Recomputed every frame by the framework thing: (seconds mod 0.2) < 0.1.
extern int32_t ApiMenu_BlinkOn;

struct ApiMenuStack {
    ApiMenuPageState levels[kApiMenuLevels];
    int32_t level;  // -1 before the first ApiMenu_Reset
};
extern ApiMenuStack ApiMenu_Stack;

extern ApiMenuPageDef ApiMenu_Pages[kApiMenuTableSize];
extern int32_t ApiMenu_PageCount;
// The framework's rows (ApiMenuPages.cpp), copied to slots 0-30 by
// ApiMenu_Register and ApiMenuResetForTests; slot 31 stays empty.
constexpr int32_t kApiMenuFrameworkRows = 31;
extern const ApiMenuPageDef kApiMenuFrameworkPages[kApiMenuFrameworkRows];

// Copies count game definitions (at most 96) to slot 32 on; the title
// colour, the fade-in switch and the text layer's shadow switch are taken;
// a non-null slotListDrawer replaces the save and load pages' drawer.
void ApiMenu_Register(const ApiMenuPageDef* definitions, int32_t count, int32_t ignored,
                      ApiMenuSlotListDrawer slotListDrawer, int32_t fadeIn, int32_t shadows);
// Eighteen bytes: message, entry, title, warning, highlight A, highlight B.
void ApiMenu_SetColours(const uint8_t colours[18]);
void ApiMenu_SetSounds(int32_t move, int32_t confirm, int32_t back, int32_t refused);
// Clears all levels, marks level 0 empty, no pending sound, level 0.
void ApiMenu_Reset();
// The new page state, or null for an id missing from the table (the
// current level is emptied then).
ApiMenuPageState* ApiMenu_PushPage(int32_t id, int32_t startRow);
void ApiMenu_PopPage();
void ApiMenu_PopPageQuiet();
void ApiMenu_InitPage(ApiMenuPageState* state, int32_t startRow, int32_t runEnter);
void ApiMenu_RememberPosition(ApiMenuPageState* state);
int32_t ApiMenu_Update(uint32_t held, uint32_t pressed, uint32_t held2, uint32_t pressed2,
                       float frameTime, uint32_t acceptMask, uint32_t backMask, uint32_t thirdMask,
                       uint32_t fourthMask);
void ApiMenu_Draw(int32_t argument);
void ApiMenu_PrintEntry(ApiMenuPageState* state, const char* text, int32_t alpha);
void ApiMenu_DrawTitle();
// Copies a title into the title buffer in the title colour (pages call it
// from their draw callback).
void ApiMenu_SetTitle(const char* text);
int32_t ApiMenu_IsOpen();
int32_t ApiMenu_IsOpenAndIdle();
int32_t ApiMenu_CurrentPageId();
// The definition of a table index (null outside the table).
const ApiMenuPageDef* ApiMenu_Definition(int32_t index);
// The table index of an id; -1 when missing.
int32_t ApiMenu_FindPage(int32_t id);
// The top page state; null when the top level holds no page.
ApiMenuPageState* ApiMenu_TopPage();
// Told of every entry a page prints (not while it is counted) with the
// alpha and the colour the page asked for (the override, else the entry
// colour); null: none. The running game's test driver and the pages' tests
// read the lines through it.
using ApiMenuEntryHook = void (*)(const ApiMenuPageState* state, const char* text, int32_t alpha,
                                  ApiMenuColour colour);
extern ApiMenuEntryHook ApiMenu_EntryHook;

// Print settings of the game's own list pages (the text viewer, the pause
// and extras menus): the colour they print their lines in, the pause menus'
// colour, their alpha (0 to 255) and their text settings: the scale pair,
// the two highlights of the selected line (the blink picks one), a fade (0
// to 1) towards the line colour and the line height. At start white, white,
// 255, scale 1 and 1, yellow and amber, no fade and line height 0.05.
extern ApiMenuColour ApiMenu_TextColour;
extern ApiMenuColour ApiMenu_PauseColour;
extern uint8_t ApiMenu_Alpha;
struct ApiMenuTextSettings {
    float scale[2];
    ApiMenuColour highlight[2];
    float fade;
    float lineHeight;
};
extern ApiMenuTextSettings ApiMenu_Text;
// Those settings back at their start.
void ApiMenuPrintResetForTests();
// The override colour of the next entry printed.
void ApiMenu_SetEntryColour(ApiMenuColour colour);
// Makes a sound pending (the update plays it once the callbacks ran).
void ApiMenu_SetPendingSound(int32_t sound);

// The save system's view the menu layer asks (the save pages set them):
// non-zero while an autosave is requested or busy, or a save result or
// autosave message shows; the drawer that then draws instead of the page.
struct ApiMenuSaveView {
    int32_t (*busy)();
    int32_t (*overlay)();
    void (*drawMessage)(int32_t argument);
};
extern ApiMenuSaveView ApiMenu_SaveView;

// Menu levels in use (the current level, 0 when none).
int32_t ApiMenu_GetStackDepth();
// The page one below the top; -1 when there is none.
int32_t ApiMenu_PreviousPageId();
// True when a page with that id is on the stack below the top page.
bool ApiMenu_IsPageOnStack(int32_t page);

// The kind of a menu page (the pause handling leaves pages of kinds 1 and 4
// alone); 0 until the menu pages carry kinds.
int32_t ApiMenu_PageKind(int32_t page);
// The GUI's visitor lists refreshed: noted in the seam log.
void GUI_RefreshVisitors();

// The front end's busy word: non-zero while its boot page sequence runs;
// the front-end menus clear it. The framework's boot reads it from its own
// thread. 0 at start.
extern std::atomic<int32_t> FrontEndBusy;

// Binds the menu layer to the GUI project holding the page "ApiMenuPage":
// its menu "ApiMenuMenu" and the texts "CancelText", "SelectText" and
// "LeftRightText". The binding never becomes active here, so pages always
// draw through the text layer.
class GUIDrawObject;
struct ApiMenuGuiBinding {
    GUIDrawObject* page;
    GUIDrawObject* menu;
    GUIDrawObject* cancelText;
    GUIDrawObject* selectText;
    GUIDrawObject* leftRightText;
    uint8_t populating, firstEntry, active, useInstance;
};
extern ApiMenuGuiBinding ApiMenu_GuiBinding;
void ApiMenu_BindGui();

// ---------------------------------------------------------------------------
// Button prompts

// Select, then Back, then Adjust, through ApiText_PrintShadowed at x 0.85
// (right edge, flags 12) or -0.85 (left edge, flags 6), stacked upwards so
// that the last sits at about y -0.985.
void ApiMenu_DrawPromptBarEx(int32_t showSelect, int32_t showBack, int32_t showAdjust,
                             int32_t rightAligned, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void ApiMenu_DrawPromptBar(int32_t showSelect, int32_t showBack, int32_t rightAligned, uint8_t r,
                           uint8_t g, uint8_t b, uint8_t a);
// The children "SelectPrompt" (1 when not adjusting, else 0) and
// "AdjustPrompt" (adjusting's low two bits) of a GUI object get their
// two-bit display state; a missing child is skipped.
void ApiMenu_ShowGuiPrompts(GUIDrawObject* guiObject, int32_t adjusting);
// The control bound to an action: "name (1)/name (2)" for both players, one
// player's name alone, "???" for neither. A shared buffer.
constexpr int32_t kApiTextControlNameBytes = 64;
const char* ApiText_ControlName(int32_t action, int32_t player1, int32_t player2);

// Registers count blank game pages with ids 0 to count - 1 (tests that only
// need a page of an id on top).
void ApiMenuRegisterBlankPagesForTests(int32_t count);
// The table back to the framework's rows, the stack at level -1, default
// settings, the front end not busy.
void ApiMenuResetForTests();
