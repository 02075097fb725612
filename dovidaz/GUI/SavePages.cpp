/*
 * Runs the saving, loading, deleting and formatting dialogue as a stack of menu pages. The pages
 * talk to each other and to the save service through g_saveService: a question page sets a request
 * or flag there, and a progress page shows it, waits until the flags are clear and the timers have
 * run out, then closes itself. The slot pages open notices and questions above themselves. The
 * confirm pages for save and load replace themselves with the progress page, so it lies directly
 * on the slot page and closing two pages removes both.
 */
#include "dovidaz/GUI/SavePages.h"

#include "davade/qofile/qofile.h"
#include "davade/qofile/qosavegame.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiMenuPages.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/GUI/ApiTextStandard.h"
#include "dovidaz/GUI/SaveService.h"

#include <cstdio>

namespace {

constexpr float kSavePagesTextScale = 0.5f;
constexpr float kSavePagesEntriesY = -0.75f;
constexpr float kSavePagesSlotStep = 0.5f;
// Draws that one strip movement takes: a step of 0.5 over 10 draws is 0.05 a draw.
constexpr int32_t kSavePagesSlideFrames = 10;
// With more slots than this the slot pages offer only the used ones, and saving adds one entry for
// a new save while there is space.
constexpr int32_t kSavePagesManySlots = 6;

const char* SavePagesText(const char* label) { return ApiText_Standard(label); }

uint8_t SavePagesAlpha() { return uint8_t(ApiMenu_Settings.menuAlpha); }

// A message line: centred at x 0, depth 1, the menu text scale.
void SavePagesMessage(const char* text, float y, float wrap, int32_t lines,
                      const ApiMenuColour& colour) {
    ApiText_PrintWrappedShadowed(text, 0.0f, y, 1.0f, kSavePagesTextScale, kSavePagesTextScale, 0,
                                 0, colour.red, colour.green, colour.blue, wrap, lines, nullptr, 0,
                                 SavePagesAlpha());
}

void SavePagesSay(const char* label, float y, float wrap, int32_t lines) {
    SavePagesMessage(SavePagesText(label), y, wrap, lines, ApiMenu_Settings.message);
}

void SavePagesEntry(ApiMenuPageState* state, const char* label) {
    ApiMenu_PrintEntry(state, SavePagesText(label), ApiMenu_Settings.menuAlpha);
}

// The Yes/No pair: rows 0 and 1 from y -0.75 - line step.
void SavePagesYesNo(ApiMenuPageState* state) {
    // Sets entryY itself, so the pair lands in the same place whatever was printed before. The two
    // rows are the ones SavePagesYes and SavePagesNo test.
    state->entryY = kSavePagesEntriesY - kApiMenuLineStep;
    SavePagesEntry(state, "GEN_YES");
    SavePagesEntry(state, "GEN_NO");
}

// The slot row: entry 0 prints nothing.
void SavePagesSkipSlotRow(ApiMenuPageState* state) {
    // Moves on as if an entry had been printed, so the entries that follow count from row 1, as
    // the update functions expect. A lineStep of 0 stands for the default step.
    ++state->entryCounter;
    state->entryY += state->lineStep != 0.0f ? state->lineStep : kApiMenuLineStep;
}

void SavePagesConfirm() { ApiMenu_SetPendingSound(ApiMenu_Settings.soundConfirm); }
void SavePagesRefused() { ApiMenu_SetPendingSound(ApiMenu_Settings.soundRefused); }

// Callers test this before SavePagesNo, so accept and back in the same frame on row 0 count as
// yes.
bool SavePagesYes(const ApiMenuPageState* state) { return state->accept && state->row == 0; }
bool SavePagesNo(const ApiMenuPageState* state) {
    return state->back || (state->accept && state->row != 0);
}

// The page is replaced by another: closed quietly, the other opened.
void SavePagesReplace(int32_t page, int32_t row = -1) {
    // Popping first puts the new page in this one's place, directly above the page below.
    ApiMenu_PopPageQuiet();
    ApiMenu_PushPage(page, row);
}

// This page and the one below closed (the lower one with its back sound).
void SavePagesCloseTwo() {
    ApiMenu_PopPageQuiet();
    ApiMenu_PopPage();
}

bool SavePagesStorageReady() { return QoSaveStorage.deviceState == kQoSaveDeviceReady; }

bool SavePagesHasSpace() { return QoSaveStorage.freeSpace >= QoSaveStorage.spaceNeeded; }

bool SavePagesSlotUsed(int32_t slot) {
    // The range test comes first, so an index outside the table counts as unused and is not used
    // to read it.
    return slot >= 0 && slot < kQoSaveSlots && QoSaveSlots.exists[slot];
}

int32_t SavePagesSlotCount() { return g_saveService.slotCount; }

// Both must have run out: the first keeps the progress text up, the second the result text.
bool SavePagesTimersOut(float progress, float result) { return progress <= 0.0f && result <= 0.0f; }

void SavePagesDrawSlots(ApiMenuPageState* state, float y) {
    // Without a drawer in the settings the slot row stays blank.
    if (ApiMenu_Settings.slotListDrawer)
        ApiMenu_Settings.slotListDrawer(state, y);
}

// The opening of the save slot page (also re-run when the device is lost).
void SavePagesOpenSave(ApiMenuPageState* state) {
    SaveServiceState& s = g_saveService;
    // Once the player has chosen to go on without saving, the slot page closes again quietly
    // before any other state is changed.
    if (s.savingCancelled) {
        ApiMenu_PopPageQuiet();
        return;
    }
    // Back from a page above (the list still shown): the chosen slot stays
    // selected.
    const int32_t returningTo = s.slotListShown ? s.selectedSlot : -1;
    // The kept slot had to be read above, because slotListShown is set to 1 here; read later, a
    // first opening would look like a return too.
    s.saveCancelMark = 0;
    s.deviceLost = 0;
    s.hideExtraEntries = 0;
    s.slotListShown = 1;
    const int32_t count = SavePagesSlotCount();
    state->columnMode = 2;
    state->columnMin = 0;
    if (count > kSavePagesManySlots) {
        // The last column is the new save entry: with 10 slots, 4 used and space left, the columns
        // run from 0 to 4. Without space, or with every slot used, they end at the last used slot,
        // in this case 3.
        int32_t last = s.usedSlots;
        if (s.usedSlots >= count || !SavePagesHasSpace())
            --last;
        state->columnMax = int16_t(last < 0 ? 0 : last);
        state->column = state->columnMax;
    } else {
        state->columnMax = int16_t(count > 0 ? count - 1 : 0);
        // Starts on the first unused slot: with slots 0 and 1 used and 2 free the column is 2.
        // With every slot used it is 0.
        int32_t free = 0;
        while (free < count && SavePagesSlotUsed(free))
            ++free;
        state->column = int16_t(free < count ? free : 0);
    }
    // The kept slot counts only while it lies within the columns just worked out. The value -1 for
    // a first opening fails this test, as columnMin is 0.
    if (returningTo >= state->columnMin && returningTo <= state->columnMax)
        state->column = int16_t(returningTo);
    // Row 0 is the slots, row 1 goes on without saving and row 2 cancels.
    state->rowMax = 2;
    // Only the first condition that holds opens a page. A restart request therefore stays set
    // while a storage notice goes first, and is used up by an opening that needs no notice.
    if (!SavePagesStorageReady())
        ApiMenu_PushPage(kSavePageSaveNoStorage, -1);
    else if (QoSaveStorage.corrupted)
        ApiMenu_PushPage(kSavePageCorrupted, -1);
    else if (!QoSaveStorage.formatted)
        ApiMenu_PushPage(kSavePageWait, 1);
    else if (!QoSaveSlots.anySaveExists && !SavePagesHasSpace())
        ApiMenu_PushPage(kSavePageNoSpace, -1);
    else if (s.restartSelection) {
        s.restartSelection = 0;
        s.selectedSlot = -1;
        ApiMenu_PushPage(kSavePageConfirmSave, 1);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Slot strip and label

void ApiMenu_DrawSlotLabel(float x, float y, int32_t highlighted, int32_t slot) {
    const ApiMenuSettings& m = ApiMenu_Settings;
    char line[96];
    // Slots count from 0 but are shown from 1, so slot 0 reads as number 1.
    std::snprintf(line, sizeof line, "%s %i", SavePagesText("GEN_SLOT"), int(slot + 1));
    const ApiMenuColour& c = highlighted ? m.highlightA : m.highlightB;
    ApiText_PrintShadowed(line, x, y, 1.0f, kSavePagesTextScale, kSavePagesTextScale, 0, 0, c.red,
                          c.green, c.blue, SavePagesAlpha());
    // A used slot is present whatever the space; only an unused one is marked as lacking space.
    const char* state = SavePagesSlotUsed(slot) ? "GEN_PRESENT"
                        : !SavePagesHasSpace()  ? "GEN_NOSPACE"
                                                : "GEN_EMPTY";
    // The letter after "GEN_" is P, N or E for the three labels, so only GEN_NOSPACE gets the
    // warning colour. Another label with N in that place would get it too.
    const ApiMenuColour& sc = state[4] == 'N' ? m.warning : m.message;
    ApiText_PrintWrappedShadowed(SavePagesText(state), x, y + 0.25f, 1.0f, kSavePagesTextScale,
                                 kSavePagesTextScale, 0, 0, sc.red, sc.green, sc.blue, 0.4f, 2,
                                 nullptr, 0, SavePagesAlpha());
}

void ApiMenu_DrawSlotStrip(ApiMenuPageState* state, float y) {
    SaveServiceState& s = g_saveService;
    const ApiMenuSettings& m = ApiMenu_Settings;
    const int32_t count = SavePagesSlotCount();
    // Slots below the threshold get a label, the one at it becomes the new save entry and those
    // beyond it stay blank. Up to 6 slots the threshold equals the count, so each slot has a label
    // and there is no new save entry.
    const int32_t threshold = count > kSavePagesManySlots ? s.usedSlots : count;
    const int32_t selected = state->column;
    const bool onSlotRow = state->row == 0;
    const auto drawSlot = [&](int32_t slot, float x) {
        // The selection's neighbours are passed in without a check, so places before the first or
        // after the last slot end here.
        if (slot < 0 || slot >= count)
            return;
        const int32_t highlighted = onSlotRow && slot == selected;
        if (slot < threshold) {
            ApiMenu_DrawSlotLabel(x, y, highlighted, slot);
        } else if (slot == threshold) {
            const ApiMenuColour& c = highlighted ? m.highlightA : m.highlightB;
            ApiText_PrintShadowed(SavePagesText("GEN_NEWSAVE"), x, y, 1.0f, 0.425f, 0.425f, 0, 0,
                                  c.red, c.green, c.blue, SavePagesAlpha());
        }
    };
    if (count <= 3) {
        // Few slots are centred and do not scroll: 3 lie at x -0.5, 0 and 0.5, and 2 at -0.25 and
        // 0.25.
        for (int32_t slot = 0; slot < count; ++slot)
            drawSlot(slot, -float(count - 1) * 0.25f + float(slot) * kSavePagesSlotStep);
        s.lastColumn = selected;
        return;
    }
    // The strip slides from the side the selection came from.
    if (selected > s.lastColumn)
        s.slideRight = kSavePagesSlideFrames;
    else if (selected < s.lastColumn)
        s.slideLeft = kSavePagesSlideFrames;
    // Stored only after the comparison above; set earlier, a change of selection would go unseen
    // and nothing would slide.
    s.lastColumn = selected;
    float shift = 0.0f;
    int32_t extra = 0;
    if (s.slideRight > 0) {
        // The strip starts where it was before the move. Going from column 3 to 4 the first shift
        // is 0.5, which leaves slot 3 at x 0 and slot 4 at 0.5; the shift then shrinks by 0.05 a
        // draw until slot 4 is in the middle.
        shift = kSavePagesSlotStep * float(s.slideRight) / float(kSavePagesSlideFrames);
        // The slot leaving on the left is two places from the new selection, outside the three
        // drawn below. In the move from 3 to 4 it is slot 2, first drawn at x -0.5.
        extra = selected - 2;
        --s.slideRight;
    } else if (s.slideLeft > 0) {
        // The mirror case: the shift is negative and the slot leaving on the right is the extra
        // one.
        shift = -kSavePagesSlotStep * float(s.slideLeft) / float(kSavePagesSlideFrames);
        extra = selected + 2;
        --s.slideLeft;
    }
    for (int32_t d = -1; d <= 1; ++d)
        drawSlot(selected + d, float(d) * kSavePagesSlotStep + shift);
    // During a slide the fourth slot fills the edge and the arrows are left out.
    if (shift != 0.0f) {
        drawSlot(extra, float(extra - selected) * kSavePagesSlotStep + shift);
        return;
    }
    // With many slots the right arrow goes by the columns that can be selected, not by all the
    // slots there are.
    const int32_t reachable = count > kSavePagesManySlots ? state->columnMax + 1 : count;
    // An arrow shows only when there is more beyond the three slots on screen. At column 1 slot 0
    // is already visible, so "<" first appears at column 2.
    if (selected - 1 > 0)
        ApiText_PrintShadowed("<", -0.8f, y, 1.0f, 1.0f, 1.0f, 0, 0, m.message.red, m.message.green,
                              m.message.blue, SavePagesAlpha());
    if (selected + 1 < reachable - 1)
        ApiText_PrintShadowed(">", 0.8f, y, 1.0f, 1.0f, 1.0f, 0, 0, m.message.red, m.message.green,
                              m.message.blue, SavePagesAlpha());
}

// ---------------------------------------------------------------------------
// 1000 save: choose slot

void SavePage_SaveSlotEnter(ApiMenuPageState* state) { SavePagesOpenSave(state); }

void SavePage_SaveSlotDraw(ApiMenuPageState* state) {
    ApiMenu_SetTitle(SavePagesText("GEN_SAVEGAME"));
    SavePagesSkipSlotRow(state);
    // The menu time holds back only the slots, not the title or the entries below.
    if (ApiMenu_Settings.menuTime > 0.2f)
        SavePagesDrawSlots(state, -0.3f);
    // While this is set SavePage_SaveSlotUpdate ignores both entries and back as well, so what is
    // not drawn cannot be chosen.
    if (g_saveService.hideExtraEntries)
        return;
    state->entryY = kSavePagesEntriesY - 1.5f * kApiMenuLineStep;
    SavePagesEntry(state, "GEN_CONTINUEWITHOUTSAVING");
    SavePagesEntry(state, "GEN_CANCEL");
}

void SavePage_SaveSlotUpdate(ApiMenuPageState* state) {
    SaveServiceState& s = g_saveService;
    // Running the opening again clears deviceLost and opens the notice that fits. The return keeps
    // this frame's input from acting on the old slot list.
    if (s.deviceLost || !SavePagesStorageReady()) {
        SavePagesOpenSave(state);
        return;
    }
    if (state->accept && state->row == 0) {
        const int32_t slot = state->column;
        // An unused slot needs free space, while a used one may be overwritten without that test.
        if (!SavePagesSlotUsed(slot) && !SavePagesHasSpace()) {
            SavePagesRefused();
            return;
        }
        // Both are set before the question opens: it picks its text by overwrite, and the slot
        // page uses selectedSlot to find its column on return.
        s.selectedSlot = slot;
        s.overwrite = SavePagesSlotUsed(slot);
        ApiMenu_PushPage(kSavePageConfirmSave, 1);
    } else if (s.hideExtraEntries) {
        return;
    } else if (state->accept && state->row == 1) {
        ApiMenu_PushPage(kSavePageNoSaving, 1);
    } else if ((state->accept && state->row == state->rowMax) || state->back) {
        ApiMenu_PushPage(kSavePageCancelSave, 1);
    }
}

// Ends the visit, so the next opening does not take over the old selection.
void SavePage_SaveSlotExit(ApiMenuPageState*) { g_saveService.slotListShown = 0; }

// ---------------------------------------------------------------------------
// Storage and notice pages

void SavePage_StorageWaitUpdate(ApiMenuPageState* state) {
    // The page stays for more than 2 seconds even when the operation ends sooner, and for as long
    // as the operation runs.
    if (state->timeOpen > 2.0f && QoSaveStorage.operationState != kQoSaveOperationRunning)
        ApiMenu_PopPage();
}

void SavePage_SaveNoStorageUpdate(ApiMenuPageState* state) {
    // Accept acts only on the last row; on an earlier one the page stays open.
    if (state->back)
        SavePagesReplace(kSavePageCancelSave, 1);
    else if (state->accept && state->row >= state->rowMax)
        SavePagesReplace(kSavePageNoSaving, 1);
}

void SavePage_NoSpaceDraw(ApiMenuPageState*) { SavePagesSay("PC_NOTENOUGHSPACE", 0.3f, 1.5f, 3); }

void SavePage_LoadNoStorageDraw(ApiMenuPageState* state) {
    state->entryY = kSavePagesEntriesY - kApiMenuLineStep;
    SavePagesEntry(state, "GEN_RETRY");
    SavePagesEntry(state, "GEN_CANCEL");
}

void SavePage_LoadNoStorageUpdate(ApiMenuPageState* state) {
    // Retry closes just this page and so returns to the one below. Any other accept, or back, asks
    // whether to give up loading.
    if (state->accept && state->row == 0)
        ApiMenu_PopPage();
    else if (state->accept || state->back)
        SavePagesReplace(kSavePageCancelLoad, 1);
}

void SavePage_NoDataDraw(ApiMenuPageState* state) {
    char line[160];
    // The label's text is itself the format and receives the game's name; the line is cut at 159
    // characters.
    std::snprintf(line, sizeof line, SavePagesText("PC_NODATAAVAILABLE"),
                  SavePagesText("GAMENAME"));
    SavePagesMessage(line, -0.4f, 1.7f, 4, ApiMenu_Settings.message);
    state->entryY = kSavePagesEntriesY;
    SavePagesEntry(state, "GEN_CANCEL");
}

void SavePage_NoDataUpdate(ApiMenuPageState* state) {
    // There is nothing to load, so the slot page below goes too.
    if (state->accept || state->back)
        SavePagesCloseTwo();
}

void SavePage_WaitUpdate(ApiMenuPageState* state) {
    if (state->accept)
        SavePagesConfirm();
}

void SavePage_FormattingDraw(ApiMenuPageState*) {
    const SaveServiceState& s = g_saveService;
    // The progress timer keeps the running text on screen for its full time even when the
    // formatting itself has ended earlier.
    if (s.formatRequested || s.formatting || s.formatProgressTimer > 0.0f)
        SavePagesSay("GEN_FORMATTING", 0.2f, 1.5f, 2);
    else
        SavePagesSay("PC_FORMATTINGCOMPLETE", 0.0f, 1.5f, 3);
}

void SavePage_FormattingUpdate(ApiMenuPageState*) {
    const SaveServiceState& s = g_saveService;
    // Idle flags and empty timers are not enough here: a result, done or failed, must be in as
    // well, so the page cannot close before the format has ended.
    if (!s.formatRequested && !s.formatting && (s.formatDone || s.formatFailed) &&
        SavePagesTimersOut(s.formatProgressTimer, s.formatResultTimer))
        ApiMenu_PopPage();
}

// ---------------------------------------------------------------------------
// 1008-1011 saving

void SavePage_ConfirmSaveEnter(ApiMenuPageState*) {}

void SavePage_ConfirmSaveDraw(ApiMenuPageState* state) {
    ApiMenu_SetTitle(SavePagesText("GEN_SAVEGAME"));
    // overwrite was set by the slot page when the slot was accepted; a used slot gets a warning
    // above the question.
    if (g_saveService.overwrite) {
        SavePagesSay("GEN_OVERWRITEWARNING", 0.15f, 1.7f, 4);
        SavePagesSay("GEN_CONFIRMOVERWRITE", -0.3f, 1.2f, 2);
    } else {
        SavePagesSay("GEN_CONFIRMSAVE", -0.3f, 1.2f, 2);
    }
    SavePagesYesNo(state);
}

void SavePage_ConfirmSaveUpdate(ApiMenuPageState* state) {
    if (SavePagesYes(state)) {
        // The saving page takes clear flags and empty timers for the end of the save, so
        // saveStarting must be set before it opens. Clearing saveFailed keeps an earlier failure
        // from being shown as this save's result.
        g_saveService.saveStarting = 1;
        g_saveService.saveFailed = 0;
        SavePagesReplace(kSavePageSaving);
    } else if (SavePagesNo(state)) {
        ApiMenu_PopPage();
    }
}

void SavePage_SavingDraw(ApiMenuPageState*) {
    const SaveServiceState& s = g_saveService;
    ApiMenu_SetTitle(SavePagesText("GEN_SAVEGAME"));
    if (s.saveStarting || s.saveWriting || s.saveProgressTimer > 0.0f)
        SavePagesSay("PC_GAMESAVING", -0.2f, 1.5f, 2);
    else if (!s.saveFailed)
        SavePagesSay("GEN_GAMESAVED", -0.2f, 1.5f, 2);
    else
        SavePagesSay(s.overwrite ? "PC_FAILEDTOOVERWRITE" : "PC_FAILEDTOSAVE", 0.3f, 1.6f, 3);
}

void SavePage_SavingUpdate(ApiMenuPageState*) {
    SaveServiceState& s = g_saveService;
    // A save that has not begun to write fails with the device; the wait below would otherwise go
    // on for as long as saveStarting stayed set. A write already under way is left alone.
    if (s.deviceLost && s.saveStarting) {
        s.saveStarting = 0;
        s.saveFailed = 1;
    }
    // The result timer is part of the wait, so the player has time to read the outcome before the
    // page goes.
    if (s.saveStarting || s.saveWriting ||
        !SavePagesTimersOut(s.saveProgressTimer, s.saveResultTimer))
        return;
    if (s.saveFailed) {
        ApiMenu_PopPage();  // back to the slot page
    } else if (s.autosave && QoSaveSlots.currentSlot >= 0) {
        // The saving page took the place of the question, so these two pops remove it and the slot
        // page. The notice then lies on whatever was below them.
        ApiMenu_PopPageQuiet();
        ApiMenu_PopPageQuiet();
        ApiMenu_PushPage(kSavePageAutosaveNotice, 1);
    } else {
        SavePagesCloseTwo();
    }
}

void SavePage_AutosaveNoticeEnter(ApiMenuPageState*) {}

void SavePage_AutosaveNoticeDraw(ApiMenuPageState* state) {
    if (g_saveService.messageDrawer)
        g_saveService.messageDrawer();
    char line[160];
    std::snprintf(line, sizeof line, SavePagesText("PC_AUTOSAVE_ENABLED"),
                  int(QoSaveSlots.currentSlot + 1));
    SavePagesMessage(line, 0.45f, 1.5f, 3, ApiMenu_Settings.message);
    state->entryY = kSavePagesEntriesY;
    SavePagesEntry(state, "GEN_OK");
}

void SavePage_AutosaveNoticeUpdate(ApiMenuPageState* state) {
    // The lost device is tested first, so the notice gives way to the finished page even when
    // accept comes in the same frame.
    if (g_saveService.deviceLost)
        SavePagesReplace(kSavePageFinished);
    else if (state->accept)
        ApiMenu_PopPage();
}

void SavePage_FinishedEnter(ApiMenuPageState*) { g_saveService.finishedSecondPress = 0; }

void SavePage_FinishedDraw(ApiMenuPageState* state) {
    // After the accept the page is only waiting for its closing update, so the entry is no longer
    // offered.
    if (g_saveService.finishedSecondPress)
        return;
    state->entryY = kSavePagesEntriesY;
    SavePagesEntry(state, "GEN_OK");
}

void SavePage_FinishedUpdate(ApiMenuPageState* state) {
    SaveServiceState& s = g_saveService;
    // The page ends in two steps. Accept sets finishedSecondPress, and the page's next update
    // reports result 1 and closes it without needing another press. After a failed save the slot
    // page is opened on top between the two, for another try.
    if (s.finishedSecondPress) {
        s.finishedSecondPress = 0;
        ApiMenu_Settings.result = 1;
        ApiMenu_PopPage();
    } else if (state->accept) {
        s.finishedSecondPress = 1;
        if (s.saveFailed)
            ApiMenu_PushPage(kSavePageSaveSlot, -1);
    }
}

// ---------------------------------------------------------------------------
// 1012-1014 loading

void SavePage_LoadSlotEnter(ApiMenuPageState* state) {
    SaveServiceState& s = g_saveService;
    QoFileSetSwitch(1);
    // Opening the load list resets the session's save state: no slot is current, and a choice to
    // go on without saving is forgotten, so the save page can open again.
    s.deviceLost = 0;
    s.savingAllowed = 0;
    s.savingDisabled = 0;
    s.loadedFlag = 0;
    s.savingCancelled = 0;
    QoSaveSlots.currentSlot = -1;
    const int32_t count = SavePagesSlotCount();
    state->columnMode = 2;
    state->columnMin = 0;
    // Loading has no new save entry: with 10 slots and 4 used the columns end at 3. With none used
    // the value is -1, which the next line raises to 0.
    const int32_t last = count > kSavePagesManySlots ? s.usedSlots - 1 : count - 1;
    state->columnMax = int16_t(last < 0 ? 0 : last);
    // Back from a page above: the chosen slot stays selected.
    if (s.slotListShown && s.selectedSlot >= 0 && s.selectedSlot <= state->columnMax)
        state->column = int16_t(s.selectedSlot);
    s.slotListShown = 1;
    // Row 0 is the slots and row 1 cancels.
    state->rowMax = 1;
    // Corruption is tested before readiness, the other way round from saving, so storage that is
    // both corrupted and not ready gets the corruption notice here. Only the first condition that
    // holds opens a page.
    if (QoSaveStorage.corrupted)
        ApiMenu_PushPage(kSavePageCorrupted, -1);
    else if (!SavePagesStorageReady())
        ApiMenu_PushPage(kSavePageLoadNoStorage, -1);
    else if (!QoSaveSlots.anySaveExists || !QoSaveStorage.formatted)
        ApiMenu_PushPage(kSavePageNoData, -1);
}

void SavePage_LoadSlotDraw(ApiMenuPageState* state) {
    ApiMenu_SetTitle(SavePagesText("GEN_LOADGAME"));
    SavePagesSkipSlotRow(state);
    if (ApiMenu_Settings.menuTime > 0.2f)
        SavePagesDrawSlots(state, -0.2f);
    state->entryY = kSavePagesEntriesY;
    SavePagesEntry(state, "GEN_CANCEL");
}

void SavePage_LoadSlotUpdate(ApiMenuPageState* state) {
    if (state->accept && state->row == 0) {
        // With up to 6 slots the columns include unused ones, so accept can land on a slot that
        // has nothing to load.
        if (!SavePagesSlotUsed(state->column)) {
            SavePagesRefused();
            return;
        }
        g_saveService.selectedSlot = state->column;
        ApiMenu_PushPage(kSavePageConfirmLoad, 1);
    } else if ((state->accept && state->row == state->rowMax) || state->back) {
        ApiMenu_PushPage(kSavePageCancelLoad, 1);
    }
}

// As on the save page, a later opening then starts without the old selection.
void SavePage_LoadSlotExit(ApiMenuPageState*) { g_saveService.slotListShown = 0; }

void SavePage_ConfirmLoadDraw(ApiMenuPageState* state) {
    const ApiMenuColour& c = ApiMenu_Settings.message;
    ApiMenu_SetTitle(SavePagesText("GEN_LOADGAME"));
    ApiText_PrintShadowed(SavePagesText("GEN_CONFIRMLOAD"), 0.0f, -0.3f, 1.0f, kSavePagesTextScale,
                          kSavePagesTextScale, 0, 0, c.red, c.green, c.blue, SavePagesAlpha());
    SavePagesYesNo(state);
}

void SavePage_ConfirmLoadUpdate(ApiMenuPageState* state) {
    if (SavePagesYes(state)) {
        // The slot is the one SavePage_LoadSlotUpdate stored before opening this question. The
        // marks of an earlier load are cleared so that the loading page does not show them for
        // this one.
        SaveGame_RequestLoad(g_saveService.selectedSlot);
        g_saveService.loadFailed = 0;
        g_saveService.corrupted = 0;
        SavePagesReplace(kSavePageLoading);
    } else if (SavePagesNo(state)) {
        ApiMenu_PopPage();
    }
}

void SavePage_LoadingDraw(ApiMenuPageState*) {
    const SaveServiceState& s = g_saveService;
    ApiMenu_SetTitle(SavePagesText("GEN_LOADGAME"));
    // The running text comes first and failure before corruption, so a load marked as both reads
    // as failed.
    if (s.loadRequested || s.loadReading || s.loadProgressTimer > 0.0f) {
        SavePagesSay("PC_GAMELOADING", -0.4f, 1.5f, 2);
    } else if (s.loadFailed) {
        SavePagesSay("PC_FAILEDTOLOAD", 0.3f, 1.6f, 3);
        if (!SavePagesStorageReady() || s.loadRequested)
            SavePagesMessage(ApiText_BlankLine, -0.2f, 1.6f, 3, ApiMenu_Settings.message);
    } else if (s.corrupted) {
        SavePagesSay("GEN_CORRUPTLOAD", 0.0f, 1.5f, 3);
    } else {
        SavePagesSay("GEN_GAMELOADED", -0.4f, 1.5f, 2);
    }
}

void SavePage_LoadingUpdate(ApiMenuPageState*) {
    SaveServiceState& s = g_saveService;
    // As with saving, a request not yet being read fails with the device, so that the wait below
    // can end.
    if (s.deviceLost && s.loadRequested) {
        s.loadRequested = 0;
        s.loadFailed = 1;
    }
    if (s.loadRequested || s.loadReading ||
        !SavePagesTimersOut(s.loadProgressTimer, s.loadResultTimer))
        return;
    // Only a good load with autosave on and a current slot goes on to the autosave notice, which
    // takes the place of this page and the slot page.
    if (s.loadFailed || s.corrupted || !s.autosave || QoSaveSlots.currentSlot < 0) {
        ApiMenu_PopPage();
    } else {
        ApiMenu_PopPageQuiet();
        ApiMenu_PopPageQuiet();
        ApiMenu_PushPage(kSavePageAutosaveNotice, 1);
    }
}

// ---------------------------------------------------------------------------
// 1015, 1024 deleting

void SavePage_DeletingDraw(ApiMenuPageState*) {
    const SaveServiceState& s = g_saveService;
    ApiMenu_SetTitle(SavePagesText("GEN_DELETEGAME"));
    if (s.deleteRequested || s.deleting || s.deleteProgressTimer > 0.0f)
        SavePagesSay("GEN_DELETING", 0.2f, 1.5f, 2);
    else
        SavePagesSay("PC_DELETECOMPLETE", 0.0f, 1.5f, 3);
}

void SavePage_DeletingUpdate(ApiMenuPageState*) {
    const SaveServiceState& s = g_saveService;
    // No result flag is asked for, unlike formatting: clear flags and empty timers close the page.
    if (!s.deleteRequested && !s.deleting &&
        SavePagesTimersOut(s.deleteProgressTimer, s.deleteResultTimer))
        ApiMenu_PopPage();
}

void SavePage_ConfirmDeleteDraw(ApiMenuPageState* state) {
    SavePagesSay("GEN_CONFIRMDELETE", 0.0f, 1.2f, 2);
    SavePagesYesNo(state);
}

void SavePage_ConfirmDeleteUpdate(ApiMenuPageState* state) {
    if (SavePagesYes(state)) {
        // Set before the deleting page opens, which would otherwise find nothing running and
        // close. The two pops take away this question and the page below it.
        g_saveService.deleteRequested = 1;
        g_saveService.deleteFailed = 0;
        ApiMenu_PopPageQuiet();
        ApiMenu_PopPageQuiet();
        ApiMenu_PushPage(kSavePageDeleting, -1);
    } else if (SavePagesNo(state)) {
        ApiMenu_PopPage();
    }
}

// ---------------------------------------------------------------------------
// 1016-1019, 1021 questions

void SavePage_NoSavingEnter(ApiMenuPageState*) {}

void SavePage_NoSavingDraw(ApiMenuPageState* state) {
    ApiMenu_SetTitle(SavePagesText("GEN_SAVEGAME"));
    SavePagesSay("GEN_CONFIRMDISABLESAVE", 0.15f, 1.5f, 2);
    SavePagesYesNo(state);
}

void SavePage_NoSavingUpdate(ApiMenuPageState* state) {
    if (SavePagesYes(state)) {
        // While this is set SavePagesOpenSave closes the save slot page as soon as it opens.
        // Opening the load list or SavePage_CloseAtOnceEnter clears it.
        g_saveService.savingCancelled = 1;
        SavePagesCloseTwo();
    } else if (SavePagesNo(state)) {
        ApiMenu_PopPage();
    }
}

void SavePage_CancelLoadDraw(ApiMenuPageState* state) {
    ApiMenu_SetTitle(SavePagesText("GEN_LOADGAME"));
    SavePagesSay("GEN_DOYOUWANTTOABORTLOAD", -0.3f, 1.5f, 2);
    SavePagesYesNo(state);
}

void SavePage_CancelLoadUpdate(ApiMenuPageState* state) {
    // Giving up the load closes the page below the question as well; no returns to that page.
    if (SavePagesYes(state))
        SavePagesCloseTwo();
    else if (SavePagesNo(state))
        ApiMenu_PopPage();
}

void SavePage_CancelSaveEnter(ApiMenuPageState*) {}

void SavePage_CancelSaveDraw(ApiMenuPageState* state) {
    ApiMenu_SetTitle(SavePagesText("GEN_SAVEGAME"));
    SavePagesSay("GEN_DOYOUWANTTOABORT", 0.15f, 1.5f, 2);
    SavePagesYesNo(state);
}

void SavePage_CancelSaveUpdate(ApiMenuPageState* state) {
    if (SavePagesYes(state)) {
        SavePagesCloseTwo();
        // Set once both pages are closed; SavePagesOpenSave clears the mark when the slot page
        // next opens.
        g_saveService.saveCancelMark = 1;
    } else if (SavePagesNo(state)) {
        ApiMenu_PopPage();
    }
}

void SavePage_CancelFormatDraw(ApiMenuPageState* state) {
    SavePagesSay("GEN_DOYOUWANTTOABORTFORMAT", -0.3f, 1.5f, 2);
    SavePagesYesNo(state);
}

void SavePage_CancelFormatUpdate(ApiMenuPageState* state) {
    if (SavePagesYes(state)) {
        // The page below tells which task needed the format: saving leads to the question about
        // going on without saving, loading to the one about giving up the load. It is read before
        // a replacement changes the stack.
        const int32_t below = ApiMenu_PreviousPageId();
        if (below == kSavePageSaveSlot)
            SavePagesReplace(kSavePageNoSaving, 1);
        else if (below == kSavePageLoadSlot)
            SavePagesReplace(kSavePageCancelLoad, 1);
        else
            ApiMenu_PopPage();
    } else if (SavePagesNo(state)) {
        // Keeping on with the format puts the wait page in this question's place instead of just
        // closing it.
        SavePagesReplace(kSavePageWait, 1);
    }
}

void SavePage_CorruptedDraw(ApiMenuPageState*) { SavePagesSay("GEN_CORRUPTLOAD", 0.0f, 1.7f, 4); }

void SavePage_CorruptedUpdate(ApiMenuPageState* state) {
    // Back does nothing here; the notice has to be accepted.
    if (!state->accept)
        return;
    const int32_t below = ApiMenu_PreviousPageId();
    // The storage check page simply gets control back, without a sound. Above the save slot page
    // the question about going on without saving follows, above any other the one about giving up
    // the load.
    if (below == kApiMenuStorageCheckPage)
        ApiMenu_PopPageQuiet();
    else
        SavePagesReplace(below == kSavePageSaveSlot ? kSavePageNoSaving : kSavePageCancelLoad, 1);
}

// ---------------------------------------------------------------------------
// 1022, 1023 pages that act on opening

void SavePage_RestartEnter(ApiMenuPageState*) {
    // Set before the push, because the slot page's opening reads and clears it and, when no notice
    // comes first, goes straight to the save question.
    g_saveService.restartSelection = 1;
    ApiMenu_PopPageQuiet();
    ApiMenu_PushPage(kSavePageSaveSlot, -1);
}

void SavePage_CloseAtOnceEnter(ApiMenuPageState*) {
    // Leaves no current slot, which also rules out the autosave notice, and clears savingCancelled
    // so that the save slot page can stay open again.
    g_saveService.savingAllowed = 0;
    QoSaveSlots.currentSlot = -1;
    g_saveService.savingCancelled = 0;
    ApiMenu_PopPageQuiet();
}

// ---------------------------------------------------------------------------

int32_t SavePages_AutosaveBusy() { return SaveGame_AutosaveUnderWay() ? 1 : 0; }

int32_t SavePages_AutosaveOverlay() { return SaveGame_AutosaveShowing() ? 1 : 0; }

void SavePages_DrawSaveMessage(int32_t) {
    // Nothing is drawn while no message drawer is set.
    if (g_saveService.messageDrawer)
        g_saveService.messageDrawer();
}
