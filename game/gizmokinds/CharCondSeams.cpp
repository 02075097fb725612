#include "game/gizmokinds/CharCondSeams.h"

#include "davade/qocore/qoseams.h"

bool RideObject_IsOn(const GameObject*) {
    QoSeamCall("RideObject_IsOn");
    return false;
}
