/*
 * Counts the floating-text calls and keeps the last call's arguments in one shared record; nothing
 * is drawn.
 */
#include "game/characters/HSPending.h"

#include "davade/qocore/qoseams.h"

constinit HSPendingRecord HSPending_Record = {};

void* GameMessages_AddText(const char* text, const QoVec* position, float scale,
                           const QoVec* endPosition, float endScale, uint8_t r, uint8_t g,
                           uint8_t b, uint32_t flags, float lifetime) {
    QoSeamCall("GameMessages_AddText");
    HSPendingRecord& rec = HSPending_Record;
    ++rec.textCalls;
    // Keeps the pointer, not the characters: the string must still be alive when the record is
    // read.
    rec.text = text;
    // A null position is stored as zeros.
    rec.position = position ? *position : QoVec{};
    rec.scale = scale;
    rec.hasEndPosition = endPosition != nullptr;
    rec.endScale = endScale;
    rec.colour[0] = r;
    rec.colour[1] = g;
    rec.colour[2] = b;
    rec.flags = flags;
    rec.lifetime = lifetime;
    return nullptr;
}

void HSPendingResetForTests() { HSPending_Record = {}; }
