// What loose parts and characters ask of the gameplay objects before they
// exist: blasts, coins taken from parts and the level's collectable counter.
// Each call notes itself in the seam log and is recorded.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct LoosePart;

// The part kind of a coin.
constexpr uint16_t kPartKindCoin = 193;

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

// The character collects a coin part. Recorded: "Coins_CollectPart".
void Coins_CollectPart(GameObject* character, LoosePart* part);
// The part kind the level counts (-1: none, the start value), and the count
// of one such part into the level's counter. Recorded: "LevelCounter_AddPart".
extern int32_t LevelCounter_PartKind;
void LevelCounter_AddPart(GameObject* character, LoosePart* part);

struct PartCollectRecord {
    int32_t coins;
    int32_t counted;
    GameObject* character;  // the last collector
    LoosePart* part;        // the last part taken
};
extern PartCollectRecord Parts_CollectRecord;

void PartCollectSeamsResetForTests();
