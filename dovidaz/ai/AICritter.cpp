#include "dovidaz/ai/AICritter.h"

#include "dovidaz/ai/CritterSeams.h"

#include <cstring>

void AICreature_Init(AICreature* creature) {
    if (!creature)
        return;
    std::memset(static_cast<void*>(creature), 0, sizeof(*creature));
    creature->placementIndex = 255;
    creature->script.gotoIndex = 255;
}

void AICreature_SetMoveTarget(AICreature*, const VuVec*, float, const void*, int32_t, float,
                              ConvexNode*, AIBody*) {}

const VuVec* AICreature_Update(AISys*, AIBody*, AICreature* creature, void*, float, bool, bool) {
    return creature ? &creature->movePoint : nullptr;
}
