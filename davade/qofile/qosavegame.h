// Saved games: files in the "SavedGames" folder of the per-user folder, each
// a container around the game's save data:
//
//   offset  size  field
//        0     4  "HMGR"
//        4     4  1, the version
//        8     4  8232, the header size
//       12     8  0, 0
//       20     4  size of the extra block (0 for none)
//       24    16  the game's identifier (QoSavedGameId, four words)
//       40  2048  the game's title (QoWindowTitle), UTF-16, at most 1024 units
//     2088  2048  the save's name, UTF-16, the same way
//     4136  2048  empty
//     6184  2048  the date and time of writing, UTF-16: the user's short date,
//                 a space, the user's time
//     8232     n  the extra block (the saved-game thumbnail, QoSaveThumbnail)
//   8232+n  size  the save data
//        …     4  the trailer value
//
// Numbers are little-endian; a text shorter than its field ends with a 0 unit
// and the rest of the field is 0, a text of 1024 units or more fills the
// field without one.
//
// Slots 0 to 50: slot n is the file "Slot<n>.sav" with n written in two
// digits at least ("Slot00.sav", "Slot50.sav"); the flag of QoSavePath does
// not change the name. The code file is "code.bin".
#pragma once

#include <cstdint>

constexpr int32_t kQoSaveSlots = 51;
constexpr uint32_t kQoSaveHeaderSize = 8232;
constexpr uint32_t kQoSaveTextUnits = 1024;
constexpr uint32_t kQoSaveRescanDelayMs = 1000;

struct QoSaveSlotRecord {
    uint8_t exists[kQoSaveSlots];  // the slot's file opened at the last scan
    uint32_t value[kQoSaveSlots];  // its trailer
    int32_t anySaveExists;         // a scan found a save
    int32_t rescanPending;         // a scan is asked for ...
    uint32_t rescanStamp;          // ... since this tick (milliseconds)
    int32_t scanned;               // the pending scan ran
    int32_t currentSlot;           // -1 for none
    int32_t lastDeletedSlot;       // -1 for none
};
extern QoSaveSlotRecord QoSaveSlots;

// The per-user folder followed by "SavedGames" (no final '\'); "" while the
// per-user folder is unknown. The texts of these three live until the
// thread's next call of the same operation.
const char* QoSaveFolder();
// The save folder, '\' and the slot's file name; "" for a slot outside 0 to
// 50 or an unknown folder.
const char* QoSavePath(int32_t slot, int32_t flag);
// The slot's file name into name; false (name "") for a slot outside 0 to 50.
constexpr int32_t kQoSaveSlotNameSize = 16;
bool QoSaveSlotName(int32_t slot, char (&name)[kQoSaveSlotNameSize]);
// The save folder, '\' and "code.bin".
const char* QoSaveCodePath();

// Writes the container of `size` bytes of data and the trailer as the file
// `name` in the save folder, making the folder when it is missing. The file
// is written whole under another name first and then takes its own, so a
// failed write leaves the previous save as it was. 1 when everything was
// written; 0 otherwise.
int32_t QoSaveWrite(const char* name, const void* data, uint32_t size, uint32_t trailer);

// Reads what a slot's file holds after its header and extra block (the save
// data and the trailer) into out, at most `capacity` bytes. Returns the
// number of bytes that follow the header (which may exceed capacity; only
// capacity are read), or -1 when the file does not open or does not start
// with a whole container header ("HMGR", version 1, header size 8232, an
// extra block inside the file).
int64_t QoSaveRead(int32_t slot, void* out, uint32_t capacity);
// The same for the file `name` of the save folder (as QoSaveWrite names it).
int64_t QoSaveReadNamed(const char* name, void* out, uint32_t capacity);

// For each slot: its flag and value cleared; when its file opens, the flag
// set, the value read from the file's last 4 bytes (0 for a file shorter
// than 4 bytes) and the any-save flag set. Returns the number of slots
// holding a save.
int32_t QoSaveScan();
// The number of slots whose file opens.
int32_t QoSaveCount();
// Runs the scan asked for once more than 1000 ms have passed since the
// request, and marks it done.
void QoSaveScanTick();
// Removes the slot's file: 1 when it was removed, 0 otherwise. With the flag
// the slot becomes the last deleted one, and the current slot becomes -1
// when it was this one.
int32_t QoSaveDelete(int32_t slot, int32_t flag);

// ---------------------------------------------------------------------------
// The save pages' storage: one operation at a time on the slot files. Each
// runs at once but is reported finished only kQoSaveOperationMs after it
// began (QoSaveStoragePoll, on the engine clock), as a console's storage
// would; a refused operation is finished at once with a non-zero result.
constexpr uint32_t kQoSaveOperationMs = 1000;

enum : int32_t {
    kQoSaveDeviceReady = 2,
    kQoSaveDeviceGone = -1,
    kQoSaveOperationRunning = 0,
    kQoSaveOperationIdle = 1,       // idle or finished
    kQoSaveOperationFormatted = 3,  // a format finished
    kQoSaveResultOk = 0,
    kQoSaveResultError = 1,  // no file, a failed write or delete, a refused slot
    kQoSaveResultShort = 2,  // the file holds less than was asked for
};

struct QoSaveStorageState {
    int32_t deviceState;     // 2 ready (the save folder is known), -1 gone
    int32_t formatted;       // always 1: nothing to format here
    uint64_t freeSpace;      // bytes free where the save folder lives
    uint64_t spaceNeeded;    // bytes one slot file takes (set by its user)
    int32_t deviceBusy;      // an operation is running
    int32_t operationState;  // kQoSaveOperation...
    int32_t result;          // of the last operation, kQoSaveResult...
    int32_t deviceRemoved;   // the folder went away while ready
    int32_t corrupted;       // the last read found more than was asked for
    int32_t savingCancelled;
    uint32_t startedMs;
    int32_t formatting;  // the running operation is a format
    int32_t polled;      // the slots were scanned once
};
extern QoSaveStorageState QoSaveStorage;

// Writes `bytes` bytes (the data, then its 4-byte trailer) as the slot's
// file; on success the slot becomes the current slot. `description` is the
// caller's value for the save (unused by the file). 1 when started.
int32_t QoSaveWriteSlot(int32_t slot, const void* buffer, uint32_t bytes, int32_t description,
                        int32_t flag);
// Reads `bytes` bytes of the slot's data and trailer into the buffer. A file
// that holds fewer is a short read (result 2), never a whole slot; one that
// holds more sets the corrupted flag. 1 when started.
int32_t QoSaveReadSlot(int32_t slot, void* buffer, uint32_t bytes, int32_t flag);
// Removes the slot's file (QoSaveDelete with the flag). 1 when started.
int32_t QoSaveDeleteSlot(int32_t slot);
// Formats the storage: nothing to format here, so the operation only takes
// its time and ends in state 3 with result 0. 1 when started.
int32_t QoSaveFormat();
// Once a frame: at the first call and when a running operation finishes
// (once its time is up), the device state, free space and slot flags are
// brought up to date.
void QoSaveStoragePoll();

// No saves known, no current or deleted slot, the storage idle.
void QoSaveResetForTests();
