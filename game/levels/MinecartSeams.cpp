/*
 * Reports no movement on each call, whatever object is passed in.
 */
#include "game/levels/MinecartSeams.h"

#include "davade/qocore/qoseams.h"

int32_t Minecart_Update(GameObject*) {
    QoSeamCall("Minecart_Update");
    return 0;
}
