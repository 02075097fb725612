/*
 * Starts the effects data once, guarded by a flag, and stands in for the per-frame steps with
 * calls that only write to the seam log.
 */
#include "dovidaz/Effects/EffectSeams.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/VfxLibrary.h"

constinit uint8_t Effects_On = 1;

namespace {
constinit bool g_effectSeamsStarted = false;
}  // namespace

void Effects_InitOnce() {
    if (g_effectSeamsStarted)
        return;
    // Set before the load, so a call made during it returns at once.
    g_effectSeamsStarted = true;
    Vfx_LoadData();
}

void DynamicLights_Step() { QoSeamCall("DynamicLights_Step"); }
void Effects_Update(CharInst* const*) { QoSeamCall("Effects_Update"); }
void LightEffects_Update(WorldInfo*) { QoSeamCall("LightEffects_Update"); }
void FadeColour_Step(WorldInfo*) { QoSeamCall("FadeColour_Step"); }

void EffectSeamsResetForTests() {
    Effects_On = 1;
    g_effectSeamsStarted = false;
}
