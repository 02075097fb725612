/*
 * Answers the light-beam hit value from the running script line, unless a test has set a value for
 * that very instance.
 */
#include "game/aiactions/LightBeamHitSeams.h"

#include "game/aiactions/LightBeamActions.h"

namespace {

const AIScriptInst* g_instance = nullptr;
float g_value = 0.0f;

}  // namespace

float AIActions_LightBeamHit(const AIScriptInst* instance) {
    // Null never matches, even after a reset.
    if (instance && instance == g_instance)
        return g_value;
    return LightBeamActions_SelfHitTime(instance);
}

void LightBeamHitSetForTests(const AIScriptInst* instance, float value) {
    g_instance = instance;
    g_value = value;
}

void LightBeamHitSeamsResetForTests() { LightBeamHitSetForTests(nullptr, 0.0f); }
