/*
 * Answers three navigation questions from one scripted record and ignores their arguments; the
 * point test alone also counts its calls.
 */
#include "game/ai/AIGraphSeams.h"

constinit AIGraphSeamRecord AIGraph_SeamRecord = {};

bool AIGraph_TestPoint(const void*, const QoVec*) {
    ++AIGraph_SeamRecord.pointTests;
    return AIGraph_SeamRecord.pointOnGraph;
}

bool AICreature_OnGraphGround(const CharAIRecord*) { return AIGraph_SeamRecord.onGraphGround; }

bool AICreature_RouteEmpty(const CharAIRecord*) { return AIGraph_SeamRecord.routeEmpty; }

void AIGraphSeamsResetForTests() { AIGraph_SeamRecord = {}; }
