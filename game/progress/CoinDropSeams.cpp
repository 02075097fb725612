#include "game/progress/CoinDropSeams.h"

#include "davade/qocore/qoseams.h"

CoinDropRecord CoinDrop_Record = {};

int32_t Char_LoseCoins(GameObject*, int32_t kind) {
    QoSeamCall("Char_LoseCoins");
    ++CoinDrop_Record.loseCalls;
    CoinDrop_Record.loseKind = kind;
    return CoinDrop_Record.loseAnswer;
}

void Pickups_SpawnCoins(int32_t coins, const QoVec* at, float spread, float, float height) {
    QoSeamCall("Pickups_SpawnCoins");
    ++CoinDrop_Record.spawnCalls;
    CoinDrop_Record.spawnCoins = coins;
    CoinDrop_Record.spawnAt = at ? *at : QoVec{};
    CoinDrop_Record.spawnSpread = spread;
    CoinDrop_Record.spawnHeight = height;
}

void Pickups_SpawnCoins(int32_t amount, int32_t hearts, int32_t, int32_t, int32_t, const QoVec* at,
                        const QoVec* up, float spread, int32_t, float, float height, int32_t,
                        int32_t, int32_t) {
    QoSeamCall("Pickups_SpawnCoins");
    CoinDropRecord& r = CoinDrop_Record;
    if (r.itemSpawns < 5)
        r.itemAt[r.itemSpawns] = at ? *at : QoVec{};
    ++r.itemSpawns;
    r.itemAmount = amount;
    r.itemHearts = hearts;
    r.itemUp = up ? *up : QoVec{};
    r.itemSpread = spread;
    r.itemHeight = height;
}

GameObject* CharPlatform_FindByBody(const Entity* body) {
    if (!body)
        return nullptr;
    for (int32_t i = 0; i < CoinDrop_Record.platformCount && i < 4; ++i)
        if (CoinDrop_Record.platformBodies[i] == body)
            return CoinDrop_Record.platforms[i];
    return nullptr;
}

int32_t SpecialPlatform_Bob(const Entity*) { return 0; }

void CoinDropSeamsResetForTests() { CoinDrop_Record = {}; }
