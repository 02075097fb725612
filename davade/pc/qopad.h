// Per-player pad records: what the controllers give the game each frame, and
// the tables that say which device slot each player uses.
#pragma once

#include <cstdint>

constexpr uint32_t kQoPadPresent = 0x4;  // flag: the player's device is there

struct QoPad {
    uint32_t flags;
    int32_t port;        // the player whose device the record reads, 0 to 3
    int32_t deviceSlot;  // 0 to 13, -1 none
    uint8_t active;
    uint8_t stick[4];
    uint8_t pressure[4];
    uint32_t buttons;
};

// The engine's own pad record 0, made by the hardware start-up for the frame
// end; null until then.
extern QoPad* QoPadEngine;
// Player slots in use for player assignment (2 unless the start-up options say).
extern int32_t QoPadPortCount;

// Players: the device slot each uses (-1 none), whether the entry is in use,
// and a further word.
struct QoPlayerDevice {
    int32_t deviceSlot;
    int32_t inUse;
    int32_t extra;
};
extern QoPlayerDevice QoPlayerDeviceTable[4];

// Device slots: marked active when a player is set up on them, with the
// owning player (-1 none).
struct QoPadSlotRecord {
    uint8_t active;
    int8_t owner;
};
extern QoPadSlotRecord QoPadSlotTable[14];

// The device slot of a player 0 to 3 whose entry is in use and whose slot is
// active (the activity is not asked when `any` is set); -1 otherwise and for
// players 4 and above.
int32_t QoPadForPlayer(int32_t player, int32_t any);

// A pad record for the player (0 to 3), from five records kept for the
// engine's and the four ports' records; null for another player or when all
// five are taken.
QoPad* QoPadCreate(int32_t player);

// Reads every device slot for the frame (each is read once a frame) and fills
// the record from its player's slot; sets kQoPadPresent and returns 1 when
// the device is there, else clears it, leaves a neutral pad and returns 0.
int QoPadRead(QoPad* pad);

// The player tables and the pad records back to their start.
void QoPadResetForTests();
