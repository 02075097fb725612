#include "game/gizmos/HeldItemSeams.h"

#include "davade/qocore/qoseams.h"

constinit HeldItemRecord HeldItem_Record = {};

void Char_DropItems(GameObject* character, int32_t, int32_t, int32_t, int32_t, int32_t) {
    QoSeamCall("Char_DropItems");
    ++HeldItem_Record.dropCalls;
    HeldItem_Record.dropped = character;
}

void* GizItems_Spawn(WorldInfo*, int32_t itemType) {
    QoSeamCall("GizItems_Spawn");
    ++HeldItem_Record.spawnCalls;
    HeldItem_Record.spawnType = itemType;
    return nullptr;
}

void* Char_PickUpItem(GameObject* character, void* item, float value) {
    QoSeamCall("Char_PickUpItem");
    ++HeldItem_Record.pickUpCalls;
    HeldItem_Record.picker = character;
    HeldItem_Record.item = item;
    HeldItem_Record.value = value;
    return item;
}

void HeldItemSeamsResetForTests() { HeldItem_Record = {}; }
