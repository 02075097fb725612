/*
 * Turns a locator name into a locator, asking the manager first and then searching the system's
 * own array, and gives a creature a plain route point and formation goal taken from its own body.
 */
#include "dovidaz/ai/MVPending.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"

AILOCATOR* AISys_GetLocatorPos(AISys* sys, const char* name) {
    if (!sys || !name || !*name)
        return nullptr;
    if (sys->manager)
        if (AIConvexLocator* found = sys->manager->FindLocatorByName(name, false))
            return found;
    if (!sys->locators)
        return nullptr;
    // The extra byte leaves room for a terminator after a name that fills the whole field, which
    // the comparison below needs.
    char fixed[kAIRecordNameSize + 1];
    for (int32_t i = 0; i < sys->locatorCount; ++i) {
        AIRecordName_Get(sys->locators[i].fixedName, fixed);
        if (QoStrICmp(fixed, name) == 0)
            return &sys->locators[i];
    }
    return nullptr;
}

int32_t AICreature_FollowRoute(AISys*, GameObject*, AICreature* creature, int32_t, int32_t) {
    if (creature && creature->body)
        creature->routePoint = creature->body->position;
    return 0;
}

void AICreature_FormationTarget(AICreature* creature) {
    if (!creature || !creature->formation.formation || !creature->body)
        return;
    AICreature_SetMoveTarget(creature, &creature->body->position, 0.0f, nullptr, 5);
}
