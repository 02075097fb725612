#include "game/characters/CharCapabilitySeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/gameobject.h"

constinit bool CharCapability_CheckAnswer = true;

uint64_t Char_GetCapabilityMask(const GameObject* character) {
    return character ? character->capabilityMask : 0;
}

bool Char_CapabilityCheck(const GameObject* character, uint64_t) {
    QoSeamCall("Char_CapabilityCheck");
    return character && CharCapability_CheckAnswer;
}

void CharCapabilitySeamsResetForTests() { CharCapability_CheckAnswer = true; }
