#include "game/levels/ExplosionSeams.h"

#include "davade/qocore/qoseams.h"

constinit ExplosionSpawnRecord Explosion_Record = {};

ExplosionRecord* Explosion_Spawn(const QoVec* position, uint32_t flags, float radius) {
    QoSeamCall("Explosion_Spawn");
    ++Explosion_Record.calls;
    if (!position || !(radius > 0.0f))
        return nullptr;
    ExplosionRecord& r = Explosion_Record.ring[Explosion_Record.next];
    Explosion_Record.next = (Explosion_Record.next + 1) % kExplosionRing;
    r = ExplosionRecord{*position, radius, flags, nullptr, -1};
    return &r;
}

void ExplosionSeamsResetForTests() { Explosion_Record = ExplosionSpawnRecord{}; }
