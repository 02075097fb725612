/*
 * Routes armour stripping to the vehicle manager when there is one and otherwise clears the armour
 * bit directly, while the hit and break-apart calls only log and count.
 */
#include "game/vehicles/VehicleHitSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/VehicleManager.h"

constinit VehicleHitSeamsRecord VehicleHitSeams_Record;

void* Vehicle_StripArmour(GameObject* character) {
    // Counted before the checks, so a null character adds to the count too.
    ++VehicleHitSeams_Record.strips;
    if (!character)
        return nullptr;
    if (!Game_VehicleManager) {
        character->status = uint8_t(character->status & ~kCharStatusArmour);
        return nullptr;
    }
    // The break comes first, so the record handed back belongs to an object already stripped.
    Game_VehicleManager->BreakArmour(character);
    return Game_VehicleManager->FindByCharacter(character);
}

void Vehicles_OnCharacterHit(GameObject* attacker, GameObject* victim) {
    QoSeamCall("Vehicles_OnCharacterHit");
    ++VehicleHitSeams_Record.hits;
    VehicleHitSeams_Record.hitAttacker = attacker;
    VehicleHitSeams_Record.hitVictim = victim;
    // Copied by value, since the attacker's own flags may change after the call.
    VehicleHitSeams_Record.hitAttackerFlags = attacker ? attacker->charFlags : 0u;
}

void Vehicles_OnBreakApart(GameObject*) {
    QoSeamCall("Vehicles_OnBreakApart");
    ++VehicleHitSeams_Record.breakAparts;
}

void VehicleHitSeamsResetForTests() { VehicleHitSeams_Record = VehicleHitSeamsRecord{}; }
