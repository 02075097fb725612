// The techno gizmo holding a character, as the movement step asks the
// manager of the techno kind. No techno gizmo exists yet: null.
#pragma once

struct GameObject;

void* Techno_FindHolding(const GameObject* ch);
