// The destructible-object search an attack asks before the blow-up gizmos
// can be aimed at (BlowUpManager::FindTarget, RubbleKeeper.h): it finds
// nothing yet. Each call notes "BlowUp_FindTarget" in the seam log and is
// recorded; tests may script the answer and its distance.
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
    uint32_t masks[3];
    void* answer;          // what the search answers (null: nothing)
    float answerDistance;  // the distance it reports with an answer
};
extern BlowUpFindTargetRecord BlowUp_FindTargetRecord;

void BlowUpTargetSeamsResetForTests();
