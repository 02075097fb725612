/*
 * Runs a stack of text menu pages. Page definitions sit in one table, framework pages first and
 * game pages from kApiMenuGameFirstSlot, and a stack level refers to its definition by table
 * index. Opening a text page by push or pop runs its draw callback once in counting mode to learn
 * its row count, then restores the selection and restarts the fade. ApiMenu_Draw must then run
 * before ApiMenu_Update takes input. Update navigates, fills the top page's input fields and calls
 * its update callback; Draw lays out the entries printed through ApiMenu_PrintEntry. Both share
 * ApiMenu_Settings.
 */
#include "dovidaz/GUI/ApiMenu.h"

#include "davade/pc/qoplathelpers.h"
#include "davade/pc/qoreport.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/GUI/SavePages.h"
#include "dovidaz/Sound/SoundInterface.h"

#include <cmath>
#include <cstdio>
#include <cstring>

constinit std::atomic<int32_t> FrontEndBusy{0};
// Non-zero draws the selected entry in highlightA, zero in highlightB.
constinit int32_t ApiMenu_BlinkOn = 0;
// Level -1 means the stack has not been set up; the first ApiMenu_PushPage sees it and calls
// ApiMenu_Reset.
constinit ApiMenuStack ApiMenu_Stack = {{}, -1};
constinit ApiMenuPageDef ApiMenu_Pages[kApiMenuTableSize] = {};
// Table slots in use, counting the gap between framework and game pages. Zero means the table is
// not filled yet, which ApiMenu_FindPage and ApiMenu_Reset check before they go on.
constinit int32_t ApiMenu_PageCount = 0;
// Each of these pointers is tested for null before it is called, so a view may leave some out.
constinit ApiMenuSaveView ApiMenu_SaveView = {SavePages_AutosaveBusy, SavePages_AutosaveOverlay,
                                              SavePages_DrawSaveMessage};
constinit ApiMenuEntryHook ApiMenu_EntryHook = nullptr;
constinit ApiMenuColour ApiMenu_TextColour = {255, 255, 255};
constinit ApiMenuColour ApiMenu_PauseColour = {255, 255, 255};
constinit uint8_t ApiMenu_Alpha = 255;
// Kept as a constant so that ApiMenuPrintResetForTests can restore the same starting values.
constexpr ApiMenuTextSettings kApiMenuTextStart = {
    {1.0f, 1.0f}, {{255, 255, 0}, {255, 191, 0}}, 0.0f, 0.05f};
constinit ApiMenuTextSettings ApiMenu_Text = kApiMenuTextStart;

namespace {

// Being constexpr, this serves both the constant initialisation of ApiMenu_Settings and the test
// reset. A sound of -1 means none, so the menu stays silent until ApiMenu_SetSounds is called.
constexpr ApiMenuSettings ApiMenuDefaultSettings() {
    ApiMenuSettings s{};
    s.soundMove = s.soundConfirm = s.soundBack = s.soundRefused = -1;
    s.pendingSound = -1;
    s.message = {251, 90, 0};
    s.entry = {255, 191, 0};
    s.title = {0, 127, 255};
    s.warning = {255, 0, 31};
    s.highlightA = {255, 255, 255};
    s.highlightB = {175, 175, 175};
    s.titleColour = s.title;
    s.entryXScale = 1.0f;
    s.entryScaleFactor = 1.0f;
    s.slotListDrawer = ApiMenu_DrawSlotStrip;
    return s;
}

constexpr float kApiMenuHalfPi = 1.5707963267948966f;
constexpr float kApiMenuRepeatFirst = 0.5f;
constexpr float kApiMenuRepeatNext = 0.1f;

// Slot-grid pages: the save and load slot choosers move in rows of three on
// row 0.
constexpr int32_t kApiMenuSaveChooser = 1000;
constexpr int32_t kApiMenuLoadChooser = 1012;

// Turns a page state into its table row. A null state, a definition of -1 and an index past
// ApiMenu_PageCount all give null, so callers can test this one result.
const ApiMenuPageDef* ApiMenuDef(const ApiMenuPageState* s) {
    return s && s->definition >= 0 && s->definition < ApiMenu_PageCount
               ? &ApiMenu_Pages[s->definition]
               : nullptr;
}

// Clears the whole table before copying, so earlier game pages and remembered positions are lost.
// The page count is only raised here, never lowered; a caller that wants a smaller count must set
// it itself.
void ApiMenuCopyFrameworkRows() {
    for (int32_t i = 0; i < kApiMenuTableSize; ++i)
        ApiMenu_Pages[i] = ApiMenuPageDef{};
    for (int32_t i = 0; i < kApiMenuFrameworkRows; ++i)
        ApiMenu_Pages[i] = kApiMenuFrameworkPages[i];
    if (ApiMenu_PageCount < kApiMenuGameFirstSlot)
        ApiMenu_PageCount = kApiMenuGameFirstSlot;
}

// Clearing drawnThisFrame makes ApiMenu_Update return early until ApiMenu_Draw has shown the new
// page. Despite its name the flag is not cleared each frame, but here, after a push or pop.
void ApiMenuResetFade() {
    ApiMenu_Settings.menuTime = 0.0f;
    ApiMenu_Settings.menuAlpha = 0;
    ApiMenu_Settings.drawnThisFrame = 0;
}

// Overrides last for one entry: ApiMenu_PrintEntry calls this after each one it handles, so a page
// must set them again before the next.
void ApiMenuResetEntryOverrides() {
    ApiMenuSettings& s = ApiMenu_Settings;
    s.overrideOn = 0;
    s.entryFlags = 0;
    s.entryXScale = 1.0f;
    s.entryScaleFactor = 1.0f;
}

// The page's callbacks: a GUI page name keeps the draw and update callbacks
// from running.
void ApiMenuRunDraw(ApiMenuPageState* s) {
    const ApiMenuPageDef* d = ApiMenuDef(s);
    if (d && d->draw && !d->guiPage)
        d->draw(s);
}

// The minimum is applied last and so wins for an empty range. With rowMin 0 and rowMax -1, the row
// goes to -1 and then back to 0.
void ApiMenuClampRow(ApiMenuPageState* s) {
    if (s->row > s->rowMax)
        s->row = s->rowMax;
    if (s->row < s->rowMin)
        s->row = s->rowMin;
}

void ApiMenuClampColumn(ApiMenuPageState* s) {
    if (s->column > s->columnMax)
        s->column = s->columnMax;
    if (s->column < s->columnMin)
        s->column = s->columnMin;
}

bool ApiMenuInRows(const ApiMenuPageState* s, int32_t row) {
    return row >= s->rowMin && row <= s->rowMax;
}

void ApiMenuPlay(int32_t sound) {
    SoundInterface* si = g_soundInterface;
    if (si && sound >= 0)
        si->PlaySampleNoHandle(sound, nullptr, 1.0f, 1.0f, 0, 0);
}

// Key repeat of one direction: pressed on the first frame, then after 0.5 s,
// then every 0.1 s while held.
int32_t ApiMenuRepeat(ApiMenuPageState* s, int32_t index, int32_t pressed, int32_t held,
                      float frameTime) {
    // Releasing the direction arms the 0.5 s wait again. ApiMenu_Update also passes zero while
    // input is delayed or opposite directions cancel, so those cases re-arm it too.
    if (!held) {
        s->repeatTimer[index] = kApiMenuRepeatFirst;
        s->repeatCount[index] = 0;
        return pressed;
    }
    s->repeatTimer[index] -= frameTime;
    if (s->repeatTimer[index] <= 0.0f) {
        // The timer is set, not added to, so the overshoot of a long frame is dropped and a
        // direction gives at most one repeat per update.
        s->repeatTimer[index] = kApiMenuRepeatNext;
        ++s->repeatCount[index];
        return 1;
    }
    return pressed;
}

// Moves the selection by one step and queues the move sound if anything changed. A row outside the
// range is only clamped, without a sound, and the press is used up. Wrapping is tested before the
// slot grid, so a chooser page with wrap set would move as a plain list.
void ApiMenuNavigateRows(ApiMenuPageState* s, const ApiMenuPageDef* d, int32_t up, int32_t down) {
    if (!ApiMenuInRows(s, s->row)) {
        ApiMenuClampRow(s);
        return;
    }
    const int32_t before = s->row;
    const int32_t beforeColumn = s->column;
    if (d->wrap) {
        if (down)
            s->row = int16_t(s->row + 1 > s->rowMax ? s->rowMin : s->row + 1);
        else if (up)
            s->row = int16_t(s->row - 1 < s->rowMin ? s->rowMax : s->row - 1);
    } else if ((d->id == kApiMenuSaveChooser || d->id == kApiMenuLoadChooser) && s->row == 0) {
        // Row 0 holds the grid as columns. Down takes column 1 to 4, and from 4 goes on to row 1
        // if there is one; up takes column 4 back to 1 and does nothing from columns 0 to 2.
        if (down) {
            if (s->column < 3)
                s->column = int16_t(s->column + 3);
            else if (s->rowMax >= 1)
                s->row = 1;
        } else if (up && s->column >= 3) {
            s->column = int16_t(s->column - 3);
        }
    } else if (down) {
        if (s->row + 1 <= s->rowMax)
            s->row = int16_t(s->row + 1);
    } else if (up) {
        if (s->row - 1 >= s->rowMin)
            s->row = int16_t(s->row - 1);
    }
    if (s->row != before || s->column != beforeColumn) {
        s->timeOnSelection = 0.0f;
        ApiMenu_Settings.pendingSound = ApiMenu_Settings.soundMove;
    }
}

void ApiMenuNavigateColumns(ApiMenuPageState* s, int32_t left, int32_t right) {
    // Mode 1 allows sideways moves on every row, 2 on row 0 alone, and 3 on all rows but the last.
    // Other values, such as the 0 set by ApiMenu_InitPage, allow none. Columns stop at the ends
    // and do not wrap.
    const bool moves = s->columnMode == 1 || (s->columnMode == 2 && s->row == 0) ||
                       (s->columnMode == 3 && s->row != s->rowMax);
    if (!moves)
        return;
    // Clamping comes before the old column is noted, so a correction alone makes no sound and does
    // not restart timeOnSelection.
    ApiMenuClampColumn(s);
    const int32_t before = s->column;
    if (right) {
        if (s->column + 1 <= s->columnMax)
            s->column = int16_t(s->column + 1);
    } else if (left) {
        if (s->column - 1 >= s->columnMin)
            s->column = int16_t(s->column - 1);
    }
    if (s->column != before) {
        s->timeOnSelection = 0.0f;
        ApiMenu_Settings.pendingSound = ApiMenu_Settings.soundMove;
    }
}

}  // namespace

constinit ApiMenuSettings ApiMenu_Settings = ApiMenuDefaultSettings();

const ApiMenuPageDef* ApiMenu_Definition(int32_t index) {
    return index >= 0 && index < ApiMenu_PageCount ? &ApiMenu_Pages[index] : nullptr;
}

// Returns a table index, not an id, or -1 if the page is unknown. Framework rows come first in the
// search, so they win over a game page with the same id.
int32_t ApiMenu_FindPage(int32_t id) {
    if (ApiMenu_PageCount == 0)
        ApiMenuCopyFrameworkRows();
    for (int32_t i = 0; i < ApiMenu_PageCount && i < kApiMenuTableSize; ++i) {
        const ApiMenuPageDef& d = ApiMenu_Pages[i];
        // The empty slot's zero id must not hide game page 0.
        if (d.id == id && (i < kApiMenuFrameworkRows || i >= kApiMenuGameFirstSlot))
            return i;
    }
    return -1;
}

// Rebuilds the table and copies the game pages in by value, so the caller's array need not outlive
// the call. Null definitions or a negative count register no game pages. A null slotListDrawer
// keeps the drawer already set.
void ApiMenu_Register(const ApiMenuPageDef* definitions, int32_t count, int32_t,
                      ApiMenuSlotListDrawer slotListDrawer, int32_t fadeIn, int32_t shadows) {
    ApiMenuCopyFrameworkRows();
    if (!definitions || count < 0)
        count = 0;
    if (count > kApiMenuGameMax) {
        QO_WARNING("ApiMenu_Register: %d pages; the first %d kept", count, kApiMenuGameMax);
        count = kApiMenuGameMax;
    }
    for (int32_t i = 0; i < count; ++i)
        ApiMenu_Pages[kApiMenuGameFirstSlot + i] = definitions[i];
    // Set outright because the copy above only raises the count; a shorter list must not leave the
    // old, larger one in force.
    ApiMenu_PageCount = kApiMenuGameFirstSlot + count;
    ApiMenu_Settings.titleColour = ApiMenu_Settings.title;
    ApiMenu_Settings.fadeIn = fadeIn ? 1 : 0;
    ApiText_Shadow = shadows != 0;
    if (slotListDrawer)
        ApiMenu_Settings.slotListDrawer = slotListDrawer;
}

void ApiMenu_SetColours(const uint8_t c[18]) {
    if (!c)
        return;
    // The 18 bytes are six red, green, blue triples in this order, so bytes 6 to 8 are the title
    // colour. The colour used for drawing, titleColour, follows only at the next ApiMenu_SetTitle
    // or ApiMenu_Register.
    ApiMenuColour* out[6] = {&ApiMenu_Settings.message,    &ApiMenu_Settings.entry,
                             &ApiMenu_Settings.title,      &ApiMenu_Settings.warning,
                             &ApiMenu_Settings.highlightA, &ApiMenu_Settings.highlightB};
    for (int32_t i = 0; i < 6; ++i)
        *out[i] = {c[i * 3], c[i * 3 + 1], c[i * 3 + 2]};
}

void ApiMenu_SetSounds(int32_t move, int32_t confirm, int32_t back, int32_t refused) {
    ApiMenu_Settings.soundMove = move;
    ApiMenu_Settings.soundConfirm = confirm;
    ApiMenu_Settings.soundBack = back;
    ApiMenu_Settings.soundRefused = refused;
}

// Leaves level 0 as an empty base with definition -1. ApiMenu_TopPage is therefore null until a
// push, which puts the first page on level 1.
void ApiMenu_Reset() {
    if (ApiMenu_PageCount == 0)
        ApiMenuCopyFrameworkRows();
    for (ApiMenuPageState& s : ApiMenu_Stack.levels) {
        s = ApiMenuPageState{};
        s.definition = -1;
        s.redirectPage = 255;
    }
    ApiMenu_Settings.pendingSound = -1;
    ApiMenu_Stack.level = 0;
    QoMenuPageHook(kQoMenuPageReset, -1);
}

// Writes into the shared table row, so the position outlives the stack level and is found when the
// page opens again. A remembered value of -1 means the page does not keep that coordinate, and it
// stays -1.
void ApiMenu_RememberPosition(ApiMenuPageState* s) {
    const ApiMenuPageDef* d = ApiMenuDef(s);
    if (!d)
        return;
    ApiMenuPageDef& w = ApiMenu_Pages[s->definition];
    if (w.rememberedColumn != -1)
        w.rememberedColumn = s->column;
    if (w.rememberedRow != -1)
        w.rememberedRow = s->row;
}

// Prepares a level whose definition is already set. The row is chosen from startRow if it is in
// range, else from the remembered row, else it stays as the enter callback left it. Passing -1 as
// startRow normally asks for the remembered row.
void ApiMenu_InitPage(ApiMenuPageState* s, int32_t startRow, int32_t runEnter) {
    if (!s)
        return;
    s->timeOpen = s->timeOnSelection = 0.0f;
    s->columnMin = s->rowMin = s->columnMax = s->rowMax = 0;
    s->columnMode = 0;
    s->entryCounter = 0;
    s->shadowOffset = nullptr;
    s->shadowDistance = 0.0f;
    s->pagePrivate[0] = 0;
    s->pagePrivate[1] = 1;
    s->pagePrivate[2] = 1;
    s->pagePrivate[4] = 0;
    const ApiMenuPageDef* d = ApiMenuDef(s);
    if (!d)
        return;
    // In counting mode ApiMenu_PrintEntry only advances entryCounter. The old flag is put back
    // rather than cleared, so a count running outside this one would continue.
    const bool wasCounting = ApiText_Counting;
    ApiText_Counting = true;
    ApiMenuRunDraw(s);
    ApiText_Counting = wasCounting;
    // Five printed entries give rowMax 4. A GUI page runs no draw callback here, so its count
    // stays 0 and rowMax becomes -1 unless the enter callback sets a range.
    s->rowMax = int16_t(s->entryCounter - 1);
    s->row = int16_t(ApiMenuInRows(s, startRow) ? startRow : 0);
    s->column = 0;
    if (runEnter && d->enter)
        d->enter(s);
    d = ApiMenuDef(s);  // the enter callback may have pushed or popped
    if (!d)
        return;
    if (d->rememberedColumn != -1) {
        s->column = d->rememberedColumn;
        // The column range was zeroed above, so the enter callback has to widen it first.
        // Otherwise a remembered column of 2 is clamped to 0.
        ApiMenuClampColumn(s);
    }
    // The range is tested again because the enter callback may have changed rowMin or rowMax since
    // the first choice.
    if (ApiMenuInRows(s, startRow))
        s->row = int16_t(startRow);
    else if (d->rememberedRow != -1)
        s->row = d->rememberedRow;
    ApiMenuClampRow(s);
    s->timeOpen = s->timeOnSelection = 0.0f;
    s->redirectPage = 255;
    s->redirectElapsed = s->redirectDuration = 0.0f;
    if (d->guiPage && g_gameGUIThing)
        g_gameGUIThing->engine.ShowPage(d->guiPage, 0, 1, kGUIResetAll, 0);
}

// Opens a page above the current one and returns its state. The current position is remembered
// before the lookup. An unknown id returns null and also clears the current level's definition, so
// ApiMenu_TopPage then finds no page.
ApiMenuPageState* ApiMenu_PushPage(int32_t id, int32_t startRow) {
    if (ApiMenu_Stack.level < 0)
        ApiMenu_Reset();
    const int32_t index = ApiMenu_FindPage(id);
    ApiMenuPageState* current = &ApiMenu_Stack.levels[ApiMenu_Stack.level];
    current->pagePrivate[3] = 0;
    if (current->definition >= 0)
        ApiMenu_RememberPosition(current);
    if (index < 0) {
        QO_DEBUG_MSG("ApiMenu_PushPage: no menu page %d", id);
        current->definition = -1;
        return nullptr;
    }
    const int16_t parent = current->definition;
    // On a full stack the level stays put and the new page replaces the top one.
    if (ApiMenu_Stack.level < kApiMenuLevels - 1)
        ++ApiMenu_Stack.level;
    ApiMenuPageState* s = &ApiMenu_Stack.levels[ApiMenu_Stack.level];
    *s = ApiMenuPageState{};
    // This is the table index of the page below, not its id; a definition of -1 is stored as 255.
    s->parent = uint8_t(parent);
    s->definition = int16_t(index);
    s->redirectPage = 255;
    QoMenuPageHook(kQoMenuPagePush, id);
    ApiMenu_InitPage(s, startRow, 1);
    ApiMenuResetFade();
    return s;
}

namespace {

// Closes the top page and initialises the one below again, with its old row as startRow. The base
// level 0 cannot be popped. A quiet pop skips the enter callback of the page below and the back
// sound, but the exit callback still runs.
void ApiMenuPop(bool quiet) {
    ApiMenuStack& st = ApiMenu_Stack;
    if (st.level <= 0)
        return;
    ApiMenu_Settings.hold[0] = ApiMenu_Settings.hold[1] = 0;
    ApiMenuPageState* top = &st.levels[st.level];
    const ApiMenuPageDef* d = ApiMenuDef(top);
    // The id is read now because the definition is cleared before the pop hook receives it.
    const int32_t id = d ? d->id : -1;
    if (d && d->exit)
        d->exit(top);
    if (st.level <= 0 || top != &st.levels[st.level])
        return;  // the exit callback moved the stack itself
    // Done after the exit callback, so a row or column changed there is the one remembered.
    ApiMenu_RememberPosition(top);
    --st.level;
    top->definition = -1;
    top->pagePrivate[1] = 0;
    top->pagePrivate[2] = 1;
    top->pagePrivate[3] = 0;
    QoMenuPageHook(kQoMenuPagePop, id);
    ApiMenuPageState* below = &st.levels[st.level];
    ApiMenu_InitPage(below, below->row, quiet ? 0 : 1);
    // A sound already queued, for example by the exit or enter callback, is kept in place of the
    // back sound.
    if (!quiet && ApiMenu_Settings.pendingSound == -1)
        ApiMenu_Settings.pendingSound = ApiMenu_Settings.soundBack;
    ApiMenuResetFade();
}

}  // namespace

void ApiMenu_PopPage() { ApiMenuPop(false); }

void ApiMenu_PopPageQuiet() { ApiMenuPop(true); }

ApiMenuPageState* ApiMenu_TopPage() {
    if (ApiMenu_Stack.level < 0 || ApiMenu_Stack.level >= kApiMenuLevels)
        return nullptr;
    ApiMenuPageState* s = &ApiMenu_Stack.levels[ApiMenu_Stack.level];
    return ApiMenuDef(s) ? s : nullptr;
}

void ApiMenu_SetPendingSound(int32_t sound) { ApiMenu_Settings.pendingSound = sound; }

void ApiMenu_SetEntryColour(ApiMenuColour colour) {
    ApiMenu_Settings.overrideOn = 1;
    ApiMenu_Settings.overrideColour = colour;
}

// Runs one frame of input for the top page and returns ApiMenu_Settings.result, which starts at 0
// and can be set by the update callback. Nothing happens until the page has been drawn since the
// last push or pop.
int32_t ApiMenu_Update(uint32_t held, uint32_t pressed, uint32_t held2, uint32_t pressed2,
                       float frameTime, uint32_t acceptMask, uint32_t backMask, uint32_t thirdMask,
                       uint32_t fourthMask) {
    ApiMenuSettings& m = ApiMenu_Settings;
    m.result = 0;
    if (!m.drawnThisFrame)
        return 0;
    // The fade takes half a second: menuTime climbs from 0 to 1 at twice real time. With fadeIn
    // off it jumps to 1, so the input delay passes at once.
    if (m.fadeIn && m.menuTime < 1.0f)
        m.menuTime += 2.0f * frameTime;
    if (m.menuTime > 1.0f || !m.fadeIn)
        m.menuTime = 1.0f;
    // A sine curve with 128 as full strength; at menuTime 0.5 this gives 90.
    m.menuAlpha = int32_t(128.0f * std::sin(m.menuTime * kApiMenuHalfPi));
    m.pendingSound = -1;
    ApiMenuPageState* s = ApiMenu_TopPage();
    if (!s)
        return 0;
    const ApiMenuPageDef* d = ApiMenuDef(s);

    // The second input set joins only while the first gives no direction, so two sets cannot steer
    // against each other. Its buttons are merged under the same condition.
    if (!(held & kApiMenuDirections))
        held |= held2;
    if (!(pressed & kApiMenuDirections))
        pressed |= pressed2;
    if (m.menuTime < kApiMenuInputDelay)
        held = pressed = 0;

    int32_t accept = int32_t(pressed & acceptMask);
    int32_t back = int32_t(pressed & backMask);
    int32_t third = int32_t(pressed & thirdMask);
    const int32_t fourth = int32_t(pressed & fourthMask);
    int32_t shoulder4 = int32_t(pressed & 4u);
    int32_t shoulder8 = int32_t(pressed & 8u);
    // The time is still zero on the first update after ApiMenu_InitPage, so the press that opened
    // a page cannot also accept or leave it. The third and fourth buttons are not held back.
    if (s->timeOnSelection == 0.0f)
        accept = back = 0;
    int32_t up = int32_t(pressed & kApiMenuUp), down = int32_t(pressed & kApiMenuDown);
    int32_t left = int32_t(pressed & kApiMenuLeft), right = int32_t(pressed & kApiMenuRight);
    int32_t upHeld = int32_t(held & kApiMenuUp), downHeld = int32_t(held & kApiMenuDown);
    int32_t leftHeld = int32_t(held & kApiMenuLeft), rightHeld = int32_t(held & kApiMenuRight);
    if (up && down)
        up = down = 0;
    if (left && right)
        left = right = 0;
    if (upHeld && downHeld)
        upHeld = downHeld = 0;
    if (leftHeld && rightHeld)
        leftHeld = rightHeld = 0;
    if (shoulder4 && shoulder8)
        shoulder4 = shoulder8 = 0;
    // The lock stops vertical moves, accept, back and the third button. Left, right, the fourth
    // button and the shoulder bits still reach the page.
    if (s->inputLock) {
        up = down = accept = back = third = 0;
        upHeld = downHeld = 0;
    }

    up = ApiMenuRepeat(s, 0, up, upHeld, frameTime);
    down = ApiMenuRepeat(s, 1, down, downHeld, frameTime);
    left = ApiMenuRepeat(s, 2, left, leftHeld, frameTime);
    right = ApiMenuRepeat(s, 3, right, rightHeld, frameTime);

    const int32_t previousRow = s->row;
    const int32_t previousColumn = s->column;
    // A timed redirect blocks navigation, accept and back while it runs. A duration of 0 never
    // enters this branch, and a redirectPage of 255 lets the time run out without opening
    // anything.
    if (s->redirectElapsed < s->redirectDuration) {
        accept = back = 0;
        s->redirectElapsed += frameTime;
        if (s->redirectElapsed >= s->redirectDuration) {
            s->redirectElapsed = s->redirectDuration;
            if (s->redirectPage != 255) {
                ApiMenu_PushPage(s->redirectPage, -1);
                // The push has changed the top page, so the rest of this frame must not go on with
                // the old state.
                return m.result;
            }
        }
    } else {
        ApiMenuNavigateRows(s, d, up, down);
        ApiMenuNavigateColumns(s, left, right);
        // A press that came with a move does not act on the entry moved to.
        if (s->row != previousRow || s->column != previousColumn)
            accept = back = 0;
    }

    s->timeOpen += frameTime;
    s->timeOnSelection += frameTime;
    s->inputRow = s->row;
    s->inputColumn = s->column;
    // Holds the old row if the row changed, otherwise the old column, which equals the current
    // column when nothing moved.
    s->inputPrevious = s->row != previousRow ? previousRow : previousColumn;
    s->held = int32_t(held);
    s->pressed = int32_t(pressed);
    s->columnCount = s->columnMax - s->columnMin + 1;
    s->rowCount = s->rowMax - s->rowMin + 1;
    s->up = up;
    s->down = down;
    s->left = left;
    s->right = right;
    s->accept = accept;
    s->back = back;
    s->upHeld = upHeld;
    s->downHeld = downHeld;
    s->leftHeld = leftHeld;
    s->rightHeld = rightHeld;
    s->third = third;
    s->fourth = fourth;
    s->shoulder4 = shoulder4;
    s->shoulder8 = shoulder8;

    // The callback runs after navigation and before the sound is played, so it can replace the
    // queued move sound or cancel it with -1.
    if (d->update && !d->guiPage)
        d->update(s);
    if (m.pendingSound != -1 && !s->inputLock) {
        ApiMenuPlay(m.pendingSound);
        m.pendingSound = -1;
    }
    return m.result;
}

// Longer text is cut to the buffer. The title colour is reset here, so a page that wants another
// colour must set it after this call. ApiMenu_Draw empties the title before the page's draw
// callback, which has to set it again each frame.
void ApiMenu_SetTitle(const char* text) {
    std::snprintf(ApiMenu_Settings.titleText, sizeof ApiMenu_Settings.titleText, "%s",
                  text ? text : "");
    ApiMenu_Settings.titleColour = ApiMenu_Settings.title;
}

void ApiMenu_DrawTitle() {
    const ApiMenuSettings& m = ApiMenu_Settings;
    if (!m.titleText[0])
        return;
    ApiText_PrintWrappedShadowed(m.titleText, 0.0f, 0.8f, 1.0f, kApiMenuEntryScale,
                                 kApiMenuEntryScale, 0, 0, m.titleColour.red, m.titleColour.green,
                                 m.titleColour.blue, 1.2f, 1, nullptr, 0, uint8_t(m.menuAlpha));
}

void ApiMenu_Draw(int32_t argument) {
    ApiMenuSettings& m = ApiMenu_Settings;
    // The save overlay takes the place of the whole menu. drawnThisFrame is not set on this path,
    // so a newly opened page still waits for its first real draw.
    if (ApiMenu_SaveView.overlay && ApiMenu_SaveView.overlay()) {
        if (ApiMenu_SaveView.drawMessage)
            ApiMenu_SaveView.drawMessage(argument);
        return;
    }
    ApiMenuPageState* s = ApiMenu_TopPage();
    if (!s)
        return;
    const ApiMenuPageDef* d = ApiMenuDef(s);
    const float step = s->lineStep != 0.0f ? s->lineStep : kApiMenuLineStep;
    s->entryCounter = s->rowMin;
    s->entryFactor = 1.0f;
    s->entryX = 0.0f;
    // Centres the list vertically on 0. Rows 0 to 4 with a step of 0.1 start at -0.2 and end at
    // 0.2.
    s->halfHeight = -float(s->rowMax - s->rowMin) * step / 2.0f;
    s->entryY = s->halfHeight;
    s->entryDepth = 1.0f;
    s->entryZero = 0.0f;
    s->drawArgument = argument;
    m.drawnThisFrame = 1;
    m.titleText[0] = 0;
    ApiMenuRunDraw(s);
    // Drawn after the page because the page's draw callback supplies the title text.
    ApiMenu_DrawTitle();
    if (m.menuTime >= kApiMenuInputDelay) {
        // The prompt bar starts to fade in only when input is accepted. t rescales the rest of
        // menuTime to 0 to 1, so the bar reaches full alpha together with the menu.
        const float t = (m.menuTime - kApiMenuInputDelay) / (1.0f - kApiMenuInputDelay);
        const int32_t a = int32_t(128.0f * std::sin(t * kApiMenuHalfPi));
        ApiMenu_DrawPromptBar(d->showSelect, d->showBack, 1, m.message.red, m.message.green,
                              m.message.blue,
                              uint8_t(a < 0     ? 0
                                      : a > 128 ? 128
                                                : a));
    }
}

// Prints one entry at the running position, then moves entryCounter and entryY on. A page must
// make the same calls when counting as when drawing, since the count fixes the row range and a row
// is matched by call order.
void ApiMenu_PrintEntry(ApiMenuPageState* s, const char* text, int32_t alpha) {
    ApiMenuSettings& m = ApiMenu_Settings;
    if (!s)
        return;
    const int32_t requestedAlpha = alpha;
    if (alpha > 128)
        alpha = 128;
    if (alpha < 0)
        alpha = 0;
    const float scale =
        (s->entryScale != 0.0f ? s->entryScale : kApiMenuEntryScale) * m.entryScaleFactor;
    const float step = (s->lineStep != 0.0f ? s->lineStep : kApiMenuLineStep) * m.entryScaleFactor;
    const float xScale = scale * m.entryXScale;
    const char* t = text ? text : "";
    if (ApiText_Counting) {  // the opening count: nothing prints
        ++s->entryCounter;
        s->entryY += step;
        ApiMenuResetEntryOverrides();
        return;
    }
    // The page's own shadow is drawn first, so that the text lies over it, at a quarter of the
    // alpha: 128 gives 32.
    if (*t && s->shadowOffset)
        ApiText_PrintAlt(t, s->entryX + s->shadowOffset[0] * s->shadowDistance,
                         s->entryY + s->shadowOffset[1] * s->shadowDistance, s->entryDepth, xScale,
                         scale, 0, m.entryFlags, 0, 0, 0, uint8_t(alpha / 4));
    ApiMenuColour c = m.overrideOn ? m.overrideColour : m.entry;
    // The highlight replaces an override colour as well, so the selected entry stays recognisable.
    if (s->entryCounter == s->row)
        c = ApiMenu_BlinkOn ? m.highlightA : m.highlightB;
    // The hook sees blank and out-of-range entries too, and gets the alpha before clamping and the
    // colour before highlighting.
    if (ApiMenu_EntryHook)
        ApiMenu_EntryHook(s, t, requestedAlpha, m.overrideOn ? m.overrideColour : m.entry);
    // An empty entry (a page's blank line) takes its place but prints nothing.
    if (*t && s->entryCounter >= s->rowMin && s->entryCounter <= s->rowMax) {
        if (s->shadowOffset)
            ApiText_Print(t, s->entryX, s->entryY, s->entryDepth, xScale, scale, 0, m.entryFlags,
                          c.red, c.green, c.blue, uint8_t(alpha));
        else
            ApiText_PrintWrappedShadowed(t, s->entryX, s->entryY, s->entryDepth, xScale, scale, 0,
                                         m.entryFlags, c.red, c.green, c.blue, kApiMenuEntryWrap, 1,
                                         nullptr, 0, uint8_t(alpha));
    }
    ++s->entryCounter;
    s->entryY += step;
    ApiMenuResetEntryOverrides();
}

// Reports open while a save is busy, its overlay shows or hold[1] is set, even with no page on
// top. Otherwise only framework pages count; a game page on top gives 0.
int32_t ApiMenu_IsOpen() {
    if (ApiMenu_Stack.level < 0)
        return 0;
    if ((ApiMenu_SaveView.busy && ApiMenu_SaveView.busy()) ||
        (ApiMenu_SaveView.overlay && ApiMenu_SaveView.overlay()) || ApiMenu_Settings.hold[1])
        return 1;
    const int32_t id = ApiMenu_CurrentPageId();
    return id >= kApiMenuFrameworkFirst && id <= kApiMenuFrameworkLast ? 1 : 0;
}

int32_t ApiMenu_IsOpenAndIdle() {
    return ApiMenu_IsOpen() && !(ApiMenu_SaveView.busy && ApiMenu_SaveView.busy()) ? 1 : 0;
}

int32_t ApiMenu_CurrentPageId() {
    const ApiMenuPageDef* d = ApiMenuDef(ApiMenu_TopPage());
    return d ? d->id : -1;
}

// Both -1 and the empty base level 0 give a depth of 0.
int32_t ApiMenu_GetStackDepth() { return ApiMenu_Stack.level > 0 ? ApiMenu_Stack.level : 0; }

int32_t ApiMenu_PreviousPageId() {
    if (ApiMenu_Stack.level < 1 || !ApiMenu_TopPage())
        return -1;
    const ApiMenuPageDef* d = ApiMenuDef(&ApiMenu_Stack.levels[ApiMenu_Stack.level - 1]);
    return d ? d->id : -1;
}

// Looks only below the top: at level 2 it tests levels 0 and 1, so the current page is not found
// unless it is also open further down.
bool ApiMenu_IsPageOnStack(int32_t page) {
    for (int32_t i = 0; i < ApiMenu_Stack.level && i < kApiMenuLevels; ++i) {
        const ApiMenuPageDef* d = ApiMenuDef(&ApiMenu_Stack.levels[i]);
        if (d && d->id == page)
            return true;
    }
    return false;
}

int32_t ApiMenu_PageKind(int32_t) { return 0; }

void GUI_RefreshVisitors() { QoSeamCall("GUI_RefreshVisitors"); }

// Gives the pages ids 0 to count - 1 and no callbacks. Counts above kApiMenuGameMax are cut to fit
// the array.
void ApiMenuRegisterBlankPagesForTests(int32_t count) {
    static ApiMenuPageDef blank[kApiMenuGameMax];
    if (count > kApiMenuGameMax)
        count = kApiMenuGameMax;
    for (int32_t i = 0; i < count; ++i)
        blank[i] = {i, nullptr, nullptr, nullptr, nullptr, -1, -1, 0, 0, 0, nullptr, 0};
    ApiMenu_Register(blank, count, 0, nullptr, 0, 0);
}

void ApiMenuPrintResetForTests() {
    ApiMenu_TextColour = {255, 255, 255};
    ApiMenu_PauseColour = {255, 255, 255};
    ApiMenu_Alpha = 255;
    ApiMenu_Text = kApiMenuTextStart;
}

void ApiMenuResetForTests() {
    // Zeroed first because the copy only raises the count, and pages of an earlier test would
    // otherwise stay in range.
    ApiMenu_PageCount = 0;
    ApiMenuCopyFrameworkRows();
    ApiMenu_Stack = ApiMenuStack{};
    // Back to the state before any push, so the next ApiMenu_PushPage runs ApiMenu_Reset. Text
    // colours, alpha and text settings are left alone; ApiMenuPrintResetForTests restores those.
    ApiMenu_Stack.level = -1;
    ApiMenu_Settings = ApiMenuDefaultSettings();
    ApiMenu_SaveView = {SavePages_AutosaveBusy, SavePages_AutosaveOverlay,
                        SavePages_DrawSaveMessage};
    ApiMenu_EntryHook = nullptr;
    ApiMenu_GuiBinding = ApiMenuGuiBinding{};
    ApiMenu_BlinkOn = 0;
    FrontEndBusy.store(0);
}
