/*
 * Answers the character calls of item use from one shared Grip_Record, where the calls also leave
 * their counts and last arguments. A test scripts the answers before the code runs and reads the
 * traces afterwards.
 */
#include "game/characters/GripSeams.h"

#include "davade/qocore/qoseams.h"

constinit GripRecord Grip_Record = {};
constinit float ItemUse_DefaultRate = 1.0f;
constinit int32_t ItemUse_Active = 0;

int32_t Char_MayUseItem(GameObject*) {
    QoSeamCall("Char_MayUseItem");
    return Grip_Record.mayUseAnswer;
}

void* Char_HeldItemAction(GameObject*, void* item, int32_t, int32_t) {
    QoSeamCall("Char_HeldItemAction");
    ++Grip_Record.actions;
    Grip_Record.actionItem = item;
    // Copied during the call, so a later change of ItemUse_Active does not alter what the record
    // shows.
    Grip_Record.activeDuringAction = ItemUse_Active;
    return Grip_Record.actionAnswer;
}

void Char_HeldItemUpdate(GameObject*, void*, float rate) {
    QoSeamCall("Char_HeldItemUpdate");
    ++Grip_Record.updates;
    Grip_Record.updateRate = rate;
}

void Char_MarkItemUse(GameObject*, int32_t worked) {
    QoSeamCall("Char_MarkItemUse");
    ++Grip_Record.marks;
    Grip_Record.lastMark = worked;
}

void CharAction_TakeResult(GameObject*, void* result) {
    QoSeamCall("CharAction_TakeResult");
    ++Grip_Record.handOffs;
    Grip_Record.handedOff = result;
}

void GripSeamsResetForTests() {
    // Assigning {} restores the member defaults: mayUseAnswer is 1 and lastMark -1 again, not 0.
    Grip_Record = {};
    ItemUse_DefaultRate = 1.0f;
    ItemUse_Active = 0;
}
