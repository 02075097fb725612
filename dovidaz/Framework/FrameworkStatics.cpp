/*
 * Registers one exit action for each of the two static things; neither is put into a manager here.
 */
#include "dovidaz/Framework/FrameworkStatics.h"

#include "davade/qocore/qostaticinit.h"
#include "dovidaz/Effects/GlobalEffects.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "dovidaz/Framework/ThingManager.h"

namespace {

void FrameworkStaticsLeaveOwner(BaseThing* thing) {
    // The owner is read when the exit action runs, so a thing no manager holds by then is skipped.
    if (thing->owner)
        thing->owner->RemoveThing(thing);
}

void FrameworkStaticsFrameworkThingExit() { FrameworkStaticsLeaveOwner(&g_frameworkThing); }
void FrameworkStaticsGlobalEffectsExit() { FrameworkStaticsLeaveOwner(&g_globalEffects); }

}  // namespace

void FrameworkThing_StaticInit() {
    QoStaticExitAdd("FrameworkThing", FrameworkStaticsFrameworkThingExit);
}

void GlobalEffects_StaticInit() {
    QoStaticExitAdd("GlobalEffects", FrameworkStaticsGlobalEffectsExit);
}
