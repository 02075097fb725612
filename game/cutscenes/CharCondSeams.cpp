/*
 * Gives a null list and zero cover; only BugPits_Covers logs its calls.
 */
#include "game/cutscenes/CharCondSeams.h"

#include "davade/qocore/qoseams.h"

const void* BugPits_Level() { return nullptr; }

int32_t BugPits_Covers(const void*, const QoVec4*, uint32_t) {
    QoSeamCall("BugPits_Covers");
    return 0;
}
