#include "game/gizmos/GlowTargets.h"

#include "game/characters/gameobject.h"

constinit const InteractTargetKind InteractTargetKinds[] = {{"", 0, 0}};
constinit const int32_t kInteractTargetKindCount = 1;

int32_t Character_SetInteractTarget(GameObject*, void*, int32_t) { return 1; }
GizItem* Char_GetTargetItem(GameObject*) { return nullptr; }
GizmoPlug* Char_GetTargetPlug(GameObject*) { return nullptr; }
BlowUp* Char_GetTargetDestructible(GameObject*) { return nullptr; }
int32_t Char_HasPlainInteractTarget(const GameObject*) { return 0; }
