// The level's explosions and blasts before the level layer's blasts exist:
// explosions as the game's item hooks set them off, in a ring of eight
// records (the ninth overwriting the first), and the blasts characters add.
// Both note their calls in the seam log.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// Flag bit of an explosion: the big explosion.
constexpr uint32_t kExplosionBig = 0x1000;

struct ExplosionRecord {
    QoVec position;
    float radius;
    uint32_t flags;
    GameObject* owner;  // who caused it; null none
    int8_t player;      // the causing player (0 or 1); -1 none
};

constexpr int32_t kExplosionRing = 8;
// Sets off an explosion of the flags and radius at a point: the next record
// of the ring, without an owner or player; null when the radius is not above
// 0 or there is no point.
ExplosionRecord* Explosion_Spawn(const QoVec* position, uint32_t flags, float radius);

struct ExplosionSpawnRecord {
    int32_t calls;
    int32_t next;  // the ring index the next explosion takes
    ExplosionRecord ring[kExplosionRing];
};
extern ExplosionSpawnRecord Explosion_Record;

// Adds a blast at a position: its radius, strength, owner (null none),
// flags (the blast level), kind and a last value (-1). Recorded:
// "Blasts_Add", the calls and the last call's arguments.
void Blasts_Add(const QoVec* position, float radius, float strength, GameObject* owner,
                int32_t flags, int32_t kind, int32_t extra);
struct BlastAddRecord {
    int32_t calls;
    QoVec position;
    float radius;
    float strength;
    GameObject* owner;
    int32_t flags;
    int32_t kind;
    int32_t extra;
};
extern BlastAddRecord Blasts_AddRecord;

void ExplosionSeamsResetForTests();
