// What the movement step asks of gameplay objects before they exist: a
// player's coin loss and the coins spawned from it, the character platform
// that owns a physics body, and the level's special platform. Recorded; the
// seam log notes each call.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
class Entity;

// The coins a player loses of a kind (the record's answer, 0 at start).
int32_t Char_LoseCoins(GameObject* ch, int32_t kind);
// Spawns coins at a point with a spread and scale; height kNoGroundHeight
// (2000000.0) is no height.
void Pickups_SpawnCoins(int32_t coins, const QoVec* at, float spread, float scale, float height);
// The full form: pickups of the kind the leading words choose at a point,
// thrown along `up` with a spread and scale, on ground at `height`
// (kNoGroundHeight: none). Recorded (the first five points in order).
void Pickups_SpawnCoins(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, const QoVec* at,
                        const QoVec* up, float spread, int32_t f, float scale, float height,
                        int32_t g, int32_t h, int32_t i);
// The character platform whose body is the entity (null none: no platform
// exists yet unless a test lists one).
GameObject* CharPlatform_FindByBody(const Entity* body);
// The level's special platform owning the body: 1 and its bob timer started
// (0.25) unless it is running. No special platform exists yet: 0.
int32_t SpecialPlatform_Bob(const Entity* body);

struct CoinDropRecord {
    int32_t loseCalls;
    int32_t loseKind;
    int32_t loseAnswer;
    int32_t spawnCalls;
    int32_t spawnCoins;
    QoVec spawnAt;
    float spawnSpread;
    float spawnHeight;
    // The full form's calls, with the last call's leading two words (the
    // amount and the hearts).
    int32_t itemSpawns;
    int32_t itemAmount;
    int32_t itemHearts;
    QoVec itemAt[5];
    QoVec itemUp;
    float itemSpread;
    float itemHeight;
    // Character platforms a test lists: body and owner.
    const Entity* platformBodies[4];
    GameObject* platforms[4];
    int32_t platformCount;
};
extern CoinDropRecord CoinDrop_Record;

void CoinDropSeamsResetForTests();
