/*
 * Requires both a set tube pointer and the Tube context; either alone gives 0.
 */
#include "game/gizmokinds/DragBombSeams.h"

#include "game/characters/CharLeapCommon.h"

int32_t Tube_Test(const GameObject* ch) {
    return ch && ch->tube && leap::In(ch, CharContextId_Tube) ? 1 : 0;
}
