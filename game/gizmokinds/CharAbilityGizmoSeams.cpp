#include "game/gizmokinds/CharAbilityGizmoSeams.h"

#include "game/characters/CharLeapCommon.h"

int32_t Tube_Test(const GameObject* ch) {
    return ch && ch->tube && leap::In(ch, CharContextId_Tube) ? 1 : 0;
}

constinit const CharRosterEntry* CharList_Global = nullptr;
constinit int32_t CharList_GlobalCount = 0;

void CharAbilityGizmoSeamsResetForTests() {
    CharList_Global = nullptr;
    CharList_GlobalCount = 0;
}
