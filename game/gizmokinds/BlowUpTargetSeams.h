// The destructible-object searches an attack asks before the blow-up gizmos
// can be aimed at (both forms of BlowUpManager::FindTarget, RubbleKeeper.h):
// they find nothing yet. Each call notes "BlowUp_FindTarget" in the seam log
// and is recorded; tests may script the answer and its distance.
#pragma once

#include <cstdint>

struct GameObject;

// The distance of the object the last search found.
extern float BlowUpManager_TargetDistance;

struct BlowUpFindTargetRecord {
    int32_t calls;
    GameObject* character;
    float range;
    float height;
    uint32_t masks[3];     // the three kind masks of the mask form
    int32_t kind;          // the search kind of the margin form
    void* answer;          // what the search answers (null: nothing)
    float answerDistance;  // the distance it reports with an answer
};
extern BlowUpFindTargetRecord BlowUp_FindTargetRecord;

void BlowUpFindTargetResetForTests();
