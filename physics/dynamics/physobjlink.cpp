/*
 * Answers false for every pointer, null included, without reading it.
 */
#include "physics/dynamics/physobjlink.h"

bool PhysicsObjectLinkTest(const void*) { return false; }
