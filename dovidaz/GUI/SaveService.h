// The save service: the game registers its save buffer once; the service
// keeps a work buffer for the slot image and runs the storage flow of the
// save, load and delete pages (SavePages.h) and of the autosave one frame at
// a time: requested, started when the storage (davade/qofile/qosavegame.h)
// is idle, ready and formatted, finished when it reports idle again, with
// 1.5 s progress and result timers that keep the messages on screen. An
// autosave is requested by the game, armed for 1.0 s, written to the current
// slot and announced for 1.0 s. Until the front end opens the slot pages,
// registering with autosave on makes slot 0 the current slot when there is
// a per-user folder.
//
// Slot image (the data of a slot file): the save buffer's bytes, then a
// 32-bit little-endian checksum, the wrapping sum of the buffer's
// little-endian 32-bit words (size / 4 of them) plus kSaveSlotChecksumStart.
// Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kSaveServiceSlotsMax = 51;
// The checksum's start value. Every slot written carries a checksum made
// with it, so it never changes.
constexpr uint32_t kSaveSlotChecksumStart = 0x7A5E0B17u;
// Bytes the work buffer has beyond the save buffer's size (the checksum and
// room to move its start to a 32-byte boundary).
constexpr uint32_t kSaveWorkExtra = 68;
// Seconds of every progress and result message, of the autosave's start
// delay and of its message.
constexpr float kSavePhaseTime = 1.5f;
constexpr float kSaveAutosaveTime = 1.0f;

// Returns the value handed to the slot write (-1 when absent).
using SaveBeforeSaveHook = int32_t (*)();
// Draws the save message; non-zero while it shows.
using SaveMessageDrawer = int32_t (*)();
// Runs on the save buffer right after a checked load has copied a slot into
// it (the game validates its fields there).
using SaveLoadedHook = void (*)(void* buffer, uint32_t size);

struct SaveServiceState {
    // Registration.
    int32_t slotCount;
    SaveBeforeSaveHook beforeSave;
    void* saveBuffer;
    uint32_t size;
    uint8_t* workBlock;  // as allocated
    uint8_t* work;       // its start moved forward to the next 32-byte boundary
    int32_t autosave;
    SaveMessageDrawer messageDrawer;
    void (*prepareSave)();  // stored by the game; runs before the buffer is copied
    SaveLoadedHook loaded;  // stored by the game
    // Load.
    int32_t loadRequested;
    int32_t loadReading;
    int32_t loadFailed;
    int32_t corrupted;
    int32_t loadedFlag;  // the game takes up the loaded buffer and clears it
    float loadProgressTimer;
    float loadResultTimer;
    // Save.
    int32_t saveStarting;
    int32_t saveWriting;
    int32_t saveFailed;
    int32_t overwrite;  // the chosen slot holds a save
    float saveProgressTimer;
    float saveResultTimer;
    // Autosave.
    int32_t autosaveRequest;
    int32_t autosaveArmed;
    int32_t autosaveBusy;
    float autosaveDelay;
    float autosaveMessageTimer;
    // Delete.
    int32_t deleteRequested;
    int32_t deleting;
    int32_t deleteFailed;
    float deleteProgressTimer;
    float deleteResultTimer;
    // Format (nothing to format on this storage).
    int32_t formatRequested;
    int32_t formatting;
    int32_t formatFailed;
    int32_t formatDone;
    float formatProgressTimer;
    float formatResultTimer;
    // Pages.
    int32_t savingAllowed;
    int32_t savingDisabled;
    int32_t deviceLost;
    int32_t finishedSecondPress;
    int32_t savingCancelled;  // playing on without saving: requests are refused
    int32_t saveCancelMark;   // the player cancelled the save page
    int32_t restartSelection;
    int32_t hideExtraEntries;
    int32_t selectedSlot;  // -1 none
    int32_t usedSlots;     // counted every update while saves are present
    int32_t slotListShown;
    int32_t lastColumn;  // slot strip: the column shown last
    int32_t slideLeft;   // and its 10-frame slides
    int32_t slideRight;
    // Between updates.
    int32_t writeFailedCurrent;  // the last write to the current slot failed
    int32_t writeWithoutSlot;    // the save running wrote nothing
    const char* loadReason;      // why the last load was refused; null after a load
    int32_t slotsWritten;
};
extern SaveServiceState g_saveService;

// Registers the save buffer: at most 51 slots (more count as 51), a work
// buffer of size + 68 bytes. 1 when registered; 0 (nothing kept) for no
// buffer, a size of 0 or a size the work buffer cannot hold.
int32_t SaveGame_RegisterStorage(int32_t slotCount, SaveBeforeSaveHook beforeSave, void* saveBuffer,
                                 uint32_t size, int32_t autosave, SaveMessageDrawer messageDrawer);
// Asks for an autosave: 0 while saving is cancelled, autosave is off, saving
// is not allowed or no current slot is set; otherwise 1 and the request is
// set.
int32_t SaveGame_Request();
// The checksum of size bytes (size / 4 little-endian words).
uint32_t SaveGame_Checksum(const void* words, uint32_t size);

// Writes the slot image of the save buffer to the slot's file at once: 1
// when written. A failed write leaves the previous file as it was.
int32_t SaveGame_WriteSlot(int32_t slot);

enum : int32_t {
    kSaveLoadOk = 0,
    kSaveLoadFailed = 1,     // no file, no registration, or a read error
    kSaveLoadCorrupted = 2,  // wrong size or checksum: the save buffer is untouched
};
// Takes up a slot image of `length` bytes: checked for size and checksum
// before anything is copied into the save buffer; then the loaded hook runs.
int32_t SaveGame_TakeImage(const uint8_t* image, uint64_t length);
// Reads the slot's file into the work buffer at once and takes it up (the
// game's start-up load). A corrupted or unreadable slot is no longer the
// current slot; a good one becomes it.
int32_t SaveGame_LoadSlot(int32_t slot);
// Asks the flow for a load of the slot.
void SaveGame_RequestLoad(int32_t slot);

// Once per frame from the framework's load/save thing, with the frame time:
// polls the storage, notes a removed device, runs the timers and the load,
// autosave, save, delete and format steps, and counts the used slots.
void SaveGame_UpdateStorage();
void SaveGame_UpdateStorageBy(float frameTime);

// While an autosave is asked for or busy, or the save result or autosave
// message shows (the menu counts as open).
bool SaveGame_AutosaveUnderWay();
// While an autosave is armed, in its start delay or showing its message (the
// menu draws the save message instead of its page).
bool SaveGame_AutosaveShowing();

void SaveServiceResetForTests();
