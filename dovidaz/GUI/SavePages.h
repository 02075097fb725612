// The framework's save, load and delete pages (menu pages 1000-1024 but the
// storage check 1020), over the save service's flow (SaveService.h): slot
// choice, confirmations, progress and result messages, the autosave notice,
// and the default slot strip with its slot labels. Main thread only.
#pragma once

#include <cstdint>

struct ApiMenuPageState;

enum : int32_t {
    kSavePageSaveSlot = 1000,
    kSavePageStorageWait = 1001,
    kSavePageSaveNoStorage = 1002,
    kSavePageNoSpace = 1003,
    kSavePageLoadNoStorage = 1004,
    kSavePageNoData = 1005,
    kSavePageWait = 1006,
    kSavePageFormatting = 1007,
    kSavePageConfirmSave = 1008,
    kSavePageSaving = 1009,
    kSavePageAutosaveNotice = 1010,
    kSavePageFinished = 1011,
    kSavePageLoadSlot = 1012,
    kSavePageConfirmLoad = 1013,
    kSavePageLoading = 1014,
    kSavePageDeleting = 1015,
    kSavePageNoSaving = 1016,
    kSavePageCancelLoad = 1017,
    kSavePageCancelSave = 1018,
    kSavePageCancelFormat = 1019,
    kSavePageCorrupted = 1021,
    kSavePageRestart = 1022,
    kSavePageCloseAtOnce = 1023,
    kSavePageConfirmDelete = 1024,
};

// The default slot list of the save and load pages: three slots centred on
// the selected one (all of them for 3 or fewer), sliding over 10 frames when
// the selection moves, "<" and ">" while slots lie off the strip.
void ApiMenu_DrawSlotStrip(ApiMenuPageState* state, float y);
// "Profile 3" (slot + 1) and under it the slot's state: present, no space
// or empty.
void ApiMenu_DrawSlotLabel(float x, float y, int32_t highlighted, int32_t slot);

// The page callbacks, by page.
void SavePage_SaveSlotEnter(ApiMenuPageState* state);
void SavePage_SaveSlotDraw(ApiMenuPageState* state);
void SavePage_SaveSlotUpdate(ApiMenuPageState* state);
void SavePage_SaveSlotExit(ApiMenuPageState* state);
void SavePage_StorageWaitUpdate(ApiMenuPageState* state);
void SavePage_SaveNoStorageUpdate(ApiMenuPageState* state);
void SavePage_NoSpaceDraw(ApiMenuPageState* state);
void SavePage_LoadNoStorageDraw(ApiMenuPageState* state);
void SavePage_LoadNoStorageUpdate(ApiMenuPageState* state);
void SavePage_NoDataDraw(ApiMenuPageState* state);
void SavePage_NoDataUpdate(ApiMenuPageState* state);
void SavePage_WaitUpdate(ApiMenuPageState* state);
void SavePage_FormattingDraw(ApiMenuPageState* state);
void SavePage_FormattingUpdate(ApiMenuPageState* state);
void SavePage_ConfirmSaveEnter(ApiMenuPageState* state);
void SavePage_ConfirmSaveDraw(ApiMenuPageState* state);
void SavePage_ConfirmSaveUpdate(ApiMenuPageState* state);
void SavePage_SavingDraw(ApiMenuPageState* state);
void SavePage_SavingUpdate(ApiMenuPageState* state);
void SavePage_AutosaveNoticeEnter(ApiMenuPageState* state);
void SavePage_AutosaveNoticeDraw(ApiMenuPageState* state);
void SavePage_AutosaveNoticeUpdate(ApiMenuPageState* state);
void SavePage_FinishedEnter(ApiMenuPageState* state);
void SavePage_FinishedDraw(ApiMenuPageState* state);
void SavePage_FinishedUpdate(ApiMenuPageState* state);
void SavePage_LoadSlotEnter(ApiMenuPageState* state);
void SavePage_LoadSlotDraw(ApiMenuPageState* state);
void SavePage_LoadSlotUpdate(ApiMenuPageState* state);
void SavePage_LoadSlotExit(ApiMenuPageState* state);
void SavePage_ConfirmLoadDraw(ApiMenuPageState* state);
void SavePage_ConfirmLoadUpdate(ApiMenuPageState* state);
void SavePage_LoadingDraw(ApiMenuPageState* state);
void SavePage_LoadingUpdate(ApiMenuPageState* state);
void SavePage_DeletingDraw(ApiMenuPageState* state);
void SavePage_DeletingUpdate(ApiMenuPageState* state);
void SavePage_NoSavingEnter(ApiMenuPageState* state);
void SavePage_NoSavingDraw(ApiMenuPageState* state);
void SavePage_NoSavingUpdate(ApiMenuPageState* state);
void SavePage_CancelLoadDraw(ApiMenuPageState* state);
void SavePage_CancelLoadUpdate(ApiMenuPageState* state);
void SavePage_CancelSaveEnter(ApiMenuPageState* state);
void SavePage_CancelSaveDraw(ApiMenuPageState* state);
void SavePage_CancelSaveUpdate(ApiMenuPageState* state);
void SavePage_CancelFormatDraw(ApiMenuPageState* state);
void SavePage_CancelFormatUpdate(ApiMenuPageState* state);
void SavePage_CorruptedDraw(ApiMenuPageState* state);
void SavePage_CorruptedUpdate(ApiMenuPageState* state);
void SavePage_RestartEnter(ApiMenuPageState* state);
void SavePage_CloseAtOnceEnter(ApiMenuPageState* state);
void SavePage_ConfirmDeleteDraw(ApiMenuPageState* state);
void SavePage_ConfirmDeleteUpdate(ApiMenuPageState* state);

// The save flow as the menu layer sees it (the default ApiMenu_SaveView):
// non-zero while an autosave is under way (SaveGame_AutosaveUnderWay) and
// while its message shows instead of the page (SaveGame_AutosaveShowing),
// and the registered save-message drawer.
int32_t SavePages_AutosaveBusy();
int32_t SavePages_AutosaveOverlay();
void SavePages_DrawSaveMessage(int32_t argument);
