/*
 * Notes the three item calls in the seam log and keeps their arguments in one shared record until
 * the reset clears it.
 */
#include "game/gizmos/LBItemSeams.h"

#include "davade/qocore/qoseams.h"

LBItemRecord LBItem_Record;

void Char_DropCarriedItem(GameObject*, CarriedItem* entry, int32_t, int32_t) {
    QoSeamCall("Char_DropCarriedItem");
    // Two drops leave the count at 2 and the second entry in dropped.
    ++LBItem_Record.drops;
    LBItem_Record.dropped = entry;
}

void Char_SetDefaultItem(GameObject*, CarriedItem* entry) {
    QoSeamCall("Char_SetDefaultItem");
    LBItem_Record.madeDefault = entry;
}

void CarriedItem_MarkScriptGiven(CarriedItem* record) {
    QoSeamCall("CarriedItem_MarkScriptGiven");
    LBItem_Record.scriptGiven = record;
}

void LBItemSeamsResetForTests() { LBItem_Record = LBItemRecord{}; }
