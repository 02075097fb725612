/*
 * Hands out path controllers from a fixed table: AIPathController_Create takes the next slot, the
 * setters fill it, and the count and index functions let a reader walk what was made. Slots are
 * not given back one by one, so the count grows until the test reset.
 */
#include "game/ai/PathControlSeams.h"

#include "davade/qocore/qoseams.h"

namespace {

constinit AIPathController g_pathControlSeamsTable[kAIPathControllerMax] = {};
// Both the next slot to hand out and the upper bound for AIPathController_At.
constinit int32_t g_pathControlSeamsCount = 0;

}  // namespace

AIPathController* AIPathController_Create(Game_ConvexEdgePtrList* group, ZuboSpecial* object) {
    QoSeamCall("AIPathController_Create");
    // A full table gives null, which the setters accept and ignore.
    if (g_pathControlSeamsCount >= kAIPathControllerMax)
        return nullptr;
    AIPathController* made = &g_pathControlSeamsTable[g_pathControlSeamsCount++];
    *made = AIPathController{};
    made->group = group;
    made->object = object;
    return made;
}

void AIPathController_SetWords(AIPathController* controller, float first, float second) {
    if (!controller)
        return;
    controller->words[0] = first;
    controller->words[1] = second;
}

void AIPathController_SetRange(AIPathController* controller, float low, float high) {
    if (!controller)
        return;
    controller->range[0] = low;
    controller->range[1] = high;
}

int32_t AIPathController_Count() { return g_pathControlSeamsCount; }

const AIPathController* AIPathController_At(int32_t index) {
    if (index < 0 || index >= g_pathControlSeamsCount)
        return nullptr;
    return &g_pathControlSeamsTable[index];
}

void PathControlSeamsResetForTests() {
    for (AIPathController& c : g_pathControlSeamsTable)
        c = AIPathController{};
    g_pathControlSeamsCount = 0;
}
