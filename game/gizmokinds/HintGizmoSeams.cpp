/*
 * Answers false for every character and door type, null included.
 */
#include "game/gizmokinds/HintGizmoSeams.h"

bool SecurityDoor_DisguiseOpens(const GameObject*, const char*) { return false; }
