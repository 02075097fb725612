// Damage classes: which vehicles hurt, knock out or are hurt by which
// others, and how hard an impact must be to count. Nine classes in one
// table, read at start-up from "Stuff\Vehicles\DamageClasses.txt"; a vehicle
// holds the index of its class.
#pragma once

#include <cstdint>

struct VehicleRecord;

constexpr int32_t kDamageClassCount = 9;

// DamageClass::flags.
enum : uint8_t {
    kDamageClassProjectiles = 0x01,
    kDamageClassExplosions = 0x02,
    kDamageClassImpactTerrain = 0x04,
    kDamageClassImpactVehicle = 0x08,
    kDamageClassSuperVehicle = 0x10,
    kDamageClassKnockoutPlayerBlock = 0x20,
    kDamageClassCanDestroyArmour = 0x40,
};

struct DamageClass {
    uint32_t classBit;
    float minImpactForceVehicle;
    float minImpactForceTerrain;
    float minImpactForceArmour;
    float minImpactForceKnockout;
    uint8_t damageClassMask;
    uint8_t respawnCost;
    uint8_t flags;
    uint8_t knockoutClassMask;
    uint8_t impactHitPointDamage;
};

extern const char kDamageClassFile[];  // "Stuff\Vehicles\DamageClasses.txt"

// Reads the class file into the table; false, with the table as it was,
// when the file cannot be opened.
bool DamageClasses_Load();
// The class of an index (clamped into 0..8).
const DamageClass& DamageClass_Get(int32_t index);
// True when a's knock-out mask is not zero and holds b's class bit.
bool DamageClass_CanKnockOut(const DamageClass& a, const DamageClass& b);
// The super-vehicle flag of the record's class (false for null).
bool DamageClass_IsSuperVehicle(const VehicleRecord* vehicle);

// The table back to its program-start contents.
void DamageClassesResetForTests();
