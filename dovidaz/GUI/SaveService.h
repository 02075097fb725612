// The save service: the game registers its save buffer once; the service
// keeps a work buffer for the slot image, writes autosaves to the current
// slot and loads slots back with their checks. Slot files go through the
// storage layer (davade/qofile/qosavegame.h) in the per-user folder; without
// one nothing is written. The slot pages that let the player choose a slot
// are not here yet: registering with autosave on makes slot 0 the current
// slot when there is a per-user folder.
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
    // Flow.
    int32_t autosaveRequest;
    int32_t savingAllowed;
    int32_t savingDisabled;
    int32_t savingCancelled;
    int32_t saveFailed;
    int32_t loadRequested;
    int32_t loadSlot;
    int32_t loadFailed;
    int32_t corrupted;
    const char* loadReason;  // why the last load was refused; null after a load
    int32_t loadedFlag;      // the game takes up the loaded buffer and clears it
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

// Writes the slot image of the save buffer to the slot's file: 1 when
// written. A failed write leaves the previous file as it was.
int32_t SaveGame_WriteSlot(int32_t slot);

enum : int32_t {
    kSaveLoadOk = 0,
    kSaveLoadFailed = 1,     // no file, no registration, or a read error
    kSaveLoadCorrupted = 2,  // wrong size or checksum: the save buffer is untouched
};
// Takes up a slot image of `length` bytes: checked for size and checksum
// before anything is copied into the save buffer; then the loaded hook runs.
int32_t SaveGame_TakeImage(const uint8_t* image, uint64_t length);
// Reads the slot's file into the work buffer and takes it up. A corrupted or
// unreadable slot is no longer the current slot; a good one becomes it.
int32_t SaveGame_LoadSlot(int32_t slot);
// Asks for a load of the slot on the next update.
void SaveGame_RequestLoad(int32_t slot);

// Once per frame: a requested load runs; a requested autosave writes the
// current slot. A failed write clears the current slot and disables saving.
void SaveGame_UpdateStorage();

void SaveServiceResetForTests();
