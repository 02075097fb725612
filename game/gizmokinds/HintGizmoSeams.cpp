#include "game/gizmokinds/HintGizmoSeams.h"

namespace {
constinit GizHintAbilityTest g_gizHintAbilityTest = nullptr;
}

void GizHint_SetAbilityTest(GizHintAbilityTest test) { g_gizHintAbilityTest = test; }
GizHintAbilityTest GizHint_GetAbilityTest() { return g_gizHintAbilityTest; }

bool SecurityDoor_DisguiseOpens(const GameObject*, const char*) { return false; }

void HintGizmoSeamsResetForTests() { g_gizHintAbilityTest = nullptr; }
