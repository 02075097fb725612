#include "dovidaz/Effects/GlobalEffects.h"

#include "davade/pc/qoframetime.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ViewEffects.h"

constinit GlobalEffects g_globalEffects;

namespace {

// Whether the last update was paused or frozen: then the draw kills no part.
constinit int32_t g_globalEffectsPaused = 0;

}  // namespace

void GlobalEffects::Update(int32_t phase, ThingUpdateData* data) {
    if (phase != 0)
        return;
    UpdateEffects(data);
    ViewEffects_WritePostSettings();
}

void GlobalEffects::Render(int32_t phase, FrameworkEventData*) {
    if (phase == 9)
        DrawParts();
}

void GlobalEffects::UpdateEffects(ThingUpdateData* data) {
    lastFrame = QoFrameCount;
    if (!enabled)
        return;
    const float frameTime = data ? data->frameTime : 0.0f;
    const int32_t paused = data ? data->pause : 0;
    g_globalEffectsPaused = paused || frozen ? 1 : 0;
    Particles_SetTimeStep(frameTime);
    Particles_Update(paused);
    Rain_Update(paused);
    // The flying parts' update (frame time 0 when frozen or paused).
    Parts_Update(frozen || paused ? 0.0f : frameTime);
}

void GlobalEffects::DrawParts() {
    if (hidden || !enabled)
        return;
    Parts_Draw(g_globalEffectsPaused);
}
