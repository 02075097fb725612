/*
 * Answers the wand light's questions from one shared record. The arguments are ignored, so all
 * characters and items get the same answers until the record changes.
 */
#include "game/characters/WandLightSeams.h"

#include "davade/qocore/qoseams.h"

WandLightSeamRecord WandLight_SeamRecord;

int32_t Char_UseTestHook(GameObject*, uint32_t) {
    QoSeamCall("Char_UseTestHook");
    return WandLight_SeamRecord.useAllowed;
}

uint32_t Char_InputOwnerFlags(const GameObject*) { return WandLight_SeamRecord.inputOwner; }
int32_t Char_AICommand(const GameObject*) { return WandLight_SeamRecord.aiCommand; }
uint32_t Char_BusyActionWord(const GameObject*) { return WandLight_SeamRecord.busyAction; }
int32_t CharType_NoWandLight(const GameObject*) { return WandLight_SeamRecord.noWandLight; }
int32_t CarriedItem_OwnAnim(const CarriedItem*) { return WandLight_SeamRecord.itemAnim; }

// A fresh record brings back the declared defaults, with use allowed and no item anim.
void WandLightSeamsResetForTests() { WandLight_SeamRecord = WandLightSeamRecord{}; }
