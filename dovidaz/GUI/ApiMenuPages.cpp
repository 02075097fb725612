#include "dovidaz/GUI/ApiMenuPages.h"

#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Framework/FrameworkOptions.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/GUI/ApiMenu.h"

void ApiMenu_EmptyCallback(ApiMenuPageState*) {}

void StorageCheck_Enter(ApiMenuPageState*) {}

void StorageCheck_Update(ApiMenuPageState*) { ApiMenu_PopPage(); }

void StorageCheck_Exit(ApiMenuPageState*) {
    if (!g_gameFramework)
        return;
    FrameworkEventData data = {kApiMenuStorageCheckedEvent, 0xFFFFFFFFu, -1, 0};
    FrameworkBroadcastEvent(&g_gameFramework->listeners, kApiMenuStorageCheckedEvent, &data);
}

namespace {

constexpr ApiMenuPageFn kApiMenuPagesNone = nullptr;

// A framework row: position not remembered, no wrap, GUI-menu flag set.
constexpr ApiMenuPageDef ApiMenuPagesRow(int32_t id, ApiMenuPageFn enter, ApiMenuPageFn draw,
                                         ApiMenuPageFn update, ApiMenuPageFn exit, uint8_t select,
                                         uint8_t back) {
    return {id, enter, draw, update, exit, -1, -1, 0, select, back, nullptr, 1};
}

}  // namespace

// The save, load and delete pages keep empty rows until their bodies come.
constinit const ApiMenuPageDef kApiMenuFrameworkPages[kApiMenuFrameworkRows] = {
    ApiMenuPagesRow(1000, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 1, 1),
    ApiMenuPagesRow(1001, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 0, 0),
    ApiMenuPagesRow(1002, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 1, 1),
    ApiMenuPagesRow(1003, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 1, 0),
    ApiMenuPagesRow(1004, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 1, 1),
    ApiMenuPagesRow(1005, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 1, 1),
    ApiMenuPagesRow(1006, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 1, 0),
    ApiMenuPagesRow(1007, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 0, 0),
    ApiMenuPagesRow(1008, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 1, 1),
    ApiMenuPagesRow(1009, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 0, 0),
    ApiMenuPagesRow(1010, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 1, 0),
    ApiMenuPagesRow(1011, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 1, 0),
    ApiMenuPagesRow(1012, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 1, 1),
    ApiMenuPagesRow(1013, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 1, 1),
    ApiMenuPagesRow(1014, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 0, 0),
    ApiMenuPagesRow(1015, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 0, 0),
    ApiMenuPagesRow(1016, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 1, 1),
    ApiMenuPagesRow(1017, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 1, 1),
    ApiMenuPagesRow(1018, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 1, 1),
    ApiMenuPagesRow(1019, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 1, 1),
    ApiMenuPagesRow(kApiMenuStorageCheckPage, StorageCheck_Enter, ApiMenu_EmptyCallback,
                    StorageCheck_Update, StorageCheck_Exit, 1, 0),
    ApiMenuPagesRow(1021, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 1, 0),
    ApiMenuPagesRow(1022, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 0, 0),
    ApiMenuPagesRow(1023, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 0, 0),
    ApiMenuPagesRow(1024, kApiMenuPagesNone, kApiMenuPagesNone, kApiMenuPagesNone,
                    kApiMenuPagesNone, 1, 1),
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
