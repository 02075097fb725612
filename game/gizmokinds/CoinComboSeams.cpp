/*
 * Answers the coin and combo calls by counting them in CoinCombo_Record and keeping the last
 * values. Combo_Extend also changes the attacker's own hit combo, which Combo_ShowCount then
 * reads.
 */
#include "game/gizmokinds/CoinComboSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/CharCombatSeams.h"

constinit CoinComboRecord CoinCombo_Record = {};

void Pickups_SpawnCoinsAt(const QoVec* position, int32_t, int32_t amount, int32_t, int32_t) {
    QoSeamCall("Pickups_SpawnCoinsAt");
    ++CoinCombo_Record.coinSpawns;
    CoinCombo_Record.coinAmount = amount;
    CoinCombo_Record.coinPosition = position ? *position : QoVec{};
}

void Combo_Extend(GameObject* attacker) {
    QoSeamCall("Combo_Extend");
    ++CoinCombo_Record.extends;
    if (CharHitCombo* combo = Char_GetHitCombo(attacker)) {
        // At 10 the count stays put, but the timer below still restarts, so a full combo keeps
        // running.
        if (combo->count < kComboMaxCount)
            ++combo->count;
        combo->timer = kComboTime;
    }
}

void Combo_ShowCount(GameObject* attacker, GameObject*) {
    const CharHitCombo* combo = Char_GetHitCombo(attacker);
    if (!combo || combo->count < 2)
        return;
    QoSeamCall("Combo_ShowCount");
    ++CoinCombo_Record.shows;
    CoinCombo_Record.shownCount = combo->count;
}

void CoinComboSeamsResetForTests() { CoinCombo_Record = CoinComboRecord{}; }
