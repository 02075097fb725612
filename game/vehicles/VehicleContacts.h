// What the physics contacts ask of the vehicles before they exist: the
// game's vehicle body assembly (a controller of kind 6 that holds the
// vehicle's character), the filter that hands a pair's contacts to the
// vehicle of either entity, and the vehicle's reaction to them (recorded).
#pragma once

#include "physics/dynamics/controller.h"

#include <cstdint>

class Entity;
class EntityPair;
struct GameObject;
struct PholmContactList;

class poVehicle : public Controller {
public:
    int GetKind() const override { return kPholmControllerGameVehicle; }
    const char* GetName() const override { return "poVehicle"; }

    GameObject* character = nullptr;  // the vehicle's character, null none
};

// The game vehicle the entity belongs to (its controller is of kind 6);
// null for none or a null entity.
poVehicle* Entity_GameVehicle(const Entity* entity);

// With no vehicle manager false. Otherwise the first and then the second
// entity of the pair that belongs to a game vehicle passes that vehicle's
// character and the list to Vehicle_OnCharacterContacts; true when at least
// one was passed on.
bool Vehicle_FilterContacts(EntityPair* pair, PholmContactList* list);
// The vehicle's reaction to contacts of its character: recorded.
void Vehicle_OnCharacterContacts(GameObject* vehicleCharacter, PholmContactList* list);

struct VehicleContactsRecord {
    int32_t calls = 0;  // Vehicle_OnCharacterContacts calls
    GameObject* lastCharacter = nullptr;
};
extern VehicleContactsRecord VehicleContacts_Record;

void VehicleContactsResetForTests();
