// The GUI's immediate menu layer and the save system's request, as far as the
// autosave needs them. Until the menu layer exists it is never busy and the
// pages asked for are recorded; the save request answers a value tests set.
#pragma once

#include <cstdint>

// True while the menu layer is busy.
bool ApiMenu_IsOpen();
// Opens a menu page at an entry (recorded: the number of calls and the last
// page and entry).
void ApiMenu_PushPage(int32_t page, int32_t entry);

struct ApiMenuRecord {
    int32_t open;  // what ApiMenu_IsOpen answers (0)
    int32_t pushes;
    int32_t lastPage;
    int32_t lastEntry;
};
extern ApiMenuRecord g_apiMenuRecord;

// Asks the save system to write the save buffer: 1 when accepted, 0 when a
// save is running, saving is disabled or no slot is set (recorded: the calls;
// the answer is g_saveGameRequestAnswer, 1 at start).
int32_t SaveGame_Request();
extern int32_t g_saveGameRequestAnswer;
extern int32_t g_saveGameRequests;

void ApiMenuResetForTests();
