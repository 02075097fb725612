// The route-link rules the AI module asks about a creature on a route link,
// before the character interactions that decide them exist: the plain pair
// of link tests, the alternative pair (levels whose flag word asks for
// them), the link-condition test and the level-start route hook. The tests
// allow every link and the condition test answers 0; each notes its call in
// the seam log.
#pragma once

#include <cstdint>

struct AICreature;
struct AISys;

bool RouteLink_PlainTake(AISys* sys, AICreature* creature, const void* link);
bool RouteLink_PlainEnter(AISys* sys, AICreature* creature, const void* link);
bool RouteLink_AltTake(AISys* sys, AICreature* creature, const void* link);
bool RouteLink_AltEnter(AISys* sys, AICreature* creature, const void* link);
int32_t RouteLink_Condition(AISys* sys, AICreature* creature, const void* link);
void RouteLink_LevelStart(AISys* sys);
