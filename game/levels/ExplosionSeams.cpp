/*
 * Records explosions and blasts in place of carrying them out; explosions go round a ring, while a
 * blast replaces the one before.
 */
#include "game/levels/ExplosionSeams.h"

#include "davade/qocore/qoseams.h"

constinit ExplosionSpawnRecord Explosion_Record = {};
constinit BlastAddRecord Blasts_AddRecord = {};

ExplosionRecord* Explosion_Spawn(const QoVec* position, uint32_t flags, float radius) {
    QoSeamCall("Explosion_Spawn");
    // Counted before the arguments are checked, so refused explosions count too.
    ++Explosion_Record.calls;
    if (!position || !(radius > 0.0f))
        return nullptr;
    // The returned record stays the caller's explosion only until eight more have been accepted;
    // after index 7 the next one takes index 0.
    ExplosionRecord& r = Explosion_Record.ring[Explosion_Record.next];
    Explosion_Record.next = (Explosion_Record.next + 1) % kExplosionRing;
    r = ExplosionRecord{*position, radius, flags, nullptr, -1};
    return &r;
}

void Blasts_Add(const QoVec* position, float radius, float strength, GameObject* owner,
                int32_t flags, int32_t kind, int32_t extra) {
    QoSeamCall("Blasts_Add");
    BlastAddRecord& r = Blasts_AddRecord;
    ++r.calls;
    r.position = position ? *position : QoVec{};
    r.radius = radius;
    r.strength = strength;
    r.owner = owner;
    r.flags = flags;
    r.kind = kind;
    r.extra = extra;
}

void ExplosionSeamsResetForTests() {
    Explosion_Record = ExplosionSpawnRecord{};
    Blasts_AddRecord = {};
}
