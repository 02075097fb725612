#include "dovidaz/GUI/ApiMenu.h"

constinit ApiMenuRecord g_apiMenuRecord = {0, 0, -1, -1};
constinit int32_t g_saveGameRequestAnswer = 1;
constinit int32_t g_saveGameRequests = 0;

bool ApiMenu_IsOpen() { return g_apiMenuRecord.open != 0; }

void ApiMenu_PushPage(int32_t page, int32_t entry) {
    ++g_apiMenuRecord.pushes;
    g_apiMenuRecord.lastPage = page;
    g_apiMenuRecord.lastEntry = entry;
}

int32_t SaveGame_Request() {
    ++g_saveGameRequests;
    return g_saveGameRequestAnswer;
}

void ApiMenuResetForTests() {
    g_apiMenuRecord = ApiMenuRecord{0, 0, -1, -1};
    g_saveGameRequestAnswer = 1;
    g_saveGameRequests = 0;
}
