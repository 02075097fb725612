// What the game's character rules ask of the character actions before they
// exist: the idle test and the landing reaction. Each call notes itself in
// the seam log and is recorded; the idle answer is the record's, which
// tests may script.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// Whether the character stands idle (the record's answer, true at start).
// Recorded: "Char_IsIdle".
bool Char_IsIdle(const GameObject* character);
// The character's reaction to a landing at `point`. Recorded:
// "Char_LandingReaction".
void Char_LandingReaction(GameObject* character, const QoVec* point, float strength, int32_t flag);

struct CharReactionRecord {
    bool idleAnswer = true;
    int32_t landings = 0;
    GameObject* landingCharacter = nullptr;
    QoVec landingPoint = {};
    float landingStrength = 0.0f;
    int32_t landingFlag = 0;
};
extern CharReactionRecord CharReaction_Record;

void CharReactionSeamsResetForTests();
