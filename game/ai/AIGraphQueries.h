// What the character code asks of the level's AI navigation: whether a point
// lies on the AI graph, and two questions about a character's AI creature.
#pragma once

#include "davade/qomath/qotypes.h"

struct CharAIRecord;

// False when the point lies off the level's AI graph (an AIManager): no
// area of its graphs lies under it within 100 units. A manager without a
// graph accepts every point; a null graph or point is rejected.
bool AIGraph_TestPoint(const void* graph, const QoVec* point);
// Whether the creature stands on ground the graph knows: the AI placed it
// in a convex area. False for null.
bool AICreature_OnGraphGround(const CharAIRecord* creature);
// Whether the creature follows no route: neither a route along the level's
// AI paths nor a chain of areas over the graph. True for null.
bool AICreature_RouteEmpty(const CharAIRecord* creature);
