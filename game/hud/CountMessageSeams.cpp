/*
 * Keeps the latest count message in one global record, overwritten by each call, and draws
 * nothing.
 */
#include "game/hud/CountMessageSeams.h"

#include "davade/qocore/qoseams.h"

#include <cstdio>

constinit CountMessageRecord GameMessages_CountRecord = {};

void GameMessages_AddCount(const QoVec* position, int32_t count, int32_t total, uint8_t r,
                           uint8_t g, uint8_t b, float scale) {
    QoSeamCall("GameMessages_AddCount");
    CountMessageRecord& m = GameMessages_CountRecord;
    ++m.calls;
    m.hasPosition = position != nullptr;
    m.position = position ? *position : QoVec{};
    m.count = count;
    m.total = total;
    m.colour[0] = r;
    m.colour[1] = g;
    m.colour[2] = b;
    m.scale = scale;
    // The longest text, two values of -2147483648, takes 11 + 1 + 11 characters and the end mark,
    // which just fills the 24 bytes.
    std::snprintf(m.text, sizeof m.text, "%i/%i", count, total);
}

void CountMessageSeamsResetForTests() { GameMessages_CountRecord = {}; }
