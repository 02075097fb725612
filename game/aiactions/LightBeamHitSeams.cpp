#include "game/aiactions/LightBeamHitSeams.h"

namespace {

const AIScriptInst* g_instance = nullptr;
float g_value = 0.0f;

}  // namespace

float AIActions_LightBeamHit(const AIScriptInst* instance) {
    return instance && instance == g_instance ? g_value : 0.0f;
}

void LightBeamHitSetForTests(const AIScriptInst* instance, float value) {
    g_instance = instance;
    g_value = value;
}

void LightBeamHitSeamsResetForTests() { LightBeamHitSetForTests(nullptr, 0.0f); }
