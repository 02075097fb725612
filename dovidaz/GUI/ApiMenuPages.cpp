/*
 * Builds the constant table that tells the menu layer which callbacks serve each framework page,
 * and supplies the callbacks of the storage check. A row only names functions: the menu layer
 * copies the rows into its page table and later calls enter, draw, update and exit with the state
 * of the level that shows the page. The storage check draws nothing. Its first update pops it, and
 * its exit then sends the framework's listeners the event that says the check is over, so control
 * passes from the menu stack back to whoever listens.
 */
#include "dovidaz/GUI/ApiMenuPages.h"

#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Framework/FrameworkOptions.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/SavePages.h"

void ApiMenu_EmptyCallback(ApiMenuPageState*) {}

void StorageCheck_Enter(ApiMenuPageState*) {}

void StorageCheck_Update(ApiMenuPageState*) { ApiMenu_PopPage(); }

void StorageCheck_Exit(ApiMenuPageState*) {
    // The listener list is a member of the framework object, so without a framework the page
    // closes silently and no event goes out.
    if (!g_gameFramework)
        return;
    // The event id is given twice, once inside the data and once as the broadcast's argument; both
    // must stay the same constant.
    FrameworkEventData data = {kApiMenuStorageCheckedEvent, 0xFFFFFFFFu, -1, 0};
    FrameworkBroadcastEvent(&g_gameFramework->listeners, kApiMenuStorageCheckedEvent, &data);
}

namespace {

// Null in a row means that the page has no callback for that moment, while ApiMenu_EmptyCallback
// is a real function that gets called. The table uses both: page 1001 has a null enter and exit
// but an empty draw.
constexpr ApiMenuPageFn kApiMenuPagesNone = nullptr;

// A framework row: position not remembered, no wrap, GUI-menu flag set.
constexpr ApiMenuPageDef ApiMenuPagesRow(int32_t id, ApiMenuPageFn enter, ApiMenuPageFn draw,
                                         ApiMenuPageFn update, ApiMenuPageFn exit, uint8_t select,
                                         uint8_t back) {
    // The values go in by position, so they must follow the field order of ApiMenuPageDef. The
    // four callbacks share one type, so swapping two of them still compiles. The two -1 are the
    // remembered column and row, the 0 after them is wrap, and the null is guiPage.
    return {id, enter, draw, update, exit, -1, -1, 0, select, back, nullptr, 1};
}

}  // namespace

// The array bound is the shared row count, 31: a surplus row does not compile, while a missing one
// leaves a zeroed row whose id 0 is also a game page id. The last two arguments are the Select and
// Back prompts, so 1003 shows Select alone and 1001 neither. Pages 1022 and 1023 have nothing but
// an enter callback, so all they do happens as they open. As a constant initialised table it is
// ready before any constructor of a global object runs.
constinit const ApiMenuPageDef kApiMenuFrameworkPages[kApiMenuFrameworkRows] = {
    ApiMenuPagesRow(1000, SavePage_SaveSlotEnter, SavePage_SaveSlotDraw, SavePage_SaveSlotUpdate,
                    SavePage_SaveSlotExit, 1, 1),
    ApiMenuPagesRow(1001, kApiMenuPagesNone, ApiMenu_EmptyCallback, SavePage_StorageWaitUpdate,
                    kApiMenuPagesNone, 0, 0),
    ApiMenuPagesRow(1002, ApiMenu_EmptyCallback, ApiMenu_EmptyCallback,
                    SavePage_SaveNoStorageUpdate, kApiMenuPagesNone, 1, 1),
    ApiMenuPagesRow(1003, kApiMenuPagesNone, SavePage_NoSpaceDraw, ApiMenu_EmptyCallback,
                    kApiMenuPagesNone, 1, 0),
    ApiMenuPagesRow(1004, ApiMenu_EmptyCallback, SavePage_LoadNoStorageDraw,
                    SavePage_LoadNoStorageUpdate, kApiMenuPagesNone, 1, 1),
    ApiMenuPagesRow(1005, kApiMenuPagesNone, SavePage_NoDataDraw, SavePage_NoDataUpdate,
                    kApiMenuPagesNone, 1, 1),
    ApiMenuPagesRow(1006, kApiMenuPagesNone, ApiMenu_EmptyCallback, SavePage_WaitUpdate,
                    kApiMenuPagesNone, 1, 0),
    ApiMenuPagesRow(1007, kApiMenuPagesNone, SavePage_FormattingDraw, SavePage_FormattingUpdate,
                    kApiMenuPagesNone, 0, 0),
    ApiMenuPagesRow(1008, SavePage_ConfirmSaveEnter, SavePage_ConfirmSaveDraw,
                    SavePage_ConfirmSaveUpdate, kApiMenuPagesNone, 1, 1),
    ApiMenuPagesRow(1009, kApiMenuPagesNone, SavePage_SavingDraw, SavePage_SavingUpdate,
                    kApiMenuPagesNone, 0, 0),
    ApiMenuPagesRow(1010, SavePage_AutosaveNoticeEnter, SavePage_AutosaveNoticeDraw,
                    SavePage_AutosaveNoticeUpdate, kApiMenuPagesNone, 1, 0),
    ApiMenuPagesRow(1011, SavePage_FinishedEnter, SavePage_FinishedDraw, SavePage_FinishedUpdate,
                    kApiMenuPagesNone, 1, 0),
    ApiMenuPagesRow(1012, SavePage_LoadSlotEnter, SavePage_LoadSlotDraw, SavePage_LoadSlotUpdate,
                    SavePage_LoadSlotExit, 1, 1),
    ApiMenuPagesRow(1013, kApiMenuPagesNone, SavePage_ConfirmLoadDraw, SavePage_ConfirmLoadUpdate,
                    kApiMenuPagesNone, 1, 1),
    ApiMenuPagesRow(1014, kApiMenuPagesNone, SavePage_LoadingDraw, SavePage_LoadingUpdate,
                    kApiMenuPagesNone, 0, 0),
    ApiMenuPagesRow(1015, kApiMenuPagesNone, SavePage_DeletingDraw, SavePage_DeletingUpdate,
                    kApiMenuPagesNone, 0, 0),
    ApiMenuPagesRow(1016, SavePage_NoSavingEnter, SavePage_NoSavingDraw, SavePage_NoSavingUpdate,
                    kApiMenuPagesNone, 1, 1),
    ApiMenuPagesRow(1017, kApiMenuPagesNone, SavePage_CancelLoadDraw, SavePage_CancelLoadUpdate,
                    kApiMenuPagesNone, 1, 1),
    ApiMenuPagesRow(1018, SavePage_CancelSaveEnter, SavePage_CancelSaveDraw,
                    SavePage_CancelSaveUpdate, kApiMenuPagesNone, 1, 1),
    ApiMenuPagesRow(1019, kApiMenuPagesNone, SavePage_CancelFormatDraw, SavePage_CancelFormatUpdate,
                    kApiMenuPagesNone, 1, 1),
    ApiMenuPagesRow(kApiMenuStorageCheckPage, StorageCheck_Enter, ApiMenu_EmptyCallback,
                    StorageCheck_Update, StorageCheck_Exit, 1, 0),
    ApiMenuPagesRow(1021, kApiMenuPagesNone, SavePage_CorruptedDraw, SavePage_CorruptedUpdate,
                    kApiMenuPagesNone, 1, 0),
    ApiMenuPagesRow(1022, SavePage_RestartEnter, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 0, 0),
    ApiMenuPagesRow(1023, SavePage_CloseAtOnceEnter, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 0, 0),
    ApiMenuPagesRow(1024, kApiMenuPagesNone, SavePage_ConfirmDeleteDraw,
                    SavePage_ConfirmDeleteUpdate, kApiMenuPagesNone, 1, 1),
    ApiMenuPagesRow(kOptionsVideoPage, VideoPage_Enter, VideoPage_Draw, VideoPage_Update,
                    VideoPage_Exit, 0, 0),
    ApiMenuPagesRow(kOptionsEffectsPage, EffectsPage_Enter, EffectsPage_Draw, EffectsPage_Update,
                    EffectsPage_Exit, 0, 0),
    ApiMenuPagesRow(kOptionsKeepModePage, KeepModePage_Enter, KeepModePage_Draw,
                    KeepModePage_Update, KeepModePage_Exit, 0, 0),
    ApiMenuPagesRow(kOptionsLeavePage, ApiMenu_EmptyCallback, LeavePage_Draw, LeavePage_Update,
                    ApiMenu_EmptyCallback, 0, 0),
    ApiMenuPagesRow(kOptionsEmptyPage, ApiMenu_EmptyCallback, ApiMenu_EmptyCallback,
                    ApiMenu_EmptyCallback, ApiMenu_EmptyCallback, 0, 0),
    // The restart notice the keep-mode page opens.
    ApiMenuPagesRow(kOptionsRestartNoticePage, ApiMenu_EmptyCallback, RestartNoticePage_Draw,
                    RestartNoticePage_Update, ApiMenu_EmptyCallback, 1, 0),
};
