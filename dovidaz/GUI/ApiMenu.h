// The immediate text-menu layer's page stack, as far as the framework's boot
// and the autosave need it (the save request is the save service's,
// SaveService.h).
//
// Pages are pushed by number and popped when they finish; the layer is open
// while the stack holds a page, and the boot sequence waits until it is
// empty. The menu pages themselves (their entries, drawing and input) are not
// here yet. A page can be pushed only when the GUI knows it: the GUI installs
// a page check once it has menu pages; until then every push is refused.
// Main thread only.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int32_t kApiMenuStackMax = 16;

struct ApiMenuEntry {
    int32_t page;
    int32_t argument;
    int32_t parent;
};

// The page stack: entries[0] is the bottom page, entries[depth - 1] the top.
struct ApiMenuStack {
    ApiMenuEntry entries[kApiMenuStackMax];
    int32_t depth;
};
extern ApiMenuStack g_apiMenuStack;

// Empties the page stack.
void ApiMenu_Reset();
// Pushes the page with its argument; the third word is -1 for the framework's
// and the game's pushes. 1 when pushed; 0 for a page the GUI does not know or
// a full stack.
int32_t ApiMenu_PushPage(int32_t page, int32_t argument, int32_t parent);
// Pops the top page; 0 when the stack was empty.
int32_t ApiMenu_PopPage();
int32_t ApiMenu_GetStackDepth();
// True while a page is on the stack.
bool ApiMenu_IsOpen();
// The page on top of the stack; -1 when the stack is empty.
int32_t ApiMenu_CurrentPageId();
// The page one below the top; -1 when the stack holds one page or none.
int32_t ApiMenu_PreviousPageId();
// True when a page with that id is on the stack below the top page.
bool ApiMenu_IsPageOnStack(int32_t page);

// A menu page the game defines: its id and the callbacks the menu layer runs
// with the page's state (ApiMenuPage.h) when it opens the page, every frame
// to draw it, every frame after navigation to act on the input, and when it
// closes the page. A null callback is not run.
struct ApiMenuContext;
using ApiMenuPageFn = void (*)(ApiMenuContext* page);
struct ApiMenuPageDef {
    int32_t page;
    ApiMenuPageFn enter;
    ApiMenuPageFn draw;
    ApiMenuPageFn update;
    ApiMenuPageFn exit;
};
// The game's menu callback: (page, event, value), its answer.
using ApiMenuCallback = int32_t (*)(int32_t page, int32_t event, int32_t value);
// The game's menu pages as registered: the table, its count, the value the
// game passes with them and the callback. Kept; no page is built from them
// yet.
struct ApiMenuRegistration {
    const ApiMenuPageDef* pages;
    int32_t count;
    int32_t value;
    ApiMenuCallback callback;
};
extern ApiMenuRegistration g_apiMenuRegistration;
// Registers the game's menu pages (a negative count, or no table, counts as
// none).
void ApiMenu_RegisterPages(const ApiMenuPageDef* pages, int32_t count, int32_t value,
                           ApiMenuCallback callback);

using ApiMenuPageCheck = bool (*)(int32_t page);
// Installs the GUI's page check; null: no page is known.
void ApiMenu_SetPageCheck(ApiMenuPageCheck check);

// The kind of a menu page (the pause handling leaves pages of kinds 1 and 4
// alone); 0 until the menu pages carry kinds.
int32_t ApiMenu_PageKind(int32_t page);
// The GUI's visitor lists refreshed: noted in the seam log.
void GUI_RefreshVisitors();

// The front end's busy word: non-zero while its boot page sequence runs;
// the front-end menus clear it. The framework's boot reads it from its own
// thread. 0 at start.
extern std::atomic<int32_t> FrontEndBusy;

// The stack emptied, no page check, no pages registered, the front end not
// busy.
void ApiMenuResetForTests();
