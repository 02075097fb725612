// Paying coins outside a placed pickup: the amount (coin units, a multiple
// of 10, at most 512000) is split into coins of the four denominations that
// fly straight to the player's counter or are thrown out as bouncing coin
// parts; a part that comes to rest becomes a pickup for 5 seconds. Also the
// heart-drop roll and the coins a hurt character loses.
//
// Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct FlyingPart;
struct GameObject;
struct WorldInfo;

constexpr uint64_t kCoinSpawnCap = 512000;
constexpr int32_t kCoinSplitRows = 32;

// The spawn. The amount comes as its low and high 32-bit words; then the
// hearts, torpedoes and power-ups to add, the start point, the throw
// direction (null: up), the throw speed, the player slot to pay (-1 any),
// the spread (exactly 1.0: the pickup scale), the floor height (2000000.0
// none), a word for the heart target (no character: 0), random split and
// fly-if-player.
void Pickups_SpawnCoins(int32_t amountLow, int32_t amountHigh, int32_t hearts, int32_t torpedoes,
                        int32_t powerUps, const QoVec* position, const QoVec* direction,
                        float speed, int32_t player, float spread, float floorHeight,
                        int32_t heartTarget, int32_t randomSplit, int32_t flyIfPlayer);
// The short form the characters' coin loss uses: the amount thrown from the
// point with the spread and speed, onto the floor height.
void Pickups_SpawnCoins(int32_t amount, const QoVec* position, float spread, float speed,
                        float floorHeight);
// Coins of the amount at the position with a heart roll (torpedoes 0), up,
// speed 5.0, spread 1.0.
void Pickups_SpawnCoinsAt(const QoVec* position, int32_t player, int32_t amount, int32_t torpedoes,
                          int32_t randomSplit);

void Pickups_SplitCoins(uint64_t amount, int32_t* counts);
int32_t Pickups_RandomCoinType();
// The row (and variant) of a coin model; the smallest denomination when no
// row has it.
void Pickups_TypeFromModel(int32_t model, int32_t* row, int32_t* variant);
int32_t Pickups_RollHeartDrop();
// The coins the character loses of a kind (1 or 2); what it drops.
int32_t Char_LoseCoins(GameObject* character, int32_t kind);
int32_t Pickups_IsCoinLossOff(const WorldInfo* world);
void Pickups_ThrowCoins(const int32_t* counts, const QoVec* direction, const QoVec* position,
                        float spread, float floorHeight, float scale);
void Coins_FlyToCounter(uint64_t amount, const QoVec* position, int32_t player, float scale,
                        int32_t randomSplit);
FlyingPart* Pickups_SpawnCoinPart(int32_t row, const QoVec* position, const QoVec* velocity,
                                  float floorHeight, float scale);
FlyingPart* Pickups_SpawnHeartPart(GameObject* target, const QoVec* position, const QoVec* velocity,
                                   float scale, float floorHeight, int32_t flag,
                                   void (*touch)(FlyingPart* part));

// The part callbacks.
void CoinPart_OnBounce(FlyingPart* part);
void CoinPart_Sparkle(FlyingPart* part);
void CoinPart_OnTouch(FlyingPart* part);
void CoinPart_Settle(FlyingPart* part);
void CoinPart_Float(FlyingPart* part, float dt);
void CoinPart_Spin(FlyingPart* part);
void CoinPart_Drift(FlyingPart* part);
void HeartPart_FlyToTarget(FlyingPart* part, float dt);
// Draws the heart faded at its growing scale; 0, so the pool does not draw
// it again.
int32_t HeartPart_DrawGrowing(FlyingPart* part);

// The level's coin drift vector and bounce-sound hold-off.
struct CoinSpawnLevel {
    QoVec drift;
    float bounceHoldOff;
    uint8_t* heartCount;  // a further heart count of the game; null none
};
extern CoinSpawnLevel CoinSpawn_Level;

// The calls the tests watch: the coin losses (their kind), the short and
// full spawns (the last call's words, the first five points in order) and
// Pickups_SpawnCoinsAt's calls.
struct CoinSpawnRecord {
    int32_t loseCalls;
    int32_t loseKind;
    int32_t spawnCalls;
    int32_t spawnCoins;
    QoVec spawnAt;
    float spawnSpread;
    float spawnHeight;
    int32_t itemSpawns;
    int32_t itemAmount;
    int32_t itemHearts;
    QoVec itemAt[5];
    QoVec itemUp;
    float itemSpeed;
    float itemSpread;
    float itemHeight;
    int32_t coinSpawns;
    int32_t coinAmount;
    QoVec coinPosition;
};
extern CoinSpawnRecord CoinSpawn_Record;

void CoinSpawnResetForTests();
