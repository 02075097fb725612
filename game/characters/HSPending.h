// The floating-text call the hit words make, in the form the game messages
// take it (text, position, scale, end position or null, end scale, colour,
// flags, lifetime). Until the game messages provide it, the call is
// recorded here: the seam log notes "GameMessages_AddText" and the record
// keeps the calls and the last arguments. Returns null.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

void* GameMessages_AddText(const char* text, const QoVec* position, float scale,
                           const QoVec* endPosition, float endScale, uint8_t r, uint8_t g,
                           uint8_t b, uint32_t flags, float lifetime);

struct HSPendingRecord {
    int32_t textCalls;
    const char* text;
    QoVec position;
    float scale;
    bool hasEndPosition;
    float endScale;
    uint8_t colour[3];
    uint32_t flags;
    float lifetime;
};
extern HSPendingRecord HSPending_Record;

void HSPendingResetForTests();
