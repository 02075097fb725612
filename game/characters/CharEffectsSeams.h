// What the per-character effects ask of character steps that are not built
// yet: the fear effect of a phobia, the ground step, the carry effect and a
// footprint on the ground. Each notes its call in the seam log
// (davade/qocore/qoseams.h) and is counted in CharEffectsSeams_Record.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// The fear effect step of a character with the phobia effect byte it asked
// for this frame.
void FearEffect_Step(GameObject* character, uint8_t phobia);
// The character's ground step (its request bit is set).
void Char_GroundEffectStep(GameObject* character);
// The carry effect step of a character that asked for it.
void Char_CarryEffectStep(GameObject* character);
// Places one footprint of the character at a point.
void Footprints_Place(GameObject* character, const QoVec* at);

struct CharEffectsSeamsRecord {
    int32_t fearSteps;
    uint8_t lastPhobia;
    int32_t groundSteps;
    int32_t carrySteps;
    int32_t footprints;
    QoVec lastFootprint;
};
extern CharEffectsSeamsRecord CharEffectsSeams_Record;

void CharEffectsSeamsResetForTests();
