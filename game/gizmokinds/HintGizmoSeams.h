// What the context hints use of the hint gizmos and the security doors before
// those kinds are built: the ability test the hint gizmos ask (kept, not yet
// asked), and whether the disguise a character wears opens security doors of
// a type (none opens any yet).
#pragma once

#include <cstdint>

struct GameObject;

using GizHintAbilityTest = int32_t (*)(GameObject* character, uint32_t mask);
// Installs the test (null removes it).
void GizHint_SetAbilityTest(GizHintAbilityTest test);
GizHintAbilityTest GizHint_GetAbilityTest();

// Whether the character's disguise opens doors of the named type: false.
bool SecurityDoor_DisguiseOpens(const GameObject* character, const char* doorType);

void HintGizmoSeamsResetForTests();
