// What the whip asks of the special moves before they offer a whip target:
// the search parameters and the check of a found character. Each call notes
// itself in the seam log (davade/qocore/qoseams.h); tests may script the
// answers.
#pragma once

#include <cstdint>

struct GameObject;

// The reach and height of the special moves' target search for the flags.
void SpecialMove_SearchParameters(const GameObject* attacker, uint32_t flags, float* range,
                                  float* height);
// The move the attacker could start on the victim under the flags; -1 none.
// Recorded: "SpecialMove_CheckTarget".
int32_t SpecialMove_CheckTarget(GameObject* attacker, GameObject* victim, uint32_t flags);

struct SpecialMoveWhipRecord {
    float range = 2.0f;
    float height = 0.75f;
    int32_t checks = 0;
    int32_t answer = -1;
};
extern SpecialMoveWhipRecord SpecialMoveWhip_Record;

void SpecialMoveWhipResetForTests();
