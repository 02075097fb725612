// The AI module's frame steps the characters' AI frame calls, until the
// movement commands provide them: the AI system's frame start and a
// creature's route step. Each notes its call in the seam log.
#pragma once

#include <cstdint>

struct AICreature;
struct AISys;
struct GameObject;

void AISys_UpdateFrame(AISys* sys, GameObject* player1, GameObject* player2);
void AICreature_UpdateRouteFrame(AISys* sys, GameObject* character, AICreature* creature,
                                 int32_t steps, float frameTime);
