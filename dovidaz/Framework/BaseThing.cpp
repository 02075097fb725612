/*
 * Supplies do-nothing default handlers for things and takes a thing off its manager when
 * destroyed.
 */
#include "dovidaz/Framework/BaseThing.h"

#include "dovidaz/Framework/ThingManager.h"

BaseThing::~BaseThing() {
    if (owner)
        owner->RemoveThing(this);
}

int BaseThing::OnEvent(int32_t, FrameworkEventData*) { return 1; }
void BaseThing::Update(int32_t, ThingUpdateData*) {}
void BaseThing::Render(int32_t, FrameworkEventData*) {}
