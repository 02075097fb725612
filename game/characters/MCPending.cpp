/*
 * Logs each call in the seam log and overwrites one global record, which therefore holds running
 * counts but the arguments of the latest call alone.
 */
#include "game/characters/MCPending.h"

#include "davade/qocore/qoseams.h"

MCPendingRecord MCPending_Record;

void ZapBeam_Update(WorldInfo*, GameObject* character, const QoVec* start, const QoVec* end,
                    float length) {
    QoSeamCall("ZapBeam_Update");
    MCPendingRecord& r = MCPending_Record;
    ++r.beams;
    r.beamCharacter = character;
    // A null point is recorded as a default vector, replacing the earlier call's point.
    r.beamStart = start ? *start : QoVec{};
    r.beamEnd = end ? *end : QoVec{};
    r.beamLength = length;
}

void Char_HeadSparks(GameObject* character) {
    QoSeamCall("Char_HeadSparks");
    ++MCPending_Record.sparks;
    MCPending_Record.sparksCharacter = character;
}

void MCPendingResetForTests() { MCPending_Record = MCPendingRecord{}; }
