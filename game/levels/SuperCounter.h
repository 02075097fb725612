// Super counters: named groups of up to 25 collectable things counted
// together. A set is declared in a block of a keyword file that opens with
// "supercounter_start" and ends with "supercounter_end".
#pragma once

#include <cstdint>

struct QoFPar;

constexpr int32_t kSuperCounterEntries = 25;
constexpr int32_t kSuperCounterNameSize = 32;

struct SuperCounterEntry {
    void* pickupGizmo;  // resolved at level start from the name
    void* drawAtGizmo;
    int32_t drawAtSpecial[3];
    char name[kSuperCounterNameSize];
    char drawAtName[kSuperCounterNameSize];
    int16_t level;      // -1 none
    int16_t character;  // -1 none
    uint8_t drawAtKind;  // 1 a special of the level scene, 0 a gizmo
    uint8_t area;        // 0xFF none
};

// SuperCounterSet flags.
enum : uint8_t {
    kSuperCounterAllTogether = 0x1,
    kSuperCounterDisplay = 0x2,
    kSuperCounterNoSave = 0x4,
};

struct SuperCounterSet {
    SuperCounterEntry entries[kSuperCounterEntries];
    uint16_t entryCount;
    uint16_t collectedCount;
    uint8_t colour[3];
    uint8_t flags;
    int32_t id;  // -1 none
};

// Zeroes the set: colour white, id -1.
void SuperCounter_Init(SuperCounterSet* set);
// Handles one line of a block: 0 to continue, 2 at "supercounter_end" when
// the set has entries, 1 there when it is empty.
int32_t SuperCounter_ReadLine(SuperCounterSet* set, QoFPar* reader);
