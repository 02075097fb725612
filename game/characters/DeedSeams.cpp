/*
 * The attack, guard and approach getters ignore their character and return the shared record's
 * current value, while the reach test also writes its call into that record.
 */
#include "game/characters/DeedSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/gameobject.h"

constinit DeedSeamRecord DeedSeam_Record;
constinit ItemDeedHooks ItemDeed_Hooks = {};

int32_t Char_InMeleeReach(const GameObject* character, const GameObject* target, float reach) {
    QoSeamCall("Char_InMeleeReach");
    // Counted before the null check, so a call with a null character or target still shows in
    // reachTests and reach.
    ++DeedSeam_Record.reachTests;
    DeedSeam_Record.reach = reach;
    return character && target ? DeedSeam_Record.reachAnswer : 0;
}

uint32_t Char_GetAttackBits(const GameObject*) { return DeedSeam_Record.attackBits; }
uint32_t Char_GetGuardBits(const GameObject*) { return DeedSeam_Record.guardBits; }
float Char_GetApproachValue(const GameObject*) { return DeedSeam_Record.approachValue; }

int32_t Char_MayTakeWhipItems(const GameObject* character) {
    return character && character->whipPermission ? 1 : 0;
}

void DeedSeamsResetForTests() {
    // Assigning {} brings back the member defaults, so reachAnswer returns to 1 rather than 0.
    DeedSeam_Record = {};
    ItemDeed_Hooks = {};
}
