// What thrown parts ask of the gameplay objects before they exist: coins
// taken from parts and the level's collectable counter.
// Each call notes itself in the seam log and is recorded.
#pragma once

#include <cstdint>

struct GameObject;
struct FlyingPart;

// The part kind of a coin.
constexpr uint16_t kPartKindCoin = 193;

// The character collects a coin part. Recorded: "Coins_CollectPart".
void Coins_CollectPart(GameObject* character, FlyingPart* part);
// The part kind the level counts (-1: none, the start value), and the count
// of one such part into the level's counter. Recorded: "LevelCounter_AddPart".
extern int32_t LevelCounter_PartKind;
void LevelCounter_AddPart(GameObject* character, FlyingPart* part);

struct PartCollectRecord {
    int32_t coins;
    int32_t counted;
    GameObject* character;  // the last collector
    FlyingPart* part;       // the last part taken
};
extern PartCollectRecord Parts_CollectRecord;

void PartCollectSeamsResetForTests();
