/*
 * Answers the capability check from one scriptable flag; the bit asked for is ignored and a null
 * character gets false.
 */
#include "game/characters/CharCapabilitySeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/gameobject.h"

constinit bool CharCapability_CheckAnswer = true;

bool Char_CapabilityCheck(const GameObject* character, uint64_t) {
    QoSeamCall("Char_CapabilityCheck");
    return character && CharCapability_CheckAnswer;
}

void CharCapabilitySeamsResetForTests() { CharCapability_CheckAnswer = true; }
