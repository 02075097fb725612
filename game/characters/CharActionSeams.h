// What the game's character code asks of the character actions before they
// exist: the nearest-target search and the safe-zone test. Each call notes itself
// in the seam log (davade/qocore/qoseams.h) and is recorded; the answers
// are the record's, which tests may script.
#pragma once

#include <cstdint>

struct GameObject;

// The nearest target of the character within `range`: the record's answer
// (null at start). Recorded: "Char_FindTarget".
GameObject* Char_FindTarget(GameObject* character, float range);
// Whether the character stands inside a safe zone: the record's answer
// (false at start). Recorded: the calls.
bool Char_InSafeZone(const GameObject* character);

struct CharActionRecord {
    GameObject* targetAnswer = nullptr;  // what Char_FindTarget answers
    int32_t targetSearches = {};
    int32_t safeZoneAnswer = 0;  // what Char_InSafeZone answers
    int32_t safeZoneTests = {};
};
extern CharActionRecord CharAction_Record;

void CharActionSeamsResetForTests();
