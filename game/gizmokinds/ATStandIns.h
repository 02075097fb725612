// What BlowUpManager::FindTarget (RubbleKeeper.h) was asked, and what it
// answers, until the destructibles' search exists: "BlowUp_FindTarget" in the
// seam log, the calls, the character, the range, height and kind.
#pragma once

#include <cstdint>

struct BlowUp;
struct GameObject;

struct BlowUpFindTargetRecord {
    int32_t calls;
    BlowUp* answer;
    GameObject* character;
    float range;
    float height;
    int32_t kind;
};
extern BlowUpFindTargetRecord BlowUp_FindTargetRecord;
void BlowUpFindTargetResetForTests();
