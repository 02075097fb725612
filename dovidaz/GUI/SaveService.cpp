#include "dovidaz/GUI/SaveService.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qolzstream.h"
#include "davade/qofile/qosavegame.h"

#include <cstdio>
#include <cstring>
#include <new>

constinit SaveServiceState g_saveService = {};

namespace {

void SaveService_freeWork() {
    delete[] g_saveService.workBlock;
    g_saveService.workBlock = nullptr;
    g_saveService.work = nullptr;
}

bool SaveService_slotValid(int32_t slot) { return slot >= 0 && slot < g_saveService.slotCount; }

}  // namespace

int32_t SaveGame_RegisterStorage(int32_t slotCount, SaveBeforeSaveHook beforeSave, void* saveBuffer,
                                 uint32_t size, int32_t autosave, SaveMessageDrawer messageDrawer) {
    SaveServiceState& s = g_saveService;
    SaveService_freeWork();
    s.saveBuffer = nullptr;
    s.size = 0;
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
    s.work = s.workBlock + (32 - (start & 31));
    s.slotCount = slotCount < 0                      ? 0
                  : slotCount > kSaveServiceSlotsMax ? kSaveServiceSlotsMax
                                                     : slotCount;
    s.beforeSave = beforeSave;
    s.saveBuffer = saveBuffer;
    s.size = size;
    s.autosave = autosave;
    s.messageDrawer = messageDrawer;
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
    g_saveService.autosaveRequest = 1;
    return 1;
}

uint32_t SaveGame_Checksum(const void* words, uint32_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(words);
    uint32_t sum = kSaveSlotChecksumStart;
    for (uint32_t i = 0; p && i + 4 <= size; i += 4)
        sum += QoLzReadLE(p + i, 4);
    return sum;
}

int32_t SaveGame_WriteSlot(int32_t slot) {
    SaveServiceState& s = g_saveService;
    if (!s.work || !s.saveBuffer || !SaveService_slotValid(slot))
        return 0;
    if (s.beforeSave)
        s.beforeSave();
    if (s.prepareSave)
        s.prepareSave();
    std::memcpy(s.work, s.saveBuffer, s.size);
    const uint32_t sum = SaveGame_Checksum(s.work, s.size);
    char name[kQoSaveSlotNameSize];
    if (!QoSaveSlotName(slot, name) || !QoSaveWrite(name, s.work, s.size, sum))
        return 0;
    ++s.slotsWritten;
    return 1;
}

int32_t SaveGame_TakeImage(const uint8_t* image, uint64_t length) {
    SaveServiceState& s = g_saveService;
    if (!s.saveBuffer || !image)
        return kSaveLoadFailed;
    const uint64_t whole = uint64_t(s.size) + 4;
    s.loadReason = length < whole   ? "the slot is truncated"
                   : length > whole ? "the slot is longer than a save"
                   : SaveGame_Checksum(image, s.size) != QoLzReadLE(image + s.size, 4)
                       ? "the slot's checksum does not match its data"
                       : nullptr;
    if (s.loadReason) {
        QO_WARNING("SaveGame: %s; the save data is kept", s.loadReason);
        return kSaveLoadCorrupted;
    }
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

void SaveGame_RequestLoad(int32_t slot) {
    g_saveService.loadRequested = 1;
    g_saveService.loadSlot = slot;
}

void SaveGame_UpdateStorage() {
    SaveServiceState& s = g_saveService;
    if (s.loadRequested) {
        s.loadRequested = 0;
        SaveGame_LoadSlot(s.loadSlot);
    }
    if (s.autosaveRequest) {
        s.autosaveRequest = 0;
        const int32_t slot = QoSaveSlots.currentSlot;
        if (slot >= 0) {
            s.saveFailed = !SaveGame_WriteSlot(slot);
            if (s.saveFailed) {
                QO_WARNING("SaveGame: the autosave to slot %d failed; saving is off", int(slot));
                QoSaveSlots.currentSlot = -1;
                s.savingAllowed = 0;
                s.savingDisabled = 1;
            }
        }
    }
}

void SaveServiceResetForTests() {
    SaveService_freeWork();
    g_saveService = SaveServiceState{};
}
