/*
 * Both answers are constants; the vehicle pointer is not read.
 */
#include "game/vehicles/VehicleAnimSeams.h"

int32_t Vehicle_DriveAnim(const GameObject*) { return -1; }

bool Vehicle_BoostActive(const GameObject*) { return false; }
