// The shared pool of type-swap records: a fixed number of small records a
// character takes one of while it is turned into another type for a while
// (game/characters/TypeSwap.h), with a first-free search. Main thread only.
#pragma once

#include <cstdint>

struct GameObject;

// TypeSwapRecord::flags bits.
enum : uint32_t {
    kTypeSwapLocked = 0x2,         // no other swap may replace it
    kTypeSwapRefuseSameKey = 0x4,  // a swap with the same key is refused
};

struct TypeSwapRecord {
    uint32_t flags;       // kTypeSwap... bits
    float timeLeft;       // seconds; the swap ends when a positive time runs out
    uint16_t key;         // the swap's key (what started it; 0xFFFF none)
    int16_t restoreType;  // the type the character gets back, -1 none
    uint8_t playerSlot;   // the character's player slot when it began (0xFF none)
    uint8_t typeByte;     // the swap byte of the character's type
    uint8_t active;       // non-zero while the swap holds
    uint8_t inUse;        // taken from the pool
    // Runs first when the swap ends (null none): the character and the
    // keep-model flag. It may end the swap itself by clearing `active`.
    void (*onEnd)(GameObject* character, int32_t keepModel);
};
static_assert(sizeof(void*) != 8 || sizeof(TypeSwapRecord) == 24);

constexpr int32_t kSwapRecordPoolSize = 16;

struct SwapRecordPool {
    TypeSwapRecord records[kSwapRecordPoolSize];

    // The first free record, cleared and marked in use (restoreType -1);
    // null when every record is taken.
    TypeSwapRecord* Take();
    // Gives the record back (null and records of other pools are ignored).
    void Release(TypeSwapRecord* record);
    // How many records are in use.
    int32_t InUse() const;
    // Frees every record.
    void Clear();
};
extern SwapRecordPool SwapRecords;

void SwapRecordsResetForTests();
