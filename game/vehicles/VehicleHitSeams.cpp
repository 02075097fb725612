#include "game/vehicles/VehicleHitSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/gameobject.h"

constinit VehicleHitSeamsRecord VehicleHitSeams_Record;

void* Vehicle_StripArmour(GameObject* character) {
    QoSeamCall("Vehicle_StripArmour");
    ++VehicleHitSeams_Record.strips;
    if (character)
        character->status = uint8_t(character->status & ~kCharStatusArmour);
    return nullptr;
}

void Vehicles_OnCharacterHit(GameObject* attacker, GameObject* victim) {
    QoSeamCall("Vehicles_OnCharacterHit");
    ++VehicleHitSeams_Record.hits;
    VehicleHitSeams_Record.hitAttacker = attacker;
    VehicleHitSeams_Record.hitVictim = victim;
    VehicleHitSeams_Record.hitAttackerFlags = attacker ? attacker->charFlags : 0u;
}

void Vehicles_OnBreakApart(GameObject*) {
    QoSeamCall("Vehicles_OnBreakApart");
    ++VehicleHitSeams_Record.breakAparts;
}

void VehicleHitSeamsResetForTests() { VehicleHitSeams_Record = VehicleHitSeamsRecord{}; }
