// What the item use and the item pull ask of the character actions and the
// interactions before they exist: whether a character may use its item now,
// the held-item action and the held-item update, the marker of a use's
// outcome and the hand-off of an action's result to the character's action
// code. Each call notes itself in the seam log and is recorded; answers come from
// the record, which tests may script.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// Whether the character may use its item now. Recorded: "Char_MayUseItem";
// answers the record's mayUseAnswer (1 at start).
int32_t Char_MayUseItem(GameObject* character);
// The held-item action: the result of using the item, null when the use
// failed. Recorded: "Char_HeldItemAction"; answers the record's
// actionAnswer (null at start).
void* Char_HeldItemAction(GameObject* character, void* item, int32_t a, int32_t b);
// The held-item update at a rate. Recorded: "Char_HeldItemUpdate".
void Char_HeldItemUpdate(GameObject* character, void* item, float rate);
// Records the outcome of a use (1 worked, 0 failed). Recorded: "Char_MarkItemUse".
void Char_MarkItemUse(GameObject* character, int32_t worked);
// Hands an action's result to the character's action code. Recorded:
// "CharAction_TakeResult".
void CharAction_TakeResult(GameObject* character, void* result);

// The rate of the held-item update when a character may not use its item.
extern float ItemUse_DefaultRate;
// Set while a character uses its item (Char_UseHeldItem).
extern int32_t ItemUse_Active;

struct GripRecord {
    int32_t mayUseAnswer = 1;
    void* actionAnswer = nullptr;
    int32_t actions = 0;
    void* actionItem = nullptr;
    int32_t activeDuringAction = 0;  // ItemUse_Active as the last action saw it
    int32_t updates = 0;
    float updateRate = 0.0f;
    int32_t marks = 0;
    int32_t lastMark = -1;
    int32_t handOffs = 0;
    void* handedOff = nullptr;
};
extern GripRecord Grip_Record;

void GripSeamsResetForTests();
