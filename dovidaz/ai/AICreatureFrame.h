// The AI module's steps the characters' AI frame calls: one creature's AI
// step, the step over every AI subject together, and a creature's request
// for a new goal.
#pragma once

#include <cstdint>

struct AICreature;
struct AISys;

// One creature's AI step: its script and movement dispatch when it is
// stepped this frame, its move point always (AICreature_Update, flat).
void AI_UpdateCreature(AISys* sys, void* character, AICreature* creature, int32_t grounded,
                       float time, int32_t unused1, int32_t stepped, int32_t unused2);

// The creatures' step together: they keep out of each other and out of the
// AI obstacles (AICreature_AvoidAll).
void AI_UpdateCreatures(AISys* sys, int32_t count, AICreature** creatures,
                        const uint8_t* pairAllowance, float dt);

// Asks for a new goal: no goal chooser exists yet; notes its call.
void AI_ChooseGoal(AICreature* creature);
