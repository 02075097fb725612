// The AI path controller before the AI path code exists: a controller made
// for an edge group and driven by a level animation object, with its two
// words and its range. Each creation is noted in the seam log
// (davade/qocore/qoseams.h) and kept in a table, so that tests can see what
// was asked for; the records are never read back by the game yet.
#pragma once

#include <cstdint>

class Game_ConvexEdgePtrList;
class ZuboSpecial;

struct AIPathController {
    Game_ConvexEdgePtrList* group = nullptr;  // not owned
    ZuboSpecial* object = nullptr;            // the animation object that drives it
    float words[2] = {};
    float range[2] = {};
};

// The records the table keeps; later creations are noted and answer null.
constexpr int32_t kAIPathControllerMax = 64;

// A record for the group and object, words and range 0; null when the table
// is full.
AIPathController* AIPathController_Create(Game_ConvexEdgePtrList* group, ZuboSpecial* object);
// Both ignore a null controller.
void AIPathController_SetWords(AIPathController* controller, float first, float second);
void AIPathController_SetRange(AIPathController* controller, float low, float high);

// The records made so far, in creation order; null outside them.
int32_t AIPathController_Count();
const AIPathController* AIPathController_At(int32_t index);

// Empties the table.
void GroupDriverSeamsResetForTests();
