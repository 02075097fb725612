#include "game/gizmos/WareTote.h"

#include "game/characters/gameobject.h"
#include "game/gizmos/WareGizmo.h"

void Char_ResetCarry(GameObject*) {}
CarriedItem* Char_HoldItem(GameObject*, CarriedItem*, int32_t, int32_t, int32_t) { return nullptr; }
int32_t Char_PutAwayItem(GameObject*, CarriedItem*, int32_t, int32_t, int32_t) { return 0; }
int32_t Char_StowItem(CarriedItem*, GameObject*, int32_t, int32_t) { return 0; }
int32_t GizItem::Drop() { return 0; }
void Char_UpdateCarriedItems(GameObject*) {}
CarriedItem* Char_GetDefaultItem(GameObject*, int32_t, int32_t) { return nullptr; }
void Char_SetCarryState(GameObject*, CarriedItem*, int32_t) {}
void Char_DropAllItems(GameObject*) {}
void Char_CancelItemInteraction(GameObject*) {}
void Char_UseHeldAmmo(GameObject*, int32_t) {}
void Char_ReleaseFromGizmo(GameObject*) {}
void Char_GiveUpRecord(GameObject*, CarriedItem*) {}
CarriedItem* Char_FirstCarried(const GameObject*) { return nullptr; }
uint64_t Char_GetHeldItemMasks(const GameObject*) { return 0; }
uint16_t Char_GetCarriedPlugIds(const GameObject*) { return 0; }
uint16_t Char_GetThrowablePlugIds(const GameObject*) { return 0; }
uint16_t GizItem_GetPlugIds(const GizItem*) { return 0; }
int8_t Char_GetHeldBoltType(GameObject*) { return -1; }
CarriedItem* Char_FindNearbyUsable(GameObject*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    return nullptr;
}
void Char_SetFightStyle(GameObject*, int32_t) {}
