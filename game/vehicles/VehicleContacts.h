// The vehicles' part of the physics contacts: the filter that hands a pair's
// contacts to the game vehicle (poVehicle) of either entity, and the
// vehicle's reaction to them (recorded until the vehicles react).
#pragma once

#include "game/vehicles/VehicleController.h"

#include <cstdint>

class Entity;
class EntityPair;
struct GameObject;
struct PholmContactList;

bool Vehicle_FilterContacts(EntityPair* pair, PholmContactList* list);
// The vehicle's reaction to contacts of its character: recorded.
void Vehicle_OnCharacterContacts(GameObject* vehicleCharacter, PholmContactList* list);

struct VehicleContactsRecord {
    int32_t calls = 0;  // Vehicle_OnCharacterContacts calls
    GameObject* lastCharacter = nullptr;
};
extern VehicleContactsRecord VehicleContacts_Record;

void VehicleContactsResetForTests();
