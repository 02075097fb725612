/*
 * Notes each request in the seam log and counts it in one shared record; nothing is thrown or
 * fired. Both debris functions write the same debrisId, so it holds the id of the latest call of
 * either kind.
 */
#include "game/progress/SlamDebrisSeams.h"

#include "davade/qocore/qoseams.h"

SlamDebrisRecord SlamDebris_Record = {};

void SlamDebris_Throw(uint8_t debrisId, const QoVec*, const QoVec*, int32_t count) {
    QoSeamCall("SlamDebris_Throw");
    ++SlamDebris_Record.throwCalls;
    SlamDebris_Record.pieces += count;
    SlamDebris_Record.debrisId = debrisId;
}

void SlamDebris_Burst(uint8_t debrisId, const QoVec*, int32_t count) {
    QoSeamCall("SlamDebris_Burst");
    ++SlamDebris_Record.burstCalls;
    SlamDebris_Record.burstPieces += count;
    SlamDebris_Record.debrisId = debrisId;
}

int32_t Char_FireNamedBolt(GameObject*, const char*) {
    QoSeamCall("Char_FireNamedBolt");
    ++SlamDebris_Record.boltCalls;
    return SlamDebris_Record.boltAnswer;
}

void SlamDebrisSeamsResetForTests() { SlamDebris_Record = {}; }
