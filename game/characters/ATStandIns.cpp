/*
 * Notes the call and answers that no aiming started.
 */
#include "game/characters/ATStandIns.h"

#include "davade/qocore/qoseams.h"

int32_t Boomerang_StartAim(GameObject*) {
    QoSeamCall("Boomerang_StartAim");
    return 0;
}
