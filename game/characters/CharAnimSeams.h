// What a character's anim update asks of the character actions and
// interactions before they exist: the push test with the pushing speed, and
// the step that follows the anim's advance. Each call notes itself in the
// seam log; the push answers come from CharAnimSeams_Record.
#pragma once

#include <cstdint>

struct GameObject;

// Non-zero while the character in "Push" really pushes; *speed then holds
// its pushing speed.
int32_t Char_PushTest(GameObject* ch, float* speed);
// The action code's step after the anim advanced.
void Char_PostAnimStep(GameObject* ch);

struct CharAnimSeamsRecord {
    int32_t pushAnswer = 0;
    float pushSpeed = 0.0f;
    int32_t postAnimSteps = 0;
};
extern CharAnimSeamsRecord CharAnimSeams_Record;
void CharAnimSeamsResetForTests();
