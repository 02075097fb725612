/*
 * Stands in for the carried-item calls: each is logged, and all but the refresh read or write one
 * shared record, which keeps only the latest drop and fly-out beside their counts.
 */
#include "game/gizmos/CarriedDropSeams.h"

#include "davade/qocore/qoseams.h"

CarriedDropRecord CarriedDrop_Record;

int32_t Char_CarriedKind(const GameObject*) {
    QoSeamCall("Char_CarriedKind");
    return CarriedDrop_Record.carriedKind;
}

// Leaves carriedKind alone, so Char_CarriedKind answers the same after a drop.
void Char_DropCarried(GameObject* character) {
    QoSeamCall("Char_DropCarried");
    ++CarriedDrop_Record.drops;
    CarriedDrop_Record.dropped = character;
}

void Item_FlyOut(GameObject* from, int32_t itemKind) {
    QoSeamCall("Item_FlyOut");
    ++CarriedDrop_Record.flyOuts;
    CarriedDrop_Record.flyFrom = from;
    CarriedDrop_Record.flyKind = itemKind;
}

void Char_RefreshCarriedItems(GameObject*) { QoSeamCall("Char_RefreshCarriedItems"); }

void CarriedDropSeamsResetForTests() { CarriedDrop_Record = CarriedDropRecord{}; }
