// Per-player pad records: what the controllers give the game each frame.
#pragma once

#include <cstdint>

constexpr uint32_t kQoPadPresent = 0x4;  // flag: the player's device is there

struct QoPad {
    uint32_t flags;
    int32_t deviceSlot;  // 0 to 13, -1 none
    uint8_t active;
    uint8_t stick[4];
    uint8_t pressure[4];
    uint32_t buttons;
};

// The engine's own pad record 0, made by the hardware start-up for the frame
// end; null until then.
extern QoPad* QoPadEngine;
// Pad ports tracked for player assignment (2 unless the start-up options say).
extern int32_t QoPadPortCount;

// Fills the record from the player's device slot; sets kQoPadPresent when the
// device is there, else clears it and returns 0. No devices are read yet, so
// every pad reads as absent.
int QoPadRead(QoPad* pad);
