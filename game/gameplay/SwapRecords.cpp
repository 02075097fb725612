/*
 * Hands out records from one fixed array, where inUse alone marks a record as taken until Release
 * or Clear empties it.
 */
#include "game/gameplay/SwapRecords.h"

#include "game/gameplay/CharMods.h"

constinit SwapRecordPool SwapRecords = {};

TypeSwapRecord* SwapRecordPool::Take() {
    for (TypeSwapRecord& r : records) {
        if (r.inUse)
            continue;
        CharMod_Init(&r);
        // Set after CharMod_Init, so that initialising cannot wipe the mark.
        r.inUse = 1;
        return &r;
    }
    return nullptr;
}

void SwapRecordPool::Release(TypeSwapRecord* record) {
    const auto at = reinterpret_cast<uintptr_t>(record);
    const auto first = reinterpret_cast<uintptr_t>(records);
    // Addresses are compared as integers, which also works for a pointer from outside the array.
    if (record && at >= first && at < first + sizeof records)
        *record = TypeSwapRecord{};
}

int32_t SwapRecordPool::InUse() const {
    int32_t n = 0;
    for (const TypeSwapRecord& r : records)
        n += r.inUse ? 1 : 0;
    return n;
}

void SwapRecordPool::Clear() {
    for (TypeSwapRecord& r : records)
        r = TypeSwapRecord{};
}

void SwapRecordsResetForTests() {
    SwapRecords.Clear();
    CharMods_NoTimeLimit = 0;
}
