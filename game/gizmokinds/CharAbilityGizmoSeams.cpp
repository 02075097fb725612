/*
 * Holds the list as a borrowed pointer and count, which are reset together.
 */
#include "game/gizmokinds/CharAbilityGizmoSeams.h"

constinit const CharRosterEntry* CharList_Global = nullptr;
constinit int32_t CharList_GlobalCount = 0;

void CharAbilityGizmoSeamsResetForTests() {
    CharList_Global = nullptr;
    CharList_GlobalCount = 0;
}
