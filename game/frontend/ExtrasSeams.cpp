/*
 * Answers questions about extras, hub entries and display states from one shared record,
 * ExtrasTable, whose arrays it borrows and never frees. Until its pointers and counts are filled,
 * lookups give null, false or 0 and clearing does nothing.
 */
#include "game/frontend/ExtrasSeams.h"

#include "davade/qocore/qoseams.h"

#include <cstring>

constinit ExtrasTableState ExtrasTable = {};

ExtraEntry* Extras_Get(int32_t extra) {
    return ExtrasTable.extras && extra >= 0 && extra < ExtrasTable.extraCount
               ? &ExtrasTable.extras[extra]
               : nullptr;
}

int32_t Extras_Count() {
    return ExtrasTable.extras && ExtrasTable.extraCount > 0 ? ExtrasTable.extraCount : 0;
}

void Extras_SellBack(int32_t extra) {
    QoSeamCall("Extras_SellBack");
    if (ExtraEntry* e = Extras_Get(extra))
        e->current = 0;
}

bool Extras_IsOn(int32_t extra) {
    const ExtraEntry* e = Extras_Get(extra);
    return e && e->current;
}

bool HubDisplay_IsFound(int32_t entry) {
    return ExtrasTable.hubFound && entry >= 0 && entry < ExtrasTable.hubDisplayCount &&
           ExtrasTable.hubFound[entry] != 0;
}

int32_t HubDisplay_Count() {
    return ExtrasTable.hubDisplayCount > 0 ? ExtrasTable.hubDisplayCount : 0;
}

void DisplayTable_ClearStates() {
    // The count must be positive before the cast, since a negative one would turn into a huge
    // size.
    if (ExtrasTable.displayStates && ExtrasTable.displayCount > 0)
        std::memset(ExtrasTable.displayStates, 0, size_t(ExtrasTable.displayCount));
}

void ExtrasSeamsResetForTests() { ExtrasTable = ExtrasTableState{}; }
