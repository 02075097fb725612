// What the characters ask of the arcade mode before it exists: whether it
// refuses new characters (never yet) and whether its combo words count the
// blows of a character's type (off unless a test scripts them on). Each
// call notes itself in the seam log (davade/qocore/qoseams.h).
#pragma once

struct GameObject;

bool Arcade_RefusesNewCharacter();
bool ArcadeCombo_RulesOn(const GameObject* character);

struct ArcadeSeamRecord {
    bool comboRules;  // ArcadeCombo_RulesOn's answer
};
extern ArcadeSeamRecord Arcade_SeamRecord;
void ArcadeSeamsResetForTests();
