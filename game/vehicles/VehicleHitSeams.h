// What hits and deaths ask of the vehicle code before it takes part: a blow
// that strips a breakable object's armour, the news of a hit and a
// breakable object breaking apart. Each call notes itself in the seam log
// (davade/qocore/qoseams.h) and is counted in VehicleHitSeams_Record.
#pragma once

#include <cstdint>

struct GameObject;

// The armour bit (0x4 of status) of the breakable object is cleared. Its
// vehicle record would be marked; there are none yet, so null is returned.
void* Vehicle_StripArmour(GameObject* character);
// The vehicle code is told of a hit. Recorded.
void Vehicles_OnCharacterHit(GameObject* attacker, GameObject* victim);
// A breakable object breaks apart. Recorded.
void Vehicles_OnBreakApart(GameObject* character);

// GameObject::status bit: a breakable object still has its armour.
constexpr uint8_t kCharStatusArmour = 0x4;

struct VehicleHitSeamsRecord {
    int32_t strips = 0;
    int32_t hits = 0;
    GameObject* hitAttacker = nullptr;
    GameObject* hitVictim = nullptr;
    uint32_t hitAttackerFlags = 0;  // the attacker's charFlags during the call
    int32_t breakAparts = 0;
};
extern VehicleHitSeamsRecord VehicleHitSeams_Record;

void VehicleHitSeamsResetForTests();
