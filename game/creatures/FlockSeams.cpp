/*
 * Hands out flocks from the set in Flock_LevelSystem and answers special look-ups from
 * Flock_SeamRecord; the reset clears both globals.
 */
#include "game/creatures/FlockSeams.h"

#include "davade/qocore/qoseams.h"

#include <cstring>

constinit FlockSystem* Flock_LevelSystem = nullptr;
constinit FlockSeamRecord Flock_SeamRecord = {};

FlockRecord* Flock_AddDynamic(WorldInfo* world, int32_t n) {
    QoSeamCall("Flock_AddDynamic");
    FlockSystem* set = Flock_LevelSystem;
    if (!world || !set || !set->flocks || !set->pool || n < 1)
        return nullptr;
    const int32_t left = set->poolCapacity - set->poolUsed;
    if (set->flockCount < 0 || set->flockCount >= set->flockCapacity || set->poolUsed < 0 ||
        left <= 0)
        return nullptr;
    // With 100 creatures in the pool and 80 used, a request for 50 gets 20.
    const int32_t count = n < left ? n : left;
    FlockRecord* flock = &set->flocks[set->flockCount++];
    *flock = FlockRecord{};
    flock->creatures = &set->pool[set->poolUsed];
    // The count field has 16 bits, so a slice stops at 65535 creatures, and poolUsed advances by
    // this stored count.
    flock->creatureCount = uint16_t(count > 0xFFFF ? 0xFFFF : count);
    std::memset(static_cast<void*>(flock->creatures), 0, sizeof(FlockCreature) * size_t(count));
    set->poolUsed += flock->creatureCount;
    return flock;
}

int32_t Flock_FindExtraSpecial(WorldInfo*, QoHSpecial* out, const char* name) {
    QoSeamCall("Flock_FindExtraSpecial");
    // Only the pointer is kept, so the string must outlive any later read of the record.
    Flock_SeamRecord.lastName = name;
    const bool found = Flock_SeamRecord.specialFound && name;
    if (out)
        *out = found ? Flock_SeamRecord.special : QoHSpecial{};
    return found ? 1 : 0;
}

void FlockSeamsResetForTests() {
    Flock_LevelSystem = nullptr;
    Flock_SeamRecord = {};
}
