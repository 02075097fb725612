// What the camera asks of the level builder before the builder exists: its
// mode word, its focus point for a character and whether it claims a
// character for itself. The answers are the record's (tests script them):
// mode 0, no focus point, no claim.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

struct BuilderCameraRecord {
    int32_t mode = 0;               // the builder's mode word
    int32_t focusResult = 0;        // what Builder_FocusPoint answers
    QoVec focusPoint = {};          // the point it gives with a nonzero answer
    GameObject* claimed = nullptr;  // the character it claims, null none
    int32_t claimedSlot = -1;       // the player slot it claims, -1 none
};
extern BuilderCameraRecord Builder_CameraRecord;

// The builder's mode word (1: the builder runs its editing mode).
int32_t Builder_ModeWord();
// The builder's focus point for the character: 0 none, 2 the point replaces
// the focus, any other nonzero value makes it a pull point.
int32_t Builder_FocusPoint(const GameObject* character, QoVec* point);
// Whether the builder claims the character or its player slot.
bool Builder_ClaimsCharacter(const GameObject* character, int32_t slot);

void BuilderCameraSeamsResetForTests();
