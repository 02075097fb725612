// The floating count message before the game messages draw it: "%i/%i" of a
// count and a total at a world point, in a colour and at a scale. Recorded:
// the seam log notes "GameMessages_AddCount"; the calls and the last message
// (its text formatted) are kept.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

void GameMessages_AddCount(const QoVec* position, int32_t count, int32_t total, uint8_t r,
                           uint8_t g, uint8_t b, float scale);

struct CountMessageRecord {
    int32_t calls;
    QoVec position;
    bool hasPosition;
    int32_t count;
    int32_t total;
    uint8_t colour[3];
    float scale;
    char text[24];  // "%i/%i" of count and total
};
extern CountMessageRecord GameMessages_CountRecord;

void CountMessageSeamsResetForTests();
