/*
 * Defines the shared spare location, built at compile time with no door.
 */
#include "game/frontend/MapLocation.h"

constinit MapLocation g_worldMapSpareLocation{"-spare-", QoVec4{0.0f, 0.0f, 0.0f, 1.0f}, nullptr};
