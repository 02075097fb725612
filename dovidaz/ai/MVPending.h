// Least forms of AI-system lookups and route steps that the movement
// commands call and that the route code provides in full.
#pragma once

#include <cstdint>

struct AICreature;
struct AILOCATOR;
struct AISys;
struct GameObject;

// The locator of that name (without regard to case): the AI manager's, else
// one of the AI system's own; null for no system, no name or no match.
AILOCATOR* AISys_GetLocatorPos(AISys* sys, const char* name);

// Finds the link the creature stands on; here only its route point follows
// its body's position. Always 0 (no link found).
int32_t AICreature_FollowRoute(AISys* sys, GameObject* character, AICreature* creature,
                               int32_t steps, int32_t force);

// The creature's slot in its formation as its goal; here its own position
// with mode 5 (a goal that is not steered). Nothing without a formation.
void AICreature_FormationTarget(AICreature* creature);
