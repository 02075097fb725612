// What the per-character effects ask of the game's top level before it
// builds them: the two per-character effect steps of game variant 1 and
// the character glow step. Each notes its call in the seam log
// (davade/qocore/qoseams.h) and is counted in CharEffectFlow_Record.
#pragma once

#include <cstdint>

struct GameObject;

// Variant 1's per-character effect steps: the first runs with the on-screen
// upkeep, the second after every other effect of the character.
void Variant1_CharEffectStep(GameObject* character);
void Variant1_CharEffectStep2(GameObject* character);
// The glow of a character whose glow index is set.
void Char_GlowStep(GameObject* character, int32_t glowIndex);

struct CharEffectFlowRecord {
    int32_t variantSteps;
    int32_t variantSteps2;
    int32_t glowSteps;
    int32_t lastGlow;
};
extern CharEffectFlowRecord CharEffectFlow_Record;

void CharEffectFlowSeamsResetForTests();
