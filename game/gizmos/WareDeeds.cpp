#include "game/gizmos/WareDeeds.h"

#include "game/characters/gameobject.h"
#include "game/gizmokinds/BlowUpSeams.h"
#include "game/gizmos/WareGizmo.h"

void Char_ItemControl(GameObject*, int32_t, int32_t, int32_t) {}
void Char_EnterItemState(GameObject*, int32_t, void*, int32_t, int32_t) {}
int32_t Char_StartPickUp(GameObject*, GizItem*) { return 0; }
int32_t Char_StartPickUpQuick(GameObject*, GizItem*) { return 0; }
int32_t Char_ApproachItemTarget(GameObject*, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t Char_FaceItemTarget(GameObject*) { return 0; }
void Char_LeaveItemState(GameObject*) {}
int32_t BlowUp_HitByItem(BlowUp*, GameObject*, CarriedItem*, GizItem*, uint32_t) { return 0; }
int32_t BlowUp_AcceptsItem(BlowUp*, GizItem*, uint32_t) { return 0; }
