/*
 * Answers that no techno gizmo holds the character, whichever one is asked about.
 */
#include "game/gizmokinds/TechnoQuerySeams.h"

void* Techno_FindHolding(const GameObject*) { return nullptr; }
