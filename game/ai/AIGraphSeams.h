// What the character code asks of the AI navigation before it exists: the AI
// graph's point test and two questions about a character's AI creature. The
// answers are the record's (tests script them): every point lies on the
// graph, no creature stands on the graph's ground, every route is empty.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct CharAIRecord;

// False when the point lies off the level's AI graph.
bool AIGraph_TestPoint(const void* graph, const QoVec* point);
// Whether the creature's ground bit is set (it stands on ground the graph knows).
bool AICreature_OnGraphGround(const CharAIRecord* creature);
// Whether the creature follows no route.
bool AICreature_RouteEmpty(const CharAIRecord* creature);

struct AIGraphSeamRecord {
    bool pointOnGraph = true;
    bool onGraphGround = false;
    bool routeEmpty = true;
    int32_t pointTests = 0;
};
extern AIGraphSeamRecord AIGraph_SeamRecord;

void AIGraphSeamsResetForTests();
