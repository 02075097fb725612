#include "game/gizmos/WareToss.h"

#include "game/characters/gameobject.h"
#include "game/gizmos/WareGizmo.h"

GizItem* Char_LaunchItem(GameObject*, CarriedItem*, int32_t, const QoMtx*, const QoVec*,
                         const ItemAimRecord*, GameObject*, float) {
    return nullptr;
}
void Char_ThrowItem(GameObject*, CarriedItem*, int32_t, const QoVec*) {}
void Char_ThrowItemRandom(GameObject*, CarriedItem*) {}
void Char_ThrowFeedback(GameObject*) {}
GizItem* Char_PutDownItem(GameObject*, CarriedItem*, int32_t, const QoVec*) { return nullptr; }
void Char_DropItemNear(GameObject*, CarriedItem*, int32_t, const QoVec*) {}
int32_t GizItem_Launch(GizItem*, int32_t, const ItemAimRecord*, const QoMtx*, const QoVec*,
                       GameObject*, float) {
    return 0;
}
int32_t Char_FindAimTarget(WorldInfo*, GameObject*, uint32_t) { return 0; }
void Char_UpdateAim(WorldInfo*, GameObject*) {}
int32_t GizItem_IsPickable(GizItem*, float, int32_t) { return 0; }
int32_t GizItem_ShouldHurryRespawn(GizItem*) { return 0; }
int32_t GizItem_InSpecialBounds(GizItem*, const QoVec*, int32_t, const QoVec*, const Entity*,
                                float) {
    return 0;
}
int32_t GizItem_TouchesBox(const GizmoBase*, const GizItem*) { return 0; }
int32_t GizItem_InReachOf(const GizmoBase*, const GizItem*) { return 0; }
