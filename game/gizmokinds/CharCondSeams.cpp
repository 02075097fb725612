/*
 * Answers yes exactly when the seat lookup by rider finds something.
 */
#include "game/gizmokinds/CharCondSeams.h"

#include "game/gizmokinds/beams/Rides.h"

bool RideObject_IsOn(const GameObject* character) {
    return Rides_FindByRider(character) != nullptr;
}
