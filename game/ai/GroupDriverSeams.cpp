/*
 * Hands out path controller records from one fixed table and lets callers fill them in and look
 * them up again. Slots are taken in order and not given back singly, so a pointer keeps its record
 * until the reset, which blanks the whole table and starts again at the first slot.
 */
#include "game/ai/GroupDriverSeams.h"

#include "davade/qocore/qoseams.h"

namespace {

constinit AIPathController g_groupDriverSeamsTable[kAIPathControllerMax] = {};
constinit int32_t g_groupDriverSeamsCount = 0;

}  // namespace

AIPathController* AIPathController_Create(Game_ConvexEdgePtrList* group, ZuboSpecial* object) {
    // Noted before the capacity test, so a creation that a full table refuses still shows in the
    // log.
    QoSeamCall("AIPathController_Create");
    if (g_groupDriverSeamsCount >= kAIPathControllerMax)
        return nullptr;
    AIPathController* made = &g_groupDriverSeamsTable[g_groupDriverSeamsCount++];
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

int32_t AIPathController_Count() { return g_groupDriverSeamsCount; }

const AIPathController* AIPathController_At(int32_t index) {
    if (index < 0 || index >= g_groupDriverSeamsCount)
        return nullptr;
    return &g_groupDriverSeamsTable[index];
}

void GroupDriverSeamsResetForTests() {
    for (AIPathController& c : g_groupDriverSeamsTable)
        c = AIPathController{};
    g_groupDriverSeamsCount = 0;
}
