// What the respawn and activation ask of the character actions before they
// exist: the reset of the attack and hit state, the reset of the action
// state, and a character's start speed. Each call notes itself in the seam
// log; the start speed is the record's answer.
#pragma once

#include <cstdint>

struct GameObject;

void Char_ResetAttackState(GameObject* ch);
void Char_ResetActionState(GameObject* ch);
// The speed a vehicle character starts with (the record's answer, 0 at start).
float Char_GetStartSpeed(GameObject* ch);

struct CharActionResetRecord {
    int32_t attackResets = 0;
    int32_t actionResets = 0;
    float startSpeed = 0.0f;
};
extern CharActionResetRecord CharActionReset_Record;
void CharActionResetSeamsResetForTests();
