// What a character's anim update asks of the build-it and dig gizmo kinds
// before they exist: the rate factor of the build or dig anim while the
// character works the object its context names. Each call notes itself in
// the seam log; the answers come from AnimRateSeams_Record.
#pragma once

struct GameObject;

float BuildIt_AnimRate(GameObject* ch, void* buildIt);
float DigIt_AnimRate(GameObject* ch, void* dig);

struct AnimRateSeamsRecord {
    float buildItRate = 1.0f;  // what BuildIt_AnimRate answers
    float digRate = 1.0f;      // what DigIt_AnimRate answers
};
extern AnimRateSeamsRecord AnimRateSeams_Record;
void AnimRateSeamsResetForTests();
