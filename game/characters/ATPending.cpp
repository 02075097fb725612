/*
 * Answers the melee queries from ATPending_Record, which is filled beforehand; the target search
 * also leaves its arguments there.
 */
#include "game/characters/ATPending.h"

ATPendingRecord ATPending_Record;

GameObject* Char_FindAttackTarget(GameObject*, float range, float height, int32_t, int32_t pass,
                                  int32_t options) {
    ATPendingRecord& r = ATPending_Record;
    // Only the first four passes are stored, but the count goes on: six calls leave passCount at
    // 6.
    if (r.passCount < 4)
        r.passes[r.passCount] = pass;
    ++r.passCount;
    r.lastOptions = options;
    r.lastRange = range;
    r.lastHeight = height;
    return pass >= 1 && pass <= 2 ? r.attackTarget[pass] : nullptr;
}

bool Char_HeldWeaponDamage(const GameObject*, int32_t* damage) {
    // The caller's damage is untouched when the answer is false.
    if (ATPending_Record.hasWeaponDamage && damage)
        *damage = ATPending_Record.weaponDamage;
    return ATPending_Record.hasWeaponDamage;
}

int32_t Char_HeldWeaponClashSound(const GameObject*) { return ATPending_Record.clashSound; }

bool ArcadeCombo_RulesOn(const GameObject*) { return ATPending_Record.comboRules; }

void ATPendingResetForTests() { ATPending_Record = ATPendingRecord{}; }
