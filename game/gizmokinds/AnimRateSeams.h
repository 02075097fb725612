// What a character's anim update asks of the dig gizmo kind before it
// exists: the rate factor of the dig anim while the character works the
// object its context names. Each call notes itself in
// the seam log; the answers come from AnimRateSeams_Record.
#pragma once

struct GameObject;

float DigIt_AnimRate(GameObject* ch, void* dig);

struct AnimRateSeamsRecord {
    float digRate = 1.0f;  // what DigIt_AnimRate answers
};
extern AnimRateSeamsRecord AnimRateSeams_Record;
void AnimRateSeamsResetForTests();
