/*
 * Registers one save buffer and moves its bytes between memory and slot files, either through a
 * flow advanced once per frame or at once through the direct write and load calls. Requests only
 * set flags in the shared g_saveService; SaveGame_UpdateStorageBy polls the storage, runs the
 * timers down, then lets each step start or finish its operation. Saves go through the work buffer
 * with a checksum behind the data, and loads are checked there before the save buffer is touched.
 * Registration has to come first, since without it there is no work buffer and no valid slot.
 */
#include "dovidaz/GUI/SaveService.h"

#include "davade/pc/qoframetime.h"
#include "davade/pc/qoreport.h"
#include "davade/qocore/qolzstream.h"
#include "davade/qofile/qosavegame.h"

#include <cstdio>
#include <cstring>
#include <new>

// Zero-initialised at compile time, so other static initialisers can already store hooks in it. A
// slotCount of 0 makes every slot invalid until registration.
constinit SaveServiceState g_saveService = {};

namespace {

// work points inside workBlock, so only workBlock is deleted and both pointers are cleared
// together.
void SaveService_freeWork() {
    delete[] g_saveService.workBlock;
    g_saveService.workBlock = nullptr;
    g_saveService.work = nullptr;
}

bool SaveService_slotValid(int32_t slot) { return slot >= 0 && slot < g_saveService.slotCount; }

// Copies the save buffer into the work buffer with its checksum behind it.
void SaveService_buildImage() {
    // Both callers make sure that work is set. The checksum is taken from the copy, so it matches
    // the bytes that are written even if the game changes its buffer afterwards.
    SaveServiceState& s = g_saveService;
    if (s.prepareSave)
        s.prepareSave();
    std::memcpy(s.work, s.saveBuffer, s.size);
    const uint32_t sum = SaveGame_Checksum(s.work, s.size);
    // Lowest byte first: a sum of 0x12345678 is stored as 78 56 34 12, the order QoLzReadLE
    // expects.
    for (int i = 0; i < 4; ++i)
        s.work[s.size + uint32_t(i)] = uint8_t(sum >> (8 * i));
}

// A pair of timers runs down one after the other.
void SaveService_runPair(float* first, float* second, float dt) {
    // Only one timer moves per call, and time left over from the first is not taken from the
    // second. With both at 1.5 s, the second starts falling on the update after the first reaches
    // 0, about 3 s in total.
    float* t = *first > 0.0f ? first : second;
    if (*t > 0.0f) {
        *t -= dt;
        if (*t < 0.0f)
            *t = 0.0f;
    }
}

void SaveService_startPhase(float* progress, float* result) {
    *progress = kSavePhaseTime;
    *result = kSavePhaseTime;
}

// Any state but running counts as idle, so a finished format does too.
bool SaveService_storageIdle() { return QoSaveStorage.operationState != kQoSaveOperationRunning; }

bool SaveService_storageReady() {
    return SaveService_storageIdle() && QoSaveStorage.deviceState == kQoSaveDeviceReady &&
           QoSaveStorage.formatted;
}

void SaveService_runTimers(float dt) {
    SaveServiceState& s = g_saveService;
    SaveService_runPair(&s.loadProgressTimer, &s.loadResultTimer, dt);
    SaveService_runPair(&s.saveProgressTimer, &s.saveResultTimer, dt);
    // Sampled before the pair runs. When the start delay ends, the message timer is still 0
    // because the write has not finished; without this test autosaveBusy would be cleared at that
    // point instead of at the end of the message.
    const bool messageShowing = s.autosaveDelay <= 0.0f && s.autosaveMessageTimer > 0.0f;
    SaveService_runPair(&s.autosaveDelay, &s.autosaveMessageTimer, dt);
    if (messageShowing && s.autosaveMessageTimer <= 0.0f)
        s.autosaveBusy = 0;
    SaveService_runPair(&s.formatProgressTimer, &s.formatResultTimer, dt);
    SaveService_runPair(&s.deleteProgressTimer, &s.deleteResultTimer, dt);
}

// At most one branch runs per update, so a read that is started here is looked at on the next
// update at the earliest. The timers start on failure too, which gives the result message its time
// on screen.
void SaveService_load() {
    SaveServiceState& s = g_saveService;
    if (s.loadRequested && QoSaveStorage.deviceState != kQoSaveDeviceReady) {
        // A device that went away while the load was starting fails it.
        s.loadRequested = 0;
        SaveService_startPhase(&s.loadProgressTimer, &s.loadResultTimer);
        s.loadFailed = 1;
    } else if (s.loadRequested && SaveService_storageReady()) {
        SaveService_startPhase(&s.loadProgressTimer, &s.loadResultTimer);
        s.loadRequested = 0;
        s.corrupted = 0;
        s.loadReason = nullptr;
        if (!s.work || !s.size) {
            s.loadFailed = 1;
        } else {
            s.loadFailed = 0;
            // A short read leaves the last image written in the work buffer,
            // so only a whole read is checked.
            QoSaveReadSlot(s.selectedSlot, s.work, s.size + 4, 1);
            // A read that did not get under way fails now; otherwise the finishing branch would
            // take the result of some earlier operation for this one.
            if (QoSaveStorage.operationState != kQoSaveOperationRunning)
                s.loadFailed = 1;
            else
                s.loadReading = 1;
        }
    } else if (s.loadReading && SaveService_storageIdle()) {
        s.loadReading = 0;
        if (QoSaveStorage.result != kQoSaveResultOk) {
            s.loadFailed = 1;
            s.loadReason = QoSaveStorage.result == kQoSaveResultShort ? "the slot is truncated"
                                                                      : "no slot file";
            // With no current slot, SaveGame_Request refuses autosaves, so a slot that could not
            // be loaded is not overwritten by one.
            QoSaveSlots.currentSlot = -1;
        } else if (QoSaveStorage.corrupted ||
                   SaveGame_Checksum(s.work, s.size) != QoLzReadLE(s.work + s.size, 4)) {
            s.corrupted = 1;
            s.loadReason = "the slot's checksum does not match its data";
            QoSaveSlots.currentSlot = -1;
        } else {
            // Reached only when the read and the checksum are both good, so a bad slot leaves the
            // game's data alone. The hook runs before loadedFlag is set, so whoever sees the flag
            // finds the buffer already processed.
            std::memcpy(s.saveBuffer, s.work, s.size);
            if (s.loaded)
                s.loaded(s.saveBuffer, s.size);
            s.loadedFlag = 1;
            s.savingAllowed = 1;
            s.savingDisabled = 0;
            char line[80];
            std::snprintf(line, sizeof line, "save slot %d read: checksum %08x\n",
                          int(s.selectedSlot), unsigned(QoLzReadLE(s.work + s.size, 4)));
            QoDebugPrint(line);
        }
        if (s.loadReason)
            QO_WARNING("SaveGame: slot %d is not loaded: %s; the save data is kept",
                       int(s.selectedSlot), s.loadReason);
    }
}

void SaveService_arm() {
    SaveServiceState& s = g_saveService;
    // The request waits while the device is busy. Once taken it is dropped if there is no current
    // slot. The timers have already run in this update, so the full 1.0 s delay counts from the
    // next one.
    if (s.autosaveRequest && !QoSaveStorage.deviceBusy) {
        s.autosaveRequest = 0;
        if (QoSaveSlots.currentSlot >= 0) {
            s.autosaveArmed = 1;
            s.autosaveBusy = 1;
            s.autosaveDelay = kSaveAutosaveTime;
        }
    }
    // autosaveArmed stays set until the write ends, so the two save flags keep the same autosave
    // from being started again on each update in between.
    if (s.autosaveArmed && s.autosaveDelay <= 0.0f && !s.saveStarting && !s.saveWriting) {
        s.selectedSlot = QoSaveSlots.currentSlot;
        s.saveStarting = 1;
    }
}

// A save that failed: an autosave is no longer armed or busy; a failure on
// the current slot shows its result, clears the slot and disables saving.
void SaveService_saveFailed() {
    SaveServiceState& s = g_saveService;
    s.saveFailed = 1;
    s.autosaveArmed = 0;
    s.autosaveBusy = 0;
    if (QoSaveSlots.currentSlot >= 0) {
        QO_WARNING("SaveGame: the save to slot %d failed; saving is off", int(s.selectedSlot));
        s.saveResultTimer = kSavePhaseTime;
        QoSaveSlots.currentSlot = -1;
        s.savingDisabled = 1;
        // SaveService_afterFailedWrite picks this up on the next update, because it runs before
        // the save step.
        s.writeFailedCurrent = 1;
    }
}

bool SaveService_deviceGone() { return QoSaveStorage.deviceState != kQoSaveDeviceReady; }

void SaveService_save() {
    SaveServiceState& s = g_saveService;
    if (s.saveStarting && SaveService_deviceGone()) {
        // A device that went away while the save was starting fails it.
        s.saveStarting = 0;
        SaveService_startPhase(&s.saveProgressTimer, &s.saveResultTimer);
        SaveService_saveFailed();
    } else if (s.saveStarting && SaveService_storageReady()) {
        s.saveStarting = 0;
        SaveService_startPhase(&s.saveProgressTimer, &s.saveResultTimer);
        if (!s.work || !s.size) {
            s.saveFailed = 1;
            return;
        }
        s.saveFailed = 0;
        // Runs before the image is built, so whatever the hook changes in the save buffer is part
        // of this save. Its return value goes along with the slot write.
        const int32_t value = s.beforeSave ? s.beforeSave() : -1;
        // With no valid slot the save still passes through the writing state and ends as a success
        // on a later update, but no file is written and slotsWritten does not change.
        s.writeWithoutSlot = !SaveService_slotValid(s.selectedSlot);
        if (!s.writeWithoutSlot) {
            SaveService_buildImage();
            QoSaveWriteSlot(s.selectedSlot, s.work, s.size + 4, value, 1);
        }
        s.saveWriting = 1;
    } else if (s.saveWriting && SaveService_storageIdle()) {
        s.saveWriting = 0;
        if (!s.writeWithoutSlot && QoSaveStorage.result != kQoSaveResultOk) {
            SaveService_saveFailed();
            return;
        }
        if (!s.writeWithoutSlot) {
            ++s.slotsWritten;
            s.savingAllowed = 1;
            char line[80];
            std::snprintf(line, sizeof line, "save slot %d written: checksum %08x\n",
                          int(s.selectedSlot), unsigned(QoLzReadLE(s.work + s.size, 4)));
            QoDebugPrint(line);
        }
        // The message timer starts only once the write is done, so an autosave shows for 1.0 s of
        // delay, the time of the write and 1.0 s of message.
        if (s.autosaveArmed) {
            s.autosaveArmed = 0;
            s.autosaveMessageTimer = kSaveAutosaveTime;
        }
    }
}

void SaveService_afterFailedWrite() {
    SaveServiceState& s = g_saveService;
    if (!s.writeFailedCurrent)
        return;
    s.writeFailedCurrent = 0;
    if (s.autosaveArmed) {
        s.saveFailed = 1;
        s.saveResultTimer = kSavePhaseTime;
    }
    // A request still waiting behind a busy device is dropped as well, before SaveService_arm can
    // take it up in this update.
    s.autosaveRequest = 0;
    s.autosaveArmed = 0;
    s.autosaveBusy = 0;
    s.autosaveDelay = 0.0f;
    s.autosaveMessageTimer = 0.0f;
    s.savingDisabled = 1;
}

void SaveService_delete() {
    SaveServiceState& s = g_saveService;
    // The request stays set until the storage is ready. The slot is the shared selectedSlot, read
    // when the delete starts and not when it was asked for.
    if (s.deleteRequested && SaveService_storageReady()) {
        s.deleteRequested = 0;
        SaveService_startPhase(&s.deleteProgressTimer, &s.deleteResultTimer);
        QoSaveDeleteSlot(s.selectedSlot);
        s.deleting = 1;
    } else if (s.deleting && SaveService_storageIdle()) {
        s.deleting = 0;
        s.deleteFailed = QoSaveStorage.result != kQoSaveResultOk;
    }
}

void SaveService_format() {
    SaveServiceState& s = g_saveService;
    // SaveService_storageReady cannot be used here: it demands formatted storage, which is what
    // this step is there to produce.
    if (s.formatRequested && SaveService_storageIdle() &&
        QoSaveStorage.deviceState == kQoSaveDeviceReady) {
        s.formatRequested = 0;
        SaveService_startPhase(&s.formatProgressTimer, &s.formatResultTimer);
        QoSaveFormat();
        // The end is recognised by the formatted state and not by idleness, unlike in the other
        // steps.
        s.formatting = 1;
    } else if (s.formatting && QoSaveStorage.operationState == kQoSaveOperationFormatted) {
        s.formatting = 0;
        s.formatFailed = QoSaveStorage.result != kQoSaveResultOk;
        s.formatDone = !s.formatFailed;
    }
}

}  // namespace

int32_t SaveGame_RegisterStorage(int32_t slotCount, SaveBeforeSaveHook beforeSave, void* saveBuffer,
                                 uint32_t size, int32_t autosave, SaveMessageDrawer messageDrawer) {
    SaveServiceState& s = g_saveService;
    // The old registration is dropped before the checks, so a refused call leaves no buffer behind
    // and the save and load paths find nothing to work on. The prepareSave and loaded hooks are
    // not touched.
    SaveService_freeWork();
    s.saveBuffer = nullptr;
    s.size = 0;
    // The upper limit keeps size + kSaveWorkExtra from overflowing.
    if (!saveBuffer || size == 0 || size > 0x7FFFFFFFu - kSaveWorkExtra) {
        QO_WARNING("SaveGame_RegisterStorage: no save buffer to register");
        return 0;
    }
    s.workBlock = new (std::nothrow) uint8_t[size + kSaveWorkExtra];
    if (!s.workBlock) {
        QO_WARNING("SaveGame_RegisterStorage: no memory for the work buffer");
        return 0;
    }
    // Always moved forward, by 1 to 32 bytes.
    const uintptr_t start = reinterpret_cast<uintptr_t>(s.workBlock);
    // A start with low bits 16 moves by 16, and one already on a boundary moves by 32. The move
    // and the 4 checksum bytes take at most 36 of the 68 extra bytes.
    s.work = s.workBlock + (32 - (start & 31));
    s.slotCount = slotCount < 0                      ? 0
                  : slotCount > kSaveServiceSlotsMax ? kSaveServiceSlotsMax
                                                     : slotCount;
    s.beforeSave = beforeSave;
    s.saveBuffer = saveBuffer;
    s.size = size;
    s.autosave = autosave;
    s.messageDrawer = messageDrawer;
    s.selectedSlot = -1;
    QoSaveStorage.spaceNeeded = uint64_t(kQoSaveHeaderSize) + size + 4;
    // An empty folder path means there is no place for slot files, so no slot becomes current and
    // autosaves stay refused.
    if (autosave && s.slotCount > 0 && QoSaveFolder()[0]) {
        QoSaveSlots.currentSlot = 0;
        s.savingAllowed = 1;
    }
    return 1;
}

int32_t SaveGame_Request() {
    const SaveServiceState& s = g_saveService;
    if (s.savingCancelled || !s.autosave || !s.savingAllowed || s.savingDisabled ||
        QoSaveSlots.currentSlot < 0)
        return 0;
    // Only a flag, so several requests made before SaveService_arm takes it up result in one
    // autosave.
    g_saveService.autosaveRequest = 1;
    return 1;
}

uint32_t SaveGame_Checksum(const void* words, uint32_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(words);
    uint32_t sum = kSaveSlotChecksumStart;
    // Whole words only: a size of 10 covers bytes 0 to 7. A null pointer yields the bare start
    // value. The words 1 and 2 give 0x7A5E0B17 + 3 = 0x7A5E0B1A.
    for (uint32_t i = 0; p && i + 4 <= size; i += 4)
        sum += QoLzReadLE(p + i, 4);
    return sum;
}

// Bypasses the per-frame flow and its timers but fills the same work buffer. The return value of
// beforeSave is not used here.
int32_t SaveGame_WriteSlot(int32_t slot) {
    SaveServiceState& s = g_saveService;
    if (!s.work || !s.saveBuffer || !SaveService_slotValid(slot))
        return 0;
    if (s.beforeSave)
        s.beforeSave();
    SaveService_buildImage();
    char name[kQoSaveSlotNameSize];
    // The size passed leaves out the 4 checksum bytes; the checksum goes as its own argument.
    if (!QoSaveSlotName(slot, name) ||
        !QoSaveWrite(name, s.work, s.size, QoLzReadLE(s.work + s.size, 4)))
        return 0;
    ++s.slotsWritten;
    return 1;
}

int32_t SaveGame_TakeImage(const uint8_t* image, uint64_t length) {
    SaveServiceState& s = g_saveService;
    if (!s.saveBuffer || !image)
        return kSaveLoadFailed;
    const uint64_t whole = uint64_t(s.size) + 4;
    // The length is settled first, so the checksum is read only when its 4 bytes are there. For a
    // size of 100, 103 bytes are truncated, 105 are too long, and 104 go on to the checksum.
    s.loadReason = length < whole   ? "the slot is truncated"
                   : length > whole ? "the slot is longer than a save"
                   : SaveGame_Checksum(image, s.size) != QoLzReadLE(image + s.size, 4)
                       ? "the slot's checksum does not match its data"
                       : nullptr;
    if (s.loadReason) {
        QO_WARNING("SaveGame: %s; the save data is kept", s.loadReason);
        return kSaveLoadCorrupted;
    }
    // The image may be the save buffer itself, which needs no copy, or may overlap it, which
    // memmove allows.
    if (image != s.saveBuffer)
        std::memmove(s.saveBuffer, image, s.size);
    if (s.loaded)
        s.loaded(s.saveBuffer, s.size);
    return kSaveLoadOk;
}

int32_t SaveGame_LoadSlot(int32_t slot) {
    SaveServiceState& s = g_saveService;
    s.loadFailed = 0;
    s.corrupted = 0;
    int32_t result = kSaveLoadFailed;
    if (s.work && SaveService_slotValid(slot)) {
        const int64_t length = QoSaveRead(slot, s.work, s.size + 4);
        // Set in advance for a negative length; otherwise SaveGame_TakeImage replaces it with its
        // own finding, or with null when the image is good.
        s.loadReason = "no slot file, or its header is damaged";
        if (length >= 0)
            result = SaveGame_TakeImage(s.work, uint64_t(length));
    }
    if (result == kSaveLoadOk) {
        s.loadedFlag = 1;
        QoSaveSlots.currentSlot = slot;
        s.savingAllowed = 1;
        s.savingDisabled = 0;
    } else {
        s.loadFailed = result == kSaveLoadFailed;
        s.corrupted = result == kSaveLoadCorrupted;
        QoSaveSlots.currentSlot = -1;
    }
    return result;
}

// Nothing is read yet; SaveService_load starts the read in an update that finds the storage ready.
void SaveGame_RequestLoad(int32_t slot) {
    g_saveService.loadRequested = 1;
    g_saveService.selectedSlot = slot;
}

void SaveGame_UpdateStorage() { SaveGame_UpdateStorageBy(QoFrameTime); }

void SaveGame_UpdateStorageBy(float frameTime) {
    SaveServiceState& s = g_saveService;
    // Comes first so that the steps below see the current operation state and result.
    QoSaveStoragePoll();
    if (QoSaveStorage.deviceRemoved) {
        QoSaveStorage.deviceRemoved = 0;
        s.deviceLost = 1;
    }
    // Runs before the steps, so a timer they start keeps its full time until the next update.
    // SaveService_arm comes before SaveService_save so that an autosave whose delay is over can
    // start in the same update.
    SaveService_runTimers(frameTime);
    if (QoSaveStorage.deviceState != kQoSaveDeviceReady)
        s.formatDone = 0;
    SaveService_afterFailedWrite();
    SaveService_load();
    SaveService_arm();
    SaveService_save();
    SaveService_delete();
    SaveService_format();
    if (QoSaveSlots.anySaveExists) {
        int32_t used = 0;
        // Bounded by the exists table as well as by the registered count. While no save exists the
        // loop is skipped and usedSlots keeps its last value.
        for (int32_t slot = 0; slot < s.slotCount && slot < kQoSaveSlots; ++slot)
            used += QoSaveSlots.exists[slot] != 0;
        s.usedSlots = used;
    }
}

bool SaveGame_AutosaveUnderWay() {
    const SaveServiceState& s = g_saveService;
    // saveResultTimer is set as soon as a save starts but falls only after the progress timer, so
    // this holds for about 3 s from the start of any save, not just an autosave.
    return s.autosaveRequest || s.autosaveBusy || s.saveResultTimer > 0.0f ||
           s.autosaveMessageTimer > 0.0f;
}

bool SaveGame_AutosaveShowing() {
    const SaveServiceState& s = g_saveService;
    // autosaveArmed covers the time of the write, when the delay is already 0 and the message
    // timer has not been set; without it the message would drop out in between.
    return s.autosaveArmed || s.autosaveDelay > 0.0f || s.autosaveMessageTimer > 0.0f;
}

void SaveServiceResetForTests() {
    // Has to come before the state is overwritten, or the pointer to the allocated block would be
    // lost.
    SaveService_freeWork();
    g_saveService = SaveServiceState{};
    // Zero would name the first slot, so "none" has to be set explicitly.
    g_saveService.selectedSlot = -1;
}
