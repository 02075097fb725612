// What the special moves ask of the pickups and the combo display before
// they exist: coins spawned at a point, and the attacker's hit combo raised
// and shown over the victim. Each call notes itself in the seam log and is
// recorded.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// Spawns coins worth the amount at the position. Recorded:
// "Pickups_SpawnCoinsAt".
void Pickups_SpawnCoinsAt(const QoVec* position, int32_t owner, int32_t amount, int32_t a,
                          int32_t b);
// Raises the attacker's combo count by one (at most 10) and restarts its
// timer at 2.0 s. Recorded: "Combo_Extend".
void Combo_Extend(GameObject* attacker);
// Shows the attacker's combo count over the victim ("x%i") when it is at
// least 2. Recorded: "Combo_ShowCount".
void Combo_ShowCount(GameObject* attacker, GameObject* victim);

constexpr int32_t kComboMaxCount = 10;
constexpr float kComboTime = 2.0f;

struct CoinComboRecord {
    int32_t coinSpawns = 0;
    int32_t coinAmount = 0;
    QoVec coinPosition = {};
    int32_t extends = 0;
    int32_t shows = 0;
    int32_t shownCount = 0;
};
extern CoinComboRecord CoinCombo_Record;

void CoinComboSeamsResetForTests();
