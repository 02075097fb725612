/*
 * Moves a transition's level each frame and keeps a single pointer to the current one, which each
 * update claims and gives up when the level settles at 0.
 */
#include "dovidaz/Framework/FadeBase.h"

#include "dovidaz/Framework/BaseThing.h"

namespace {
constinit FadeBase* g_fadeCurrent = nullptr;
}  // namespace

FadeBase* Fade_GetCurrent() { return g_fadeCurrent; }

void Fade_SetCurrent(FadeBase* fade) {
    if (g_fadeCurrent && g_fadeCurrent != fade && g_fadeCurrent->active)
        g_fadeCurrent->active = 0;
    g_fadeCurrent = fade;
}

void FadeBase::Update(ThingUpdateData* data) {
    g_fadeCurrent = this;
    float step = data ? data->frameTime : 0.0f;
    // Written as a negation so that a frame time that is not a number also becomes 0.
    if (!(step > 0.0f))
        step = 0.0f;
    else if (step > kFadeMaxStep)
        step = kFadeMaxStep;

    const float before = level;
    float next = level + rate * step;
    next = next > 1.0f ? 1.0f : next;
    level = next > 0.0f ? next : 0.0f;  // also catches a level that is not a number

    // Going from 0.98 to 1 sets the counter to 1; the next update takes it back to 0.
    if (before < 1.0f && level == 1.0f)
        justCovered = 1;
    else if (justCovered > 0)
        --justCovered;

    if ((level == 0.0f || level == 1.0f) && rate != 0.0f) {
        if (level == 0.0f) {
            g_fadeCurrent = nullptr;
            active = 0;
        }
        rate = 0.0f;
    }
}
