// What the landings ask of the gameplay objects before they exist: slam
// debris pieces thrown between two points, the debris burst at a point, and
// the combat roll's bolt. Recorded: each notes itself in the seam log; the
// calls and the pieces asked for are kept.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// Throws count pieces of the debris id at random points between a and b.
void SlamDebris_Throw(uint8_t debrisId, const QoVec* a, const QoVec* b, int32_t count);
// The debris burst of count pieces at a point.
void SlamDebris_Burst(uint8_t debrisId, const QoVec* at, int32_t count);
// Fires the bolt of the named kind ("combatroll_fire") from the character;
// 1 when one was fired (the record's answer, 0 at start: no bolt kind).
int32_t Char_FireNamedBolt(GameObject* character, const char* kind);

struct SlamDebrisRecord {
    int32_t throwCalls;
    int32_t pieces;  // the pieces thrown in all
    int32_t burstCalls;
    int32_t burstPieces;
    uint8_t debrisId;
    int32_t boltCalls;
    int32_t boltAnswer;
};
extern SlamDebrisRecord SlamDebris_Record;

void SlamDebrisSeamsResetForTests();
