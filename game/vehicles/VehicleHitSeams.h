// What hits and deaths ask of the vehicle code: a blow that strips a
// breakable object's armour (the vehicle manager breaks it), and, before
// the vehicle code takes part, the news of a hit and a breakable object
// breaking apart. The last two note themselves in the seam log
// (davade/qocore/qoseams.h); all three are counted in
// VehicleHitSeams_Record.
#pragma once

#include <cstdint>

struct GameObject;

// The vehicle manager breaks the object's armour (the armour bit, 0x4 of
// status, cleared and its vehicle's armour-break sparkle requested); the
// object's vehicle record, null when it has none. Without a manager only
// the bit is cleared.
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
