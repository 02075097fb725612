/*
 * Ignores its input and returns constants, so the answers depend on no game state and only the log
 * changes.
 */
#include "game/frontend/CharCondSeams.h"

#include "davade/qocore/qoseams.h"

bool Shop_ListsType(int32_t) {
    QoSeamCall("Shop_ListsType");
    return false;
}

int32_t BusStop_FindArrivalType() {
    QoSeamCall("BusStop_FindArrivalType");
    return -1;
}

int32_t CharList_FirstFreeRandomMapType() {
    QoSeamCall("CharList_FirstFreeRandomMapType");
    return -1;
}
