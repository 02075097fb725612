#include "game/vehicles/VehicleContacts.h"

#include "davade/qocore/qoseams.h"
#include "game/flow/GameFlowSeams.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/entitypair.h"

constinit VehicleContactsRecord VehicleContacts_Record;

bool Vehicle_FilterContacts(EntityPair* pair, PholmContactList* list) {
    if (!Game_VehicleManager || !pair)
        return false;
    bool passed = false;
    for (Entity* e : {pair->entityA, pair->entityB}) {
        if (poVehicle* vehicle = Entity_GameVehicle(e)) {
            Vehicle_OnCharacterContacts(vehicle->gameData.character, list);
            passed = true;
        }
    }
    return passed;
}

void Vehicle_OnCharacterContacts(GameObject* vehicleCharacter, PholmContactList*) {
    QoSeamCall("Vehicle_OnCharacterContacts");
    ++VehicleContacts_Record.calls;
    VehicleContacts_Record.lastCharacter = vehicleCharacter;
}

void VehicleContactsResetForTests() { VehicleContacts_Record = {}; }
