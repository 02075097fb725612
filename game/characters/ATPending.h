// Functions the melee impacts call whose own code is being written beside
// them: the attack-target search, the held weapon's damage and clash sound,
// and the arcade combo rules. Least bodies answering from a record that
// tests may script; each call is counted.
#pragma once

#include <cstdint>

struct GameObject;

// The attack target of a search pass (1 or 2) with the search options: the
// record's answer for that pass.
GameObject* Char_FindAttackTarget(GameObject* character, float range, float height, int32_t kind,
                                  int32_t pass, int32_t options);
// The damage byte of the held weapon: false when the weapon has no record.
bool Char_HeldWeaponDamage(const GameObject* character, int32_t* damage);
// The held weapon's own clash sound, -1 none.
int32_t Char_HeldWeaponClashSound(const GameObject* character);
// Whether the arcade combo rules count blows for the character's type.
bool ArcadeCombo_RulesOn(const GameObject* character);

struct ATPendingRecord {
    GameObject* attackTarget[3];  // the answer of passes 1 and 2
    int32_t passes[4];            // the passes asked, in order
    int32_t passCount;
    int32_t lastOptions;
    float lastRange;
    float lastHeight;
    bool hasWeaponDamage;
    int32_t weaponDamage;
    int32_t clashSound = -1;
    bool comboRules;
};
extern ATPendingRecord ATPending_Record;
void ATPendingResetForTests();
