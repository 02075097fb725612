/*
 * Hands out beam effects from a fixed array of slots, with g_used marking those taken and
 * BeamEffect_Record keeping the counts. Creation takes the lowest free slot and wipes it, the
 * setters store what they are given, and release frees the slot for a later creation.
 */
#include "dovidaz/Effects/BeamEffectSeams.h"

namespace {
BeamEffect g_beams[kBeamEffectsMax];
bool g_used[kBeamEffectsMax];
}  // namespace

constinit BeamEffectRecord BeamEffect_Record = {};

BeamEffect* BeamEffect_Create(int32_t drawMode) {
    if (BeamEffect_Record.refuse)
        return nullptr;
    for (int32_t i = 0; i < kBeamEffectsMax; ++i) {
        if (g_used[i])
            continue;
        g_used[i] = true;
        g_beams[i] = BeamEffect{};
        g_beams[i].drawMode = drawMode;
        ++BeamEffect_Record.created;
        ++BeamEffect_Record.live;
        return &g_beams[i];
    }
    return nullptr;
}

void BeamEffect_Release(BeamEffect* effect) {
    if (!effect)
        return;
    const auto i = effect - g_beams;
    // A slot already free is passed over, so a second release does not upset the live count.
    if (i < 0 || i >= kBeamEffectsMax || !g_used[i])
        return;
    g_used[i] = false;
    ++BeamEffect_Record.released;
    --BeamEffect_Record.live;
}

void BeamEffect_SetOn(BeamEffect* effect, bool on) {
    if (effect)
        effect->on = on;
}

void BeamEffect_Set(BeamEffect* effect, int32_t kind, float minLength, float maxLength,
                    const QoVec* start, const float colours[3], const QoVec* direction) {
    if (!effect)
        return;
    effect->kind = kind;
    effect->minLength = minLength;
    effect->maxLength = maxLength;
    effect->start = *start;
    for (int32_t i = 0; i < 3; ++i)
        effect->colours[i] = colours[i];
    effect->direction = *direction;
    ++effect->updates;
}

void BeamEffect_SetParams(BeamEffect* effect, const float params[3]) {
    if (!effect)
        return;
    for (int32_t i = 0; i < 3; ++i)
        effect->params[i] = params[i];
}

// Slot contents stay as they are, since creation wipes them; effects handed out earlier must not
// be used afterwards.
void BeamEffectSeamsResetForTests() {
    for (bool& used : g_used)
        used = false;
    BeamEffect_Record = BeamEffectRecord{};
}
