// The level's flocks as the game's own code uses them before the flock
// movement exists: run-time flocks handed out from a fixed table with their
// creatures cut from one pool, the flock record's state bits and settings,
// and the look-up of a named special in the flock scenes. The level's flock
// set is a record that tests fill; the creatures' steering toward the
// centre and the target is not done here.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct WorldInfo;

// FlockRecord::state bits: bits 0 and 2 together switch the creatures'
// steering on, bit 1 marks the flock in use, bit 3 rests it.
enum : uint32_t {
    kFlockSteer = 0x1,
    kFlockInUse = 0x2,
    kFlockSteerTarget = 0x4,
    kFlockResting = 0x8,
    kFlockStateBits = 0xF,
};

// A creature of a flock: where it is, its direction of flight (not
// normalised), its heading (radians from +z, growing toward +x), its speed
// and four words of the movement's own.
struct FlockCreature {
    QoVec position;
    QoVec direction;
    float yaw;
    float speed;
    float words[4];
};

struct FlockRecord {
    FlockCreature* creatures;  // this flock's slice of the pool
    uint16_t creatureCount;
    uint32_t state;      // kFlock... bits
    QoVec target;        // where the flock is sent
    QoVec centre;        // the point the creatures gather round
    float heightOffset;  // added to the height of every target
    float speed;         // the creatures' speed
    float spread[2];     // the two spread settings
    float furtherSetting;
    QoHSpecial modelSpecial;  // the creatures' model in the flock scenes
};

// The level's run-time flocks: a table of flock records and the creature
// pool they share.
struct FlockSystem {
    FlockRecord* flocks;
    int32_t flockCapacity;
    int32_t flockCount;
    FlockCreature* pool;
    int32_t poolCapacity;
    int32_t poolUsed;
};
// The current level's flock set; null when the level has none.
extern FlockSystem* Flock_LevelSystem;

// A new flock of min(n, the creatures left in the pool) creatures, its
// record and creatures zeroed; null for no world, no flock set, a full
// table, no creature left or n below 1. Recorded: "Flock_AddDynamic".
FlockRecord* Flock_AddDynamic(WorldInfo* world, int32_t n);
// Looks a special up by name in the flock scenes: 1 and the handle (the
// record's) when found, else 0 with the handle cleared. Recorded:
// "Flock_FindExtraSpecial" and the name asked for.
int32_t Flock_FindExtraSpecial(WorldInfo* world, QoHSpecial* out, const char* name);

struct FlockSeamRecord {
    int32_t specialFound;  // what Flock_FindExtraSpecial answers
    QoHSpecial special;    // and the handle it gives
    const char* lastName;
};
extern FlockSeamRecord Flock_SeamRecord;

void FlockSeamsResetForTests();
