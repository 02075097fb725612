/*
 * The set starts empty, without a coin type, and resets to that.
 */
#include "game/gizmokinds/PickupSet.h"

constinit PickupSet Pickups_GameSet = {nullptr, 0, -1};

void PickupSetResetForTests() { Pickups_GameSet = {nullptr, 0, -1}; }
