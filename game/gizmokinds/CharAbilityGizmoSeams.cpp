#include "game/gizmokinds/CharAbilityGizmoSeams.h"

#include "game/characters/CharLeapCommon.h"

int32_t Tube_Test(const GameObject* ch) {
    return ch && ch->tube && leap::In(ch, CharContextId_Tube) ? 1 : 0;
}

constinit const int16_t* CharList_Global = nullptr;
constinit int32_t CharList_GlobalCount = 0;

int32_t CharList_IndexOf(int32_t typeId, const int16_t* list, int32_t count) {
    for (int32_t i = 0; list && i < count; ++i)
        if (list[i] == typeId)
            return i;
    return -1;
}

void CharAbilityGizmoSeamsResetForTests() {
    CharList_Global = nullptr;
    CharList_GlobalCount = 0;
}
