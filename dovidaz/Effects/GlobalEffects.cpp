#include "dovidaz/Effects/GlobalEffects.h"

#include "davade/pc/qoframetime.h"

constinit GlobalEffects g_globalEffects;

void GlobalEffects::Update(int32_t, ThingUpdateData*) { lastFrame = QoFrameCount; }
