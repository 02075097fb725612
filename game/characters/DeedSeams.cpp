#include "game/characters/DeedSeams.h"

#include "davade/qocore/qoseams.h"

constinit DeedSeamRecord DeedSeam_Record;
constinit ItemDeedHooks ItemDeed_Hooks = {};

void Char_TurnToFace(GameObject*, const void* target) {
    QoSeamCall("Char_TurnToFace");
    ++DeedSeam_Record.turns;
    DeedSeam_Record.turnTarget = target;
}

int32_t Char_InMeleeReach(const GameObject* character, const GameObject* target, float reach) {
    QoSeamCall("Char_InMeleeReach");
    ++DeedSeam_Record.reachTests;
    DeedSeam_Record.reach = reach;
    return character && target ? DeedSeam_Record.reachAnswer : 0;
}

uint32_t Char_GetAttackBits(const GameObject*) { return DeedSeam_Record.attackBits; }
uint32_t Char_GetGuardBits(const GameObject*) { return DeedSeam_Record.guardBits; }
float Char_GetApproachValue(const GameObject*) { return DeedSeam_Record.approachValue; }

void DeedSeamsResetForTests() {
    DeedSeam_Record = {};
    ItemDeed_Hooks = {};
}
