#include "dovidaz/Effects/GlobalEffects.h"

#include "davade/pc/qoframetime.h"
#include "dovidaz/Effects/ViewEffects.h"

constinit GlobalEffects g_globalEffects;

void GlobalEffects::Update(int32_t, ThingUpdateData*) {
    lastFrame = QoFrameCount;
    ViewEffects_WritePostSettings();
}
